/*
 * Builds the script page and its editor, fills them from the report and checks what the user
 * typed. Load puts the root element's script into the editor and lists the registered functions;
 * ShowEvents is called apart from it for the chosen element. Typing clears the last check result
 * and emits ScriptEdited, and Check tries the typed text on a copy of the layout. The page reads
 * the report's document but does not write the script back to it: whoever owns the page takes it
 * from ScriptText(). FLoading tells a load apart from typing.
 */
#include "platform/report/ReportScriptPage.h"

#include "core/Hooks.h"
#include "platform/report/Report.h"
#include "platform/report/ReportScriptRun.h"
#include "platform/report/XMLDocument.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

QString Text(const char *Key)
{
    return Hooks::GetVar(QLatin1String(Key));
}

const QString ScriptAttribute = QStringLiteral("ScriptText.Text");

} // namespace

// --- Line numbers --------------------------------------------------------------------------

class TfrxLineNumbers : public QWidget
{
public:
    // Keeps no state of its own: its width and its painting come from the editor, whose private
    // methods it reaches as a friend. As a child of the editor it is deleted with it.
    explicit TfrxLineNumbers(TfrxScriptEditor *Editor) : QWidget(Editor), FEditor(Editor) {}
    QSize sizeHint() const override { return {FEditor->MarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *Event) override { FEditor->PaintMargin(Event); }

private:
    TfrxScriptEditor *FEditor;
};

TfrxScriptEditor::TfrxScriptEditor(QWidget *Parent)
    : QPlainTextEdit(Parent), FMargin(new TfrxLineNumbers(this))
{
    setObjectName(QStringLiteral("Memo_Script"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTabStopDistance(fontMetrics().horizontalAdvance(u' ') * 2);
    const auto margin = [this] { setViewportMargins(MarginWidth(), 0, 0, 0); };
    connect(this, &QPlainTextEdit::blockCountChanged, this, margin);
    // With a non-zero Dy the text was scrolled, so the painted numbers are moved along and just
    // the uncovered strip is repainted. With zero only the rows of Rect have changed.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &Rect, int Dy) {
        if (Dy)
            FMargin->scroll(0, Dy);
        else
            FMargin->update(0, Rect.y(), FMargin->width(), Rect.height());
    });
    // Run once by hand, since blockCountChanged comes only when the number of lines changes and
    // the first line would otherwise lie under the margin.
    margin();
}

int TfrxScriptEditor::MarginWidth() const
{
    const int digits = QString::number(std::max(1, blockCount())).size();
    // Room for three digits at least, so the text does not shift sideways while a short script
    // grows: 7, 70 and 700 lines give the same width, 1000 lines add one digit. The 12 pixels are
    // the space around the number.
    return 12 + fontMetrics().horizontalAdvance(u'9') * std::max(3, digits);
}

void TfrxScriptEditor::resizeEvent(QResizeEvent *Event)
{
    QPlainTextEdit::resizeEvent(Event);
    const QRect area = contentsRect();
    FMargin->setGeometry(QRect(area.left(), area.top(), MarginWidth(), area.height()));
}

// Walks the blocks from the first visible one down to the end of the area to repaint. Each top is
// the previous top plus the previous height, so top must grow for every block, drawn or not, to
// keep the numbers level with their lines.
void TfrxScriptEditor::PaintMargin(QPaintEvent *Event)
{
    QPainter painter(FMargin);
    painter.fillRect(Event->rect(), palette().color(QPalette::AlternateBase));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= Event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        const int line = block.blockNumber() + 1;
        if (line == FMarkedLine) {
            painter.fillRect(0, top, FMargin->width(), height, QColor(0xf4, 0xc7, 0xc3));
            painter.setPen(QColor(0xb0, 0x00, 0x20));
        } else {
            painter.setPen(palette().color(QPalette::PlaceholderText));
        }
        if (block.isVisible())
            painter.drawText(0, top, FMargin->width() - 6, height,
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
        block = block.next();
        top += height;
    }
}

void TfrxScriptEditor::MarkLine(int Line)
{
    FMarkedLine = Line;
    QList<QTextEdit::ExtraSelection> marks;
    const QTextBlock block = document()->findBlockByNumber(Line - 1);
    if (Line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xfd, 0xe7, 0xe5));
        // The cursor below selects no characters; this property makes the background cover the
        // whole line all the same.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(block);
        marks << mark;
        setTextCursor(QTextCursor(block));
        centerCursor();
    }
    setExtraSelections(marks);
    FMargin->update();
}

// --- The page ------------------------------------------------------------------------------

