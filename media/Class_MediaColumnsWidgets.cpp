// The widget side of the media columns: the columns of a list view and the
// look of each cell.
#include "core/Color_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_Resources.h"

namespace {

constexpr TColor PlayingMixColor = 0xDDFFCC;
constexpr TColor ErrorColumnColor = 0x0000FF;
constexpr TColor ErrorItemColor = 0x000080;

// A null settings object answers false, so cells are still filled when there are no settings; only
// an existing object whose IsAlive is off stops OnCellData.
bool IsShuttingDown()
{
    const TCommonSettingsMedia *settings = MediaSettings();
    return settings && !settings->IsAlive;
}

// Columns 111, 112 and 115 are decided before the error check, so an item with an error still
// shows its fade's colour in 111 and black in 112. In the remaining columns the error colour
// replaces the fade's.
TColor FontColorOf(TMedia &Media, int ATag)
{
    switch (ATag) {
    case 111:
        return Media.Fade.GetFontColor();
    case 112:
        return clBlack;
    case 115:
        return ErrorColumnColor;
    default:
        return Media.HasError() ? ErrorItemColor : Media.Fade.GetFontColor();
    }
}

// A negative index leaves the slot as it was, which lets the callers pass -1 for "no picture".
// Params keeps the address of List, not a copy, so the list must outlive the cell's parameters;
// SetImages passes lists of the shared resources instance.
void SetImage(TOVCellParams &Params, int Slot, const TImageList &List, int Index)
{
    if (Index < 0)
        return;
    Params.ImageList[Slot] = &List;
    Params.ImageIndex[Slot] = Index;
}

int PlayStatusImage(const TMedia &Media, const TMedia *CurrentMedia, TPlayStatus PlayStatus)
{
    // Items are matched by address, not by file name: when the same file stands in the list twice,
    // only the entry that is the current one gets the picture.
    if (&Media != CurrentMedia)
        return -1;
    if (PlayStatus == TPlayStatus::psPlay)
        return TCommonResources::imgPlay;
    return PlayStatus == TPlayStatus::psPause ? TCommonResources::imgPause : -1;
}

// Either samples in memory or the HasWaveForm flag counts as a curve. With neither a curve nor
// trim marks the answer is -1, which SetImage turns into no picture.
int WaveImage(const TMedia &Media)
{
    const bool curve = !Media.Fade.AudioSamples.IsEmpty() || Media.Fade.HasWaveForm;
    const bool trim = Media.Fade.ExtraMarks.HasTrimFade();
    if (curve)
        return trim ? TCommonResources::imgWaveAndTrim : TCommonResources::imgWave;
    return trim ? TCommonResources::imgTrim : -1;
}

void SetImages(TMedia &Media, int ATag, TOVCellParams &Params, const TMedia *CurrentMedia,
               TPlayStatus PlayStatus, bool ShowPlayPos)
{
    const TCommonResources &r = TCommonResources::Instance();
    switch (ATag) {
    case 0:
        if (ShowPlayPos)
            SetImage(Params, 0, r.Images_Media_PlayStatus,
                     PlayStatusImage(Media, CurrentMedia, PlayStatus));
        SetImage(Params, 1, r.Images_Media_Mark, TMediaMarkHelper::ImageIndex(Media.Mark));
        break;
    case 1:
        // Both flags want slot 0, so an item that is auto jingle and reserve shows the jingle
        // picture only. The text picture has slot 1 to itself and can stand beside either.
        if (Media.Flag.IsAutoJingle)
            SetImage(Params, 0, r.Images_List_Type, TCommonResources::imgListAutoJingle);
        else if (Media.Flag.IsReserve)
            SetImage(Params, 0, r.Images_List_Type, TCommonResources::imgListReserve);
        if (!Media.TextFileName.isEmpty())
            SetImage(Params, 1, r.Images_List_Type, TCommonResources::imgListText);
        break;
    case 2:
        // State 0 becomes -1 and shows nothing; state 1 shows the first picture of the list, index
        // 0.
        SetImage(Params, 0, r.Images_Media_Tag, Media.TagData.GetStateIndex() - 1);
        break;
    case 3:
        SetImage(Params, 0, r.Images_Media_Wave, WaveImage(Media));
        break;
    case 115:
        if (!Media.GetErrorText().isEmpty())
            SetImage(Params, 0, r.Images_Error, 0);
        break;
    case 127:
        if (Media.Flag.IsNewHour)
            SetImage(Params, 0, r.Images_Hour_Mark, 0);
        break;
    default:
        break;
    }
}

} // namespace

void TMediaColumns::Update(TOVListView *ListView, TMediaColumnsType AType)
{
    for (const TMediaColumnDef &column : ColumnSet(AType))
        ListView->CreateColumn(column.Tag, column.Width, column.Align, column.Visible,
                               ColumnCaption(column.Tag));
    if (AType == TMediaColumnsType::mctEmbedded)
        return;
    // A view that shows columns already (a stored layout, an earlier set) keeps
    // their order and widths; a new one would lose the set's order.
    if (ListView->Columns().Count() > 0)
        ListView->ReadColumns(true);
    ListView->UpdateColumns();
}

void TMediaColumns::OnCellData(TMedia *Media, int ARow, int, int ATag, TOVCellParams &Params,
                               const TMedia *CurrentMedia, TPlayStatus PlayStatus,
                               bool ShowPlayPos, bool ShowPlayType)
{
    if (!Media || IsShuttingDown())
        return;
    // Only psStop is excluded, so a paused current item keeps the look of a playing one. Without
    // ShowPlayPos no item counts as playing.
    const bool playing =
        ShowPlayPos && PlayStatus != TPlayStatus::psStop && Media == CurrentMedia;
    Params.FontColor = FontColorOf(*Media, ATag);
    if (playing)
        Params.FontStyle = TFontStyles{TFontStyle::fsBold};
    else if (Media->Flag.IsPlayed)
        Params.FontStyle = TFontStyles{TFontStyle::fsUnderline};
    else
        Params.FontStyle = TFontStyles{};
    Params.BGColor = Media->Fade.GetColor();
    // The tint is mixed into the fade's colour, so that colour has to be set first.
    if (playing)
        Params.BGColor = ColorUtil().Mix(Params.BGColor, PlayingMixColor, 50);
    // This replaces the background instead of mixing it, so it has to come last: in columns 1 and
    // 112 the play type's colour wins over both the fade's colour and the playing tint.
    if ((ATag == 1 || ATag == 112) && (ShowPlayPos || ShowPlayType))
        Params.BGColor = GetPlayTypeColor(Media->PlayType, false);
    Params.Text = GetCaption(ATag, ARow, *Media, CurrentMedia, PlayStatus, ShowPlayPos);
    SetImages(*Media, ATag, Params, CurrentMedia, PlayStatus, ShowPlayPos);
}
