/*
 * Runs a modal editor for a report layout: a tree of its elements, a property panel, the raw XML,
 * the script and a picture of the first page. Edits go straight into the report's own document.
 * The chosen element is held as a path of child indexes, so it can be found again after the
 * document is loaded anew. Typing starts a short timer, whose end writes the changed values. An
 * edit pushes an undo snapshot, alters the document and then calls Changed, which marks it
 * modified and redraws; structural edits refill the tree and choose a path before that.
 */
#include "platform/report/ReportDesignerWidgets.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/MessageBox_Functions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportScriptPage.h"
#include "platform/report/XMLDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using TfrxDesign::TElementKind;

namespace {

QString Text(const char *Key)
{
    return Hooks::GetVar(QLatin1String(Key));
}

// How long the panel waits after the last keystroke before it writes.
constexpr int ApplyDelayMs = 400;
// Width of the preview picture of page 1.
constexpr int PreviewWidth = 360;

// The index of a name is its bit in the style mask: bold 1, italic 2, underline 4, strike-out 8.
// LoadProperties and PanelValues use these bits as plain numbers, so the order must not change.
const QStringList FontStyleNames{QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                 QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
// The same rule for the frame sides: left 1, right 2, top 4, bottom 8, so left and top together
// are 5. FFrameSides follows this order too.
const QStringList FrameNames{QStringLiteral("ftLeft"), QStringLiteral("ftRight"),
                             QStringLiteral("ftTop"), QStringLiteral("ftBottom")};
const QStringList HAligns{QStringLiteral("haLeft"), QStringLiteral("haRight"),
                          QStringLiteral("haCenter"), QStringLiteral("haBlock")};
const QStringList VAligns{QStringLiteral("vaTop"), QStringLiteral("vaBottom"),
                          QStringLiteral("vaCenter")};

// The rows of the property panel, in their order.
enum TRow
{
    // ShowRows uses these values as row numbers of FForm. They match only while the addRow calls
    // in CreateProperties, the array in ShowRows and this list keep one order; a new row has to go
    // into the same place in all three.
    rwKind,
    rwName,
    rwLeft,
    rwTop,
    rwWidth,
    rwHeight,
    rwText,
    rwFont,
    rwFontColor,
    rwFill,
    rwFrame,
    rwAlign,
    rwWordWrap,
    rwDataSet,
    rwCondition,
    rwFileLink,
    rwCount
};

// A TColor holds red in its lowest byte, then green, then blue: 0x0080FF is red 255, green 128,
// blue 0. clNone comes out as an invalid QColor, which callers test with isValid. System colours
// are not resolved here and are shown as plain grey.
QColor ToQColor(TColor Color)
{
    if (Color == clNone)
        return {};
    if (Color & clSystemColor)
        return Qt::gray;
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

// The reverse for a picked colour, alpha left out: red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023.
TColor FromQColor(const QColor &Color)
{
    return TColor(Color.red()) | (TColor(Color.green()) << 8) | (TColor(Color.blue()) << 16);
}

QString ColorText(TColor Color)
{
    // System colours are written negative, as layouts store them.
    return QString::number(qint32(Color));
}

QString Number(double Value)
{
    return QString::number(Value, 'g', 10);
}

// The box rounds to two decimals and clamps to its range, so it can hold 94.49 for a stored
// 94.48825. See LoadProperties for why this alone is not written back.
QDoubleSpinBox *PixelBox(QWidget *Parent, const char *Name)
{
    auto *box = new QDoubleSpinBox(Parent);
    box->setObjectName(QLatin1String(Name));
    box->setRange(-10000, 10000);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" ") + Text("Report.Designer.px"));
    return box;
}

double Prop(const TfrxXMLItem &Item, const char *Name, double Default)
{
    return TfrxLayoutReader::ToNumber(Item.Prop(QLatin1String(Name)), Default);
}

// ShowRows and PanelValues both ask this, so the data set row is visible exactly when its value is
// stored.
bool IsDataBand(const QString &Tag)
{
    return Tag == u"TfrxMasterData" || Tag == u"TfrxDetailData";
}

} // namespace

// --- TfrxColorButton ---------------------------------------------------------------------

TfrxColorButton::TfrxColorButton(bool AllowNone, QWidget *Parent)
    : QPushButton(Parent), FAllowNone(AllowNone)
{
    setMinimumWidth(90);
    connect(this, &QPushButton::clicked, this, &TfrxColorButton::Pick);
    // SetColor emits nothing, so setting a button from code does not count as an edit; Pick alone
    // emits ColorChanged.
    SetColor(AllowNone ? clNone : clBlack);
}

void TfrxColorButton::SetColor(TColor Color)
{
    FColor = Color;
    const QColor color = ToQColor(Color);
    QPixmap swatch(14, 14);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    {
        // The painter has to be finished before the pixmap goes into the icon, hence the inner
        // block. A rectangle of 13 by 13 covers the 14 pixels of the swatch, as the pen draws on
        // both edges. No colour shows as a diagonal line.
        QPainter painter(&swatch);
        painter.setPen(Qt::darkGray);
        painter.drawRect(0, 0, 13, 13);
        if (!color.isValid())
            painter.drawLine(0, 13, 13, 0);
    }
    setIcon(QIcon(swatch));
    setText(color.isValid() ? color.name() : Text("Report.Designer.NoColor"));
}

void TfrxColorButton::Pick()
{
    QColorDialog dialog(ToQColor(FColor).isValid() ? ToQColor(FColor) : QColor(Qt::white), this);
    QPushButton *none = nullptr;
    if (FAllowNone) {
        // The dialog has no button of its own for "no colour".
        if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
            none = buttons->addButton(Text("Report.Designer.NoColor"), QDialogButtonBox::ResetRole);
            // Result 2 stands beside QDialog's Rejected (0) and Accepted (1) and tells Pick that
            // no colour was asked for. The cast is needed because QColorDialog makes done
            // protected while QDialog has it public.
            connect(none, &QPushButton::clicked, &dialog,
                    [&dialog] { static_cast<QDialog &>(dialog).done(2); });
        }
    }
    const int result = dialog.exec();
    if (result == 2)
        SetColor(clNone);
    else if (result == QDialog::Accepted)
        SetColor(FromQColor(dialog.selectedColor()));
    else
        return;
    emit ColorChanged();
}

