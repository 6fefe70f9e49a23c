#pragma once
// The column chooser of a list view: the available columns on the left, the
// shown ones on the right in their order, with buttons and drag and drop to
// move columns between them, order them and return to the default columns.
// The dialog works on copies of the list's entries: only OK changes the list.
#include "framework/ImageList.h"
#include "framework/OVColumns.h"

#include <QDialog>
#include <QPoint>

class QAction;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class TGridPanel;
class TOVCellParams;
class TOVListView;

class TColumnsForm : public QDialog
{
    Q_OBJECT
public:
    // The language section of the window's texts.
    static constexpr const char *LanguageSection = "Common.ColumnsForm";

    // A chooser for ListView (its owner), filled with the list's columns.
    explicit TColumnsForm(TOVListView *ListView);
    ~TColumnsForm() override;

    // Runs the chooser for the list; on OK the list's entries carry the chosen visibility
    // and order (the caller applies them with UpdateColumns). Whether OK ended it.
    static bool Execute(TOVListView *ListView);

    // Gives the list's entries the chosen columns (what OK does).
    void ApplyToListView();
    // Fits the height to the longer of the two lists.
    void UpdateHeight();

    // Commands.
    void Button_AddClick();
    void Button_AddAllClick();
    void Button_RemoveClick();
    void Button_RemoveAllClick();
    void Button_MoveUpClick();
    void Button_MoveDownClick();
    void Button_ResetClick();
    // Drops (Point in the rows of the target list).
    void DestListViewDragDrop(TOVListView *Source, const QPoint &Point);
    void SourceListViewDragDrop(TOVListView *Source, const QPoint &Point);
    bool DestListViewDragOver(TOVListView *Source) const;
    bool SourceListViewDragOver(TOVListView *Source) const;

    TOVListView *SourceListView() const { return FSourceListView; }
    TOVListView *DestListView() const { return FDestListView; }
    const TOVColumnList &SourceColumns() const { return FSourceColumns; }
    const TOVColumnList &DestColumns() const { return FDestColumns; }
    QWidget *ButtonPanel() const { return FPanel_Buttons; }
    bool ResetVisible() const;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    QToolButton *AddToolButton(const QString &Name, const QString &Hint, int Image,
                               void (TColumnsForm::*Command)());
    void SetupList(TOVListView *List, bool Source);
    void FillLists();
    void UpdateCounts();
    void CellData(const TOVColumnList &Columns, int Row, TOVCellParams &Params) const;

    TOVListView *FListView;
    // The working copies of the list's entries; the two lists refer to them.
    TOVColumnList FCopies{true};
    TOVColumnList FSourceColumns{false};
    TOVColumnList FDestColumns{false};
    TImageList FImageList_ToolBar{20, 20, true};

    TGridPanel *FGridPanel = nullptr;
    TOVListView *FSourceListView = nullptr;
    TOVListView *FDestListView = nullptr;
    QToolBar *FToolBar = nullptr;
    QWidget *FPanel_Buttons = nullptr;
    QAction *FResetAction = nullptr;
    QAction *FResetSeparator = nullptr;
    QPushButton *FButton_Ok = nullptr;
    QPushButton *FButton_Cancel = nullptr;
};
