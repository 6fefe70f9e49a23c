#pragma once
// The layout editor's script page: the layout's script with line numbers, a
// syntax check that marks the line of the first error, the events of the
// chosen element with the procedures they name, and the report's registered
// functions with their descriptions (double-click inserts a name).
#include <QPlainTextEdit>
#include <QWidget>

class QLabel;
class QTreeWidget;
class TfrxReport;
class TfrxXMLItem;

// A script text with its line numbers in a margin and an error line marked.
class TfrxScriptEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TfrxScriptEditor(QWidget *Parent = nullptr);
    // Marks Line (from 1; 0 clears the mark) and moves the cursor there.
    void MarkLine(int Line);
    int MarkedLine() const { return FMarkedLine; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class TfrxLineNumbers;
    int MarginWidth() const;
    void PaintMargin(QPaintEvent *Event);
    QWidget *FMargin;
    int FMarkedLine = 0;
};

class TfrxScriptPage : public QWidget
{
    Q_OBJECT
public:
    TfrxScriptPage(TfrxReport &Report, QWidget *Parent = nullptr);

    // Shows the layout's script (and the functions registered now).
    void Load();
    QString ScriptText() const;
    // The events of the chosen element (none: the report's own).
    void ShowEvents(const TfrxXMLItem *Item);
    // Checks the script against the layout; shows the result, marks the line
    // of an error and answers false for one.
    bool Check();
    TfrxScriptEditor *Editor() const { return FEditor; }

signals:
    // The user changed the script text.
    void ScriptEdited();

private:
    TfrxReport &FReport;
    TfrxScriptEditor *FEditor;
    QLabel *FResult;
    QLabel *FEventsTitle;
    QTreeWidget *FEvents;
    QTreeWidget *FFunctions;
    bool FLoading = false;
};