// --- TfrxDesignerForm: building ------------------------------------------------------------

TfrxDesignerForm::TfrxDesignerForm(TfrxReport &Report, const QString &TemplateFolder,
                                   QWidget *Parent)
    : QDialog(Parent), FReport(Report), FTemplateFolder(TemplateFolder),
      FTree(new QTreeWidget(this)), FDataTree(new QTreeWidget(this)), FDataHint(new QLabel(this)),
      FTabs(new QTabWidget(this)), FXml(new QPlainTextEdit(this)), FXmlError(new QLabel(this)),
      FPreview(new QLabel(this)), FPreviewMessage(new QLabel(this)), FApplyTimer(new QTimer(this)),
      FScript(new TfrxScriptPage(Report, this)), FScriptTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frxDesignerForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    CreateToolBar(layout);

    FTree->setObjectName(QStringLiteral("Tree_Layout"));
    FTree->setHeaderLabels({Text("Report.Designer.Element"), Text("Report.Designer.Type")});
    FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { ItemChosen(); });

    FTabs->setObjectName(QStringLiteral("Tabs"));
    FTabs->addTab(CreateProperties(), Text("Report.Designer.Properties"));
    auto *xmlPage = new QWidget(this);
    auto *xmlLayout = new QVBoxLayout(xmlPage);
    FXml->setObjectName(QStringLiteral("Memo_XML"));
    FXml->setLineWrapMode(QPlainTextEdit::NoWrap);
    FXml->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FXmlError->setObjectName(QStringLiteral("Label_XMLError"));
    FXmlError->setWordWrap(true);
    FXmlError->setStyleSheet(QStringLiteral("color:#b00020;"));
    FXmlError->hide();
    auto *applyXml = new QPushButton(Text("Report.Designer.ApplyXML"), xmlPage);
    applyXml->setObjectName(QStringLiteral("Button_ApplyXML"));
    connect(applyXml, &QPushButton::clicked, this, [this] { ApplyXml(FXml->toPlainText()); });
    xmlLayout->addWidget(FXml, 1);
    xmlLayout->addWidget(FXmlError);
    xmlLayout->addWidget(applyXml, 0, Qt::AlignRight);
    FTabs->addTab(xmlPage, Text("Report.Designer.XML"));
    FTabs->addTab(FScript, Text("Report.Designer.Script"));
    FScriptTimer->setSingleShot(true);
    FScriptTimer->setInterval(ApplyDelayMs);
    connect(FScriptTimer, &QTimer::timeout, this, &TfrxDesignerForm::ApplyScript);
    // Restarting a single-shot timer on each edit makes ApplyScript run once after a pause, so a
    // burst of typing becomes one undo step and one preview run.
    connect(FScript, &TfrxScriptPage::ScriptEdited, FScriptTimer, qOverload<>(&QTimer::start));
    // Index 1 is the XML page because of the order of the addTab calls; Changed tests the same
    // number. The text is made when the page comes into view, so edits made elsewhere do not pay
    // for it.
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int Index) {
        if (Index == 1)
            RefreshXml();
    });

    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(FTree);
    left->addWidget(CreateDataTree());
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);

    auto *previewArea = new QScrollArea(this);
    auto *previewBox = new QWidget(previewArea);
    auto *previewLayout = new QVBoxLayout(previewBox);
    FPreview->setObjectName(QStringLiteral("Image_Preview"));
    FPreview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    FPreviewMessage->setObjectName(QStringLiteral("Label_Preview"));
    FPreviewMessage->setWordWrap(true);
    previewLayout->addWidget(FPreviewMessage);
    previewLayout->addWidget(FPreview, 1);
    previewArea->setWidget(previewBox);
    previewArea->setWidgetResizable(true);
    previewArea->setMinimumWidth(PreviewWidth + 30);
    previewArea->setBackgroundRole(QPalette::Mid);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(FTabs);
    splitter->addWidget(previewArea);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    layout->addWidget(splitter, 1);

    FApplyTimer->setSingleShot(true);
    FApplyTimer->setInterval(ApplyDelayMs);
    connect(FApplyTimer, &QTimer::timeout, this, &TfrxDesignerForm::ApplyProperties);

    setWindowTitle(Hooks::GetVarFormat(QStringLiteral("Report.Designer.Caption"),
                                       {QFileInfo(FReport.FileName()).fileName()}));
    resize(1200, 760);
    // FillDataTree also fills the FDataSet box, so it has to run after CreateProperties has made
    // it. No element is chosen yet: FPath is empty, Selected gives null, and UpdateActions
    // disables adding and deleting until something is chosen in the tree.
    FillTree();
    FillDataTree();
    FScript->Load();
    FScript->ShowEvents(nullptr);
    RefreshPreview();
    UpdateActions();
}

void TfrxDesignerForm::Design(TfrxReport &Report, const QString &TemplateFolder, QWidget *Parent)
{
    // Blocks until the form is closed. Edits are made in the document of Report itself, so the
    // caller finds them there even if they were not saved to a file.
    TfrxDesignerForm form(Report, TemplateFolder, Parent);
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
}

