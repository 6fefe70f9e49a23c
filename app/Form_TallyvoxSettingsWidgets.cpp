/*
 * Builds the modal editor of one report setting and moves the setting's values into the controls
 * and back. Execute creates the dialog, reads its place, fills it with LoadFrom, runs it, and
 * calls SaveTo only after an accepted OK. While it is open the chosen source governs: Refresh
 * shows its folder and enables the options that suit it, and FolderTyped carries typed text back
 * into a source. FIsFolderChaging keeps those two directions apart. The source list is used in
 * place, not copied, and period and play-type decisions are left to free functions that know no
 * controls.
 */
#include "app/Form_TallyvoxSettingsWidgets.h"

#include "app/Dialog_ButtonsWidgets.h"
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "core/Hooks.h"
#include "framework/DataComboBox.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVTimeEdit.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// At 96 DPI.
constexpr int MinWidth = 800;
constexpr int MinHeight = 450;
// The section of the user settings file that keeps the dialog's place.
const char StateSection[] = "RepSettings";

QDate ToQDate(TDateTime Day)
{
    int Year, Month, DayOfMonth;
    DecodeDate(Day, Year, Month, DayOfMonth);
    return QDate(Year, Month, DayOfMonth);
}

TDateTime FromQDate(const QDate &Date)
{
    TDateTime Day = 0;
    TryEncodeDate(Date.year(), Date.month(), Date.day(), Day);
    return Day;
}

QDateEdit *NewDateEdit(QWidget *Parent, const char *Name)
{
    auto *Edit = new QDateEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setCalendarPopup(true);
    Edit->setDisplayFormat(UserLocale().dateFormat(QLocale::ShortFormat));
    return Edit;
}

