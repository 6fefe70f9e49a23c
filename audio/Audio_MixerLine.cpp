/*
 * Describes an input line, either relayed or controlled through a mixer, and converts it to and
 * from text in two forms. FullID and SetFullID use a single address with a prefix and escaped
 * parts; Write and Read use separate named parameters. The line type selects the prefix and how
 * many parts count, so SetFullID accepts just an address of the type the line already has, whereas
 * Read can change the type.
 */
#include "audio/Audio_MixerLine.h"

#include "core/Type_Functions.h"

#include <array>

namespace {

struct TLineTypeText
{
    TMixerLineType Type;
    QString Name;
    QString Prefix;
};

const std::array<TLineTypeText, 3> &LineTypes()
{
    // Built on first call, so the table is ready even for code that runs during static
    // initialization. The mltNone entry must stay first, because LineTypeText falls back to it.
    static const std::array<TLineTypeText, 3> Table = {{
        {TMixerLineType::mltNone, QString(), QString()},
        {TMixerLineType::mltMixer, QStringLiteral("Mixer"), QStringLiteral("mixer://")},
        {TMixerLineType::mltRelay, QStringLiteral("Relay"), QStringLiteral("relay://")},
    }};
    return Table;
}

const TLineTypeText &LineTypeText(TMixerLineType Type)
{
    for (const TLineTypeText &Entry : LineTypes())
        if (Entry.Type == Type)
            return Entry;
    return LineTypes().front();
}

const QString KeyMixerType = QStringLiteral("MixerType");
const QString KeyMixerVolume = QStringLiteral("MixerVolume");
const QString KeyMixerMute = QStringLiteral("MixerMute");
constexpr qint32 FullVolume = 100;

QString Escape(const QString &Value)
{
    return QString(Value).replace(u'/', QStringLiteral("\\/"));
}

QString JoinEscaped(const QStringList &Parts)
{
    QStringList Escaped;
    for (const QString &Part : Parts)
        Escaped.append(Escape(Part));
    return Escaped.join(u'/');
}

// Cut at every "/" that does not follow a backslash, the same rule by which a
// device's own full identifier is split; empty parts are kept.
QStringList SplitEscaped(const QString &Value)
{
    QStringList Parts;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value.at(I) == u'/' && (I == 0 || Value.at(I - 1) != u'\\')) {
            Parts.append(Value.mid(Start, I - Start));
            Start = I + 1;
        }
    }
    // The rest after the last cut is a part as well, so even empty text gives one. "a\/b//c" gives
    // "a/b", an empty part and "c"; unescaping waits until all cuts are made, or the inner slash
    // would cut too.
    Parts.append(Value.mid(Start));
    for (QString &Part : Parts)
        Part.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    return Parts;
}

} // namespace

QString TMixerLineTypeHelper::ToString(const TMixerLineType &self)
{
    return LineTypeText(self).Name;
}

// Case does not matter; unknown text gives mltNone.
TMixerLineType TMixerLineTypeHelper::FromString(const QString &Text)
{
    for (const TLineTypeText &Entry : LineTypes())
        if (!Entry.Name.isEmpty() && TStringTypeHelper::SameText(Entry.Name, Text))
            return Entry.Type;
    return TMixerLineType::mltNone;
}

QString TMixerLineTypeHelper::Prefix(const TMixerLineType &self)
{
    return LineTypeText(self).Prefix;
}

// The two prefixes give the devices the keys "MixerID" and "CaptureID", which Write spells out;
// both places have to agree.
TMixerLine::TMixerLine(TMixerLineType ALineType)
    : FLineType(ALineType), FMixer(QStringLiteral("Mixer")), FCapture(QStringLiteral("Capture"))
{
    Clear();
}

// The line type is not copied: the target keeps its own, and with it its address format.
void TMixerLine::Assign(const TMixerLine &Value)
{
    FMixer.Assign(Value.FMixer);
    FCapture.Assign(Value.FCapture);
    FMixerVolumePercent = Value.FMixerVolumePercent;
    FMute = Value.FMute;
}

void TMixerLine::Clear()
{
    FMixer.Clear();
    FCapture.Clear();
    FMixerVolumePercent = FullVolume;
    FMute = false;
}

