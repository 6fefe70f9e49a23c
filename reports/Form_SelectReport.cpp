/*
 * Runs a modal picker over a list of templates and copies the chosen one into the caller's object.
 * The constructor settles which list to use, builds the controls and selects the first row. Each
 * selection change then goes through SelectionChanged, which keeps the picture and the OK button
 * in step with the row. Enter, Escape and a double click are caught by the event filter and turned
 * into button clicks, so they obey the buttons' enabled state.
 */
#include "reports/Form_SelectReport.h"

#include "core/Hooks.h"
#include "framework/Lang.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_ReportProp.h"
#include "reports/Frame_ReportsWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes at 96 DPI.
constexpr int ClientWidth = 560;
constexpr int ClientHeight = 420;
constexpr int TypeColumnWidth = 100;
constexpr int ImageHeight = 200;

const TReportPropList *FactoryTemplates()
{
    // The cast gives null both when nothing is registered and when the registered object is of
    // another kind; the picker then opens with an empty list.
    const auto *Data = dynamic_cast<const TCommonDataReports *>(CommonData());
    return Data ? Data->Default_Reports() : nullptr;
}

} // namespace

TFormSelectReport::TFormSelectReport(QWidget *AOwner, const TReportPropList *AList)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                       Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint),
      FList(AList ? AList : FactoryTemplates())
{
    setObjectName(QStringLiteral("FormSelectReport"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    resize(ScaleByDPI(this, ClientWidth), ScaleByDPI(this, ClientHeight));
    // The row count has to be set before SelectFirst, since the view holds no rows of its own and
    // would have nothing to select.
    FReportView->SetRowCount(FList ? FList->Count() : 0);
    FReportView->SelectFirst();
    // Called directly because an empty list causes no selection change, and OK would otherwise
    // stay enabled with nothing to choose.
    SelectionChanged();
}

TFormSelectReport::~TFormSelectReport() = default;

void TFormSelectReport::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    FReportView = new TOVListView(this);
    FReportView->setObjectName(QStringLiteral("ReportView"));
    FReportView->SetOwnerData(true);
    FReportView->SetColumnClick(false);
    FReportView->SetShowTextEllipses(true);
    FReportView->CreateColumn(0, TypeColumnWidth, TAlignment::taLeftJustify, true,
                              Hooks::GetVar(QStringLiteral("Column_Type")));
    FReportView->CreateColumn(1, 200, TAlignment::taLeftJustify, true,
                              Hooks::GetVar(QStringLiteral("Column_Title")), true);
    FReportView->UpdateColumns();
    // The view stores no texts and asks for them cell by cell, so FList must outlive the dialog.
    // Tag 0 is the type column; the other column shows the title.
    FReportView->OnCellData = [this](TOVListView *, int ARow, int, int ATag,
                                     TOVCellParams &Params) {
        const TReportProp *Report = FList ? FList->ByIndex(ARow) : nullptr;
        if (Report)
            Params.Text = ATag == 0 ? ReportFormTypeCaption(Report->ReportType) : Report->Title;
    };
    connect(FReportView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChanged(); });
    // Key presses arrive at the view itself but mouse events at its viewport, so the filter has to
    // sit on both.
    FReportView->installEventFilter(this);
    FReportView->viewport()->installEventFilter(this);
    Layout->addWidget(FReportView, 1);

    FImage = new TReportImage(this);
    FImage->setFixedHeight(ScaleByDPI(this, ImageHeight));
    Layout->addWidget(FImage);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    FButton_Ok = new QPushButton(QStringLiteral("OK"), this);
    FButton_Ok->setObjectName(QStringLiteral("Button_Ok"));
    FButton_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    FButton_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    for (QPushButton *Button : {FButton_Ok, FButton_Cancel}) {
        Button->setMinimumSize(ScaleByDPI(this, 100), ScaleByDPI(this, 26));
        // An auto-default button becomes the default while it has the focus. Turning this off for
        // both keeps OK the default button even when the focus is on Cancel.
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
    }
    FButton_Ok->setDefault(true);
    connect(FButton_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Layout->addLayout(Buttons);
}

const TReportProp *TFormSelectReport::Selected() const
{
    return FList ? FList->ByIndex(FReportView->SelectedIndex()) : nullptr;
}

void TFormSelectReport::SelectionChanged()
{
    const TReportProp *Report = Selected();
    // The picture shows only if a template is selected and its preview file loads. While hidden it
    // takes no room in the layout, and the list grows into the space.
    FImage->setVisible(Report && FImage->LoadFromFile(Report->GetPreviewFile()));
    FButton_Ok->setEnabled(Report != nullptr);
}

bool TFormSelectReport::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FReportView && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // A click on a disabled button does nothing, so Enter without a selection is swallowed
            // and the dialog stays open.
            FButton_Ok->click();
            return true;
        }
        if (Key == Qt::Key_Escape) {
            FButton_Cancel->click();
            return true;
        }
    }
    if (Watched == FReportView->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        const int Row = FReportView->RowAt(Mouse->position().toPoint());
        // RowAt is negative below the last row; such a double click, or one with another mouse
        // button, goes on to the default handling.
        if (Mouse->button() == Qt::LeftButton && Row >= 0) {
            // The row clicked, whatever the first click of the two did.
            FReportView->SelectSingleItem(Row, false);
            FButton_Ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TFormSelectReport::Execute(QWidget *AOwner, TReportProp &ReportProp,
                                const TReportPropList *AList)
{
    TFormSelectReport Form(AOwner, AList);
    if (Form.exec() != QDialog::Accepted)
        return false;
    // The pointer belongs to the list, not to the dialog, so it has to be copied from and not kept
    // or freed here.
    const TReportProp *Chosen = Form.Selected();
    if (!Chosen)
        return false;
    ReportProp.Assign(static_cast<const TBasicProp &>(*Chosen));
    return true;
}
