#pragma once
// The firm dialog: a firm's identifier and colour, names and addresses,
// contact persons, logo, bank requisites and free notes, on four pages.
#include <QDialog>
#include <QImage>

class IIDPropList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFirm;
class TShape;

class TFormFirm : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.Firm";

    // DataList: the firm list, whose colours a random colour avoids (may be null).
    explicit TFormFirm(QWidget *AOwner, IIDPropList *DataList = nullptr);
    ~TFormFirm() override;

    // Shows the dialog over AOwner for Firm; only with AllowSave is OK shown and
    // the firm changed. Answers whether OK closed it.
    static bool Execute(QWidget *AOwner, TFirm &Firm, bool AllowSave, IIDPropList *DataList);

    void LoadFrom(const TFirm &Firm);
    // Raises when a chosen logo cannot be copied into the logo folder.
    void SaveTo(TFirm &Firm) const;
    void SetAllowSave(bool Value);

    // The logo file shown; an unreadable one leaves the view empty.
    const QString &LogoFile() const { return FLogoFile; }
    void SetLogoFile(const QString &FileName);
    bool HasLogoImage() const { return !FLogo.isNull(); }

    // Asks for a colour, starting at the shown one.
    void ChooseColor();
    void ChooseRandomColor();
    void ChooseLogo();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreateControls();
    QWidget *CreateMainPage();
    QWidget *CreateLogoPage();
    QWidget *CreateBankPage();
    QWidget *CreateInfoPage();
    void ShowLogo();
    void OkClicked();

    IIDPropList *FDataList;
    bool FAllowSave = true;
    QString FLogoFile;
    QImage FLogo;

public:
    QTabWidget *PageControl = nullptr;
    QLineEdit *Edit_Firm = nullptr;
    TShape *Edit_Color = nullptr;
    QPushButton *Button_Random = nullptr;
    QLabel *Image_Firm = nullptr;
    QPushButton *Button_Logo = nullptr;
    QPlainTextEdit *Memo_Info = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;
};

// The dialog of the data type of firms, for the data object's dialog hook.
bool ExecuteFirmDialog(QWidget *AOwner, TFirm *Firm, IIDPropList *DataList, bool AllowSave);
