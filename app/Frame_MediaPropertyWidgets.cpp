/*
 * Shows one media item on three tabs and edits a private copy of it, FMedia. SetMedia copies the
 * item in, builds the tag pages, fills the editors and reads the file; GetMedia gathers the
 * editors back into the copy and hands it out. Data flows through FillControls towards the screen
 * and through GatherControls towards FMedia, while IsFillingForm keeps the change handlers quiet
 * during a fill. The tag buttons write the file and then reread it, so the page follows what is on
 * disk. Tag pages must exist before a fill, because FillTags counts them.
 */
#include "app/Frame_MediaPropertyWidgets.h"

#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_TextViewWidgets.h"
#include "app/Frame_VisualFadeWidgets.h"
#include "core/Extension_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Time_Functions.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVTimeEdit.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// A descriptive field: its edit and its caption.
struct TInfoEdit
{
    const char *Name;
    const char *Caption;
    // A pointer to member lets one table serve filling, gathering and the read-only switch; a new
    // row here is picked up by all three.
    QString TMediaInfo::*Field;
};

// Two to a row, in this order.
constexpr TInfoEdit InfoEdits[] = {
    {"Edit_Main_Artist", "Artist", &TMediaInfo::Artist},
    {"Edit_Main_Song", "Song", &TMediaInfo::Song},
    {"Edit_Main_Album", "Album", &TMediaInfo::Album},
    {"Edit_Main_Year", "Year", &TMediaInfo::Year},
    {"Edit_Main_Genre", "Genre", &TMediaInfo::Genre},
    {"Edit_Main_Composer", "Composer", &TMediaInfo::Composer},
    {"Edit_Main_TextAuthor", "Lyricist", &TMediaInfo::TextAuthor},
    {"Edit_Main_Producer", "Producer", &TMediaInfo::Producer},
    {"Edit_Main_Copyright", "Copyright", &TMediaInfo::Copyright},
    {"Edit_Main_Link", "Link", &TMediaInfo::Link},
    {"Edit_Main_Info", "Information", &TMediaInfo::Info},
    {"Edit_Main_Partition", "Partition", &TMediaInfo::Partition},
};

// Like TInfoEdit, but pointing into the texts made by MediaPropertyInfoTexts. These edits are only
// filled and never gathered.
struct TTechEdit
{
    const char *Name;
    const char *Caption;
    QString TMediaPropertyInfoTexts::*Text;
};

// Seven entries leave the encoder alone in the left half of the fourth row.
constexpr TTechEdit TechEdits[] = {
    {"Edit_Info_FileSize", "Size, bytes", &TMediaPropertyInfoTexts::FileSize},
    {"Edit_Info_ALL_Duration", "Duration", &TMediaPropertyInfoTexts::Duration},
    {"Edit_Info_ALL_Channel", "Channels", &TMediaPropertyInfoTexts::Channel},
    {"Edit_Info_ALL_SampleRate", "Sample rate", &TMediaPropertyInfoTexts::SampleRate},
    {"Edit_Info_ALL_BitRate", "Bit rate", &TMediaPropertyInfoTexts::BitRate},
    {"Edit_Info_MP3_Type", "Type", &TMediaPropertyInfoTexts::MP3Type},
    {"Edit_Info_MP3_Encoder", "Encoder", &TMediaPropertyInfoTexts::MP3Encoder},
};

// The mark combo's entries in the order of the marks.
const char *const MarkKeys[] = {"Mark_No",   "Mark_Cycle",     "Mark_CycleStart", "Mark_CycleStop",
                                "Mark_Stop", "Mark_StopBreak", "Mark_Lock"};

// "Edit_Main_Artist" is captioned by "Label_Main_Artist".
QString LabelName(const char *EditName)
{
    // The 5 skips "Edit_", so every name in the tables must begin with that prefix; a shorter name
    // would be read beyond its end.
    return QStringLiteral("Label_") + QLatin1String(EditName + 5);
}

QLineEdit *NewEdit(QWidget *Parent, const char *Name, bool ReadOnly = false)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setReadOnly(ReadOnly);
    return Edit;
}

