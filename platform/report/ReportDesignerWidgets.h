#pragma once
// The layout editor, opened modally on a loaded layout: a tree of pages,
// bands and objects; a property panel for the chosen one; the data sets and
// functions a text may use; undo; page 1 of the report prepared after each
// change; and the layout's XML text for everything the panel does not show.
// Saving writes the layout atomically and fires the report's save event.
#include "core/Type_Functions.h"
#include "platform/report/ReportDesigner.h"

#include <QDialog>
#include <QImage>
#include <QPushButton>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxReport;
class TfrxScriptPage;
class TfrxXMLItem;

// A button that shows and picks a layout colour (BGR); with AllowNone it
// also offers "no colour".
class TfrxColorButton : public QPushButton
{
    Q_OBJECT
public:
    TfrxColorButton(bool AllowNone, QWidget *Parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor Color);

signals:
    void ColorChanged();

private:
    void Pick();
    bool FAllowNone;
    TColor FColor = clBlack;
};

class TfrxDesignerForm : public QDialog
{
    Q_OBJECT
public:
    TfrxDesignerForm(TfrxReport &Report, const QString &TemplateFolder, QWidget *Parent = nullptr);

    // The designer's modal window on Report.
    static void Design(TfrxReport &Report, const QString &TemplateFolder,
                       QWidget *Parent = nullptr);

    // Chooses the element with that "Name"; false when there is none.
    bool SelectByName(const QString &Name);
    TfrxXMLItem *Selected() const;
    // Writes what the property panel shows into the chosen element.
    void ApplyProperties();
    // Takes a layout text; false (the error shown, the layout unchanged) when
    // it does not load.
    bool ApplyXml(const QString &Text);
    void AddBand(const QString &Tag);
    void AddObject(TfrxDesign::TElementKind Kind);
    void DeleteSelected();
    void Undo();
    // Inserts a reference at the cursor of the memo's text.
    void InsertReference(const QString &Reference);
    // Save raises no error: a failure is shown and answers false.
    bool Save();
    bool SaveAs(const QString &FileName);
    bool Modified() const { return FModified; }

    // The script page; the script typed there goes into the layout.
    TfrxScriptPage *ScriptPage() const { return FScript; }
    void ApplyScript();

    // Page 1 as the preview pane shows it (null when the report did not prepare).
    const QImage &PreviewImage() const { return FPreviewImage; }
    QString PreviewError() const;

protected:
    void reject() override;

private:
    void CreateToolBar(class QVBoxLayout *Layout);
    QWidget *CreateProperties();
    QWidget *CreateDataTree();
    void FillTree();
    void FillDataTree();
    void ItemChosen();
    void LoadProperties();
    void ShowRows(TfrxDesign::TElementKind Kind, const TfrxXMLItem *Item);
    // Attribute names and texts as the panel shows them for the chosen element.
    std::vector<std::pair<QString, QString>> PanelValues() const;
    void PanelEdited();
    void Changed();
    void RefreshPreview();
    void RefreshXml();
    void SelectPath(const QList<int> &Path);
    void ChooseSaveAs();
    void UpdateActions();

    TfrxReport &FReport;
    QString FTemplateFolder;
    TfrxDesign::TUndoStack FUndo;
    QList<int> FPath;
    bool FLoading = false;
    bool FModified = false;
    std::vector<std::pair<QString, QString>> FLoadedValues;
    QImage FPreviewImage;

    QTreeWidget *FTree;
    QTreeWidget *FDataTree;
    QLabel *FDataHint;
    QTabWidget *FTabs;
    QFormLayout *FForm;
    QLabel *FKindLabel;
    QLineEdit *FName;
    QDoubleSpinBox *FLeft, *FTop, *FWidth, *FHeight;
    QPlainTextEdit *FText;
    QFontComboBox *FFontName;
    QSpinBox *FFontSize;
    QCheckBox *FBold, *FItalic, *FUnderline;
    TfrxColorButton *FFontColor, *FFillColor, *FFrameColor;
    QCheckBox *FFrameSides[4];
    QDoubleSpinBox *FFrameWidth;
    QComboBox *FHAlign, *FVAlign;
    QCheckBox *FWordWrap;
    QComboBox *FDataSet;
    QLineEdit *FCondition;
    QLineEdit *FFileLink;
    QPlainTextEdit *FXml;
    QLabel *FXmlError;
    QLabel *FPreview;
    QLabel *FPreviewMessage;
    QTimer *FApplyTimer;
    TfrxScriptPage *FScript;
    QTimer *FScriptTimer;
    std::map<QString, class QAction *> FActions;
    int FFontStyleRest = 0;
};