void TfrxDesignerForm::CreateToolBar(QVBoxLayout *Layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The Name of an entry is the end of its caption key, its object name and its key in FActions,
    // by which the bar below and UpdateActions find it. A renamed entry has to be renamed there
    // too.
    const struct
    {
        const char *Name;
        QKeySequence Keys;
        std::function<void()> Run;
    } actions[] = {
        {"Save", QKeySequence::Save, [this] { Save(); }},
        {"SaveAs", QKeySequence::SaveAs, [this] { ChooseSaveAs(); }},
        {"Undo", QKeySequence::Undo, [this] { Undo(); }},
        {"AddMemo", {}, [this] { AddObject(TElementKind::ekMemo); }},
        {"AddPicture", {}, [this] { AddObject(TElementKind::ekPicture); }},
        {"AddLine", {}, [this] { AddObject(TElementKind::ekLine); }},
        {"Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { DeleteSelected(); }},
    };
    for (const auto &a : actions) {
        auto *action = new QAction(
            Hooks::GetVar(QStringLiteral("Report.Designer.") + QLatin1String(a.Name)), this);
        action->setObjectName(QLatin1String(a.Name));
        action->setShortcut(a.Keys);
        connect(action, &QAction::triggered, this, a.Run);
        FActions[action->objectName()] = action;
    }
    auto *bandMenu = new QMenu(this);
    // The caption key takes the tag without its first four letters: TfrxPageHeader asks for
    // Report.Designer.BandPageHeader.
    for (const QString &tag : TfrxDesign::BandTags())
        bandMenu->addAction(Hooks::GetVar(QStringLiteral("Report.Designer.Band") + tag.mid(4)),
                            this, [this, tag] { AddBand(tag); });
    auto *addBand = new QAction(Text("Report.Designer.AddBand"), this);
    addBand->setObjectName(QStringLiteral("AddBand"));
    addBand->setMenu(bandMenu);
    FActions[addBand->objectName()] = addBand;

    for (const char *name : {"Save", "SaveAs", "|", "Undo", "|", "AddBand", "AddMemo", "AddPicture",
                             "AddLine", "Delete"}) {
        if (name[0] == '|')
            bar->addSeparator();
        else
            bar->addAction(FActions[QLatin1String(name)]);
    }
    // The action has a menu but no handler of its own, so a plain click must open the menu at
    // once.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(addBand)))
        button->setPopupMode(QToolButton::InstantPopup);
    Layout->addWidget(bar);
}

QWidget *TfrxDesignerForm::CreateProperties()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget(scroll);
    auto *outerLayout = new QVBoxLayout(outer);
    auto *page = new QWidget(outer);
    outerLayout->addWidget(page);
    outerLayout->addStretch(1);
    scroll->setWidget(outer);
    FForm = new QFormLayout(page);
    FForm->setContentsMargins(0, 0, 0, 0);
    // Only the text and the name take the width; buttons and numbers keep their size.
    FForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The inputs share one handler, which only starts the timer. Setters such as setValue and
    // setChecked emit the connected signals as well, so LoadProperties has to hold FLoading while
    // it fills the panel.
    const auto edited = [this] { PanelEdited(); };

    FKindLabel = new QLabel(page);
    FKindLabel->setObjectName(QStringLiteral("Label_Kind"));
    FKindLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FForm->addRow(Text("Report.Designer.Type"), FKindLabel);
    FName = new QLineEdit(page);
    FName->setObjectName(QStringLiteral("Edit_Name"));
    FForm->addRow(Text("Report.Designer.Name"), FName);
    connect(FName, &QLineEdit::textEdited, this, edited);
    FLeft = PixelBox(page, "Spin_Left");
    FTop = PixelBox(page, "Spin_Top");
    FWidth = PixelBox(page, "Spin_Width");
    FHeight = PixelBox(page, "Spin_Height");
    for (auto [box, key] :
         {std::pair{FLeft, "Report.Designer.Left"}, std::pair{FTop, "Report.Designer.Top"},
          std::pair{FWidth, "Report.Designer.Width"},
          std::pair{FHeight, "Report.Designer.Height"}}) {
        FForm->addRow(Text(key), box);
        connect(box, &QDoubleSpinBox::valueChanged, this, edited);
    }
    FText = new QPlainTextEdit(page);
    FText->setObjectName(QStringLiteral("Memo_Text"));
    FText->setMinimumHeight(70);
    FText->setMaximumHeight(140);
    FForm->addRow(Text("Report.Designer.Text"), FText);
    connect(FText, &QPlainTextEdit::textChanged, this, edited);

    auto *font = new QHBoxLayout;
    FFontName = new QFontComboBox(page);
    FFontName->setObjectName(QStringLiteral("Combo_FontName"));
    FFontSize = new QSpinBox(page);
    FFontSize->setObjectName(QStringLiteral("Spin_FontSize"));
    FFontSize->setRange(1, 200);
    FFontSize->setSuffix(QStringLiteral(" ") + Text("Report.Designer.pt"));
    FBold = new QCheckBox(Text("Report.Designer.Bold"), page);
    FBold->setObjectName(QStringLiteral("Check_Bold"));
    FItalic = new QCheckBox(Text("Report.Designer.Italic"), page);
    FItalic->setObjectName(QStringLiteral("Check_Italic"));
    FUnderline = new QCheckBox(Text("Report.Designer.Underline"), page);
    FUnderline->setObjectName(QStringLiteral("Check_Underline"));
    font->addWidget(FFontName, 1);
    font->addWidget(FFontSize);
    auto *styles = new QHBoxLayout;
    styles->addWidget(FBold);
    styles->addWidget(FItalic);
    styles->addWidget(FUnderline);
    styles->addStretch();
    auto *fontBox = new QVBoxLayout;
    fontBox->addLayout(font);
    fontBox->addLayout(styles);
    FForm->addRow(Text("Report.Designer.Font"), fontBox);
    connect(FFontName, &QFontComboBox::currentFontChanged, this, edited);
    connect(FFontSize, &QSpinBox::valueChanged, this, edited);
    for (QCheckBox *box : {FBold, FItalic, FUnderline})
        connect(box, &QCheckBox::toggled, this, edited);

    FFontColor = new TfrxColorButton(false, page);
    FFontColor->setObjectName(QStringLiteral("Button_FontColor"));
    FForm->addRow(Text("Report.Designer.FontColor"), FFontColor);
    FFillColor = new TfrxColorButton(true, page);
    FFillColor->setObjectName(QStringLiteral("Button_FillColor"));
    FForm->addRow(Text("Report.Designer.Fill"), FFillColor);

    auto *frame = new QHBoxLayout;
    // Same order as FrameNames: the box at index i stands for bit i of Frame.Typ and takes its
    // object name from that list, so ftLeft gives Check_FrameLeft.
    const char *sides[] = {"Report.Designer.FrameLeft", "Report.Designer.FrameRight",
                           "Report.Designer.FrameTop", "Report.Designer.FrameBottom"};
    for (int i = 0; i < 4; ++i) {
        FFrameSides[i] = new QCheckBox(Text(sides[i]), page);
        FFrameSides[i]->setObjectName(QStringLiteral("Check_Frame") + FrameNames[i].mid(2));
        frame->addWidget(FFrameSides[i]);
        connect(FFrameSides[i], &QCheckBox::toggled, this, edited);
    }
    FFrameWidth = new QDoubleSpinBox(page);
    FFrameWidth->setObjectName(QStringLiteral("Spin_FrameWidth"));
    FFrameWidth->setRange(0, 20);
    FFrameWidth->setSingleStep(0.5);
    FFrameColor = new TfrxColorButton(false, page);
    FFrameColor->setObjectName(QStringLiteral("Button_FrameColor"));
    frame->addStretch();
    auto *framePen = new QHBoxLayout;
    framePen->addWidget(FFrameWidth);
    framePen->addWidget(FFrameColor);
    framePen->addStretch();
    auto *frameBox = new QVBoxLayout;
    frameBox->addLayout(frame);
    frameBox->addLayout(framePen);
    FForm->addRow(Text("Report.Designer.Frame"), frameBox);
    connect(FFrameWidth, &QDoubleSpinBox::valueChanged, this, edited);
    for (TfrxColorButton *button : {FFontColor, FFillColor, FFrameColor})
        connect(button, &TfrxColorButton::ColorChanged, this, edited);

    auto *align = new QHBoxLayout;
    FHAlign = new QComboBox(page);
    FHAlign->setObjectName(QStringLiteral("Combo_HAlign"));
    // The items have to follow HAligns, and those below VAligns, since only the index links a
    // caption to the stored name.
    for (const char *key : {"Report.Designer.HLeft", "Report.Designer.HRight",
                            "Report.Designer.HCenter", "Report.Designer.HBlock"})
        FHAlign->addItem(Text(key));
    FVAlign = new QComboBox(page);
    FVAlign->setObjectName(QStringLiteral("Combo_VAlign"));
    for (const char *key :
         {"Report.Designer.VTop", "Report.Designer.VBottom", "Report.Designer.VCenter"})
        FVAlign->addItem(Text(key));
    align->addWidget(FHAlign);
    align->addWidget(FVAlign);
    align->addStretch();
    FForm->addRow(Text("Report.Designer.Alignment"), align);
    connect(FHAlign, &QComboBox::currentIndexChanged, this, edited);
    connect(FVAlign, &QComboBox::currentIndexChanged, this, edited);
    FWordWrap = new QCheckBox(Text("Report.Designer.WordWrap"), page);
    FWordWrap->setObjectName(QStringLiteral("Check_WordWrap"));
    FForm->addRow(QString(), FWordWrap);
    connect(FWordWrap, &QCheckBox::toggled, this, edited);

    FDataSet = new QComboBox(page);
    FDataSet->setObjectName(QStringLiteral("Combo_DataSet"));
    // Editable, so that a layout naming a data set which is not in the list can still show and
    // keep that name.
    FDataSet->setEditable(true);
    FDataSet->setMinimumWidth(200);
    FForm->addRow(Text("Report.Designer.DataSet"), FDataSet);
    connect(FDataSet, &QComboBox::currentTextChanged, this, edited);
    FCondition = new QLineEdit(page);
    FCondition->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FCondition->setObjectName(QStringLiteral("Edit_Condition"));
    FForm->addRow(Text("Report.Designer.Condition"), FCondition);
    connect(FCondition, &QLineEdit::textEdited, this, edited);
    FFileLink = new QLineEdit(page);
    FFileLink->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FFileLink->setObjectName(QStringLiteral("Edit_FileLink"));
    FFileLink->setPlaceholderText(QStringLiteral("[MyFirm.\"Logo\"]"));
    FForm->addRow(Text("Report.Designer.FileLink"), FFileLink);
    connect(FFileLink, &QLineEdit::textEdited, this, edited);
    ShowRows(TElementKind::ekOther, nullptr);
    return scroll;
}