QString TMixerLine::FullID() const
{
    const QString Volume = QString::number(FMixerVolumePercent);
    switch (FLineType) {
    case TMixerLineType::mltMixer:
        return TMixerLineTypeHelper::Prefix(FLineType) +
               JoinEscaped({FCapture.ID, FCapture.Name, FMixer.ID, FMixer.Name, Volume,
                            TBooleanTypeHelper::ToString(FMute)});
    case TMixerLineType::mltRelay:
        return TMixerLineTypeHelper::Prefix(FLineType) +
               JoinEscaped({FCapture.ID, FCapture.Name, Volume});
    case TMixerLineType::mltNone:
        break;
    }
    return QString();
}

void TMixerLine::SetFullID(const QString &Value)
{
    const QString Prefix = TMixerLineTypeHelper::Prefix(FLineType);
    // A line without a type has no prefix and takes nothing; an address of another type leaves the
    // line unchanged.
    if (Prefix.isEmpty() || !Value.startsWith(Prefix, Qt::CaseInsensitive))
        return;
    const QStringList Parts = SplitEscaped(Value.mid(Prefix.size()));
    if (FLineType == TMixerLineType::mltRelay) {
        // The relay's volume part is written for display only.
        if (Parts.size() > 2) {
            FCapture.ID = Parts.at(0);
            FCapture.Name = Parts.at(1);
        }
        return;
    }
    // ID and name are taken in pairs, so a device never gets half of a new identity. Parts missing
    // at the end leave their fields as they were: two parts set the capture device and keep mixer,
    // volume and mute.
    if (Parts.size() > 1) {
        FCapture.ID = Parts.at(0);
        FCapture.Name = Parts.at(1);
    }
    if (Parts.size() > 3) {
        FMixer.ID = Parts.at(2);
        FMixer.Name = Parts.at(3);
    }
    if (Parts.size() > 4)
        TIntegerTypeHelper::FromString(FMixerVolumePercent, Parts.at(4), FullVolume);
    if (Parts.size() > 5)
        FMute = TStringTypeHelper::SameText(Parts.at(5), TBooleanTypeHelper::ToString(true));
}

// A readable name such as "Relay/Mic"; without the prefix, SetFullID does not accept it.
QString TMixerLine::MediaName() const
{
    return JoinEscaped({TMixerLineTypeHelper::ToString(FLineType), FCapture.Name});
}

// The first reader that knows the parameter takes it and the rest are not asked. An unknown type
// text sets mltNone, after which Write puts out nothing.
bool TMixerLine::Read(const QString &AParam, const QString &AValue)
{
    if (TStringTypeHelper::SameText(AParam, KeyMixerType)) {
        FLineType = TMixerLineTypeHelper::FromString(AValue);
        return true;
    }
    return FCapture.Read(AParam, AValue) || FMixer.Read(AParam, AValue) ||
           TIntegerTypeHelper::ReadParam(FMixerVolumePercent, KeyMixerVolume, AParam, AValue,
                                         FullVolume) ||
           TBooleanTypeHelper::ReadParam(FMute, KeyMixerMute, AParam, AValue);
}

void TMixerLine::Write(QStringList &SL) const
{
    if (FLineType == TMixerLineType::mltNone)
        return;
    TStringTypeHelper::WriteParam(TMixerLineTypeHelper::ToString(FLineType), SL, KeyMixerType);
    TStringTypeHelper::WriteParam(FCapture.FullID(), SL, QStringLiteral("CaptureID"));
    // A relay is complete with its type and capture device; its volume and mute state are not
    // stored.
    if (FLineType != TMixerLineType::mltMixer)
        return;
    TStringTypeHelper::WriteParam(FMixer.FullID(), SL, QStringLiteral("MixerID"));
    // Mute and volume are written just when they differ from the state after Clear, so stored
    // parameters should be read into a cleared line, or old values would remain.
    if (FMute)
        TBooleanTypeHelper::WriteParam(FMute, SL, KeyMixerMute);
    if (FMixerVolumePercent != FullVolume)
        TIntegerTypeHelper::WriteParam(FMixerVolumePercent, SL, KeyMixerVolume);
}