// Caption and edit pairs, two to a row.
template <class T, std::size_t N>
void AddEditPairs(QWidget *Parent, QGridLayout *Grid, const T (&Edits)[N], bool ReadOnly)
{
    for (std::size_t I = 0; I < N; ++I) {
        QLineEdit *Edit = NewEdit(Parent, Edits[I].Name, ReadOnly);
        QLabel *Label =
            NewNamedLabel(Parent, LabelName(Edits[I].Name), QLatin1String(Edits[I].Caption));
        Label->setBuddy(Edit);
        // Each pair takes two columns: entry 5 goes to row 5 / 2 = 2 and column (5 % 2) * 2 = 2,
        // with its edit in column 3.
        const int Row = static_cast<int>(I / 2);
        const int Column = static_cast<int>(I % 2) * 2;
        Grid->addWidget(Label, Row, Column);
        Grid->addWidget(Edit, Row, Column + 1);
    }
    // Columns 1 and 3 hold the edits, so they share the spare width and the captions keep their
    // own size.
    Grid->setColumnStretch(1, 1);
    Grid->setColumnStretch(3, 1);
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QPushButton(QString::fromLatin1(Caption), Parent);
    Button->setObjectName(QLatin1String(Name));
    Button->setAutoDefault(false);
    // Beside an edit the row would be lower than the button's frame needs.
    Button->setMinimumHeight(Button->minimumSizeHint().height());
    return Button;
}

// Sets a flag for a scope; the flag is back as it was afterwards.
class TFillingScope
{
public:
    // Remembers the earlier value and does not assume false, so an inner scope that ends leaves
    // the flag set for the outer one. The destructor also restores it when a fill throws.
    explicit TFillingScope(bool &Flag) : FFlag(Flag), FBefore(Flag) { FFlag = true; }
    ~TFillingScope() { FFlag = FBefore; }
    TFillingScope(const TFillingScope &) = delete;
    TFillingScope &operator=(const TFillingScope &) = delete;

private:
    // A reference, so the flag must outlive the scope object.
    bool &FFlag;
    bool FBefore;
};

} // namespace

