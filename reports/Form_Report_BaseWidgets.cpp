/*
 * Runs a report from its settings window: it builds the data sets, registers the functions, loads
 * the layout and hands the shared report to the preview or the designer. The operations that make
 * or design a report go through PrepareTemplate and hold a guard that calls DestroyData on the way
 * out. This matters because the report belongs to ReportData() while the data sets and the
 * function callback belong to the window. TReportFormHandle passes the page's calls on to the
 * window and frees it.
 */
#include "reports/Form_Report_BaseWidgets.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonData.h"
#include "media/Class_DataType.h"
#include "platform/report/ReportDesignerWidgets.h"
#include "platform/report/ReportPreviewWidgets.h"
#include "platform/report/ReportProgressWidgets.h"
#include "reports/Class_Firm.h"
#include "reports/Class_ReportProp.h"
#include "reports/DataSet_Firm.h"
#include "reports/DataSet_Profile.h"
#include "reports/DataSet_Report.h"
#include "reports/Form_Report_Base.h"
#include "reports/Frame_ReportsWidgets.h"
#include "reports/Module_ReportData.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Frees the data sets of an operation however it ends.
class TDestroyDataGuard
{
public:
    explicit TDestroyDataGuard(std::function<void()> Destroy) : FDestroy(std::move(Destroy)) {}
    ~TDestroyDataGuard() { FDestroy(); }
    // A copy would run FDestroy a second time.
    TDestroyDataGuard(const TDestroyDataGuard &) = delete;
    TDestroyDataGuard &operator=(const TDestroyDataGuard &) = delete;

private:
    std::function<void()> FDestroy;
};

// A null owner fails the cast too and throws, so a window cannot exist without its page.
TFrameReports *ReportsPageOf(QWidget *Owner)
{
    auto *Frame = dynamic_cast<TFrameReports *>(Owner);
    if (!Frame)
        throw Exception(QStringLiteral("ReportForm owner should be TFrameReports"));
    return Frame;
}

// The station's own firm: the first of the registered firm list.
TFirm *StationFirm()
{
    TCommonData *Data = CommonData();
    if (!Data || !Data->IsRegistered(TDataType::dtMyFirm))
        return nullptr;
    IPropList *Firms = Data->List(TDataType::dtMyFirm);
    // Null also when the list is empty or its first object is not a TFirm; callers must allow for
    // it.
    return Firms && Firms->Count() > 0 ? dynamic_cast<TFirm *>(Firms->PropByIndex(0)) : nullptr;
}

bool IsEnter(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

} // namespace

// CreateReport shows its result through this static function, so the way of showing can be
// replaced for all windows at once.
TFormReportBase::TShowReport TFormReportBase::ShowPreview = [](TfrxReport &Report, QWidget *Owner) {
    TfrxPreviewForm::ShowPreparedReport(Report, Owner);
};

TFormReportBase::TShowReport TFormReportBase::ShowDesigner = [](TfrxReport &Report,
                                                                QWidget *Owner) {
    TfrxDesignerForm::Design(Report, ReportData().DesignerTemplateFolder, Owner);
};

TFormReportBase::TFormReportBase(QWidget *AOwner)
    : QWidget(AOwner), FDataSets(std::make_unique<TCommonDataSets>(&ReportData().Report)),
      FFrameReports(ReportsPageOf(AOwner))
{
    setObjectName(QStringLiteral("FormReportBase"));
    // The window stays hidden until its handle shows it.
    hide();
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(4, 4, 4, 4);

    Group_Title = new QGroupBox(this);
    Group_Title->setObjectName(QStringLiteral("Group_Title"));
    auto *TitleLayout = new QVBoxLayout(Group_Title);
    Edit_Title = new QLineEdit(Group_Title);
    Edit_Title->setObjectName(QStringLiteral("Edit_Title"));
    TitleLayout->addWidget(Edit_Title);
    FLayout->addWidget(Group_Title);

    Group_Counter = new QGroupBox(this);
    Group_Counter->setObjectName(QStringLiteral("Group_Counter"));
    auto *CounterLayout = new QHBoxLayout(Group_Counter);
    Check_Counter = new QCheckBox(Group_Counter);
    Check_Counter->setObjectName(QStringLiteral("Check_Counter"));
    Check_Counter->setChecked(true);
    Edit_Counter = new QSpinBox(Group_Counter);
    Edit_Counter->setObjectName(QStringLiteral("Edit_Counter"));
    // A spin box stops at 99 by default, too low for a running counter.
    Edit_Counter->setRange(0, std::numeric_limits<int>::max());
    Edit_Counter->setSingleStep(1);
    Edit_Counter->setMinimumWidth(100);
    CounterLayout->addWidget(Check_Counter, 1);
    CounterLayout->addWidget(Edit_Counter);
    FLayout->addWidget(Group_Counter);

    // textEdited reports only the user's typing, so setText in SettingsLoad does not come back
    // through TitleEdited.
    connect(Edit_Title, &QLineEdit::textEdited, this, &TFormReportBase::TitleEdited);
    // Comes last because only controls that exist by now are found; ones added later need another
    // call.
    InstallKeyPreview();
}

