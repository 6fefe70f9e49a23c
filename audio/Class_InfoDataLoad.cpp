// Reading the technical information and the duration from the files
// themselves; the record's texts and stored form live in Class_InfoData.cpp.
#include "audio/Audio_BassDll.h"
#include "audio/Class_InfoData.h"
#include "audio/MPEGaudio.h"
#include "audio/OggVorbis.h"
#include "audio/WAVFile.h"
#include "audio/WMAfile.h"
#include "core/Exception.h"
#include "core/File_Functions.h"

#include <QFileInfo>

#include <cmath>
#include <exception>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

QString Extension(const QString &FileName)
{
    return QFileInfo(FileName).suffix().toLower();
}

TChannelType ChannelTypeOf(const QString &Text)
{
    TChannelType Type = TChannelType::ctUnknown;
    return TChannelTypeHelper::FromString(Type, Text);
}

double NonNegative(double Seconds)
{
    return std::isfinite(Seconds) && Seconds > 0 ? Seconds : 0;
}

double WavDurationSec(const QString &FileName)
{
    TWAVFile Wav;
    return Wav.ReadFromFile(FileName) && Wav.Valid() ? Wav.Duration() : 0;
}

double MpegDurationSec(const QString &FileName)
{
    TMPEGaudio Mpeg;
    return Mpeg.ReadFromFile(FileName) && Mpeg.Valid() ? Mpeg.Duration() : 0;
}

double BassDurationSec(const QString &FileName)
{
    const TBassApi *Api = BassApi();
    if (Api == nullptr || !IsBassFile(FileName))
        return 0;
    const Bass::HSTREAM Stream = BassStreamCreateFile(FileName, Bass::STREAM_DECODE);
    if (Stream == 0)
        return 0;
    const Bass::QWORD Length = Api->Core.BASS_ChannelGetLength(Stream, Bass::POS_BYTE);
    // The library answers -1 (all bits set) when it does not know the length.
    const double Seconds =
        Length == ~Bass::QWORD{0} ? 0 : Api->Core.BASS_ChannelBytes2Seconds(Stream, Length);
    Api->Core.BASS_StreamFree(Stream);
    return NonNegative(Seconds);
}

// The duration of the audio stream, else of the container; AudioOnly: 0
// for a file without sound (FFmpeg also "plays" a text file as a picture).
double ProbeDurationSec(const QString &FileName, bool AudioOnly)
{
    AVFormatContext *Format = nullptr;
    // The file is named by a play log or a list another program wrote, and
    // the probe now runs for every such file: a name is never read as a
    // protocol ("concat:", "http:"), and a file holding a stream list may
    // not make the library open anything but local files.
    const QByteArray Path = "file:" + QFile::encodeName(QFileInfo(FileName).absoluteFilePath());
    AVDictionary *Options = nullptr;
    av_dict_set(&Options, "protocol_whitelist", "file", 0);
    const int Opened = avformat_open_input(&Format, Path.constData(), nullptr, &Options);
    av_dict_free(&Options);
    if (Opened < 0)
        return 0;
    double Seconds = 0;
    if (avformat_find_stream_info(Format, nullptr) >= 0) {
        const int Index = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (Index >= 0) {
            const AVStream *Stream = Format->streams[Index];
            if (Stream->duration != AV_NOPTS_VALUE)
                Seconds = static_cast<double>(Stream->duration) * av_q2d(Stream->time_base);
        }
        if (Seconds <= 0 && (Index >= 0 || !AudioOnly) && Format->duration != AV_NOPTS_VALUE)
            Seconds = static_cast<double>(Format->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&Format);
    return NonNegative(Seconds);
}

double FileDurationSec(const QString &FileName, bool UseComObject)
{
    if (TFileUtil::GetSize(FileName) <= 0)
        return 0;
    const QString Ext = Extension(FileName);
    double Seconds = 0;
    if (Ext == u"wav")
        Seconds = WavDurationSec(FileName);
    if (Seconds <= 0)
        Seconds = BassDurationSec(FileName);
    if (Seconds <= 0 && (Ext == u"wav" || Ext == u"mp3"))
        Seconds = MpegDurationSec(FileName);
    // Without BASS the media probe stands in for it as well as for the
    // system detector: otherwise Ogg, WMA, FLAC, APE and every WAV that is
    // not plain PCM would last 0 s.
    if (Seconds <= 0 && (UseComObject || !IsBassLoaded()))
        Seconds = ProbeDurationSec(FileName, !UseComObject);
    return NonNegative(Seconds);
}

} // namespace

