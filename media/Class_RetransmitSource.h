#pragma once
// The live source of a retransmission block: instead of files the playout
// program passes through the audio of an input (relay), a network stream or
// a line of the sound card's own mixer. Stored as the "[Retransmit]" section
// of the block's playlist file.
#include "audio/Audio_MixerLine.h"
#include "data/Class_BasicProp.h"

#include <functional>
#include <memory>

class TFadeIDList;

enum class TRetransmitSourceType
{
    rsRelay,
    rsStream,
    rsMixer
};

namespace TRetransmitSourceTypeHelper {
// "Relay", "Stream", "Mixer"; a value outside the three gives the empty text.
QString ToString(TRetransmitSourceType Value);
// Without regard to case; any other name is rsRelay.
TRetransmitSourceType FromString(const QString &Text);
} // namespace TRetransmitSourceTypeHelper

namespace RetransmitHooks {
// The fade presets whose retransmission preset a cleared source takes; the
// data registry sets it. Without it (or without a list) the source takes
// the preset "Default". An empty function removes the hook.
using TFadeListHook = std::function<TFadeIDList *()>;
void SetFadeList(TFadeListHook Hook);
TDataID RetransmitFadeID();
} // namespace RetransmitHooks

class TRetransmitSource : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TRetransmitSource)

public:
    TRetransmitSource();
    ~TRetransmitSource() override;

    TDataID FadeID;
    QString StreamURL;
    // Working flag, never stored.
    bool IsValid = false;

    TRetransmitSourceType RetransmitType() const { return FRetransmitType; }
    // The mixer line follows: relay and mixer lines, none for a stream.
    void SetRetransmitType(TRetransmitSourceType Value);
    TMixerLine &MixerLine() { return *FMixerLine; }
    const TMixerLine &MixerLine() const { return *FMixerLine; }

    // The stream address, or the mixer line's full ID.
    QString MediaName() const;
    QString Caption() const;
    // The same media name, letter case included.
    bool Same(const TRetransmitSource &Source) const { return MediaName() == Source.MediaName(); }

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &SL, bool AddSection) override;

private:
    TRetransmitSourceType FRetransmitType = TRetransmitSourceType::rsRelay;
    std::unique_ptr<TMixerLine> FMixerLine;
};
