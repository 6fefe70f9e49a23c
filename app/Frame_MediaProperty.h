#pragma once
// The media property page's logic that needs no window: what its controls
// show of an item, how they are gathered back, reading the item's file again,
// writing and removing its tags, and what the dialog hands back to its caller.
//
// The page works on a copy of the caller's item. Only the tag buttons change
// the audio file; everything else stays in memory until the caller takes the
// copy back.
#include "core/Sets.h"
#include "media/Class_Media.h"

#include <QString>

enum class TMediaPropertyPage
{
    mpMain,
    mpTag,
    mpFade
};
using TMediaPropertyPages = TSet<TMediaPropertyPage>;

inline TMediaPropertyPages AllMediaPropertyPages()
{
    return {TMediaPropertyPage::mpMain, TMediaPropertyPage::mpTag, TMediaPropertyPage::mpFade};
}

// The read-only texts of the file's technical information.
struct TMediaPropertyInfoTexts
{
    QString FileSize;
    QString Duration;
    QString Channel;
    QString SampleRate;
    QString BitRate;
    QString MP3Type;
    QString MP3Encoder;

    friend bool operator==(const TMediaPropertyInfoTexts &,
                           const TMediaPropertyInfoTexts &) = default;
};

// The size grouped in thousands ("0" for an empty file); the duration,
// channels, rate and bit rate only when the kind of file is known; the MPEG
// version and layer and the encoder only for MPEG files.
TMediaPropertyInfoTexts MediaPropertyInfoTexts(const TInfoData &Info);

// What the first tab's editors show of an item.
struct TMediaPropertyFields
{
    QString FileName;
    QString TextFileName;
    QString Title;
    bool FixedDuration = false;
    // Empty for an item without a media-database row.
    QString DBID;
    QString CDLabel;
    TDateTime Duration = 0;
    TMediaInfo Info;
    // The ordinal of the item's mark.
    int MarkIndex = 0;
};

TMediaPropertyFields MediaPropertyFields(const TMedia &Media);
// The editors into the item (the database ID is read-only and stays); a mark
// index outside the marks counts as no mark.
void GatherMediaPropertyFields(TMedia &Media, const TMediaPropertyFields &Fields);

// How the page reads a file: the settings' mode for playing, never asking the
// media database.
TMediaReadMode MediaPropertyReadMode();

// Reads the item's information again as the play mode says, keeping the
// stored values and the title. False, reading nothing, when the file is
// missing.
bool MediaPropertyReadInfo(TMedia &Media);
// Reads the technical information and the tags again whatever was read
// before, fills every descriptive field from the tags and builds the title
// anew. False, reading nothing, when the file is missing.
bool MediaPropertyRefreshFromFile(TMedia &Media);

// The item's tags into its file; the file time is kept when the play mode
// says so. Nothing for a missing file; write errors reach the caller.
void MediaPropertySaveTags(TMedia &Media);
// Removes the tags from FileName (the name the page's editor holds), with the
// same file-time rule.
void MediaPropertyClearTags(TMedia &Media, const QString &FileName);

// How the dialog was left.
struct TMediaPropertyResult
{
    bool Ok = false;
    bool ReadOnly = false;
    // The dialog was opened playing: the level curve read meanwhile is kept
    // even when the edit is cancelled.
    bool StartedPlay = false;
};

// Hands the edited copy back to the caller's item: everything on OK, only the
// level curve on Cancel after playing, nothing when read-only.
void MediaPropertyApplyResult(TMedia &Caller, const TMedia &Edited, const TAudioSamples &LevelCurve,
                              const TMediaPropertyResult &Result);

// The page's settings section inside the window that holds it.
QString MediaPropertySettingsSection(const QString &Section);
// The dialog's caption for an item: its file name without the folder.
QString MediaPropertyCaption(const TMedia &Media);
