// Durations, fades, level curves and the media information of an item, read
// from its file (on the archive loader's worker: nothing here touches a widget).
#include "audio/Audio_Analysis.h"
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Time_Functions.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "media/Class_ProList.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// The level curve's resolution while no settings object is set.
constexpr int DefaultSamplesPerSecondLow = 100;

bool FileNameTimeWanted()
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings && Settings->Mode_MediaPlay.Info_FileNameTime;
}

int SamplesPerSecondLow()
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings ? Settings->Mode_SamplesPerSecondLow() : DefaultSamplesPerSecondLow;
}

// The same list file reached by another path is still the same list.
QString ListIdentity(const QString &FileName)
{
    const QFileInfo Info(FileName);
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical;
}

} // namespace

// --- durations -------------------------------------------------------------------

TDurationMs TMedia::GetDurationMs() const
{
    return TimeUtil().ToMSecInt(FDuration);
}

TDateTime TMedia::GetMixDuration()
{
    // FMixDuration is a cache in which 0 means "not calculated yet", so a mix duration that really
    // is 0 is worked out again on the next call.
    if (FMixDuration != 0)
        return FMixDuration;
    // The fade from the tags replaces the item's own only when the item asks for it and the tags
    // hold one.
    const bool FromTags = Fade.Simple.UseTagFade && TagData.HasFade;
    FMixDuration = (FromTags ? TagData.Fade() : Fade).GetMixDuration(FDuration);
    return FMixDuration;
}

TDurationMs TMedia::GetMixDurationMs()
{
    return TimeUtil().ToMSecInt(GetMixDuration());
}

// Both values go together: a mix duration left behind would still be returned from the cache for
// an item that has no length any more.
void TMedia::ZeroDuration()
{
    FDuration = 0;
    FMixDuration = 0;
}

TDateTime TMedia::GetDurationDelta()
{
    const TDateTime Delta = GetMixDuration() - FDuration;
    // Differences below one millisecond count as none, which hides rounding in the fractional
    // times: 0.4 ms gives 0, while 5 ms is returned as it is.
    return std::fabs(TimeUtil().ToMSec(Delta)) < 1 ? 0 : Delta;
}

TDateTime TMedia::GetLogDuration()
{
    // The log duration is calculated once both log times make sense, with the stop after the
    // start. Until then it stays 0 and the next call tries again.
    if (FLogDuration == 0 && LogStartTime > 0 && LogStopTime > LogStartTime)
        FLogDuration = LogStopTime - LogStartTime;
    return FLogDuration;
}

TDateTime TMedia::CalcFileStartTime() const
{
    return FileInternalStartTime > 0 ? FileInternalStartTime : FileStartTime;
}

// A fixed duration withstands even a forced reload. Otherwise the file name is asked first, if the
// settings want that, and the file itself only when the name gives nothing.
void TMedia::UpdateDuration(bool ForceReload)
{
    if (FixedDuration || (FDuration > 0 && !ForceReload))
        return;
    TDateTime Found = 0;
    if (MediaExists()) {
        if (FileNameTimeWanted())
            Found = DurationFromFileName(FFileName);
        if (Found == 0)
            Found = DurationFromFile(LocalPath(FFileName));
        // An existing file whose length cannot be found keeps its previous duration; a missing
        // file skips this block and gets 0.
        if (Found == 0)
            return;
    }
    SetDuration(Found);
}

TDateTime TMedia::DurationFromFile(const QString &AFileName)
{
    if (AFileName.isEmpty())
        return 0;
    if (!TExtension::FileIn(AFileName, TExtensionTypes{TExtensionType::extPlayList}))
        return GetFileDuration(AFileName);
    // The playlists being summed on this thread: a list naming itself only
    // through another list (A naming B naming A) would otherwise be summed
    // until the stack runs out. A list already being summed adds nothing.
    thread_local QStringList Chain;
    // The chain holds identities and not the names as written, so a list reached by two different
    // paths is still recognised.
    const QString Identity = ListIdentity(AFileName);
    if (Chain.contains(Identity))
        return 0;
    Chain.append(Identity);
    // Takes the list off the chain on every way out, exceptions included. The chain therefore
    // holds just the lists now open: if A names B twice and B lasts 3 minutes, B counts twice and
    // adds 6.
    struct TLeave
    {
        ~TLeave() { Chain.removeLast(); }
    } Leave;
    TDateTime Sum = 0;
    for (const QString &FileName : PlayListItemFiles(AFileName))
        Sum += DurationFromFile(LocalPath(FileName));
    return Sum;
}

TDateTime TMedia::DurationFromFileName(const QString &AFileName)
{
    if (!AFileName.contains(u'[') || !AFileName.contains(u']'))
        return 0;
    const QRegularExpressionMatch Match = FileNameDurationExpression().match(AFileName);
    if (!Match.hasMatch())
        return 0;
    TDateTime Time = 0;
    // Dots are accepted in place of colons, so a captured 03.25 is parsed as 03:25.
    return TDateTimeTypeHelper::FromTimeString(Time, Match.captured(1).replace(u'.', u':'), 0);
}

// --- fades and level curve -----------------------------------------------------------

void TMedia::AssignFade(const TFade &AFade)
{
    Fade.Assign(AFade);
    if (FMixDuration == 0)
        GetMixDuration();
}

// A fade chosen by its ID is no longer personal, so LoadMediaInfo may replace it with the fade
// from the tags.
void TMedia::SetFadeID(const QString &FadeID)
{
    Fade.SetID(FadeID);
    Fade.IsPersonal = false;
    ValidateFade();
}

