#pragma once
// A sound-card input line as a media name: "relay://" when the program
// captures it and plays it back, "mixer://" when the card's own mixer plays it
// and the program only turns its volume. Playlists store it, so its text forms
// stay byte for byte.
#include "audio/Audio_MixerDevice.h"

#include <QString>
#include <QStringList>

enum class TMixerLineType
{
    mltNone,
    mltMixer,
    mltRelay
};

namespace TMixerLineTypeHelper {
// "", "Mixer", "Relay".
QString ToString(const TMixerLineType &self);
// Without regard to case; anything else is mltNone.
TMixerLineType FromString(const QString &Text);
// "", "mixer://", "relay://".
QString Prefix(const TMixerLineType &self);
} // namespace TMixerLineTypeHelper

class TMixerLine
{
public:
    explicit TMixerLine(TMixerLineType ALineType);
    TMixerLine(const TMixerLine &) = delete;
    TMixerLine &operator=(const TMixerLine &) = delete;

    // Devices, volume and mute; the line type stays.
    void Assign(const TMixerLine &Value);
    void Clear();

    QString FullID() const;
    // Ignored for mltNone and for a text without this line's prefix.
    void SetFullID(const QString &Value);
    // "Relay/Line In": for showing, not for reading back.
    QString MediaName() const;
    bool Read(const QString &AParam, const QString &AValue);
    void Write(QStringList &SL) const;

    TMixerLineType LineType() const { return FLineType; }
    TMixerDevice &Mixer() { return FMixer; }
    const TMixerDevice &Mixer() const { return FMixer; }
    TMixerDevice &Capture() { return FCapture; }
    const TMixerDevice &Capture() const { return FCapture; }
    qint32 MixerVolumePercent() const { return FMixerVolumePercent; }
    void SetMixerVolumePercent(qint32 Value) { FMixerVolumePercent = Value; }
    // The line is muted while its volume is 0.
    bool Mute() const { return FMute; }
    void SetMute(bool Value) { FMute = Value; }

private:
    TMixerLineType FLineType;
    TMixerDevice FMixer;
    TMixerDevice FCapture;
    qint32 FMixerVolumePercent = 100;
    bool FMute = false;
};
