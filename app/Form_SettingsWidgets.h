#pragma once
// The options window: a settings tree on the left and its pages on the right.
// It lives as long as the main window and holds the program's options while
// the program runs; the main window's options object follows its boxes.
#include "database/Class_DB_Types.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class TAPHeadLabel;
class TDataComboBox;
class TFrameDebug;
class TIniFile32;
class TSettingTree;

// What later parts of the program plug into the window; an empty hook does nothing.
struct TSettingsFormHooks
{
    // Builds the configuration page on its sheet.
    std::function<void(QWidget *Sheet)> CreateConfigPage;
    // The configuration page's settings, section "Settings" of the main settings file.
    std::function<void(TIniFile32 &Ini, const QString &Section)> ConfigLoad;
    std::function<void(TIniFile32 &Ini, const QString &Section)> ConfigSave;
    std::function<void()> ConfigApply;
    // The main window takes the options over (its caption, its history view).
    std::function<void()> MainApply;
};

TSettingsFormHooks &SettingsFormHooks();

class TSettingsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.Settings";
    static constexpr const char *SettingsSection = "Settings";

    // ALogin: the login of the media database that the window edits and
    // stores (the data object's); null keeps one of the window's own.
    explicit TSettingsForm(QWidget *AOwner = nullptr, TDBLogin *ALogin = nullptr);
    ~TSettingsForm() override;

    // Shows the window modally over AOwner on the page named ActiveSettings.
    void Execute(QWidget *AOwner, const QString &ActiveSettings);

    // The stored controls from the settings files, then SettingsApply.
    void SettingsLoad();
    // The options into the program, then SettingsSave.
    void SettingsApply();
    // The stored controls into the settings files (written when the settings are saved).
    void SettingsSave();

    TDBLogin &DBLogin() { return *FDBLogin; }
    TDBSchemas &Schemas() { return FSchemas; }
    // The databases of the server into the list; raises the connection's error.
    void ReadBases();
    // The drop-down's reading: on an error the message "NotStartSqLServer"
    // and then the MySQL dialog.
    void BasesDropDown();
    void ChangeMySQL();
    void ChangeMyFirm();
    void OkClicked();
    void CancelClicked();
    TSettingTree *SettingTree() const { return FSettingTree.get(); }

    QTreeWidget *TreeView_Settings = nullptr;
    QWidget *Panel_SettingsTree = nullptr;
    QTabWidget *PageControl = nullptr;
    TAPHeadLabel *Label_Settings = nullptr;
    TFrameDebug *FrameDebug = nullptr;
    QCheckBox *Check_Main_AutoUpdates = nullptr;
    QLineEdit *Edit_Program_Title = nullptr;
    QCheckBox *Check_LaunchReport = nullptr;
    QCheckBox *Check_UseMixTime = nullptr;
    QCheckBox *Check_SplitBlocks_Archive = nullptr;
    QCheckBox *Check_ReloadTag = nullptr;
    QCheckBox *Check_ReloadInfo = nullptr;
    QCheckBox *Check_ReadWaveForm = nullptr;
    QCheckBox *Check_ConfirmDelete = nullptr;
    QComboBox *Combo_Accuracy_Show = nullptr;
    QComboBox *Combo_Accuracy_Edit = nullptr;
    QCheckBox *Check_Basoran_FileLookup = nullptr;
    QCheckBox *Check_Basoran_UseFullFileName = nullptr;
    TDataComboBox *Combo_Bases = nullptr;
    QPushButton *Button_MySQL = nullptr;
    QPushButton *Button_ChangeMyFirm = nullptr;
    QCheckBox *Check_TagPreserveTimeStamp = nullptr;
    QWidget *Group_AutoCreate = nullptr;
    QCheckBox *Check_Autoload_Period = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void CreateControls();
    QWidget *NewPage(const char *Name, const char *Caption);
    void CreateProgramPage();
    void CreateViewPage();
    void CreateBasoranPage();
    void CreateAutoloadPage();
    void CreateTree();
    // The stored controls from the settings files.
    void LoadControls();
    // The options the main window reads, from the boxes and back.
    void OptionsFromControls() const;
    void OptionsToControls();

    TDBLogin FOwnLogin;
    TDBLogin *FDBLogin;
    TDBSchemas FSchemas{true};
    std::unique_ptr<TSettingTree> FSettingTree;
    QSplitter *Splitter = nullptr;
};

class TTallyvoxForm;

// The main window opens the settings window from its menu, and takes the
// options over whenever they are applied.
void BindSettingsWindow(TTallyvoxForm &MainForm, TSettingsForm &SettingsForm);