TFormReportBase::~TFormReportBase()
{
    // The shared report outlives the window and may still hold a callback to it.
    DestroyData();
}

void TFormReportBase::InstallKeyPreview()
{
    for (QWidget *Child : findChildren<QWidget *>())
        Child->installEventFilter(this);
}

void TFormReportBase::SetReport(TReportProp *AReport)
{
    // Borrowed, and may be null: the methods that use it test for that first.
    FReport = AReport;
    UpdateCaption();
}

void TFormReportBase::UpdateCaption()
{
    // The translation gives the caption; the kind follows it.
    const QString Base = windowTitle().section(QStringLiteral(" - "), 0, 0);
    // Base is cut at the first " - ", so setting another template replaces the old kind instead of
    // adding to it: "Report - A" becomes "Report - B".
    setWindowTitle(
        FReport ? Base + QStringLiteral(" - ") + ReportFormTypeCaption(FReport->ReportType) : Base);
}

void TFormReportBase::SettingsLoad()
{
    // Marks the values set below as loaded, not typed; TitleEdited ignores changes while it is
    // set.
    IsLoading = true;
    UpdateData();
    if (FReport) {
        Edit_Title->setText(FReport->Title);
        Edit_Counter->setValue(FReport->Counter);
        Check_Counter->setChecked(FReport->AutoCounter);
    }
    IsLoading = false;
}

void TFormReportBase::SettingsSave()
{
    if (!FReport)
        return;
    // Changes the template in memory only; StepCounter is what saves it to its file.
    FReport->Title = Edit_Title->text();
    FReport->Counter = Edit_Counter->value();
    FReport->AutoCounter = Check_Counter->isChecked();
}

void TFormReportBase::TitleEdited(const QString &Text)
{
    if (IsLoading || !FReport)
        return;
    FReport->Title = Text;
    // The title is stored at each keystroke, and the repaint lets the page's view follow.
    FFrameReports->RepaintReportView();
}

void TFormReportBase::Warning(const QString &Key)
{
    ReportPropDialogs::Get().Warning(Hooks::GetVar(Key));
}

// --- Preparation ------------------------------------------------------------------

bool TFormReportBase::PrepareData(bool NeedData)
{
    Q_UNUSED(NeedData);
    FDataSets->Clear();
    TFirm *Firm = StationFirm();
    if (!Firm) {
        // A blank firm stands in so that "MyFirm" still has one record. It is a member because the
        // data set only borrows it.
        if (!FNoFirm)
            FNoFirm = std::make_unique<TFirm>();
        Firm = FNoFirm.get();
    }
    // Creating a data set also enters it in FDataSets and in the report's enabled list, which
    // PrepareTemplate reads afterwards.
    FMyFirmData = TCommonDataSet::Create<TFirmDataSet>(FDataSets.get(), QStringLiteral("MyFirm"));
    FMyFirmData->SetData(Firm);
    FReportData = TCommonDataSet::Create<TReportDataSet>(FDataSets.get(), QStringLiteral("Report"));
    FReportData->SetData(FReport);
    // Needs no SetData, as its fields come from the settings and the system.
    FProfileData =
        TCommonDataSet::Create<TProfileDataSet>(FDataSets.get(), QStringLiteral("Profile"));
    return true;
}