QWidget *TfrxDesignerForm::CreateDataTree()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    FDataTree->setObjectName(QStringLiteral("Tree_Data"));
    FDataTree->setHeaderLabel(Text("Report.Designer.Data"));
    FDataHint->setObjectName(QStringLiteral("Label_DataHint"));
    FDataHint->setWordWrap(true);
    FDataHint->setText(Text("Report.Designer.InsertHint"));
    FDataHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // UserRole holds the text to insert and UserRole + 1 the help. Only functions have help, so
    // other nodes show the general hint. Headings, categories and data sets have no reference, and
    // a double click on them inserts nothing.
    connect(FDataTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        const QString help = Item ? Item->data(0, Qt::UserRole + 1).toString() : QString();
        FDataHint->setText(help.isEmpty() ? Text("Report.Designer.InsertHint") : help);
    });
    connect(FDataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) {
        const QString reference = Item->data(0, Qt::UserRole).toString();
        if (!reference.isEmpty())
            InsertReference(reference);
    });
    layout->addWidget(FDataTree, 1);
    layout->addWidget(FDataHint);
    return box;
}

void TfrxDesignerForm::FillDataTree()
{
    FDataTree->clear();
    auto *sets = new QTreeWidgetItem(FDataTree, {Text("Report.Designer.DataSets")});
    TfrxDataSetList &enabled = FReport.EnabledDataSets();
    // The empty first entry lets a band be set to no data set.
    QStringList names{QString()};
    for (int i = 0; i < enabled.Count(); ++i) {
        const TfrxUserDataSet *set = enabled.Items(i);
        names << set->UserName();
        auto *item = new QTreeWidgetItem(sets, {set->UserName()});
        for (const QString &field : set->Fields) {
            auto *fieldItem = new QTreeWidgetItem(item, {field});
            // One arg call fills in both names, so a percent sign and digit inside a set name are
            // not taken for a placeholder.
            fieldItem->setData(0, Qt::UserRole,
                               QStringLiteral("[%1.\"%2\"]").arg(set->UserName(), field));
        }
    }
    // Clearing and refilling change the current text, which would start the apply timer as if the
    // user had chosen a data set.
    FDataSet->blockSignals(true);
    FDataSet->clear();
    FDataSet->addItems(names);
    FDataSet->blockSignals(false);
    auto *functions = new QTreeWidgetItem(FDataTree, {Text("Report.Designer.Functions")});
    std::map<QString, QTreeWidgetItem *> categories;
    for (int i = 0; i < FReport.Functions().Count(); ++i) {
        const TfrxFunctionDesc &function = FReport.Functions().Items(i);
        // A reference into the map, so the node made for a category's first function is stored at
        // once and reused for the next. Categories appear in the order in which functions first
        // name them, not in the map's order.
        QTreeWidgetItem *&category = categories[function.Category];
        if (!category)
            category = new QTreeWidgetItem(
                functions,
                {function.Category.isEmpty() ? Text("Report.Designer.Other") : function.Category});
        auto *item = new QTreeWidgetItem(category, {function.Name});
        item->setData(0, Qt::UserRole, QStringLiteral("[%1()]").arg(function.Name));
        const QString help = function.Declaration + QStringLiteral("\n") + function.Description;
        item->setData(0, Qt::UserRole + 1, help.trimmed());
        item->setToolTip(0, help.trimmed());
    }
    FDataTree->expandAll();
}