QCheckBox *NewCheck(QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *Check = new QCheckBox(Caption, Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

QGroupBox *NewGroup(QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *Group = new QGroupBox(Caption, Parent);
    Group->setObjectName(QLatin1String(Name));
    return Group;
}

// The period buttons: the name, the caption and the button, row by row.
struct TPeriodRow
{
    const char *Minus;
    const char *Main;
    const char *Plus;
    const char *Caption;
    TPeriodButton MinusButton;
    TPeriodButton MainButton;
    TPeriodButton PlusButton;
};

constexpr TPeriodRow PeriodRows[] = {
    {"Button_Day_Minus", "Button_Today", "Button_Day_Plus", "Today", TPeriodButton::pbDayMinus,
     TPeriodButton::pbToday, TPeriodButton::pbDayPlus},
    {"Button_Week_Minus", "Button_Week", "Button_Week_Plus", "Week", TPeriodButton::pbWeekMinus,
     TPeriodButton::pbWeek, TPeriodButton::pbWeekPlus},
    {"Button_Month_Minus", "Button_Month", "Button_Month_Plus", "Month",
     TPeriodButton::pbMonthMinus, TPeriodButton::pbMonth, TPeriodButton::pbMonthPlus},
    {"Button_Year_Minus", "Button_Year", "Button_Year_Plus", "Year", TPeriodButton::pbYearMinus,
     TPeriodButton::pbYear, TPeriodButton::pbYearPlus},
};

struct TTypeBox
{
    const char *Name;
    const char *Caption;
};

// In the order of TPlayTypeBox.
constexpr TTypeBox TypeBoxes[PlayTypeBoxCount] = {
    {"Check_Files", "Files"}, {"Check_Programs", "Programs"}, {"Check_Music", "Music"},
    {"Check_Ads", "Advertising"}, {"Check_News", "News"}, {"Check_Jingles", "Jingles"},
};

} // namespace

// The dialog hangs on the owner's top-level window, or on nothing when AOwner is null. Sources
// wins over the data object's list, and FSources stays null if neither exists; the methods that
// use it test for that. Controls must exist before they are translated, dated or given sources.
TFormTallyvoxSettings::TFormTallyvoxSettings(QWidget *AOwner, TTallyvoxSourceList *Sources)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      FSources(Sources ? Sources : (Data ? Data->RepSourceList() : nullptr))
{
    setObjectName(QStringLiteral("FormTallyvoxSettings"));
    setWindowTitle(QStringLiteral("Report setting"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    PeriodButtonClicked(TPeriodButton::pbToday);
    if (FSources)
        Combo_Source->SetData(FSources, {});
    // Called directly as well, because without a list, or without a change of index, no signal has
    // brought the folder box and the options into line.
    Refresh();
    // Never smaller than its controls need, whatever the language.
    setMinimumSize(QSize(ScaleByDPI(this, MinWidth), ScaleByDPI(this, MinHeight))
                       .expandedTo(layout()->minimumSize()));
    resize(minimumSize());
}

TFormTallyvoxSettings::~TFormTallyvoxSettings() = default;

void TFormTallyvoxSettings::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    QGroupBox *Group_Title = NewGroup(this, "Group_Title", QStringLiteral("Title"));
    Edit_Title = new QLineEdit(Group_Title);
    Edit_Title->setObjectName(QStringLiteral("Edit_Title"));
    (new QHBoxLayout(Group_Title))->addWidget(Edit_Title);
    Layout->addWidget(Group_Title);

    auto *Columns = new QHBoxLayout;
    Columns->addWidget(CreateLeftColumn(), 1);
    Columns->addWidget(CreateRightColumn(), 1);
    Layout->addLayout(Columns, 1);

    auto *Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *Buttons = new QHBoxLayout(Panel_Buttons);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Buttons->addStretch(1);
    Button_Ok = new QPushButton(QStringLiteral("OK"), Panel_Buttons);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), Panel_Buttons);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    for (QPushButton *Button : {Button_Ok, Button_Cancel}) {
        Button->setMinimumSize(ScaleByDPI(this, 100), ScaleByDPI(this, 26));
        // In a QDialog push buttons are auto-default, and Enter would click one of them; the keys
        // are left to keyPressEvent instead.
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
    }
    connect(Button_Ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Layout->addWidget(Panel_Buttons);
}

QWidget *TFormTallyvoxSettings::CreateLeftColumn()
{
    auto *Column = new QWidget(this);
    auto *Layout = new QVBoxLayout(Column);
    Layout->setContentsMargins(0, 0, 0, 0);

    QGroupBox *Group_ReportType = NewGroup(Column, "Group_ReportType", QStringLiteral("Report"));
    auto *TypeLayout = new QHBoxLayout(Group_ReportType);
    Radio_List = new QRadioButton(ReportTypeCaption(TReportType::rtList), Group_ReportType);
    Radio_List->setObjectName(QStringLiteral("Radio_List"));
    Radio_Statistic =
        new QRadioButton(ReportTypeCaption(TReportType::rtStatistic), Group_ReportType);
    Radio_Statistic->setObjectName(QStringLiteral("Radio_Statistic"));
    // Checked before toggled is connected, since Refresh reads the source and folder boxes that
    // are created further down.
    Radio_List->setChecked(true);
    TypeLayout->addWidget(Radio_List);
    TypeLayout->addWidget(Radio_Statistic);
    TypeLayout->addStretch(1);
    // The two radios exclude each other, so a change of either one toggles Radio_List and one
    // connection is enough.
    connect(Radio_List, &QRadioButton::toggled, this, [this] { Refresh(); });
    Layout->addWidget(Group_ReportType);

    QGroupBox *Group_Source = NewGroup(Column, "Group_Source", QStringLiteral("Archive"));
    auto *SourceLayout = new QVBoxLayout(Group_Source);
    Combo_Source = new TDataComboBox(Group_Source);
    Combo_Source->setObjectName(QStringLiteral("Combo_Source"));
    Edit_Folder = new TOVPathEdit(Group_Source);
    Edit_Folder->setObjectName(QStringLiteral("Edit_Folder"));
    SourceLayout->addWidget(Combo_Source);
    SourceLayout->addWidget(Edit_Folder);
    connect(Combo_Source, &QComboBox::currentIndexChanged, this, [this] { SourceChanged(); });
    // Unlike textEdited, textChanged also fires when the program sets the text, so FolderTyped has
    // to tell the two apart by FIsFolderChaging.
    connect(Edit_Folder->Edit(), &QLineEdit::textChanged, this,
            [this](const QString &Text) { FolderTyped(Text); });
    Layout->addWidget(Group_Source);

    Layout->addWidget(CreatePeriodGroup());

    QGroupBox *GroupBox_Settings =
        NewGroup(Column, "GroupBox_Settings", QStringLiteral("Options"));
    auto *OptionsLayout = new QVBoxLayout(GroupBox_Settings);
    Check_Stat_UseFullPath = NewCheck(GroupBox_Settings, "Check_Stat_UseFullPath",
                                      QStringLiteral("Statistics by full path"));
    Check_InactivePlaylists = NewCheck(GroupBox_Settings, "Check_InactivePlaylists",
                                       QStringLiteral("Also playlists not started automatically"));
    OptionsLayout->addWidget(Check_Stat_UseFullPath);
    OptionsLayout->addWidget(Check_InactivePlaylists);
    Layout->addWidget(GroupBox_Settings);
    Layout->addStretch(1);
    return Column;
}

QWidget *TFormTallyvoxSettings::CreatePeriodGroup()
{
    QGroupBox *Group_Settings = NewGroup(this, "Group_Settings", QStringLiteral("Period"));
    auto *Grid = new QGridLayout(Group_Settings);
    int Row = 0;
    for (const TPeriodRow &Period : PeriodRows) {
        const auto Add = [&](const char *Name, const QString &Caption, TPeriodButton Button,
                             int Column) {
            auto *Push = new QPushButton(Caption, Group_Settings);
            Push->setObjectName(QLatin1String(Name));
            Push->setAutoDefault(false);
            // Button is captured by value because the click comes long after this loop has ended.
            connect(Push, &QPushButton::clicked, this,
                    [this, Button] { PeriodButtonClicked(Button); });
            // Two periods share a grid line, three columns each: Today is in row 0, columns 0 to
            // 2, Week in row 0, columns 3 to 5, and Month and Year are placed the same way in row
            // 1.
            Grid->addWidget(Push, Row / 2, Column + (Row % 2) * 3);
        };
        Add(Period.Minus, QStringLiteral("<<"), Period.MinusButton, 0);
        Add(Period.Main, QString::fromLatin1(Period.Caption), Period.MainButton, 1);
        Add(Period.Plus, QStringLiteral(">>"), Period.PlusButton, 2);
        ++Row;
    }
    // The pointers come by reference because this fills the members themselves. The calls below
    // use grid rows 2 and 3, under the two lines that the four periods occupy; a fifth period
    // would run into them.
    const auto AddDateRow = [&](int GridRow, const char *LabelName, const QString &Caption,
                                QDateEdit *&Date, const char *DateName, QCheckBox *&Check,
                                const char *CheckName, TOVHMSTimePicker *&Time,
                                const char *TimeName) {
        auto *Label = new QLabel(Caption, Group_Settings);
        Label->setObjectName(QLatin1String(LabelName));
        Date = NewDateEdit(Group_Settings, DateName);
        Check = NewCheck(Group_Settings, CheckName, QStringLiteral("Time"));
        Time = new TOVHMSTimePicker(Group_Settings);
        Time->setObjectName(QLatin1String(TimeName));
        // Hidden to match the unchecked box: toggled reports changes only, so the starting state
        // must be made to agree by hand.
        Time->setVisible(false);
        connect(Check, &QCheckBox::toggled, Time, &QWidget::setVisible);
        Grid->addWidget(Label, GridRow, 0);
        Grid->addWidget(Date, GridRow, 1, 1, 2);
        Grid->addWidget(Check, GridRow, 3);
        Grid->addWidget(Time, GridRow, 4, 1, 2);
    };
    AddDateRow(2, "Label_StartDate", QStringLiteral("From"), Edit_StartDate, "Edit_StartDate",
               Check_StartTime, "Check_StartTime", Edit_StartTime, "Edit_StartTime");
    AddDateRow(3, "Label_StopDate", QStringLiteral("To"), Edit_StopDate, "Edit_StopDate",
               Check_StopTime, "Check_StopTime", Edit_StopTime, "Edit_StopTime");
    return Group_Settings;
}

QWidget *TFormTallyvoxSettings::CreateRightColumn()
{
    auto *Column = new QWidget(this);
    auto *Layout = new QVBoxLayout(Column);
    Layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox *Group_FileTypes = NewGroup(Column, "Group_FileTypes", QStringLiteral("Play types"));
    auto *TypesLayout = new QGridLayout(Group_FileTypes);
    for (int I = 0; I < PlayTypeBoxCount; ++I) {
        // The index ties three things together: this array, TypeBoxes and the table behind
        // PlayTypesOfBoxes must all keep the order of TPlayTypeBox.
        FTypeBoxes[I] = NewCheck(Group_FileTypes, TypeBoxes[I].Name,
                                 QString::fromLatin1(TypeBoxes[I].Caption));
        FTypeBoxes[I]->setChecked(true);
        TypesLayout->addWidget(FTypeBoxes[I], I / 2, I % 2);
    }
    Layout->addWidget(Group_FileTypes);

    const auto AddFilter = [&](QCheckBox *&Check, const char *CheckName, const QString &Caption,
                               QPlainTextEdit *&Memo, const char *MemoName) {
        Check = NewCheck(Column, CheckName, Caption);
        Memo = new QPlainTextEdit(Column);
        Memo->setObjectName(QLatin1String(MemoName));
        connect(Check, &QCheckBox::toggled, this, [this] { UpdateMemos(); });
        Layout->addWidget(Check);
        Layout->addWidget(Memo, 1);
    };
    AddFilter(Check_Exclude, "Check_Exclude", QStringLiteral("Leave out files matching"),
              Memo_Exclude, "Memo_Exclude");
    AddFilter(Check_Include, "Check_Include", QStringLiteral("Only files matching"), Memo_Include,
              "Memo_Include");
    // Reads both pairs, so it cannot run until the second AddFilter has filled its pointers. It
    // sets the starting look, as no toggle has happened yet.
    UpdateMemos();
    return Column;
}

void TFormTallyvoxSettings::UpdateMemos()
{
    for (auto [Check, Memo] : {std::pair{Check_Exclude, Memo_Exclude},
                               std::pair{Check_Include, Memo_Include}}) {
        Memo->setEnabled(Check->isChecked());
        QPalette Palette = Memo->palette();
        const QPalette::ColorRole Role = Check->isChecked() ? QPalette::Base : QPalette::Button;
        // Taken from the dialog's palette, not the memo's, whose Base was overwritten by the
        // previous call. Writing it into all three groups keeps the colour the same when the
        // window loses focus or the memo is disabled.
        const QColor Color = palette().color(QPalette::Active, Role);
        for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            Palette.setColor(Group, QPalette::Base, Color);
        Memo->setPalette(Palette);
    }
}

TPeriodDates TFormTallyvoxSettings::Period() const
{
    return {FromQDate(Edit_StartDate->date()), FromQDate(Edit_StopDate->date())};
}

void TFormTallyvoxSettings::SetPeriod(const TPeriodDates &Value)
{
    Edit_StartDate->setDate(ToQDate(Value.Start));
    Edit_StopDate->setDate(ToQDate(Value.Stop));
}

// Neighbour buttons step from the dates in the edits, so repeated clicks add up: with the day-plus
// button 10 to 12 May becomes 11 to 13 and then 12 to 14.
void TFormTallyvoxSettings::PeriodButtonClicked(TPeriodButton Button)
{
    SetPeriod(PeriodOfButton(Button, FromQDate(QDate::currentDate()), Period()));
}

// The cast gives null when the chosen data is no TTallyvoxSource, and callers must allow for it.
TTallyvoxSource *TFormTallyvoxSettings::SelectedSource() const
{
    return dynamic_cast<TTallyvoxSource *>(Combo_Source->SelectedData());
}

void TFormTallyvoxSettings::SourceChanged()
{
    Refresh();
}

// Brings the folder box and the two dependent options into line with the chosen source and report
// type. Of the options only the enabled state changes; a greyed one keeps its check, and SaveTo
// still stores it.
void TFormTallyvoxSettings::Refresh()
{
    const TTallyvoxSource *Source = SelectedSource();
    const QString Folder = Source ? Source->SourceFolder : QString();
    // Equal text is left alone, because setting it again while the user types would move the
    // cursor.
    if (Edit_Folder->Text() != Folder) {
        // SetText raises textChanged. Without the flag FolderTyped would take the folder of a
        // sibling program's archive for typed text, hand it to the user folder and switch the
        // choice away from the archive just selected.
        FIsFolderChaging = true;
        Edit_Folder->SetText(Folder);
        FIsFolderChaging = false;
    }
    Check_Stat_UseFullPath->setEnabled(Radio_Statistic->isChecked());
    Check_InactivePlaylists->setEnabled(Source && IsPlaylistSource(Source->SourceType));
}

// SourceForTypedFolder stores the text in a source before the choice moves, so the Refresh caused
// by the new choice reads the folder just typed. A user folder already selected takes the text in
// place and the combo stays; a null result leaves everything as it was.
void TFormTallyvoxSettings::FolderTyped(const QString &Text)
{
    if (FIsFolderChaging || !FSources)
        return;
    TTallyvoxSource *Source = SourceForTypedFolder(*FSources, SelectedSource(), Text);
    if (Source && Source != SelectedSource())
        Combo_Source->SetSelectedData(Source);
}

// Selects the stored source by type and folder; if the lookup yields null, the present choice
// stays.
void TFormTallyvoxSettings::SetRepSource(TTallyvoxSourceType SourceType,
                                         const QString &SourceFolder)
{
    if (FSources)
        if (TTallyvoxSource *Source = FSources->GetByTypeAndFolder(SourceType, SourceFolder))
            Combo_Source->SetSelectedData(Source);
    // Selecting the source that is already current raises no index change, so the folder box is
    // updated here.
    Refresh();
}

// Much of the work follows from signals: the time boxes show or hide their pickers, the filter
// boxes enable their memos, and a change of report type calls Refresh. The source comes last,
// through SetRepSource, which refreshes once more with everything else in place.
void TFormTallyvoxSettings::LoadFrom(const TTallyvoxSettings &S)
{
    Edit_Title->setText(S.Title);
    Check_InactivePlaylists->setChecked(S.InactivePlaylists);
    Check_StartTime->setChecked(S.UseStartTime);
    Edit_StartDate->setDate(ToQDate(S.StartDate));
    Edit_StartTime->SetTime(S.StartTime);
    Check_StopTime->setChecked(S.UseStopTime);
    Edit_StopDate->setDate(ToQDate(S.StopDate));
    Edit_StopTime->SetTime(S.StopTime);
    Check_Exclude->setChecked(S.UseExclude);
    // Patterns are shown one to a line, which is how SaveTo splits them again.
    Memo_Include->setPlainText(S.Include.join(u'\n'));
    Check_Include->setChecked(S.UseInclude);
    Memo_Exclude->setPlainText(S.Exclude.join(u'\n'));
    const TPlayTypeBoxStates Boxes = BoxesOfPlayTypes(S.PlayTypes);
    for (int I = 0; I < PlayTypeBoxCount; ++I)
        FTypeBoxes[I]->setChecked(Boxes[I]);
    (S.ReportType == TReportType::rtStatistic ? Radio_Statistic : Radio_List)->setChecked(true);
    Check_Stat_UseFullPath->setChecked(S.UseStatFullPath);
    SetRepSource(S.SourceType, S.SourceFolder);
}

// Times and filter lines are stored even when their boxes are off, so the entries are still there
// when a box is checked again later.
void TFormTallyvoxSettings::SaveTo(TTallyvoxSettings &S) const
{
    const auto Lines = [](const QPlainTextEdit *Memo) {
        QStringList List = Memo->toPlainText().split(u'\n');
        // An empty memo splits into one empty string, which is removed here, so it yields an empty
        // list. Blank lines between patterns stay; only those at the end go.
        while (!List.isEmpty() && List.last().isEmpty())
            List.removeLast();
        return List;
    };
    S.Title = Edit_Title->text();
    S.InactivePlaylists = Check_InactivePlaylists->isChecked();
    S.UseStartTime = Check_StartTime->isChecked();
    S.StartDate = FromQDate(Edit_StartDate->date());
    S.StartTime = Edit_StartTime->Time();
    S.UseStopTime = Check_StopTime->isChecked();
    S.StopDate = FromQDate(Edit_StopDate->date());
    S.StopTime = Edit_StopTime->Time();
    S.UseExclude = Check_Exclude->isChecked();
    S.Include = Lines(Memo_Include);
    S.UseInclude = Check_Include->isChecked();
    S.Exclude = Lines(Memo_Exclude);
    TPlayTypeBoxStates Boxes{};
    for (int I = 0; I < PlayTypeBoxCount; ++I)
        Boxes[I] = FTypeBoxes[I]->isChecked();
    // The set is built anew from the boxes, so a member that none of them stands for is dropped
    // from the setting.
    S.PlayTypes = PlayTypesOfBoxes(Boxes);
    S.ReportType = Radio_Statistic->isChecked() ? TReportType::rtStatistic : TReportType::rtList;
    S.UseStatFullPath = Check_Stat_UseFullPath->isChecked();
    // With no source selected, S keeps the folder and type it came with.
    if (const TTallyvoxSource *Source = SelectedSource()) {
        S.SourceFolder = Source->SourceFolder;
        S.SourceType = Source->SourceType;
    }
}

// Accepts only when the source's folder exists as a directory; an empty text, a missing path or a
// plain file brings the warning and leaves the dialog open.
void TFormTallyvoxSettings::OkClicked()
{
    if (!FAllowSave)
        return;
    const TTallyvoxSource *Source = SelectedSource();
    const QString Folder = Source ? Source->SourceFolder : QString();
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) {
        accept();
        return;
    }
    TMessageBox::Warning(this, Hooks::GetVarFormat(QStringLiteral("WarningFolderNotFound"),
                                                   {QDir::toNativeSeparators(Folder)}));
}

