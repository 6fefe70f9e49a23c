/*
 * Turns the technical record of an audio file into stored keys, display texts and report values,
 * and reads the stored keys back. Two constant tables pair the format and channel enumerations
 * with their names, and writing and reading both go through them. The format type steers the rest:
 * it comes from the file extension or the type key, and while it is unknown only the file size and
 * the type itself are accepted as keys. Reading and reporting try the common values first, then
 * pass what is left to a details method for MP3 and OGG.
 */
#include "audio/Class_InfoData.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"

#include <QFileInfo>

#include <array>

namespace {

using enum TInfoType;
using enum TChannelType;

struct TInfoTypeInfo
{
    TInfoType Type;
    QStringView Name;
};

// Rows are found by Type, so their order is free, but an enumerator without a row makes ToString
// raise. The unknown row carries an empty name, which FromString leaves out of the comparison.
constexpr std::array<TInfoTypeInfo, 5> InfoTypes{{
    {infoUnknown, u""},
    {infoWav, u"wav"},
    {infoMP3, u"mp3"},
    {infoOGG, u"ogg"},
    {infoWMA, u"wma"},
}};

struct TChannelInfo
{
    QStringView Text;
    QStringView CaptionKey;
};

// In the order of the enumeration.
constexpr std::array<TChannelInfo, 5> Channels{{
    {u"Stereo", u"Channel_Stereo"},
    {u"Joint Stereo", u"Channel_JointStereo"},
    {u"Dual Channel", u"Channel_DualChannel"},
    {u"Mono", u"Channel_Mono"},
    {u"", u""},
}};

// Being noreturn, it lets the lookups end in this call without a return value after it.
template <class Enum> [[noreturn]] void RaiseNoToString(const char *TypeName, Enum Value)
{
    throw Exception(QStringLiteral("No ToString for %1 = %2")
                        .arg(QLatin1String(TypeName))
                        .arg(static_cast<int>(Value)));
}

// The ordinal is the row index, so ctMono (3) gives "Mono" and ctUnknown (4) the empty row. The
// range check comes first because an enum variable can hold a number outside its enumerators; 5 or
// -1 raises instead of reading past the table.
const TChannelInfo &ChannelInfo(TChannelType Type)
{
    const int Ordinal = static_cast<int>(Type);
    if (Ordinal < 0 || Ordinal >= int(Channels.size()))
        RaiseNoToString("TChannelType", Type);
    return Channels[std::size_t(Ordinal)];
}

bool SameKey(const QString &A, QStringView B)
{
    return TStringTypeHelper::SameText(A, B);
}

// Write and Read share these constants, so the two sides cannot drift apart. Changing a text
// leaves the lines already stored under the old key unread.
const QString KeyFileSize = QStringLiteral("Info_FileSize");
const QString KeyType = QStringLiteral("Info_Type");
const QString KeyDuration = QStringLiteral("Info_Duration");
const QString KeyChannels = QStringLiteral("Info_Channels");
const QString KeySampleRate = QStringLiteral("Info_SampleRate");
const QString KeyBitrate = QStringLiteral("Info_Bitrate");
const QString KeyVersion = QStringLiteral("Info_Version");
const QString KeyLayer = QStringLiteral("Info_Layer");
const QString KeyVBR = QStringLiteral("Info_VBR");
const QString KeyEncoder = QStringLiteral("Info_Encoder");
const QString KeyVendor = QStringLiteral("Info_Vendor");

} // namespace

// --- enumerations ------------------------------------------------------------

namespace TInfoTypeHelper {

QString ToString(const TInfoType &self)
{
    for (const TInfoTypeInfo &Info : InfoTypes)
        if (Info.Type == self)
            return Info.Name.toString();
    RaiseNoToString("TInfoType", self);
}

TInfoType FromString(TInfoType &self, const QString &Text)
{
    // The reset comes before the search, so a text that matches no row overwrites the caller's old
    // value. Callers that want to keep theirs pass a temporary.
    self = infoUnknown;
    for (const TInfoTypeInfo &Info : InfoTypes)
        if (!Info.Name.isEmpty() && SameKey(Text, Info.Name))
            self = Info.Type;
    return self;
}

} // namespace TInfoTypeHelper

namespace TChannelTypeHelper {

QString ToString(const TChannelType &self)
{
    return ChannelInfo(self).Text.toString();
}

QString CaptionKey(const TChannelType &self)
{
    return ChannelInfo(self).CaptionKey.toString();
}

QString ToCaption(const TChannelType &self)
{
    const QString Key = CaptionKey(self);
    // ctUnknown has no language key, so the empty key is answered here and not looked up.
    return Key.isEmpty() ? QString() : Hooks::GetVar(Key);
}

TChannelType FromString(TChannelType &self, const QString &Text)
{
    self = ctUnknown;
    // The bound leaves out the last row, the empty text of ctUnknown; index 3, "Mono", is the last
    // one compared. The index is cast straight back to the enumeration, so the rows must stay in
    // its order.
    for (std::size_t I = 0; I + 1 < Channels.size(); ++I)
        if (SameKey(Text, Channels[I].Text)) {
            self = static_cast<TChannelType>(I);
            break;
        }
    return self;
}

} // namespace TChannelTypeHelper

