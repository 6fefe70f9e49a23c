#pragma once
// The program's main window: the Archive page (report settings on the left,
// the loaded archive on the right with a quick search and four status panels
// of totals) and the Reports page. It owns the loaded media list, shows the
// load's progress window and writes the HTML page.
#include "app/Form_Tallyvox.h"
#include "core/Class_ProcessDisplay.h"
#include "reports/Class_TallyvoxLoader.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFormProcessDisplay;
class TMedia;
class TMediaList;
class TOVListView;
class TTallyvoxSettings;
class TThreadTimer;

// What later parts of the program plug into the window; an empty hook does nothing.
struct TTallyvoxFormHooks
{
    // Builds the Reports page on its sheet.
    std::function<void(QWidget *Sheet)> CreateReportsPage;
    // After the interface language changed (the report engine's own texts).
    std::function<void()> LanguageChanged;
    // The preview player for an item.
    std::function<void(TMedia &Media)> Preview;
    // The media-property window, editable; answers whether the item changed.
    std::function<bool(TMedia &Media)> Properties;
    std::function<void()> SettingsWindow;
    // The settings window's own settings, first of the window's load
    // sequence and after the Reports page in its save sequence.
    std::function<void()> SettingsWindowLoad;
    std::function<void()> SettingsWindowSave;
    std::function<void()> About;
    std::function<void()> Update;
    // Loads the archive of a setting into the list in place of the archive
    // loader; the window refreshes itself afterwards.
    std::function<void(TTallyvoxSettings &Setting)> LoadReport;
};

TTallyvoxFormHooks &TallyvoxFormHooks();

class TTallyvoxForm : public QMainWindow, public ITallyvoxLoaderHost
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.Main";
    static constexpr int SelectionInterval = 100;

    explicit TTallyvoxForm(QWidget *AOwner = nullptr);
    ~TTallyvoxForm() override;

    void Initialize();
    void SettingsLoad();
    void SettingsSave();

    // --- host operations of the loader (main thread) ---------------------------------
    IProcessDisplay *InitProgress(const QString &Title) override;
    void ClearProgress() override;
    TMediaList &Medias();
    void UpdateMediaView() override;
    void UpdateRepSettingsView();
    void UpdateViews();
    void SortMedias() override;
    std::function<void(TMediaList &)> MediaSorter() override;
    void UpdateFadeList() override;
    bool UseMixTime() const override;
    void UpdateTitle();
    void SettingsApply() { UpdateTitle(); }

    TTallyvoxSettings *SelectedRepSettings() const { return FSelectedRepSettings; }
    void SetSelectedRepSettings(TTallyvoxSettings *Value);
    // The setting whose archive is loaded; null before the first load.
    TTallyvoxSettings *LoadedRepSettings() const { return FLoadedRepSettings; }
    bool IsLoading() const { return FLoading; }

    // --- commands -------------------------------------------------------------------
    void RepSettingsAdd();
    void RepSettingsCopy();
    void RepSettingsEdit();
    void RepSettingsDelete();
    void RepSettingsLoad();
    void MediaDelete();
    void MediaEdit();
    void MediaPreview();
    void ExportHTML();
    void SearchFrom(int StartRow);
    void SearchNext();
    void UpdateSelectionTotals();

    TOVListView *ListView_Media = nullptr;
    TOVListView *ListView_RepSettings = nullptr;
    QLineEdit *Edit_History_Search = nullptr;
    QLabel *Panel_SelTime = nullptr;
    QLabel *Panel_SelCount = nullptr;
    QLabel *Panel_AllTime = nullptr;
    QLabel *Panel_AllCount = nullptr;
    QWidget *Panel_Log_Right = nullptr;
    QWidget *Panel_Log_Empty = nullptr;
    QTabWidget *PageControl = nullptr;
    TThreadTimer *TimerSelection() const { return FTimerSelection.get(); }
    QCheckBox *ReportCheck_Show = nullptr;
    QCheckBox *ReportCheck_Split = nullptr;
    QCheckBox *ReportCheck_Stat = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    void CreateMenu();
    QWidget *CreateLeftPanel();
    QWidget *CreateRightPanel();
    QAction *AddButton(QToolBar *Bar, const char *Name, const char *Icon, const QString &Hint,
                       void (TTallyvoxForm::*Slot)());
    void CreateColumns();
    void LanguageChanged();
    void StartSelectionTimer();
    void MediaColumnClick(int Tag);
    void LoadArchive(TTallyvoxSettings &Setting);
    TRowRanges SelectedMediaRows() const;
    // The setting of the selected row of the left list; null for none.
    TTallyvoxSettings *SelectedRowSetting() const;

    QPointer<TFormProcessDisplay> FProcessDisplay;
    TTallyvoxSettings *FSelectedRepSettings = nullptr;
    TTallyvoxSettings *FLoadedRepSettings = nullptr;
    std::unique_ptr<TThreadTimer> FTimerSelection;
    std::unique_ptr<TTallyvoxLoader> RepLoader;
    QSplitter *Splitter = nullptr;
    QWidget *Panel_Log_Left = nullptr;
    QMenu *Menu_Language = nullptr;
    bool FLoading = false;
    bool FCloseAfterLoad = false;
};