// --- Tree and selection --------------------------------------------------------------------

void TfrxDesignerForm::FillTree()
{
    // Without the block, clear would report a change of the current item and ItemChosen would
    // empty FPath. Methods that change the document's structure follow with SelectPath to choose
    // an element again.
    const QSignalBlocker block(FTree);
    FTree->clear();
    const std::function<void(TfrxXMLItem &, QTreeWidgetItem *)> add = [&](TfrxXMLItem &Item,
                                                                          QTreeWidgetItem *Parent) {
        for (int i = 0; i < Item.Count(); ++i) {
            TfrxXMLItem &child = *Item.Items(i);
            const TElementKind kind = TfrxDesign::KindOf(child);
            // Such elements are left out together with their children but still count in the
            // document, which is why a node stores a path and not its row: with one at root index
            // 0, a page after it has path 1 although it is shown first.
            if (kind == TElementKind::ekOther)
                continue;
            const QStringList columns{child.Prop(QStringLiteral("Name")), child.Name.mid(4)};
            auto *node =
                Parent ? new QTreeWidgetItem(Parent, columns) : new QTreeWidgetItem(FTree, columns);
            node->setData(0, Qt::UserRole, QVariant::fromValue(TfrxDesign::PathOf(&child)));
            add(child, node);
        }
    };
    add(*FReport.Document().Root(), nullptr);
    FTree->expandAll();
    FTree->resizeColumnToContents(1);
}

void TfrxDesignerForm::SelectPath(const QList<int> &Path)
{
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(FTree); *it && !found; ++it)
        if ((*it)->data(0, Qt::UserRole).value<QList<int>>() == Path)
            found = *it;
    // The path may be gone, as after undoing an addition; then the first top-level node is chosen.
    // On an empty tree found stays null.
    if (!found && FTree->topLevelItemCount() > 0)
        found = FTree->topLevelItem(0);
    FTree->setCurrentItem(found);
    // setCurrentItem emits only when the current item changes, which it does not on an empty tree.
    // The direct call renews FPath, the panel and the buttons in that case too.
    ItemChosen();
}

bool TfrxDesignerForm::SelectByName(const QString &Name)
{
    // The first match in tree order wins. The choice itself is handled by ItemChosen through the
    // tree's signal, and a name that is not found leaves it as it was.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->text(0).compare(Name, Qt::CaseInsensitive) == 0) {
            FTree->setCurrentItem(*it);
            return true;
        }
    return false;
}

TfrxXMLItem *TfrxDesignerForm::Selected() const
{
    // ItemAt would give the root for an empty path, so that case is handled here: the root is
    // never the chosen element. The pointer is good only until the document is loaded anew or the
    // element deleted, so methods ask again instead of keeping it.
    return FPath.isEmpty() ? nullptr : TfrxDesign::ItemAt(FReport.Document(), FPath);
}

void TfrxDesignerForm::ItemChosen()
{
    // What was typed goes into the element it was typed for.
    if (FApplyTimer->isActive())
        ApplyProperties();
    // FPath must change after the pending values are written: until then Selected still means the
    // element that is being left.
    QTreeWidgetItem *current = FTree->currentItem();
    FPath = current ? current->data(0, Qt::UserRole).value<QList<int>>() : QList<int>();
    FScript->ShowEvents(Selected());
    LoadProperties();
    UpdateActions();
}

void TfrxDesignerForm::UpdateActions()
{
    const TfrxXMLItem *item = Selected();
    const TElementKind kind = item ? TfrxDesign::KindOf(*item) : TElementKind::ekOther;
    // An object counts as being in a band, because AddObject climbs from it to the band around it.
    const bool inBand = kind == TElementKind::ekBand || kind == TElementKind::ekMemo ||
                        kind == TElementKind::ekPicture || kind == TElementKind::ekLine;
    for (const char *name : {"AddMemo", "AddPicture", "AddLine"})
        FActions[QLatin1String(name)]->setEnabled(inBand);
    FActions[QStringLiteral("AddBand")]->setEnabled(item != nullptr);
    FActions[QStringLiteral("Delete")]->setEnabled(kind != TElementKind::ekOther &&
                                                   kind != TElementKind::ekPage);
    FActions[QStringLiteral("Undo")]->setEnabled(FUndo.CanUndo());
}