// --- TInfoData -----------------------------------------------------------------

void TInfoData::SetFileName(const QString &FileName)
{
    FFileName = FileName;
    // The suffix is what follows the last dot, so "news.final.MP3" gives "MP3" and matches "mp3".
    // Only InfoType changes here; the Exists flags of the format details stay as they were.
    TInfoType Type = infoUnknown;
    TInfoTypeHelper::FromString(Type, QFileInfo(FileName).suffix());
    if (Type != infoUnknown)
        InfoType = Type;
}

QString TInfoData::GetBitRate() const
{
    if (Common.BitRate == 0 || InfoType == infoUnknown)
        return QString();
    // An MP3 with bit rate 192 and VBR set gives "VBR 192 Kbit/s"; a WAV with the same rate gives
    // "192 Kbit/s".
    QString Text = QString::number(Common.BitRate) + QStringLiteral(" Kbit/s");
    if (InfoType == infoMP3)
        Text.prepend(MP3.VBR ? QStringLiteral("VBR ") : QStringLiteral("CBR "));
    return Text;
}

QString TInfoData::GetSampleRate() const
{
    return Common.SampleRate == 0 ? QString()
                                  : QString::number(Common.SampleRate) + QStringLiteral(" Hz");
}

QString TInfoData::GetChannelsCaption() const
{
    return TChannelTypeHelper::ToCaption(Common.ChannelType);
}

QString TInfoData::GetChannelsString() const
{
    return TChannelTypeHelper::ToString(Common.ChannelType);
}

QString TInfoData::GetHint() const
{
    QString Hint = FFileName;
    if (InfoType == infoUnknown)
        return Hint;
    // An MP3 hint has three lines: the file name; sample rate, channel caption and bit rate; then
    // version, layer and the encoder in brackets. Other known types end after the second.
    Hint += QStringLiteral("\r\n") + GetSampleRate() + QStringLiteral(", ") + GetChannelsCaption() +
            QStringLiteral(", ") + GetBitRate();
    if (InfoType == infoMP3)
        Hint += QStringLiteral("\r\n") + MP3.Version + u' ' + MP3.Layer + QStringLiteral(" (") +
                MP3.Encoder + u')';
    return Hint;
}

// --- stored keys -------------------------------------------------------------

void TInfoData::Write(QStringList &SL) const
{
    // Stored ahead of the type check, as Read accepts the size without a type; an item of unknown
    // type still keeps it.
    TInt64TypeHelper::WriteParam(FileSize, SL, KeyFileSize, 0);
    if (InfoType == infoUnknown)
        return;
    TStringTypeHelper::WriteParam(TInfoTypeHelper::ToString(InfoType), SL, KeyType);
    // The rounding works on a copy, so the record keeps its full precision. A duration of
    // 187.23456 is stored as 187.235, so a record read back need not equal the one written.
    double Duration = Common.DurationSec;
    TDoubleTypeHelper::RoundDigits(Duration, 3);
    TDoubleTypeHelper::WriteParam(Duration, SL, KeyDuration, 0);
    TStringTypeHelper::WriteParam(GetChannelsString(), SL, KeyChannels, QString());
    TIntegerTypeHelper::WriteParam(Common.SampleRate, SL, KeySampleRate, 0);
    TIntegerTypeHelper::WriteParam(Common.BitRate, SL, KeyBitrate, 0);
    // A type taken only from the file extension does not set Exists, so such an item stores no
    // format details.
    if (InfoType == infoMP3 && MP3.Exists) {
        TStringTypeHelper::WriteParam(MP3.Version, SL, KeyVersion, QString());
        TStringTypeHelper::WriteParam(MP3.Layer, SL, KeyLayer, QString());
        TBooleanTypeHelper::WriteParam(MP3.VBR, SL, KeyVBR, false);
        TStringTypeHelper::WriteParam(MP3.Encoder, SL, KeyEncoder, QString());
    }
    if (InfoType == infoOGG && OGG.Exists)
        TStringTypeHelper::WriteParam(OGG.Vendor, SL, KeyVendor, QString());
}