// FMedia exists from the start, so handlers can use it before the first SetMedia. The controls are
// created before translation, the mark list and the time editors, since each of these works on
// them.
TFrameMediaProperty::TFrameMediaProperty(QWidget *AOwner)
    : QWidget(AOwner), FMedia(std::make_unique<TMedia>())
{
    setObjectName(QStringLiteral("FrameMediaProperty"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    // Without an owner the frame is not embedded and stays a widget of its own.
    if (AOwner)
        EmbedForm(this, AOwner, TAlign::alClient);
    TranslateFormIfPossible(this);
    Edit_Main_FileName->SetFilter(TExtension::GetFilter(TExtensionType::extMedia));
    PageControl->setCurrentIndex(0);
    FillMarks();
    UpdateTimeEditors();
    SetVisiblePages(AllMediaPropertyPages());
}

TFrameMediaProperty::~TFrameMediaProperty() = default;

void TFrameMediaProperty::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Label_FileNotExist = NewNamedLabel(this, QStringLiteral("Label_FileNotExist"),
                                       QStringLiteral("The file does not exist on the disk!"));
    Label_FileNotExist->setAlignment(Qt::AlignCenter);
    Label_FileNotExist->setMargin(ScaleByDPI(this, 6));
    QFont Bold = Label_FileNotExist->font();
    Bold.setBold(true);
    Label_FileNotExist->setFont(Bold);
    Label_FileNotExist->setStyleSheet(
        QStringLiteral("QLabel { color: #ffffff; background-color: #c0392b; }"));
    // Hidden until CheckMediaExists has looked for the file of a real item.
    Label_FileNotExist->hide();
    Layout->addWidget(Label_FileNotExist);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Sheet_Main = CreateMainSheet();
    Sheet_Tag = CreateTagSheet();
    Sheet_Fade = CreateFadeSheet();
    PageControl->addTab(Sheet_Main, QStringLiteral("File properties"));
    PageControl->addTab(Sheet_Tag, QStringLiteral("Tags"));
    PageControl->addTab(Sheet_Fade, QStringLiteral("Playback"));
    Layout->addWidget(PageControl, 1);
}

QWidget *TFrameMediaProperty::CreateMainSheet()
{
    auto *Sheet = new QWidget(this);
    Sheet->setObjectName(QStringLiteral("Sheet_Main"));
    auto *Layout = new QVBoxLayout(Sheet);
    auto *Grid = new QGridLayout;
    Layout->addLayout(Grid);

    Edit_Main_FileName = new TOVPathEdit(Sheet);
    Edit_Main_FileName->setObjectName(QStringLiteral("Edit_Main_FileName"));
    // Runs on changes made by code too if the editor reports them, hence the IsFillingForm test at
    // the top of the handler.
    Edit_Main_FileName->OnChange = [this](QObject *) { Edit_Main_FileNameChange(); };
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_FileName"), "File"), 0, 0);
    Grid->addWidget(Edit_Main_FileName, 0, 1, 1, 3);

    Edit_Main_TextFile = new TOVPathEdit(Sheet);
    Edit_Main_TextFile->setObjectName(QStringLiteral("Edit_Main_TextFile"));
    Edit_Main_TextFile->SetFilter(TExtension::GetFilter(TExtensionType::extText));
    Button_Main_ViewTextFile = NewButton(Sheet, "Button_Main_ViewTextFile", "View");
    connect(Button_Main_ViewTextFile, &QPushButton::clicked, this,
            [this] { Button_Main_ViewTextFileClick(); });
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_TextFile"), "Text file"), 1, 0);
    Grid->addWidget(Edit_Main_TextFile, 1, 1, 1, 2);
    Grid->addWidget(Button_Main_ViewTextFile, 1, 3);

    Panel_Main_Duration = new QWidget(Sheet);
    Panel_Main_Duration->setObjectName(QStringLiteral("Panel_Main_Duration"));
    auto *DurationRow = new QHBoxLayout(Panel_Main_Duration);
    DurationRow->setContentsMargins(0, 0, 0, 0);
    Edit_Main_Duration = new TOVFullTimePicker(Panel_Main_Duration);
    Edit_Main_Duration->setObjectName(QStringLiteral("Edit_Main_Duration"));
    Edit_Main_Duration->SetIsDuration(true);
    Edit_Main_Duration->OnChange = [this](QObject *) { Edit_Main_DurationChange(); };
    Button_Main_GetTime = NewButton(Panel_Main_Duration, "Button_Main_GetTime", "From file");
    connect(Button_Main_GetTime, &QPushButton::clicked, this,
            [this] { Button_Main_GetTimeClick(); });
    Check_Main_UseDuration = NewNamedCheck(Panel_Main_Duration, "Check_Main_UseDuration", "Fix");
    DurationRow->addWidget(Edit_Main_Duration);
    DurationRow->addWidget(Button_Main_GetTime);
    DurationRow->addWidget(Check_Main_UseDuration);
    DurationRow->addStretch(1);
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_Duration"), "Duration"), 2, 0);
    Grid->addWidget(Panel_Main_Duration, 2, 1, 1, 3);

    Combo_Main_Mark = new QComboBox(Sheet);
    Combo_Main_Mark->setObjectName(QStringLiteral("Combo_Main_Mark"));
    // Read-only from the start, and SetReadOnly leaves it alone, so leaving read-only mode does
    // not open the ID for editing.
    Edit_Main_DBID = NewEdit(Sheet, "Edit_Main_DBID", true);
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_Mark"), "Mark"), 3, 0);
    Grid->addWidget(Combo_Main_Mark, 3, 1);
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_DBID"), "Database ID"), 3, 2);
    Grid->addWidget(Edit_Main_DBID, 3, 3);

    Edit_Main_Title = NewEdit(Sheet, "Edit_Main_Title");
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_Title"), "Title"), 4, 0);
    Grid->addWidget(Edit_Main_Title, 4, 1, 1, 3);
    Edit_Main_CDLabel = NewEdit(Sheet, "Edit_Main_CDLabel");
    Grid->addWidget(NewNamedLabel(Sheet, QStringLiteral("Label_Main_CDLabel"), "CD label"), 5, 0);
    Grid->addWidget(Edit_Main_CDLabel, 5, 1, 1, 3);
    Grid->setColumnStretch(1, 1);
    Grid->setColumnStretch(3, 1);

    auto *Description = new QGroupBox(QStringLiteral("Description"), Sheet);
    Description->setObjectName(QStringLiteral("Group_Main_Description"));
    auto *DescriptionGrid = new QGridLayout(Description);
    AddEditPairs(Description, DescriptionGrid, InfoEdits, false);
    Layout->addWidget(Description);

    auto *Technical = new QGroupBox(QStringLiteral("Technical information"), Sheet);
    Technical->setObjectName(QStringLiteral("Group_Main_Info"));
    auto *TechnicalGrid = new QGridLayout(Technical);
    // The last argument makes these edits read-only for good; SetReadOnly goes through InfoEdits
    // only.
    AddEditPairs(Technical, TechnicalGrid, TechEdits, true);
    Layout->addWidget(Technical);
    Layout->addStretch(1);
    return Sheet;
}

QWidget *TFrameMediaProperty::CreateTagSheet()
{
    auto *Sheet = new QWidget(this);
    Sheet->setObjectName(QStringLiteral("Sheet_Tag"));
    auto *Layout = new QVBoxLayout(Sheet);
    PageControl_Tag = new QTabWidget(Sheet);
    PageControl_Tag->setObjectName(QStringLiteral("PageControl_Tag"));
    // Shares the place of PageControl_Tag: FillTags shows one of the two and hides the other.
    Label_NoTag = NewNamedLabel(Sheet, QStringLiteral("Label_NoTag"),
                                QStringLiteral("Tags are not supported for this type of file"));
    Label_NoTag->setAlignment(Qt::AlignCenter);
    Label_NoTag->setWordWrap(true);
    Layout->addWidget(PageControl_Tag, 1);
    Layout->addWidget(Label_NoTag, 1);

    // The buttons sit in one panel so that the read-only mode can hide them together, while
    // FillTags hides Save and Clear one by one.
    Panel_TagButtons = new QWidget(Sheet);
    Panel_TagButtons->setObjectName(QStringLiteral("Panel_TagButtons"));
    auto *Buttons = new QHBoxLayout(Panel_TagButtons);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Button_Tag_Load = NewDialogButton(Panel_TagButtons, "Button_Tag_Load", "Read");
    Button_Tag_Save = NewDialogButton(Panel_TagButtons, "Button_Tag_Save", "Save");
    Button_Tag_Clear = NewDialogButton(Panel_TagButtons, "Button_Tag_Clear", "Clear");
    connect(Button_Tag_Load, &QPushButton::clicked, this, [this] { Button_Tag_LoadClick(); });
    connect(Button_Tag_Save, &QPushButton::clicked, this, [this] { Button_Tag_SaveClick(); });
    connect(Button_Tag_Clear, &QPushButton::clicked, this, [this] { Button_Tag_ClearClick(); });
    Buttons->addStretch(1);
    Buttons->addWidget(Button_Tag_Load);
    Buttons->addWidget(Button_Tag_Save);
    Buttons->addWidget(Button_Tag_Clear);
    Layout->addWidget(Panel_TagButtons);
    return Sheet;
}

QWidget *TFrameMediaProperty::CreateFadeSheet()
{
    auto *Sheet = new QWidget(this);
    Sheet->setObjectName(QStringLiteral("Sheet_Fade"));
    auto *Layout = new QVBoxLayout(Sheet);
    Layout->setContentsMargins(0, 0, 0, 0);
    Panel_Sheet_Fade = new QWidget(Sheet);
    Panel_Sheet_Fade->setObjectName(QStringLiteral("Panel_Sheet_Fade"));
    auto *FadeLayout = new QVBoxLayout(Panel_Sheet_Fade);
    FadeLayout->setContentsMargins(0, 0, 0, 0);
    FrameFade = new TFrameVisualFade(Panel_Sheet_Fade);
    FrameFade->setObjectName(QStringLiteral("FrameFade"));
    FadeLayout->addWidget(FrameFade, 1);
    Layout->addWidget(Panel_Sheet_Fade, 1);
    return Sheet;
}

void TFrameMediaProperty::FillMarks()
{
    const TImageList &Images = TCommonResources::Instance().Images_Media_Mark;
    // Refilling an emptied combo selects its first entry, so a mark chosen before is lost unless
    // the item is filled in again afterwards.
    Combo_Main_Mark->clear();
    // The same index picks the image and the caption, and GatherControls later takes it as the
    // mark's ordinal. Changing the order of one list alone would store a different mark from the
    // one shown.
    for (int I = 0; I < int(std::size(MarkKeys)); ++I)
        Combo_Main_Mark->addItem(QIcon(Images.Image(I)), Hooks::GetVar(QLatin1String(MarkKeys[I])));
}

QLineEdit *TFrameMediaProperty::Edit(const QString &Name) const
{
    // Searches all levels below the frame and gives null for an unknown name. Callers use the
    // result at once, so each table name must belong to an existing edit.
    return findChild<QLineEdit *>(Name);
}

// --- the item ------------------------------------------------------------------------

void TFrameMediaProperty::SetMedia(const TMedia &AMedia)
{
    // The page changes only this copy; the caller's item is left as it is.
    FMedia->Assign(AMedia);
    // The editors belonged to the tags the copy held before.
    CreateTagPages();
    // This fill is what stays on screen for a missing file, since ReadMediaInfo then returns
    // early. For an existing file the controls are filled a second time with what was read.
    FillControls();
    ReadMediaInfo();
    SetVisiblePages(FVisiblePages);
}

// The reference points to the page's own copy: it is valid while the frame lives, and the next
// SetMedia overwrites its contents. With UpdateFromFrame false, edits not gathered yet are missing
// from it.
TMedia &TFrameMediaProperty::GetMedia(bool UpdateFromFrame)
{
    if (UpdateFromFrame)
        GatherControls();
    return *FMedia;
}

void TFrameMediaProperty::FillControls()
{
    // Without the flag, setting the file name could start Edit_Main_FileNameChange, which reads
    // the file and comes back here. It stays set to the end of the function.
    const TFillingScope Filling(IsFillingForm);
    Edit_Main_Duration->SetAccuracy(TimeUtil().AccuracyEdit);
    const TMediaPropertyFields Fields = MediaPropertyFields(*FMedia);
    Edit_Main_FileName->SetText(Fields.FileName);
    Edit_Main_TextFile->SetText(Fields.TextFileName);
    Edit_Main_Title->setText(Fields.Title);
    Check_Main_UseDuration->setChecked(Fields.FixedDuration);
    Edit_Main_DBID->setText(Fields.DBID);
    Edit_Main_CDLabel->setText(Fields.CDLabel);
    Edit_Main_Duration->SetTime(Fields.Duration);
    // Copies each descriptive text through its table row, so the names and members cannot drift
    // apart between filling and gathering.
    for (const TInfoEdit &Info : InfoEdits)
        Edit(QLatin1String(Info.Name))->setText(Fields.Info.*Info.Field);
    Combo_Main_Mark->setCurrentIndex(Fields.MarkIndex);
    // setText leaves the cursor at the end, which would show only the tail of a long text. The
    // search also reaches line edits nested inside other controls.
    for (QLineEdit *Line : findChildren<QLineEdit *>())
        Line->setCursorPosition(0);
    // The page's tag buttons write the file: the page shows it afterwards.
    FrameFade->LoadFromMedia(*FMedia, [this](QObject *) { RefreshFromFile(); });
    FillInfo();
    FillTags();
    CheckMediaExists();
    // Called while the filling flag is still set, so changes a listener makes to the name or
    // duration editor do not start the handlers.
    if (OnChangeMedia)
        OnChangeMedia(this);
}

void TFrameMediaProperty::FillInfo()
{
    // Uses the information already held in FMedia and does not touch the file.
    const TMediaPropertyInfoTexts Texts = MediaPropertyInfoTexts(FMedia->InfoData);
    for (const TTechEdit &Tech : TechEdits) {
        QLineEdit *Line = Edit(QLatin1String(Tech.Name));
        Line->setText(Texts.*Tech.Text);
        Line->setCursorPosition(0);
    }
}

void TFrameMediaProperty::FillTags()
{
    TTagData &Tags = FMedia->TagData;
    const QString FileName = FMedia->FileName();
    Tags.ToEditors(FileName);
    // Both are needed: a file type that has tags to show, and at least one page built for them.
    // Before CreateTagPages has run the count is zero and the label is shown.
    const bool Visible = Tags.HasVisibleTags(FileName) && PageControl_Tag->count() > 0;
    PageControl_Tag->setVisible(Visible);
    Label_NoTag->setVisible(!Visible);
    Panel_TagButtons->setVisible(Visible && !FReadOnly);
    // A missing file has nothing to write to: its buttons would do nothing.
    const bool Writable = Tags.HasWritableTags(FileName) && FMedia->MediaExists();
    // The Read button does not depend on this; it follows the visibility of the whole panel.
    Button_Tag_Save->setVisible(Writable);
    Button_Tag_Clear->setVisible(Writable);
}

void TFrameMediaProperty::GatherControls()
{
    // Starts from the item's present fields, so values without an editor here survive the round
    // trip.
    TMediaPropertyFields Fields = MediaPropertyFields(*FMedia);
    Fields.FileName = Edit_Main_FileName->Text();
    Fields.TextFileName = Edit_Main_TextFile->Text();
    Fields.Title = Edit_Main_Title->text();
    Fields.FixedDuration = Check_Main_UseDuration->isChecked();
    Fields.CDLabel = Edit_Main_CDLabel->text();
    Fields.Duration = Edit_Main_Duration->Time();
    for (const TInfoEdit &Info : InfoEdits)
        Fields.Info.*Info.Field = Edit(QLatin1String(Info.Name))->text();
    // The index may be -1 without a selection; GatherMediaPropertyFields turns that into no mark.
    Fields.MarkIndex = Combo_Main_Mark->currentIndex();
    GatherMediaPropertyFields(*FMedia, Fields);
    // The fade and the tags have editors of their own, so each writes its part into FMedia after
    // the plain fields.
    FrameFade->SaveToMedia(*FMedia, true);
    FMedia->TagData.FromEditors();
}

void TFrameMediaProperty::ReadMediaInfo()
{
    // The flag is tested first, so during a fill not even the missing-file label changes.
    // Otherwise CheckMediaExists updates the label before this returns.
    if (IsFillingForm || !CheckMediaExists())
        return;
    {
        // The inner block ends the wait cursor as soon as the reading is done, before the controls
        // are rebuilt.
        const TWaitCursor Wait;
        MediaPropertyReadInfo(*FMedia);
    }
    // Comes before FillControls, which puts the tags into these pages. What the editors held
    // without being gathered is replaced.
    CreateTagPages();
    FillControls();
    // Comes after FillControls, because that is where the fade view receives the item.
    FrameFade->LoadWaveForm(true);
}

void TFrameMediaProperty::RefreshFromFile()
{
    if (!CheckMediaExists())
        return;
    {
        const TWaitCursor Wait;
        MediaPropertyRefreshFromFile(*FMedia);
    }
    // Existing pages are kept and just filled again; only a page control that is still empty gets
    // its pages built here.
    if (PageControl_Tag->count() == 0)
        CreateTagPages();
    FillControls();
}

void TFrameMediaProperty::CreateTagPages()
{
    // Building the pages anew keeps the format the user looks at.
    if (PageControl_Tag->count() > 0)
        FTagPageIndex = PageControl_Tag->currentIndex();
    FMedia->TagData.CreatePageControl(PageControl_Tag);
    // The new item may have fewer formats: a remembered index 2 with two pages fails 2 < 2, and
    // the control keeps the page it chose itself.
    if (FTagPageIndex >= 0 && FTagPageIndex < PageControl_Tag->count())
        PageControl_Tag->setCurrentIndex(FTagPageIndex);
}

// Answers and also switches the warning label, so each caller leaves the label up to date.
bool TFrameMediaProperty::CheckMediaExists()
{
    const bool Exists = FMedia->MediaExists();
    Label_FileNotExist->setVisible(!Exists);
    return Exists;
}

// --- modes and settings ----------------------------------------------------------------

void TFrameMediaProperty::SetReadOnly(bool AReadOnly)
{
    // Kept because FillTags needs it each time it decides whether to show the tag buttons.
    FReadOnly = AReadOnly;
    Edit_Main_FileName->SetReadOnly(AReadOnly);
    Edit_Main_TextFile->SetReadOnly(AReadOnly);
    Edit_Main_Title->setReadOnly(AReadOnly);
    Edit_Main_CDLabel->setReadOnly(AReadOnly);
    for (const TInfoEdit &Info : InfoEdits)
        Edit(QLatin1String(Info.Name))->setReadOnly(AReadOnly);
    // Disabling the panel covers the time picker, the button and the check box inside it at once.
    Panel_Main_Duration->setEnabled(!AReadOnly);
    Combo_Main_Mark->setEnabled(!AReadOnly);
    // The editors stay readable; without the buttons nothing reaches the file.
    Panel_TagButtons->setVisible(!AReadOnly && PageControl_Tag->isVisibleTo(Sheet_Tag));
    FrameFade->SetReadOnly(AReadOnly);
}

void TFrameMediaProperty::SetVisiblePages(TMediaPropertyPages AVisiblePages)
{
    // Remembered for StartPlay, which tests it, and for SetMedia, which applies it again.
    FVisiblePages = AVisiblePages;
    // Tabs are hidden and not removed, so indexOf still finds each sheet when it is to be shown
    // again.
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Main),
                               AVisiblePages.Contains(TMediaPropertyPage::mpMain));
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Tag),
                               AVisiblePages.Contains(TMediaPropertyPage::mpTag));
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Fade),
                               AVisiblePages.Contains(TMediaPropertyPage::mpFade));
}

