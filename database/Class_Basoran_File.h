#pragma once
// One row of the media database's table `File` with the rows it links to. A
// row turns into a media item (the lookup) and back (adding files), moves
// its marks and level curve into a fade and back, reads technical data and
// tags from its audio file and writes tags back.
//
// Paths: the suite stores a file's folder as a Windows text with a trailing
// "\" ("D:\Music\") and its name apart ("a.mp3"); the program's items hold
// native texts ("D:/Music/a.mp3"). A drive or server folder is kept in the
// suite's form, a native folder ("/srv/music/") as it is.
//
// Level curve: a row read from the database holds only the reference "DB="
// and its key in WaveForm; the curve stays in the database until someone
// asks for it. A row therefore stores Wave_Form only while it holds a curve
// of its own (one set or cleared through its fade, or read from the file),
// so that storing a row never wipes the curve already kept for the file.
#include "audio/Class_Fade.h"
#include "audio/Class_InfoData.h"
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_Fade.h"
#include "database/Class_Basoran_FileInfo.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_Types.h"
#include "tags/Class_TagData.h"

class TBasoranConnection;
class TMedia;
class TMediaList;

class TBasoranFile : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranFile)

public:
    TBasoranFile();
    ~TBasoranFile() override;

    TBasoranAlbum Album;
    TBasoranArtist Artist;
    TBasoranFade BasoranFade;
    TInteger Bitrate;
    TString CD;
    // Channel kind + 1: 1 stereo, 2 joint stereo, 3 dual channel, 4 mono,
    // 5 not determined.
    TInteger Channels;
    // Not stored.
    TString Comment;
    TBasoranComposer Composer;
    // The duration the item plays.
    TInt64 DurationMs;
    TInteger FileSize;
    TBasoranType FileType;
    // The duration was fixed by hand.
    TBoolean FixedDuration;
    // With a trailing "\" (or "/" for a native folder).
    TString Folder;
    TBasoranInfo Info;
    TInfoData InfoData;
    TInteger IntroMs;
    TBasoranMood Mood;
    TInteger OutroMs;
    // A NULL key: the archive.
    TBasoranPartition Partition;
    TBasoranProducer Producer;
    TBasoranRate Rate;
    // The measured duration of the file.
    TInt64 RealDurationMs;
    TInteger SampleRate;
    TString Song;
    TBasoranStyle Style;
    TTagData TagData;
    TBasoranTemp Temp;
    TBasoranTextAuthor TextAuthor;
    TString TextFile;
    TString Title;
    TInteger Track;
    TInteger TrimEndMs;
    TInteger TrimStartMs;
    // A level-curve text, or "DB=" and the row's key.
    TString WaveForm;
    TInteger Year;
    TDTime DBTimeCreate;
    TDTime DBTimeChange;
    TDTime FileTimeCreate;
    TDTime FileTimeChange;

    // The folder (a delimiter added when it lacks one) and the name; the name
    // alone without a folder. Setting splits after the last "\", "/" or ":".
    QString FullFileName() const;
    void SetFullFileName(const QString &Value);
    // The folder of a full path as the row stores it: a drive or server
    // folder with "\" between its parts, any other as it is.
    static QString StoredFolder(const QString &Folder);
    // A full path as the row stores it: the folder (StoredFolder, with its
    // delimiter) and the name after the last "\", "/" or ":".
    static void SplitFullFileName(const QString &Path, QString &AFolder, QString &AName);

    // Wave_Form is written only while this is true (see the unit's note).
    bool HasOwnWaveForm() const { return FOwnWaveForm; }

    using TBasoranData::Assign;
    void Clear() override;
    void ClearData(bool AClearInfo, bool AClearData, bool AClearFade);
    // Tags, technical information and linked rows included.
    void Assign(const TBasicProp &AData) override;

    TDateTime DurationDT() const;
    QString GetChannelsStr() const;
    qint64 GetMixDurationMs() const;

    void FillFields() override;
    bool FillQuery(TDBQuery &Query) override;
    // From a record of the joined file select.
    void ParseDataSet(const TDataSet &AData) override;
    bool IsStateChanged() const { return StateText() != FLoadState; }
    // What the row holds, one value after the other; the change time of a
    // stored row moves only when this moved.
    QString StateText() const;

    void ToFade();
    void FromFade();
    void ToMedia(TMedia &Media);
    void FromMedia(const TMedia &Media);

    // Replaces the reference "DB=" + key by the curve stored for that key.
    void LoadWaveForm(TBasoranConnection &Connection);

    // False, changing nothing, when the audio file does not exist.
    bool InfoFromFile(TBasoranFileInfoTypes Infos);
    void InfoToFile(TBasoranFileInfoTypes Infos);
    void FillTag();
    void FillTagFade();
    bool SaveTag();
    bool SaveTagFade();

private:
    QString FLoadState;
    bool FOwnWaveForm = false;

    // The audio file as it exists here; empty when there is none.
    QString LocalFile() const;
    bool PreserveFileTime() const;
    void SetWaveFormText(const TString &Value, bool Own);
    void ReadLinkedRows(const TDataSet &AData);
    bool InfoFromTags(TBasoranFileInfoTypes Infos, bool Reload);
    bool FadeFromTags(bool Reload);
    bool InfoFromMedia(TBasoranFileInfoTypes Infos, bool Reload);
};

class TBasoranFileList : public TBasoranDataList<TBasoranFile>
{
public:
    using TBasoranDataList<TBasoranFile>::TBasoranDataList;

    QString ClassName() const override { return QStringLiteral("TBasoranFileList"); }

    // One new row per item, in list order.
    void FromMediaList(const TMediaList &Medias);
};