// --- Property panel ------------------------------------------------------------------------

void TfrxDesignerForm::ShowRows(TElementKind Kind, const TfrxXMLItem *Item)
{
    const bool view = Kind == TElementKind::ekMemo || Kind == TElementKind::ekPicture ||
                      Kind == TElementKind::ekLine;
    const bool band = Kind == TElementKind::ekBand;
    const bool memo = Kind == TElementKind::ekMemo;
    const bool framed = memo || Kind == TElementKind::ekPicture;
    // One flag for each value of TRow, in that order. Bands get no left and width, and PanelValues
    // leaves them out in the same way; a row shown here without a value there could be edited but
    // would not be stored.
    const bool rows[rwCount] = {
        Kind != TElementKind::ekOther, // kind
        Kind != TElementKind::ekOther, // name
        view,                          // left
        view || band,                  // top
        view,                          // width
        view || band,                  // height
        memo,                          // text
        memo,                          // font
        memo,                          // font colour
        framed,                        // fill
        view,                          // frame (a line: its width and colour)
        memo,                          // alignment
        memo,                          // word wrap
        band && Item && IsDataBand(Item->Name),
        band && Item && Item->Name == u"TfrxGroupHeader",
        Kind == TElementKind::ekPicture,
    };
    for (int row = 0; row < rwCount; ++row)
        FForm->setRowVisible(row, rows[row]);
    // The side boxes share a row with the frame's width and colour, so a line hides just the boxes
    // and keeps the rest of the row.
    for (QCheckBox *side : FFrameSides)
        side->setVisible(framed);
}

void TfrxDesignerForm::LoadProperties()
{
    // While this is set, PanelEdited ignores the signals that the setters below emit.
    FLoading = true;
    const TfrxXMLItem *item = Selected();
    const TElementKind kind = item ? TfrxDesign::KindOf(*item) : TElementKind::ekOther;
    ShowRows(kind, item);
    if (item) {
        FKindLabel->setText(item->Name.mid(4));
        FName->setText(item->Prop(QStringLiteral("Name")));
        FLeft->setValue(Prop(*item, "Left", 0));
        FTop->setValue(Prop(*item, "Top", 0));
        FWidth->setValue(Prop(*item, "Width", 0));
        FHeight->setValue(Prop(*item, "Height", 0));
        QString text = item->Prop(QStringLiteral("Text"));
        FText->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        FFontName->setCurrentFont(QFont(item->PropExists(QStringLiteral("Font.Name"))
                                            ? item->Prop(QStringLiteral("Font.Name"))
                                            : QStringLiteral("Arial")));
        // Font heights are stored in pixels at 96 to the inch and shown in points. The default -13
        // gives 13 * 72 / 96 = 9.75, shown as 10; PanelValues turns 10 into 13.33 and so back into
        // -13.
        FFontSize->setValue(int(std::lround(std::abs(Prop(*item, "Font.Height", -13)) * 72 / 96)));
        const int style =
            TfrxLayoutReader::ToSet(item->Prop(QStringLiteral("Font.Style")), FontStyleNames, 0);
        FBold->setChecked(style & 1);
        FItalic->setChecked(style & 2);
        FUnderline->setChecked(style & 4);
        // Strike-out, bit 8, has no check box. It is kept aside and put back by PanelValues, so a
        // style of 9 with bold switched off becomes 8 and not 0.
        FFontStyleRest = style & ~7;
        FFontColor->SetColor(
            TfrxLayoutReader::ToColor(item->Prop(QStringLiteral("Font.Color")), clBlack));
        const QString fill = item->PropExists(QStringLiteral("Fill.BackColor"))
                                 ? item->Prop(QStringLiteral("Fill.BackColor"))
                                 : item->Prop(QStringLiteral("Color"));
        FFillColor->SetColor(TfrxLayoutReader::ToColor(fill, clNone));
        const int sides =
            TfrxLayoutReader::ToSet(item->Prop(QStringLiteral("Frame.Typ")), FrameNames, 0);
        for (int i = 0; i < 4; ++i)
            FFrameSides[i]->setChecked(sides & (1 << i));
        FFrameWidth->setValue(Prop(*item, "Frame.Width", 1));
        FFrameColor->SetColor(
            TfrxLayoutReader::ToColor(item->Prop(QStringLiteral("Frame.Color")), clBlack));
        // A name that is not in the list gives -1, raised to 0, so left and, below, top are the
        // defaults.
        FHAlign->setCurrentIndex(
            std::max(0, int(HAligns.indexOf(item->Prop(QStringLiteral("HAlign"))))));
        FVAlign->setCurrentIndex(
            std::max(0, int(VAligns.indexOf(item->Prop(QStringLiteral("VAlign"))))));
        FWordWrap->setChecked(
            TfrxLayoutReader::ToBool(item->Prop(QStringLiteral("WordWrap")), true));
        FDataSet->setCurrentText(item->Prop(QStringLiteral("DataSetName")));
        FCondition->setText(item->Prop(QStringLiteral("Condition")));
        FFileLink->setText(item->Prop(QStringLiteral("FileLink")));
    }
    // The baseline is read back from the panel and not from the document. Rounding, clamping and
    // defaults are thus the same on both sides, and an untouched field is not seen as changed: a
    // Width of 94.48825 stays so in the document although the box shows 94.49.
    FLoadedValues = PanelValues();
    FLoading = false;
}