void TFrameMediaProperty::StartPlay()
{
    // With the playback tab hidden there would be no visible control to stop the sound, so nothing
    // starts.
    if (!FVisiblePages.Contains(TMediaPropertyPage::mpFade))
        return;
    PageControl->setCurrentWidget(Sheet_Fade);
    FrameFade->StartPlay();
}

void TFrameMediaProperty::SettingsLoad(const QString &Section)
{
    // Either the settings object or its user file may be absent; the page then keeps its defaults.
    TIniFile32 *Ini = ::Settings ? ::Settings->IniFile_User : nullptr;
    if (!Ini)
        return;
    const QString Own = MediaPropertySettingsSection(Section);
    FrameFade->SettingsLoad(Own);
    Ini->ActivePageRead(Own, QStringLiteral("PageControl"), PageControl, 0);
    // The tag pages are built for each item: the page is chosen once they are.
    FTagPageIndex = Ini->IntegerRead(Own, QStringLiteral("PageControl_Tag.ActivePageIndex"), 0);
    // Applies at once if the pages exist; otherwise CreateTagPages uses the remembered index.
    if (FTagPageIndex < PageControl_Tag->count())
        PageControl_Tag->setCurrentIndex(FTagPageIndex);
}

void TFrameMediaProperty::SettingsSave(const QString &Section)
{
    TIniFile32 *Ini = ::Settings ? ::Settings->IniFile_User : nullptr;
    if (!Ini)
        return;
    // Must be given the same Section as SettingsLoad, or the next start will not find the values.
    const QString Own = MediaPropertySettingsSection(Section);
    FrameFade->SettingsSave(Own);
    Ini->ActivePageWrite(Own, QStringLiteral("PageControl"), PageControl);
    Ini->ActivePageWrite(Own, QStringLiteral("PageControl_Tag"), PageControl_Tag);
}