void TFormTallyvoxSettings::keyPressEvent(QKeyEvent *Event)
{
    if (HandleDialogKeys(Event, Button_Ok, Button_Cancel))
        return;
    // Keys that HandleDialogKeys does not claim keep QDialog's own handling, such as Escape for
    // reject.
    QDialog::keyPressEvent(Event);
}

// Runs the dialog to its end and returns true only if it was accepted and AllowSave is set;
// otherwise RepSettings is left untouched. The form lives on the stack, so nothing may keep a
// pointer to its controls after the return.
bool TFormTallyvoxSettings::Execute(QWidget *AOwner, TTallyvoxSettings &RepSettings,
                                    bool AllowSave, TTallyvoxSourceList *Sources)
{
    TFormTallyvoxSettings Form(AOwner, Sources);
    // Null when there is no settings object or no user file; the dialog then opens at its minimum
    // size and its place is not stored.
    TIniFile32 *Ini = ::Settings ? ::Settings->IniFile_User : nullptr;
    if (Ini)
        Ini->StateRead(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll}, nullptr,
                       AOwner);
    // Comes after StateRead, so the setting's own values are the last to go into the controls.
    Form.LoadFrom(RepSettings);
    Form.FAllowSave = AllowSave;
    Form.Button_Ok->setVisible(AllowSave);
    const bool Ok = Form.exec() == QDialog::Accepted && AllowSave;
    if (Ok)
        Form.SaveTo(RepSettings);
    // Also done after Cancel: the place of the dialog is kept whether or not the setting was
    // changed.
    if (Ini)
        Ini->StateWrite(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll});
    return Ok;
}