std::vector<std::pair<QString, QString>> TfrxDesignerForm::PanelValues() const
{
    // Gives property names and values in the form in which they are stored. Their order depends on
    // the kind and tag of the element alone, so two results for the same element can be compared
    // index by index, which ApplyProperties relies on.
    std::vector<std::pair<QString, QString>> values;
    const TfrxXMLItem *item = Selected();
    if (!item)
        return values;
    const TElementKind kind = TfrxDesign::KindOf(*item);
    const auto add = [&values](const char *Name, const QString &Value) {
        values.emplace_back(QLatin1String(Name), Value);
    };
    if (kind == TElementKind::ekOther)
        return values;
    add("Name", FName->text().trimmed());
    if (kind == TElementKind::ekPage)
        return values;
    if (kind != TElementKind::ekBand) {
        add("Left", Number(FLeft->value()));
        add("Width", Number(FWidth->value()));
    }
    add("Top", Number(FTop->value()));
    add("Height", Number(FHeight->value()));
    if (kind == TElementKind::ekBand) {
        if (IsDataBand(item->Name))
            add("DataSetName", FDataSet->currentText().trimmed());
        if (item->Name == u"TfrxGroupHeader")
            add("Condition", FCondition->text());
        return values;
    }
    int sides = 0;
    for (int i = 0; i < 4; ++i)
        sides |= FFrameSides[i]->isChecked() ? 1 << i : 0;
    if (kind != TElementKind::ekLine) {
        add("Frame.Typ", QString::number(sides));
        add("Fill.BackColor", ColorText(FFillColor->Color()));
    }
    add("Frame.Width", Number(FFrameWidth->value()));
    add("Frame.Color", ColorText(FFrameColor->Color()));
    if (kind == TElementKind::ekPicture)
        add("FileLink", FFileLink->text().trimmed());
    if (kind != TElementKind::ekMemo)
        return values;
    add("Text", FText->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    add("Font.Name", FFontName->currentFont().family());
    add("Font.Height", QString::number(-int(std::lround(FFontSize->value() * 96.0 / 72))));
    add("Font.Style",
        QString::number((FBold->isChecked() ? 1 : 0) | (FItalic->isChecked() ? 2 : 0) |
                        (FUnderline->isChecked() ? 4 : 0) | FFontStyleRest));
    add("Font.Color", ColorText(FFontColor->Color()));
    add("HAlign", HAligns.value(FHAlign->currentIndex()));
    add("VAlign", VAligns.value(FVAlign->currentIndex()));
    add("WordWrap", FWordWrap->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    return values;
}

void TfrxDesignerForm::PanelEdited()
{
    // Starting a running timer restarts it, so the wait counts from the last edit.
    if (!FLoading)
        FApplyTimer->start();
}

void TfrxDesignerForm::ApplyProperties()
{
    FApplyTimer->stop();
    TfrxXMLItem *item = Selected();
    if (!item)
        return;
    const auto values = PanelValues();
    bool pushed = false;
    // Only what was changed is written: the rest of the element stays as loaded.
    for (size_t i = 0; i < values.size() && i < FLoadedValues.size(); ++i) {
        if (values[i] == FLoadedValues[i])
            continue;
        // One snapshot before the first write covers the whole batch, so one undo takes back all
        // values changed together. Without a change no snapshot is made.
        if (!pushed) {
            FUndo.Push(FReport.Document());
            pushed = true;
        }
        const auto &[name, value] = values[i];
        // LoadProperties falls back on Color when Fill.BackColor is absent. It is removed here so
        // that the element does not carry two fill colours.
        if (name == u"Fill.BackColor")
            item->DeleteProp(QStringLiteral("Color"));
        item->SetProp(name, value);
    }
    FLoadedValues = values;
    if (!pushed)
        return;
    if (QTreeWidgetItem *node = FTree->currentItem())
        node->setText(0, item->Prop(QStringLiteral("Name")));
    Changed();
}

// --- Changes -------------------------------------------------------------------------------

void TfrxDesignerForm::ApplyScript()
{
    FScriptTimer->stop();
    TfrxXMLItem *root = FReport.Document().Root();
    QString stored = root->Prop(QStringLiteral("ScriptText.Text"));
    QString text = FScript->ScriptText();
    // With line ends evened out, a script typed back to its stored text, or a save without script
    // edits, adds no undo step and no preview run.
    if (stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) == text)
        return;
    // Layouts keep their scripts with Windows line ends.
    text.replace(u'\n', QStringLiteral("\r\n"));
    FUndo.Push(FReport.Document());
    root->SetProp(QStringLiteral("ScriptText.Text"), text);
    Changed();
}

void TfrxDesignerForm::Changed()
{
    // Call this when the document is already altered, because the preview is prepared from it. The
    // XML text is renewed only while its page is in view; otherwise the switch to that page does
    // it. An undo also counts as a modification.
    FModified = true;
    UpdateActions();
    RefreshPreview();
    if (FTabs->currentIndex() == 1)
        RefreshXml();
}

void TfrxDesignerForm::RefreshXml()
{
    // Raw text typed here and not applied is replaced, and the error that belonged to it goes too.
    FXml->setPlainText(QString::fromUtf8(FReport.Document().SaveToBytes()));
    FXmlError->hide();
}

void TfrxDesignerForm::RefreshPreview()
{
    // A null image marks failure for PreviewError, so the old one is dropped before the report is
    // prepared.
    FPreviewImage = QImage();
    // The report is prepared from the edited document at each refresh, and page 0 is drawn from
    // the result. A failed run and a run without pages both end in the else branch with the texts
    // from FReport.Errors.
    if (FReport.PrepareReport() && FReport.PreviewPages().Count() > 0) {
        TfrxImageExport picture(TfrxExportFormat::efBMP);
        FPreviewImage = picture.RenderPage(FReport.PreviewPages(), 0);
        FPreview->setPixmap(QPixmap::fromImage(
            FPreviewImage.scaledToWidth(PreviewWidth, Qt::SmoothTransformation)));
        FPreviewMessage->setText(Text("Report.Designer.PreviewPage1"));
    } else {
        FPreview->clear();
        FPreviewMessage->setText(FReport.Errors.join(u'\n'));
    }
}

QString TfrxDesignerForm::PreviewError() const
{
    return FPreviewImage.isNull() ? FPreviewMessage->text() : QString();
}

bool TfrxDesignerForm::ApplyXml(const QString &Text)
{
    const QByteArray bytes = Text.toUtf8();
    QString error;
    // The text is tried on a separate document first, so one that does not load leaves the report,
    // the undo stack and the tree untouched and stays in the box for correction.
    if (!TfrxDesign::CheckLayoutText(bytes, error)) {
        FXmlError->setText(error);
        FXmlError->show();
        return false;
    }
    FUndo.Push(FReport.Document());
    FReport.Document().LoadFromBytes(bytes);
    // The place is kept as a path because loading replaces the elements. If the new layout has
    // nothing shown there, SelectPath goes to the first node.
    const QList<int> path = FPath;
    FillTree();
    FScript->Load();
    SelectPath(path);
    Changed();
    RefreshXml();
    return true;
}

void TfrxDesignerForm::AddBand(const QString &Tag)
{
    // Pending panel values are written first, to the element they belong to and as an undo step of
    // their own, before the choice moves to the new band.
    ApplyProperties();
    TfrxXMLItem *item = Selected();
    // From a memo the climb goes over its band to the page. If no page is met, item ends as null
    // and the method leaves before a snapshot is pushed.
    while (item && TfrxDesign::KindOf(*item) != TElementKind::ekPage)
        item = item->Parent();
    if (!item)
        return;
    FUndo.Push(FReport.Document());
    const QList<int> path = TfrxDesign::PathOf(TfrxDesign::AddBand(FReport.Document(), *item, Tag));
    FillTree();
    SelectPath(path);
    Changed();
}

void TfrxDesignerForm::AddObject(TElementKind Kind)
{
    ApplyProperties();
    TfrxXMLItem *item = Selected();
    // With a memo chosen, the new object becomes its neighbour in the same band. With a page
    // chosen no band is met on the way up, and nothing is added.
    while (item && TfrxDesign::KindOf(*item) != TElementKind::ekBand)
        item = item->Parent();
    if (!item)
        return;
    FUndo.Push(FReport.Document());
    const QList<int> path =
        TfrxDesign::PathOf(TfrxDesign::AddObject(FReport.Document(), *item, Kind));
    FillTree();
    SelectPath(path);
    Changed();
}

void TfrxDesignerForm::DeleteSelected()
{
    // Values typed for an element about to go are dropped. A running timer would otherwise make
    // ItemChosen write them into whatever is then found at the same path.
    FApplyTimer->stop();
    TfrxXMLItem *item = Selected();
    if (!item || TfrxDesign::KindOf(*item) == TElementKind::ekPage ||
        TfrxDesign::KindOf(*item) == TElementKind::ekOther)
        return;
    FUndo.Push(FReport.Document());
    // Taken before the deletion, as the element and its link to the parent cannot be used
    // afterwards. The parent becomes the new choice.
    QList<int> path = TfrxDesign::PathOf(item->Parent());
    TfrxDesign::Delete(*item);
    FillTree();
    SelectPath(path);
    Changed();
}

void TfrxDesignerForm::Undo()
{
    // Left running, the timers would write values typed before the undo over the restored
    // document.
    FApplyTimer->stop();
    FScriptTimer->stop();
    if (!FUndo.Undo(FReport.Document()))
        return;
    const QList<int> path = FPath;
    FillTree();
    SelectPath(path);
    // The script is a property of the root element, so the snapshot may have brought back another
    // one.
    FScript->Load();
    Changed();
}

void TfrxDesignerForm::InsertReference(const QString &Reference)
{
    const TfrxXMLItem *item = Selected();
    if (!item || TfrxDesign::KindOf(*item) != TElementKind::ekMemo)
        return;
    // The reference lands at the text cursor, replaces selected text, and reaches the document
    // through textChanged and the apply timer, just as typed text does.
    FText->insertPlainText(Reference);
    FText->setFocus();
}

// --- Saving --------------------------------------------------------------------------------

bool TfrxDesignerForm::SaveAs(const QString &FileName)
{
    // Either timer may still be running, so what was typed last is written to the document before
    // the file.
    ApplyProperties();
    ApplyScript();
    // The layout is saved as written; a script error is shown at its line.
    if (!FScript->Check())
        FTabs->setCurrentWidget(FScript);
    try {
        // A failed write shows its message and returns before FModified is cleared, so closing the
        // form still asks about the changes.
        FReport.SaveToFile(FileName);
    } catch (const Exception &error) {
        TMessageBox::Error(this, error.Message());
        return false;
    }
    FModified = false;
    setWindowTitle(Hooks::GetVarFormat(QStringLiteral("Report.Designer.Caption"),
                                       {QFileInfo(FileName).fileName()}));
    if (FReport.OnSaveReport)
        FReport.OnSaveReport(FileName);
    return true;
}

bool TfrxDesignerForm::Save()
{
    // ChooseSaveAs gives no result, so the flag answers for it: SaveAs clears it on success, while
    // a cancelled dialog or a failed write leaves it as it was.
    if (FReport.FileName().isEmpty()) {
        ChooseSaveAs();
        return !FModified;
    }
    return SaveAs(FReport.FileName());
}

void TfrxDesignerForm::ChooseSaveAs()
{
    const QString folder =
        FTemplateFolder.isEmpty() ? QFileInfo(FReport.FileName()).absolutePath() : FTemplateFolder;
    QString name =
        QFileDialog::getSaveFileName(this, Text("Report.Designer.SaveAs"), folder,
                                     Text("Report.Designer.Filter") + QStringLiteral(" (*.fr3)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".fr3");
    SaveAs(name);
}

void TfrxDesignerForm::reject()
{
    // Escape and the window's close button both lead here through QDialog. Writing the pending
    // panel values first lets FModified count them.
    ApplyProperties();
    if (FModified) {
        const int answer = TMessageBox::YesNoCancel(this, Text("Report.Designer.SaveChanges"));
        // Cancel keeps the form open, and so does Yes when the save fails or its file dialog is
        // cancelled. No only skips the file: edits already made in the report's document stay
        // there.
        if (answer == mrCancel || (answer == mrYes && !Save()))
            return;
    }
    QDialog::reject();
}