void TFrameMediaProperty::UpdateControlsVisibility()
{
    // Must run before SetReadOnly, which looks at whether PageControl_Tag is shown before it
    // decides on the tag buttons.
    FillTags();
    SetReadOnly(FReadOnly);
}

void TFrameMediaProperty::UpdateFrame()
{
    UpdateControlsVisibility();
    FrameFade->UpdateFrame();
}

void TFrameMediaProperty::UpdateTimeEditors()
{
    // FillControls sets the same accuracy, so this call serves a changed setting while an item
    // stays on the page.
    Edit_Main_Duration->SetAccuracy(TimeUtil().AccuracyEdit);
    FrameFade->UpdateAccuracy();
}

void TFrameMediaProperty::OnDataUpdate(TDataType DataType)
{
    FrameFade->OnDataUpdate(DataType);
}

// An error while gathering does not reach the caller, which gets the curve of the shown fade
// instead. The result is a value of its own, independent of later changes to the view.
TAudioSamples TFrameMediaProperty::LevelCurve()
{
    // The view's curve at the stored rate; a fade the page cannot gather
    // still has the curve it was shown with.
    try {
        return FrameFade->GetFade(true).AudioSamples;
    } catch (...) {
        return FrameFade->Fade().AudioSamples;
    }
}

void TFrameMediaProperty::ClearFadeView()
{
    FrameFade->ClearFrame();
}

