#pragma once
// The profile manager: the profiles of "Profiles.ini" with their versions and
// folders; add, edit, remove, mark the default, put a desktop launcher and
// start the program on a profile. It runs instead of the main window, and
// the start-up's profile check decides when.
#include "app/Form_Profiler.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class TImageList;
class TOVCellParams;
class TOVListView;
class TSettings;

class TFormProfiler : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.Profiler";

    // The columns of the list, by tag.
    enum TProfileColumn
    {
        pcTitle,
        pcVersionData,
        pcVersionApplication,
        pcFolder
    };
    // The pictures of the title cell.
    enum TProfileImage
    {
        piDefault = 0,
        piFolder = 1,
        piMissing = 2
    };

    // Loads "Profiles.ini" (a first default profile when it lists none) and
    // the saved layout.
    TFormProfiler(TProfileManagerSettings &Manager, TProfilerPlaces Places,
                  QWidget *AOwner = nullptr);
    // Saves the layout.
    ~TFormProfiler() override;

    TProfileManagerSettings &Manager() const { return FManager; }
    const TProfilerPlaces &Places() const { return FPlaces; }
    // The focused selected profile; nullptr for none.
    TProfile *SelectedProfile() const;
    void SelectProfile(const TProfile *Profile);
    // The default profile, else the first whose folder exists.
    void SelectDefault();
    // The list shows the profiles as they are now; the buttons follow the selection.
    void RefreshList();
    void UpdateButtons();
    // What a cell of the list shows.
    void CellData(int ARow, int ATag, TOVCellParams &Params) const;

    void AddProfile();
    void EditProfile();
    void RemoveProfiles();
    void MakeDefault();
    void CreateShortcut();
    void StartProfile();

    TOVListView *ProfileView = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *ToolButton_Add = nullptr;
    QAction *ToolButton_Edit = nullptr;
    QAction *ToolButton_Delete = nullptr;
    QAction *ToolButton_Default = nullptr;
    QAction *ToolButton_Shortcut = nullptr;
    QWidget *Panel_Buttons = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QMenu *Menu_Language = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void CreateControls();
    void CreateToolBar();
    void CreateColumns();
    void LanguageChanged();
    void SizeToProfiles();
    void LoadLayout();
    void SaveLayout();
    void SaveProfiles();
    // Reports the folders a removal kept, each with the reason.
    void ReportKeptFolders(const QStringList &Kept);
    bool HandleListKey(const QKeyEvent &Key);

    TProfileManagerSettings &FManager;
    TProfilerPlaces FPlaces;
    std::unique_ptr<TImageList> FImages;
    QString FBaseCaption;
    QString FCaption;
    bool FShownOnce = false;
};

// The start-up's profile check, for the main sequence's hook: answers false
// when the program goes on with Settings (which may have been replaced by a
// fresh, initialised object after the default data folder was made), true
// when the profile manager ran instead and the process is to end with exit
// code 0. Headless: no window may show, and a missing data folder raises
// Exception with the message instead.
bool ProfileCheck(std::unique_ptr<TSettings> &Settings, bool Headless);
