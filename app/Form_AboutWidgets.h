#pragma once
// The about box: the program's name, version and the information lines a
// support call needs. It also builds the main window's help menu and asks
// for the automatic update check every ten seconds.
#include "app/Form_About.h"
#include "framework/ImageList.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.AboutForm";
    static constexpr int UpdatesInterval = 10000;
    // At 96 DPI.
    static constexpr int RowHeight = 18;

    explicit TAboutForm(QWidget *AOwner);

    // Keeps the main window's help menu and builds its items.
    void Initialize(QMenuBar *Menu, QMenu *AboutItem);
    // Called once the update checker is set up: the update items appear and
    // the timer starts asking for automatic checks.
    void EnableUpdates();
    bool IsUpdatesEnabled() const { return FEnableUpdates; }
    // Shows the box modally over the main window.
    void Execute();
    // Lays out the information lines ("caption=value"); a line whose value
    // is blank gets no row.
    void ShowInfo(const QStringList &SysInfo);
    const QStringList &SysInfo() const { return FSysInfo; }

    void Button_CopyClick();
    // Opens the folder a value names; nothing for any other value.
    void ValueClick(const QString &Value);

    // A check for updates: AutoUpdate for the timer's, false for the menu's.
    std::function<void(bool AutoUpdate)> OnCheckUpdates;

    QLabel *Image = nullptr;
    QLabel *Label_Software = nullptr;
    QLabel *Label_Version = nullptr;
    QLabel *Label_Copyright = nullptr;
    QGroupBox *Group_Information = nullptr;
    QWidget *GridPanel_Info = nullptr;
    QPushButton *Button_Copy = nullptr;
    QPushButton *Button_Ok = nullptr;
    QTimer *Timer_Updates = nullptr;
    TImageList ImageList_Menu{16, 16};

private:
    void CreateControls();
    void CreateMenuImages();
    void BuildMenu();
    void MenuItemClick(TAboutAction Action);
    void FillInfo();
    void FitHeight();

    QPointer<QMenu> FAboutItem;
    bool FEnableUpdates = false;
    bool FInfoFilled = false;
    QStringList FSysInfo;
};