void TMedia::ValidateFade()
{
    Fade.ValidateFade();
    ClearMixDuration();
}

bool TMedia::ReplaceFadeID(const QString &FromID, const QString &ToID)
{
    // The replacement works on a copy, and the fade is touched only when the copy has changed; the
    // result tells the caller whether it did.
    TDataID ID = Fade.ID();
    if (!TDataIDHelper::Replace(ID, FromID, ToID))
        return false;
    Fade.SetID(ID);
    return true;
}

void TMedia::ClearTrimMarks()
{
    Fade.ExtraMarks.SetValue(TWaveMarkType::wmTrimStart, 0);
    Fade.ExtraMarks.SetValue(TWaveMarkType::wmTrimEnd, 0);
    ClearMixDuration();
}

void TMedia::DetectTrimStartEnd(bool ForceReload)
{
    const QString File = LocalPath(FFileName);
    // The file may be missing as long as a level curve is held.
    if (Fade.AudioSamples.IsEmpty() && !TFileUtil::FileExists(File))
        return;
    TAudioAnalyzer Analyzer;
    if (!ForceReload && !Fade.AudioSamples.IsEmpty()) {
        // The curve at hand spares reading the file again.
        Fade.AudioSamples.DurationMs = GetDurationMs();
        Analyzer.SetSamples(Fade.AudioSamples);
    }
    TDurationMs TrimStart = 0;
    TDurationMs TrimEnd = 0;
    // The volume mark is stored in thousandths, so a value of 50 becomes a threshold of 0.05.
    const double Threshold = double(Fade.Simple.GetValue(TWaveMarkType::wmAutoVolume)) / 1000;
    const TDurationMs Window = Fade.Simple.GetValue(TWaveMarkType::wmAutoLength);
    Analyzer.FindTrimMarks(File, TrimStart, TrimEnd, Threshold, Window);
    Fade.ExtraMarks.SetValue(TWaveMarkType::wmTrimStart, TrimStart);
    Fade.ExtraMarks.SetValue(TWaveMarkType::wmTrimEnd, TrimEnd);
    ClearMixDuration();
}

void TMedia::LoadWaveForm(bool ForceReload)
{
    if (!ForceReload && !Fade.AudioSamples.IsEmpty())
        return;
    TAudioAnalyzer Analyzer;
    Analyzer.SetSamplesPerSecond(SamplesPerSecondLow());
    Analyzer.LoadFromFileAsyncWait(LocalPath(FFileName));
    Fade.AudioSamples = Analyzer.Samples();
}

// --- media information -------------------------------------------------------------

bool TMedia::LookupBasoran(const TMediaReadMode &Mode, bool Force)
{
    // Without Force, an item that already has a BasoranID is not looked up again. False tells
    // LoadMediaInfo to read the file instead.
    if (!Mode.UseBasoranInfo() || (BasoranID != 0 && !Force))
        return false;
    TMedia Found;
    if (!MediaHooks::GetBasoranMedia(FFileName, Found))
        return false;
    BasoranID = Found.BasoranID;
    if (Mode.Basoran_Title) {
        FTitle = Found.Title();
        Info = Found.Info;
        TextFileName = Found.TextFileName;
    }
    if (Mode.Basoran_Fade && !(Mode.Basoran_PreservePersonal && Fade.IsPersonal)) {
        // The duration is set before the fade, because AssignFade may calculate the mix duration
        // from it.
        SetDuration(Found.Duration());
        FixedDuration = Found.FixedDuration;
        AssignFade(Found.Fade);
        Fade.ExtraMarks.AssignValues(Found.Fade.ExtraMarks);
    }
    return true;
}

void TMedia::AdoptTagFade()
{
    if (!TagData.HasFade)
        return;
    const TFade &Tagged = TagData.Fade();
    if (!Tagged.ID().isEmpty())
        Fade.SetID(Tagged.ID());
    Fade.Simple.FValues = Tagged.Simple.FValues;
    Fade.ExtraMarks.AssignValues(Tagged.ExtraMarks);
    // Marking the fade as personal keeps the next LoadMediaInfo from adopting the tag fade again
    // over later changes.
    Fade.IsPersonal = true;
    ClearMixDuration();
}

void TMedia::LoadMediaInfo(const TMediaReadMode &Mode, bool UseBasoranLookup, bool ZeroNonExisting,
                           bool ForceUpdateTitle)
{
    ClearError();
    // Without Info_ReadInfo the file is not checked here, and the IsDead flag from earlier decides
    // whether to go on.
    if (Mode.Info_ReadInfo)
        Flag.IsDead = !MediaExists();
    if (Flag.IsDead) {
        if (ZeroNonExisting)
            ZeroDuration();
        return;
    }
    // A successful lookup stands in for the file: duration, file information and tags are then not
    // read from it.
    if (!(UseBasoranLookup && LookupBasoran(Mode, true))) {
        const QString File = LocalPath(FFileName);
        if (Mode.Info_ReadInfo) {
            UpdateDuration(true);
            InfoData.LoadFromFile(File, true);
        }
        if (Mode.Info_ReadTag)
            TagData.LoadFromFile(File, true);
    }
    // This has to follow the reading of the tags, whose fade it takes over. A fade that is already
    // personal is kept.
    if ((Mode.Tag_Fade || Fade.Simple.UseTagFade) && !Fade.IsPersonal)
        AdoptTagFade();
    if (Mode.Tag_Title || ForceUpdateTitle) {
        Info.FillFromTag(TagData, !ForceUpdateTitle);
        BuildTitle(FTitle, !ForceUpdateTitle);
    }
}