void TFrameMediaProperty::ReloadWaveForm()
{
    FrameFade->ToolButton_ReloadClick();
}

// --- handlers ------------------------------------------------------------------------

void TFrameMediaProperty::Button_Main_GetTimeClick()
{
    // Reads the file named in the editor and puts the duration into the picker; FMedia receives it
    // when the controls are gathered.
    Edit_Main_Duration->SetTime(GetFileDuration(Edit_Main_FileName->Text()));
}

void TFrameMediaProperty::Button_Main_ViewTextFileClick()
{
    TTextViewForm::Execute(this, Edit_Main_TextFile->Text(), {}, {}, true, true);
}

void TFrameMediaProperty::Button_Tag_LoadClick()
{
    RefreshFromFile();
}

void TFrameMediaProperty::Button_Tag_SaveClick()
{
    // Gathering is part of the guarded step: if it throws, the error is shown and the file is not
    // written.
    WriteTags([this] {
        GatherControls();
        MediaPropertySaveTags(*FMedia);
    });
}

void TFrameMediaProperty::Button_Tag_ClearClick()
{
    // Nothing is gathered here, as the tags are to go; the file is the one the editor names.
    WriteTags([this] { MediaPropertyClearTags(*FMedia, Edit_Main_FileName->Text()); });
}

void TFrameMediaProperty::WriteTags(const std::function<void()> &Write)
{
    try {
        Write();
    } catch (...) {
        // Catches everything, so no exception from a file operation leaves a button handler.
        ExceptionUtil().Show(this, std::current_exception(), true);
    }
    // Runs after a failure too, since a write may have stopped halfway: the page then shows what
    // the file really holds.
    RefreshFromFile();
}

void TFrameMediaProperty::Edit_Main_DurationChange()
{
    if (IsFillingForm)
        return;
    // Keeps the fade view's length in step with the picker, in milliseconds.
    FrameFade->SetDuration(Edit_Main_Duration->TimeMs());
}

void TFrameMediaProperty::Edit_Main_FileNameChange()
{
    if (IsFillingForm)
        return;
    // The item needs the new name first, because both calls below look for the file through
    // FMedia. ReadMediaInfo rebuilds the tag pages for the new file, then RefreshFromFile forces a
    // fresh read and fills the fields and title from its tags. For a missing file both only show
    // the warning, and the other fields stay as they were.
    FMedia->SetFileName(Edit_Main_FileName->Text());
    ReadMediaInfo();
    RefreshFromFile();
}
