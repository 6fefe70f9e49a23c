/*
 * Turns the controls of the PulseAudio sound server into the mixer model's TAudioControl entries.
 * ReadSoundServerControls fetches the list and ModelControl gives each entry its names, type and
 * ID, together with a TServerControl. That object keeps no volume or mute state: each call goes to
 * the server through the control it holds.
 */
#include "audio/SoundServerMixer.h"

#include "platform/pulse/PulseMixer.h"

#include <array>
#include <cmath>

namespace {

// One server control behind the model's volume 0..100000.
class TServerControl : public IAudioInterface
{
public:
    // Holds its own copy, because the list in ReadSoundServerControls is gone when the model uses
    // the object.
    explicit TServerControl(TPulseControl AControl) : FControl(std::move(AControl)) {}

    bool GetMute() override
    {
        double Volume = 0;
        bool Mute = false;
        // A control that cannot be read counts as not muted, and GetVolume gives 0 for it.
        return PulseGetVolume(FControl, Volume, Mute) && Mute;
    }
    qint32 GetVolume() override
    {
        double Volume = 0;
        bool Mute = false;
        if (!PulseGetVolume(FControl, Volume, Mute))
            return 0;
        return qint32(std::lround(Volume * TAudioSource::FullVolume));
    }
    void SetMute(bool Value) override { PulseSetMute(FControl, Value); }
    void SetVolume(qint32 Value) override
    {
        // The server side works with fractions: 25000 becomes 0.25. Without the cast the integer
        // division would give 0 for everything below full volume.
        PulseSetVolume(FControl, double(Value) / TAudioSource::FullVolume);
    }

private:
    TPulseControl FControl;
};

struct TFormFactorType
{
    const char *FormFactor;
    TAudioSourceType Type;
};

constexpr std::array<TFormFactorType, 7> FormFactorTypes = {{
    {"speaker", TAudioSourceType::astSpeakers},
    {"headphone", TAudioSourceType::astHeadphones},
    {"headset", TAudioSourceType::astHeadphones},
    {"microphone", TAudioSourceType::astMicrophone},
    {"webcam", TAudioSourceType::astMicrophone},
    {"handset", TAudioSourceType::astTelephone},
    {"hands-free", TAudioSourceType::astTelephone},
}};

TAudioSourceType TypeOf(const QString &FormFactor)
{
    // The comparison is exact and case-sensitive; an empty or unlisted form factor gives
    // astUnknown.
    for (const TFormFactorType &Entry : FormFactorTypes)
        if (FormFactor == QLatin1String(Entry.FormFactor))
            return Entry.Type;
    return TAudioSourceType::astUnknown;
}

// An output or input without a card is a mixer of its own.
QString MixerName(const QString &CardDescription, const QString &OwnDescription)
{
    return CardDescription.isEmpty() ? OwnDescription : CardDescription;
}

TAudioControl ModelControl(const TPulseControl &Control)
{
    TAudioControl Result;
    Result.Interface = std::make_shared<TServerControl>(Control);
    switch (Control.Kind) {
    case TPulseControlKind::pckSink:
    case TPulseControlKind::pckSource:
        Result.MixerName = MixerName(Control.CardDescription, Control.Description);
        Result.DestType = Control.Kind == TPulseControlKind::pckSink
                              ? TAudioDestinationType::adtOutput
                              : TAudioDestinationType::adtInput;
        Result.Name = Control.Description;
        Result.ID = Control.Name;
        Result.SourceType = TypeOf(Control.FormFactor);
        break;
    case TPulseControlKind::pckLoopback:
        // Module and stream numbers change at every server start: the ID
        // is made of names only.
        Result.MixerName = MixerName(Control.CardDescription, Control.SinkDescription);
        Result.DestType = TAudioDestinationType::adtOutput;
        // Names both ends, since several sources may be looped to the same output.
        Result.Name = Control.SinkDescription + QStringLiteral(" (") +
                      Control.LoopSourceDescription + QStringLiteral(")");
        // The hash is padded to eight digits, and only it is upper-cased, not the sink name. A
        // source named "123456789" gives the sink name followed by ".{CBF43926}".
        Result.ID = Control.SinkName + QStringLiteral(".{") +
                    QStringLiteral("%1")
                        .arg(TextCrc32(Control.LoopSourceName), 8, 16, QLatin1Char('0'))
                        .toUpper() +
                    QStringLiteral("}");
        Result.SourceType = TAudioSourceType::astLine;
        break;
    }
    return Result;
}

} // namespace

quint32 TextCrc32(const QString &Text)
{
    // The reflected CRC-32, bit by bit over the UTF-8 bytes; empty text gives 0. Loopback IDs
    // contain the result, so another algorithm would change them all.
    quint32 Crc = 0xFFFFFFFF;
    for (const char Byte : Text.toUtf8()) {
        Crc ^= quint8(Byte);
        // 0 - (Crc & 1) is a mask of all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
    }
    return ~Crc;
}

std::vector<TAudioControl> ReadSoundServerControls()
{
    std::vector<TPulseControl> Controls;
    std::vector<TAudioControl> Result;
    // A failed read gives an empty list, which the caller cannot tell from a server without
    // controls.
    if (!PulseReadControls(Controls))
        return Result;
    for (const TPulseControl &Control : Controls)
        Result.push_back(ModelControl(Control));
    return Result;
}