// True means the key was recognised, not that its value was usable: an unknown type name is still
// consumed.
bool TInfoData::Read(const QString &Param, const QString &Value)
{
    if (TInt64TypeHelper::ReadParam(FileSize, KeyFileSize, Param, Value, 0))
        return true;
    if (SameKey(Param, KeyType)) {
        // A type this program does not know is never written: it keeps the
        // type the file name gave, so that what is written reads back alike.
        TInfoType Type = infoUnknown;
        if (TInfoTypeHelper::FromString(Type, Value) != infoUnknown)
            InfoType = Type;
        // Write stores the details only with these flags set, so without this step details read
        // from an item would be lost at its next save. The test uses the resulting InfoType, so a
        // type kept from the file name counts too. A flag already set is not cleared.
        MP3.Exists = MP3.Exists || InfoType == infoMP3;
        OGG.Exists = OGG.Exists || InfoType == infoOGG;
        return true;
    }
    if (InfoType == infoUnknown)
        return false;
    return ReadCommon(Param, Value) || ReadDetails(Param, Value);
}

bool TInfoData::ReadCommon(const QString &Param, const QString &Value)
{
    if (TDoubleTypeHelper::ReadParam(Common.DurationSec, KeyDuration, Param, Value, 0))
        return true;
    if (SameKey(Param, KeyChannels)) {
        // An unknown channel text sets ctUnknown, and the key still counts as read.
        TChannelTypeHelper::FromString(Common.ChannelType, Value);
        return true;
    }
    return TIntegerTypeHelper::ReadParam(Common.SampleRate, KeySampleRate, Param, Value, 0) ||
           TIntegerTypeHelper::ReadParam(Common.BitRate, KeyBitrate, Param, Value, 0);
}

bool TInfoData::ReadDetails(const QString &Param, const QString &Value)
{
    // The current type decides which keys are accepted: the vendor key is refused for an MP3, and
    // WAV and WMA have no detail keys.
    if (InfoType == infoMP3)
        return TStringTypeHelper::ReadParam(MP3.Version, KeyVersion, Param, Value) ||
               TStringTypeHelper::ReadParam(MP3.Layer, KeyLayer, Param, Value) ||
               TBooleanTypeHelper::ReadParam(MP3.VBR, KeyVBR, Param, Value) ||
               TStringTypeHelper::ReadParam(MP3.Encoder, KeyEncoder, Param, Value);
    if (InfoType == infoOGG)
        return TStringTypeHelper::ReadParam(OGG.Vendor, KeyVendor, Param, Value);
    return false;
}

// --- report variables --------------------------------------------------------

void TInfoData::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    // A name added to this list needs its own branch in ReportValue or ReportDetails, otherwise it
    // is offered but not answered.
    for (const char *Name :
         {"FileSize", "BitRate", "DurationSec", "Channels", "SampleRate", "MP3.Exists",
          "MP3.Version", "MP3.Layer", "MP3.VBR", "MP3.Encoder", "OGG.Exists", "OGG.Vendor"})
        TStringsTypeHelper::AddKey(Fields, QLatin1String(Name), Prefix);
}

bool TInfoData::ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const
{
    // VarName is taken by value because the prefix is stripped from it in place. A name without
    // the prefix returns false and leaves Value untouched.
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    if (SameKey(VarName, u"FileSize"))
        Value = FileSize;
    else if (SameKey(VarName, u"FileSizeStr"))
        Value = TFileUtil::SizeToString(FileSize);
    else if (SameKey(VarName, u"BitRate"))
        Value = Common.BitRate;
    else if (SameKey(VarName, u"DurationSec"))
        Value = Common.DurationSec;
    else if (SameKey(VarName, u"Channels"))
        Value = GetChannelsString();
    else if (SameKey(VarName, u"SampleRate"))
        Value = Common.SampleRate;
    else
        return ReportDetails(VarName, Value);
    return true;
}

bool TInfoData::ReportDetails(const QString &VarName, QVariant &Value) const
{
    QString Name = VarName;
    // "MP3.VBR" is reduced to "VBR" and compared below. InfoType is not consulted, so a WAV record
    // answers too, with whatever its MP3 fields hold. An unknown name under this prefix ends here
    // without trying OGG.
    if (TStringTypeHelper::RemoveKeyPrefix(Name, QStringLiteral("MP3"))) {
        if (SameKey(Name, u"Exists"))
            Value = MP3.Exists;
        else if (SameKey(Name, u"Version"))
            Value = MP3.Version;
        else if (SameKey(Name, u"Layer"))
            Value = MP3.Layer;
        else if (SameKey(Name, u"VBR"))
            Value = MP3.VBR;
        else if (SameKey(Name, u"Encoder"))
            Value = MP3.Encoder;
        else
            return false;
        return true;
    }
    // Starts again from the full name, so the OGG test does not depend on what the MP3 attempt did
    // to the copy.
    Name = VarName;
    if (!TStringTypeHelper::RemoveKeyPrefix(Name, QStringLiteral("OGG")))
        return false;
    if (SameKey(Name, u"Exists"))
        Value = OGG.Exists;
    else if (SameKey(Name, u"Vendor"))
        Value = OGG.Vendor;
    else
        return false;
    return true;
}