TfrxScriptPage::TfrxScriptPage(TfrxReport &Report, QWidget *Parent)
    : QWidget(Parent), FReport(Report), FEditor(new TfrxScriptEditor(this)),
      FResult(new QLabel(this)), FEventsTitle(new QLabel(this)), FEvents(new QTreeWidget(this)),
      FFunctions(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Page_Script"));
    FResult->setObjectName(QStringLiteral("Label_ScriptCheck"));
    FResult->setWordWrap(true);
    auto *check = new QPushButton(Text("Report.Designer.CheckScript"), this);
    check->setObjectName(QStringLiteral("Button_CheckScript"));
    connect(check, &QPushButton::clicked, this, [this] { Check(); });
    connect(FEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (FLoading)
            return;
        // An edit can move or mend the marked line, so the mark and the message of the last check
        // no longer hold.
        FEditor->MarkLine(0);
        FResult->clear();
        emit ScriptEdited();
    });

    FEvents->setObjectName(QStringLiteral("Tree_Events"));
    FEvents->setRootIsDecorated(false);
    FEvents->setHeaderLabels({Text("Report.Designer.Event"), Text("Report.Designer.Procedure")});
    FEvents->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FFunctions->setObjectName(QStringLiteral("Tree_ScriptFunctions"));
    FFunctions->setHeaderLabels(
        {Text("Report.Designer.Function"), Text("Report.Designer.Description")});
    FFunctions->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(FFunctions, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) {
        // Only functions have a parent item; a double click on a category must not insert its
        // title into the script.
        if (Item->parent()) {
            FEditor->insertPlainText(Item->text(0));
            FEditor->setFocus();
        }
    });

    auto *editorBox = new QWidget(this);
    auto *editorLayout = new QVBoxLayout(editorBox);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    auto *checkRow = new QHBoxLayout();
    checkRow->addWidget(FResult, 1);
    checkRow->addWidget(check, 0, Qt::AlignTop);
    editorLayout->addWidget(FEditor, 1);
    editorLayout->addLayout(checkRow);

    auto *eventsBox = new QWidget(this);
    auto *eventsLayout = new QVBoxLayout(eventsBox);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    eventsLayout->addWidget(FEventsTitle);
    eventsLayout->addWidget(FEvents, 1);

    auto *functionsBox = new QWidget(this);
    auto *functionsLayout = new QVBoxLayout(functionsBox);
    functionsLayout->setContentsMargins(0, 0, 0, 0);
    functionsLayout->addWidget(new QLabel(Text("Report.Designer.Functions"), functionsBox));
    functionsLayout->addWidget(FFunctions, 1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(editorBox);
    splitter->addWidget(eventsBox);
    splitter->addWidget(functionsBox);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

void TfrxScriptPage::Load()
{
    // setPlainText emits textChanged before it returns. Without this flag, loading a layout would
    // be reported through ScriptEdited as a change by the user.
    FLoading = true;
    const QString text = FReport.Document().Root()->Prop(ScriptAttribute);
    // setPlainText drops the undo history and the cursor position, so an unchanged text is left
    // alone.
    if (text != FEditor->toPlainText())
        FEditor->setPlainText(text);
    FLoading = false;

    FFunctions->clear();
    std::map<QString, QTreeWidgetItem *> categories;
    for (int i = 0; i < FReport.Functions().Count(); ++i) {
        const TfrxFunctionDesc &function = FReport.Functions().Items(i);
        // A reference into the map: a category seen for the first time yields a null pointer, and
        // the item created below is stored through it, so later functions of that category join
        // the same item.
        QTreeWidgetItem *&category = categories[function.Category];
        if (!category)
            category = new QTreeWidgetItem(
                FFunctions,
                {function.Category.isEmpty() ? Text("Report.Designer.Other") : function.Category});
        auto *item = new QTreeWidgetItem(category, {function.Name, function.Description});
        item->setToolTip(0, function.Declaration);
        item->setToolTip(1, function.Declaration);
    }
    FFunctions->expandAll();
}

QString TfrxScriptPage::ScriptText() const
{
    return FEditor->toPlainText();
}

void TfrxScriptPage::ShowEvents(const TfrxXMLItem *Item)
{
    if (!Item)
        Item = FReport.Document().Root();
    const QString name = Item->Prop(QStringLiteral("Name"));
    FEventsTitle->setText(Hooks::GetVarFormat(QStringLiteral("Report.Designer.EventsOf"),
                                              {name.isEmpty() ? Item->Name : name}));
    FEvents->clear();
    // The events this engine runs for the element, then any other it names.
    QStringList events = TfrxScriptRunner::EventsOf(Item->Name);
    for (int p = 0; p < Item->PropCount(); ++p) {
        const QString attribute = Item->PropName(p);
        // Takes an attribute for an event when a capital follows "On": OnClick passes, Online does
        // not. Those already listed are not added twice.
        if (attribute.startsWith(u"On") && attribute.size() > 2 && attribute.at(2).isUpper() &&
            !events.contains(attribute))
            events << attribute;
    }
    for (const QString &event : events) {
        const QString procedure = Item->Prop(event);
        auto *row = new QTreeWidgetItem(FEvents, {event, procedure});
        if (!TfrxScriptRunner::EventsOf(Item->Name).contains(event)) {
            row->setForeground(0, palette().color(QPalette::PlaceholderText));
            row->setToolTip(0, Text("Report.Designer.EventNotRun"));
        }
    }
}

bool TfrxScriptPage::Check()
{
    // The layout as it is, with the script as typed.
    const std::unique_ptr<TfrxXMLItem> root = FReport.Document().Root()->Clone();
    // Set on the clone only, so a check leaves the report's document as it was.
    root->SetProp(ScriptAttribute, FEditor->toPlainText());
    int line = 0;
    QString message;
    const bool failed = TfrxScriptRunner::Check(*root, FReport, line, message);
    FEditor->MarkLine(failed ? line : 0);
    if (!failed) {
        FResult->setStyleSheet(QStringLiteral("color:#1b5e20;"));
        FResult->setText(Text("Report.Designer.ScriptOK"));
        return true;
    }
    FResult->setStyleSheet(QStringLiteral("color:#b00020;"));
    FResult->setText(
        line > 0 ? Hooks::GetVarFormat(QStringLiteral("Report.Script.AtLine"), {line, message})
                 : message);
    return false;
}