bool TInfoData::LoadWav(const QString &FileName)
{
    TWAVFile Wav;
    if (!Wav.ReadFromFile(FileName) || !Wav.Valid())
        return false;
    InfoType = TInfoType::infoWav;
    Common.DurationSec = Wav.Duration();
    Common.ChannelType = ChannelTypeOf(Wav.ChannelMode());
    Common.SampleRate = static_cast<qint32>(Wav.SampleRate());
    Common.BitRate = static_cast<qint32>(Wav.GetBitRate() / 1000);
    return true;
}

bool TInfoData::LoadMpeg(const QString &FileName)
{
    TMPEGaudio Mpeg;
    if (!Mpeg.ReadFromFile(FileName) || !Mpeg.Valid())
        return false;
    InfoType = TInfoType::infoMP3;
    Common.DurationSec = Mpeg.Duration();
    Common.ChannelType = ChannelTypeOf(Mpeg.ChannelMode());
    Common.SampleRate = Mpeg.SampleRate();
    Common.BitRate = Mpeg.BitRate();
    MP3.Exists = true;
    MP3.Version = Mpeg.Version();
    MP3.Layer = Mpeg.Layer();
    MP3.VBR = Mpeg.VBR().Found;
    MP3.Encoder = Mpeg.Encoder();
    return true;
}

bool TInfoData::LoadOgg(const QString &FileName)
{
    TOggVorbis Ogg;
    if (!Ogg.LoadOgg(FileName, false) || !Ogg.Valid())
        return false;
    InfoType = TInfoType::infoOGG;
    Common.DurationSec = Ogg.Duration();
    Common.ChannelType = ChannelTypeOf(Ogg.ChannelMode());
    Common.SampleRate = static_cast<qint32>(Ogg.SampleRate());
    Common.BitRate = Ogg.BitRateNominal();
    OGG.Exists = true;
    OGG.Vendor = Ogg.Vendor();
    return true;
}

bool TInfoData::LoadWma(const QString &FileName)
{
    TWMAfile Wma;
    if (!Wma.ReadFromFile(FileName) || !Wma.Valid())
        return false;
    InfoType = TInfoType::infoWMA;
    Common.DurationSec = Wma.Duration();
    Common.ChannelType = ChannelTypeOf(Wma.ChannelMode());
    Common.SampleRate = static_cast<qint32>(Wma.SampleRate());
    Common.BitRate = static_cast<qint32>(Wma.BitRate());
    return true;
}

void TInfoData::LoadFromFile(const QString &FileName, bool ForseReload)
{
    if (IsLoaded && !ForseReload && FFileName == FileName)
        return;
    try {
        Clear();
        FFileName = FileName;
        FileSize = TFileUtil::GetSize(FileName);
        IsLoaded = true;
        const QString Ext = Extension(FileName);
        // A ".wav" that is not PCM usually wraps MPEG frames in RIFF.
        if (Ext == u"wav" && LoadWav(FileName))
            return;
        if (Ext == u"wav" || Ext == u"mp3")
            LoadMpeg(FileName);
        else if (Ext == u"ogg")
            LoadOgg(FileName);
        else if (Ext == u"wma")
            LoadWma(FileName);
    } catch (const Exception &E) {
        Clear();
        LastError = E.Message();
    } catch (const std::exception &E) {
        Clear();
        LastError = QString::fromUtf8(E.what());
    }
}

double GetFileDurationSec(const QString &FileName, bool UseComObject)
{
    try {
        return FileDurationSec(FileName, UseComObject);
    } catch (...) {
        return 0;
    }
}

double GetFileDuration(const QString &FileName, bool UseComObject)
{
    return GetFileDurationSec(FileName, UseComObject) / 86400.0;
}