void TFormReportBase::PrepareFunctions()
{
    TfrxReport &Report = ReportData().Report;
    // The callback holds this window, so it has to be removed before the window goes; DestroyData
    // does that.
    Report.OnUserFunction = [this](const QString &MethodName, const QVariantList &Params) {
        return DoUserFunction(MethodName, Params);
    };
    ReportFunctions::Register(Report);
}

QVariant TFormReportBase::DoUserFunction(const QString &MethodName, const QVariantList &Params)
{
    bool Known = false;
    const QVariant Value = ReportFunctions::Call(*FDataSets, MethodName, Params, Known);
    // Names outside the ten functions are passed to the program-wide handler.
    return Known ? Value : ReportData().ReportUserFunction(MethodName, Params);
}

void TFormReportBase::DestroyData()
{
    TfrxReport &Report = ReportData().Report;
    // The list holds plain pointers, so it is emptied before the data sets are freed. Calling this
    // twice does no harm: the guard runs it after an operation and the destructor runs it again.
    Report.EnabledDataSets().Clear();
    // The functions answer through this window: no call may reach it later.
    Report.OnUserFunction = nullptr;
    FMyFirmData.reset();
    FReportData.reset();
    FProfileData.reset();
}

// The order matters: old data sets leave the report, new ones are made, the functions are
// registered, and then the layout is loaded. On false the data made so far remains, so the caller
// needs its guard in place before calling.
bool TFormReportBase::PrepareTemplate(bool NeedData, bool UseParent)
{
    if (!FReport || !FReport->CheckReport())
        return false;
    TReportData &Data = ReportData();
    // The report is shared, so entries from an earlier operation may still be listed.
    Data.Report.EnabledDataSets().Clear();
    Data.InitFunctions();
    if (!PrepareData(NeedData))
        return false;
    PrepareFunctions();
    const QString Layout = UseParent ? FReport->GetParentReportFile() : FReport->GetReportFile();
    if (Layout.isEmpty() || !Data.Report.LoadFromFile(Layout)) {
        const QStringList &Errors = Data.Report.Errors;
        // The engine's own messages are preferred; the general "not found" text with the file name
        // serves when it gave none.
        ReportPropDialogs::Get().Error(
            Errors.isEmpty()
                ? Hooks::GetVarFormat(QStringLiteral("WarningReportNotFound"), {Layout})
                : Errors.join(u'\n'));
        return false;
    }
    TfrxDataSetList &Enabled = Data.Report.EnabledDataSets();
    // Makes the enabled data sets known to the report once the layout is in place.
    for (int I = 0; I < Enabled.Count(); ++I)
        Data.Report.DataSets().Add(Enabled.Items(I));
    return true;
}

// --- Operations -------------------------------------------------------------------

void TFormReportBase::StepCounter()
{
    if (!Check_Counter->isChecked())
        return;
    // The box is stepped first and the template takes its value: 7 becomes 8, and 8 is what is
    // saved and printed.
    Edit_Counter->setValue(std::max(0, Edit_Counter->value() + 1));
    if (FReport) {
        FReport->Counter = Edit_Counter->value();
        FReport->SaveToFile(QString());
    }
}

void TFormReportBase::CreateReport()
{
    // Runs before the preparation, so a report that then fails has still used up its number.
    StepCounter();
    // Lives to the end of the method, so the data sets are there until ShowPreview returns and are
    // freed on an early return too.
    const TDestroyDataGuard Guard([this] { DestroyData(); });
    if (!PrepareTemplate(true, false))
        return;
    TfrxReport &Report = ReportData().Report;
    Report.Title = FReport->Title;
    const TFirm *Firm = StationFirm();
    // Asks for the real firm, not the blank one of PrepareData; without one the author is empty.
    Report.Author = Firm ? Firm->FirmName : QString();
    // A false result with no errors ends quietly; only reported errors open a dialog.
    if (TfrxProgress::Prepare(this, Report, false))
        ShowPreview(Report, this);
    else if (!Report.Errors.isEmpty())
        ReportPropDialogs::Get().Error(Report.Errors.join(u'\n'));
}

