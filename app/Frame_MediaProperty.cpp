/*
 * Moves data between a media item, the plain structures its editors use, and the audio file.
 * MediaPropertyFields and GatherMediaPropertyFields are the two directions for the editors, and
 * the read functions fill the item from disk. Tag writing and removal take their file-time rule
 * from the play mode, looked up anew at each call. No state is kept here between calls.
 */
#include "app/Frame_MediaProperty.h"

#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "core/Format_Functions.h"
#include "media/Class_CommonSettings_Media.h"

#include <QVariantList>

namespace {

// Holds as long as fmLock stays the last mark and the marks count up from zero.
constexpr int MarkCount = static_cast<int>(TMediaMark::fmLock) + 1;

QString FileSizeText(qint64 Size)
{
    if (Size == 0)
        return QStringLiteral("0");
    // The format takes a floating-point value; a double holds whole sizes exactly up to 2^53
    // bytes.
    return Format(QStringLiteral("%.0n"), QVariantList{static_cast<double>(Size)});
}

// The file as it exists here: a name another program wrote is looked up
// ignoring letter case, as the item does when it reads the file.
QString LocalFile(const QString &Path)
{
    return TFileUtil::FileExists(Path) ? Path : TFileUtil::FindPathIgnoreCase(Path);
}

} // namespace

TMediaPropertyInfoTexts MediaPropertyInfoTexts(const TInfoData &Info)
{
    TMediaPropertyInfoTexts Texts;
    Texts.FileSize = FileSizeText(Info.FileSize);
    // The remaining texts stay empty, which clears what the editors showed of an earlier file.
    if (Info.InfoType == TInfoType::infoUnknown)
        return Texts;
    Texts.Duration =
        FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), Info.GetTime(), UserFormatSettings());
    Texts.Channel = Info.GetChannelsCaption();
    Texts.SampleRate = Info.GetSampleRate();
    Texts.BitRate = Info.GetBitRate();
    if (Info.InfoType == TInfoType::infoMP3) {
        // Trimming removes the joining space when the version or the layer is empty.
        Texts.MP3Type = (Info.MP3.Version + u' ' + Info.MP3.Layer).trimmed();
        Texts.MP3Encoder = Info.MP3.Encoder;
    }
    return Texts;
}

TMediaPropertyFields MediaPropertyFields(const TMedia &Media)
{
    TMediaPropertyFields Fields;
    Fields.FileName = Media.FileName();
    Fields.TextFileName = Media.TextFileName;
    Fields.Title = Media.Title();
    Fields.FixedDuration = Media.FixedDuration;
    Fields.DBID = Media.BasoranID == 0 ? QString() : QString::number(Media.BasoranID);
    Fields.CDLabel = Media.CDLabel;
    Fields.Duration = Media.Duration();
    Fields.Info = Media.Info;
    Fields.MarkIndex = static_cast<int>(Media.Mark);
    return Fields;
}

// Info is replaced as a whole, so the caller should start from MediaPropertyFields to keep members
// it has no editor for.
void GatherMediaPropertyFields(TMedia &Media, const TMediaPropertyFields &Fields)
{
    Media.SetFileName(Fields.FileName);
    Media.TextFileName = Fields.TextFileName;
    Media.SetTitle(Fields.Title);
    Media.FixedDuration = Fields.FixedDuration;
    Media.CDLabel = Fields.CDLabel;
    Media.SetDuration(Fields.Duration);
    Media.Info = Fields.Info;
    // A combo without a selection gives -1, which fails the first test and becomes fmNone.
    const bool Known = Fields.MarkIndex >= 0 && Fields.MarkIndex < MarkCount;
    Media.Mark = Known ? static_cast<TMediaMark>(Fields.MarkIndex) : TMediaMark::fmNone;
}

TMediaReadMode MediaPropertyReadMode()
{
    // Without settings a default-built mode is used.
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings ? Settings->Mode_MediaPlay : TMediaReadMode();
}

bool MediaPropertyReadInfo(TMedia &Media)
{
    if (!Media.MediaExists())
        return false;
    Media.LoadMediaInfo(MediaPropertyReadMode(), false, false, false);
    return true;
}

bool MediaPropertyRefreshFromFile(TMedia &Media)
{
    if (!Media.MediaExists())
        return false;
    // Another program may have written the file since: nothing read before counts.
    const QString File = LocalFile(Media.FileName());
    Media.InfoData.LoadFromFile(File, true);
    Media.TagData.LoadFromFile(File, true);
    // Needs the tags loaded just above, and UpdateTitle comes last so that the title is built from
    // the fresh fields.
    Media.Info.FillFromTag(Media.TagData, false);
    Media.UpdateTitle(false);
    return true;
}

void MediaPropertySaveTags(TMedia &Media)
{
    Media.TagData.SaveToFile(LocalFile(Media.FileName()),
                             MediaPropertyReadMode().Tag_PreserveFileTime);
}

void MediaPropertyClearTags(TMedia &Media, const QString &FileName)
{
    // Works on the file only; the tags held in Media stay until the file is read again.
    Media.TagData.RemoveFromFile(LocalFile(FileName), MediaPropertyReadMode().Tag_PreserveFileTime);
}

void MediaPropertyApplyResult(TMedia &Caller, const TMedia &Edited, const TAudioSamples &LevelCurve,
                              const TMediaPropertyResult &Result)
{
    // Read-only wins over Ok, so the caller's item stays untouched however the dialog was closed.
    if (Result.ReadOnly)
        return;
    if (Result.Ok) {
        // Takes the whole copy with its own fade; LevelCurve plays no part here.
        Caller.Assign(Edited);
        return;
    }
    // The page's curve starts as a copy of the caller's: an empty one means
    // nothing was read, not that the caller's curve is to go.
    if (Result.StartedPlay && !LevelCurve.IsEmpty())
        Caller.Fade.AudioSamples = LevelCurve;
}

QString MediaPropertySettingsSection(const QString &Section)
{
    static const QString Own = QStringLiteral("FrameMediaProperty");
    // "Form" gives "Form.FrameMediaProperty"; an empty section gives "FrameMediaProperty".
    return Section.isEmpty() ? Own : Section + u'.' + Own;
}

QString MediaPropertyCaption(const TMedia &Media)
{
    return TFileUtil::GetFileName(Media.FileName());
}
