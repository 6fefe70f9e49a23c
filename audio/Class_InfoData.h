#pragma once
// The technical information of a media item's audio file: format, duration,
// bit rate, channel mode, sample rate, size and a few format details. A media
// item stores it as "Info_" keys among its own keys, reports answer it and
// the property window shows its texts.
#include "core/Type_Functions.h"

#include <QString>
#include <QStringList>
#include <QVariant>

enum class TInfoType
{
    infoUnknown,
    infoWav,
    infoMP3,
    infoOGG,
    infoWMA
};

enum class TChannelType
{
    ctStereo,
    ctJointStereo,
    ctDualChannel,
    ctMono,
    ctUnknown
};

namespace TInfoTypeHelper {
// "wav", "mp3", "ogg", "wma"; empty for infoUnknown. A value outside the
// enumeration raises "No ToString for TInfoType = " and its ordinal.
QString ToString(const TInfoType &self);
// The type whose name equals Text ignoring case, else infoUnknown.
TInfoType FromString(TInfoType &self, const QString &Text);
} // namespace TInfoTypeHelper

namespace TChannelTypeHelper {
// The texts the header readers give ("Joint Stereo"); empty for ctUnknown.
QString ToString(const TChannelType &self);
// The caption's language key ("Channel_JointStereo"); empty for ctUnknown.
QString CaptionKey(const TChannelType &self);
QString ToCaption(const TChannelType &self);
TChannelType FromString(TChannelType &self, const QString &Text);
} // namespace TChannelTypeHelper

struct TInfoCommon
{
    // kbit/s.
    qint32 BitRate = 0;
    double DurationSec = 0;
    TChannelType ChannelType = TChannelType::ctUnknown;
    // Hz.
    qint32 SampleRate = 0;

    friend bool operator==(const TInfoCommon &, const TInfoCommon &) = default;

    void Clear() { *this = TInfoCommon{}; }
    // Day fraction.
    double GetTime() const { return DurationSec / 86400.0; }
};

struct TInfoMP3
{
    bool Exists = false;
    // "MPEG 1".
    QString Version;
    QString Layer;
    bool VBR = false;
    QString Encoder;

    friend bool operator==(const TInfoMP3 &, const TInfoMP3 &) = default;
};

struct TInfoOgg
{
    bool Exists = false;
    QString Vendor;

    friend bool operator==(const TInfoOgg &, const TInfoOgg &) = default;
};

struct TInfoData
{
    TInfoCommon Common;
    QString FFileName;
    // Bytes.
    qint64 FileSize = 0;
    TInfoType InfoType = TInfoType::infoUnknown;
    // The file itself was read; repeated loads of the same file are skipped.
    bool IsLoaded = false;
    QString LastError;
    TInfoMP3 MP3;
    TInfoOgg OGG;

    friend bool operator==(const TInfoData &, const TInfoData &) = default;

    void Clear() { *this = TInfoData{}; }
    void Assign(const TInfoData &Value) { *this = Value; }
    // Fills the record from the file's header; the same file is read again
    // only with ForseReload. Failures clear the record and leave LastError.
    // Makes its own readers, so any thread may call it.
    void LoadFromFile(const QString &FileName, bool ForseReload = false);

    QString FileName() const { return FFileName; }
    // The type follows a known extension; any other keeps the type.
    void SetFileName(const QString &FileName);

    // Display texts; empty for values not known.
    QString GetBitRate() const;
    QString GetSampleRate() const;
    QString GetChannelsCaption() const;
    QString GetChannelsString() const;
    QString GetHint() const;
    double GetTime() const { return Common.GetTime(); }

    // "Info_Type" has to come before the other keys: while the type is not
    // known they are refused, as Write puts it first.
    bool Read(const QString &Param, const QString &Value);
    void Write(QStringList &SL) const;

    void ReportFields(QStringList &Fields, const QString &Prefix) const;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const;

private:
    bool LoadWav(const QString &FileName);
    bool LoadMpeg(const QString &FileName);
    bool LoadOgg(const QString &FileName);
    bool LoadWma(const QString &FileName);
    bool ReadCommon(const QString &Param, const QString &Value);
    bool ReadDetails(const QString &Param, const QString &Value);
    bool ReportDetails(const QString &VarName, QVariant &Value) const;
};

// The duration of any audio file in seconds: header readers first, then the
// optional BASS decoder and, with UseComObject, a probe of the whole media
// library. 0 when nothing knows it; never raises. Every call makes its own
// readers, so threads share nothing.
double GetFileDurationSec(const QString &FileName, bool UseComObject = false);
// The same as a day fraction.
double GetFileDuration(const QString &FileName, bool UseComObject = false);