// Prepares the report as CreateReport does but leaves the counter alone, then saves a picture of
// it as the template's preview.
void TFormReportBase::CreateReportScreenShot()
{
    const TDestroyDataGuard Guard([this] { DestroyData(); });
    if (!PrepareTemplate(true, false))
        return;
    TfrxReport &Report = ReportData().Report;
    if (!TfrxProgress::Prepare(this, Report, false)) {
        if (!Report.Errors.isEmpty())
            ReportPropDialogs::Get().Error(Report.Errors.join(u'\n'));
        return;
    }
    // A report without pages has nothing to picture. The image and the message below follow only a
    // successful save.
    if (Report.PreviewPages().Count() < 1 ||
        !TfrxProgress::SavePreviewPicture(this, Report, FReport->GetPreviewFile()))
        return;
    FFrameReports->UpdateReportImage();
    ReportPropDialogs::Get().Info(Hooks::GetVar(QStringLiteral("PictureChanged")));
}

void TFormReportBase::DesignReport()
{
    const TDestroyDataGuard Guard([this] { DestroyData(); });
    // Passes false for NeedData, as a layout is edited here and no report is made. The data sets
    // above are still created.
    if (PrepareTemplate(false, false))
        ShowDesigner(ReportData().Report, this);
}

void TFormReportBase::DesignParentReport()
{
    const TDestroyDataGuard Guard([this] { DestroyData(); });
    // Only the parent itself may be opened: the layout loaded before belongs
    // to another template, and the editor would save over it.
    if (PrepareTemplate(false, true))
        ShowDesigner(ReportData().Report, this);
}

// --- Events -----------------------------------------------------------------------

bool TFormReportBase::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        // Enter on the keypad carries its own modifier; without removing it, Ctrl with that key
        // would not equal ControlModifier alone.
        const Qt::KeyboardModifiers Mods = Key->modifiers() & ~Qt::KeypadModifier;
        if ((IsEnter(Key->key()) && Mods == Qt::ControlModifier) ||
            (Key->key() == Qt::Key_F9 && Mods == Qt::NoModifier)) {
            // Goes through the page, not this window's own CreateReport. Returning true keeps the
            // key from the focused control.
            FFrameReports->CreateReport();
            return true;
        }
        if (IsEnter(Key->key()) && Mods == Qt::ShiftModifier) {
            FFrameReports->DesignReport();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TFormReportBase::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Lays the controls out at once instead of waiting for the next layout event.
    if (layout())
        layout()->activate();
}

// --- TReportFormHandle ------------------------------------------------------------

TReportFormHandle::TReportFormHandle(TFormReportBase *AForm) : FForm(AForm) {}

TReportFormHandle::~TReportFormHandle()
{
    // The handle owns the window; if it is already gone the pointer is null and delete does
    // nothing.
    delete FForm.data();
}

void TReportFormHandle::EmbedIn(QWidget *AParent)
{
    // The window fills the whole parent. As in the methods below, a missing window makes the call
    // do nothing.
    if (FForm && AParent)
        EmbedForm(FForm, AParent, TAlign::alClient);
}

void TReportFormHandle::SetReport(TReportProp *AReport)
{
    if (FForm)
        FForm->SetReport(AReport);
}

void TReportFormHandle::SettingsLoad()
{
    if (FForm)
        FForm->SettingsLoad();
}

void TReportFormHandle::SettingsSave()
{
    if (FForm)
        FForm->SettingsSave();
}

void TReportFormHandle::Show()
{
    if (FForm)
        FForm->show();
}

void TReportFormHandle::Hide()
{
    if (FForm)
        FForm->hide();
}

void TReportFormHandle::UpdateData()
{
    if (FForm)
        FForm->UpdateData();
}

void TReportFormHandle::CreateReport()
{
    // No result is returned, so the page cannot tell a finished report from a failed one; messages
    // come from the window.
    if (FForm)
        FForm->CreateReport();
}

void TReportFormHandle::CreateReportScreenShot()
{
    if (FForm)
        FForm->CreateReportScreenShot();
}

void TReportFormHandle::DesignReport()
{
    if (FForm)
        FForm->DesignReport();
}

void TReportFormHandle::DesignParentReport()
{
    if (FForm)
        FForm->DesignParentReport();
}
