#pragma once
// The registry of the program's persistent data lists: for each data type one
// list, the file or folder it is kept in and whether it loads on a worker
// thread. It loads, saves and clears the lists and runs the add, copy, edit
// and delete flows that every list window uses (the dialog of the type, the
// duplicate-identifier check, confirmations, rights, and refreshing the list
// view or combo box that asked). The flows and their message boxes live in
// the widget half of this unit.
#include "core/Exception.h"
#include "data/Class_BasicIDPropList.h"
#include "framework/Class_UserProp.h"
#include "media/Class_DataType.h"
#include "media/Class_DiskMonitor.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QWidget;
class TCommonSettings;
class TDataComboBox;
class TFadeIDList;
class TMedia;
class TPlayListSettingsList;
class TPlayLists;
class TPlayTypeProps;
enum class TDataComboBoxOption;

// An unregistered data type, or a type whose dialog is missing.
TALLYVOX_DECLARE_EXCEPTION(ECommonDataError, Exception)

// A registered list seen through the common class of its items: what the
// registry's flows do to a list of any element class.
class TDataListAccess
{
public:
    virtual ~TDataListAccess() = default;

    virtual IPropList &List() = 0;
    // The list seen as an identifier list; null for other lists.
    virtual IIDPropList *IDList() = 0;
    // A new item of the list's class, not yet in the list.
    virtual std::unique_ptr<TBasicProp> NewItem() = 0;
    // Takes the item over and sorts it in; an item of another class raises.
    virtual TBasicProp *Add(std::unique_ptr<TBasicProp> Item) = 0;
    // Removes the item and frees it.
    virtual void Remove(TBasicProp *Item) = 0;
    virtual void SetDefault(const TBasicProp *Item) = 0;
    virtual TBasicProp *Default() = 0;
    virtual bool AllowEmpty() = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int Index1, int Index2) = 0;
    virtual void SetLoading(bool Value) = 0;
    // The list's own hook after a change.
    virtual void Update() = 0;
};

template <class L> class TDataListAccessOf : public TDataListAccess
{
    using T = std::remove_pointer_t<decltype(std::declval<L &>().Items(0))>;

public:
    explicit TDataListAccessOf(L &AList) : FList(AList) {}

    IPropList &List() override { return FList; }
    IIDPropList *IDList() override { return FList.AsIDList(); }
    std::unique_ptr<TBasicProp> NewItem() override { return FList.NewItem(); }
    TBasicProp *Add(std::unique_ptr<TBasicProp> Item) override
    {
        T *Typed = dynamic_cast<T *>(Item.get());
        if (!Typed)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        Item.release();
        return FList.Add(std::unique_ptr<T>(Typed), true, -1);
    }
    void Remove(TBasicProp *Item) override
    {
        if (T *Typed = dynamic_cast<T *>(Item))
            FList.Remove(Typed);
    }
    void SetDefault(const TBasicProp *Item) override { FList.SetDefault(Item); }
    TBasicProp *Default() override { return FList.GetDefault(); }
    bool AllowEmpty() override { return FList.AllowEmpty(); }
    void Clear() override { FList.Clear(); }
    void Exchange(int Index1, int Index2) override { FList.Exchange(Index1, Index2); }
    void SetLoading(bool Value) override { FList.IsLoading = Value; }
    void Update() override { FList.Update(); }

private:
    L &FList;
};

// One registration.
struct TDataList
{
    TDataType DataType = TDataType::dtUser;
    IPropList *List = nullptr;
    // A settings-style file, or a folder of one file per item.
    QString FileName;
    bool ThreadLoad = false;
    std::unique_ptr<TDataListAccess> Access;
};

class TCommonData
{
public:
    // The newest registry becomes the process's registry (CommonData()).
    TCommonData();
    virtual ~TCommonData();
    TCommonData(const TCommonData &) = delete;
    TCommonData &operator=(const TCommonData &) = delete;

    // Set up but never given a folder: it watches nothing here.
    TDiskMonitor DiskMonitor;

    // The users list (dtUser); made by InitData.
    TUserPropList *Users() const { return FUsers.get(); }

    // The settings the registry takes file names and rights from: the one
    // that registered the lists last, else the media library's.
    const TCommonSettings *Settings() const;
    void SetSettings(const TCommonSettings *ASettings) { FSettings = ASettings; }
    // Called by a settings object that goes.
    void ForgetSettings(const TCommonSettings *ASettings);

    // --- registration ---------------------------------------------------------
    // A second registration of a type raises.
    template <class L>
    TDataList &AddDataList(TDataType DataType, L &List, bool ThreadLoad, const QString &FileName)
    {
        return AddDataList(DataType, std::make_unique<TDataListAccessOf<L>>(List), ThreadLoad,
                           FileName);
    }
    TDataList &AddDataList(TDataType DataType, std::unique_ptr<TDataListAccess> Access,
                           bool ThreadLoad, const QString &FileName);
    // An unregistered type raises "Data not found. DataType = " and its name.
    TDataList &Get(TDataType ADataType) const;
    IPropList *List(TDataType ADataType) const { return Get(ADataType).List; }
    QString FileName(TDataType DataType) const { return Get(DataType).FileName; }
    bool IsDataInited() const { return !FData.empty(); }
    bool IsRegistered(TDataType DataType) const { return FHash.count(DataType) > 0; }
    // Drops every registration.
    void ClearData();
    // Empties the list of the type.
    void ClearData(TDataType DataType);
    // Registers the lists; the users list is made anew.
    virtual void InitData();

    // --- loading and saving ---------------------------------------------------
    // False when nothing is registered, when the type has no file name or,
    // for the users, while the list holds users; otherwise the list is read.
    bool Load(TDataType DataType);
    virtual void LoadAll();
    // Copies the factory-default settings files that the ini folder lacks;
    // an existing file is never overwritten.
    virtual void LoadDefaultData();
    // Writes the list with the folder monitor paused. Nothing without a file name.
    virtual void Save(TDataType DataType);
    virtual void SaveAll();
    virtual void Swap(TDataType DataType, int FromIndex, int ToIndex);
    // Asks "ClearList"; on Yes empties, refreshes and saves the list.
    virtual void Clear(QWidget *AOwner, TDataType DataType);
    // When the users list holds no administrator, a copy of the built-in one.
    void CheckAdmin();

    // --- editing flows (the owner is the list view, data combo box or window
    // that asked) --------------------------------------------------------------
    // The added object, or null. NewValue (else a new item of the list) is
    // freed when the dialog is cancelled.
    TBasicProp *Add(QWidget *AOwner, TDataType DataType,
                    std::unique_ptr<TBasicProp> NewValue = nullptr, QWidget *DialogOwner = nullptr);
    // A copy of Value (else of the owner's selected object) through the
    // dialog; null when cancelled or without a source.
    TBasicProp *Copy(QWidget *AOwner, TBasicProp *Value, TDataType DataType,
                     QWidget *DialogOwner = nullptr);
    // Whether the dialog was confirmed.
    bool Edit(QWidget *AOwner, TBasicProp *Value, TDataType DataType,
              QWidget *DialogOwner = nullptr);
    // Whether anything was deleted: the selected rows of a list-view owner,
    // else Value.
    bool Delete(QWidget *AOwner, TBasicProp *Value, TDataType DataType);
    // Binds the combo box to the type's list and gives the buttons (either
    // may be null) their add and edit actions.
    void SetupDataCombo(TDataType DataType, TDataComboBox *Combo, QAbstractButton *EditButton,
                        QAbstractButton *AddButton, TSet<TDataComboBoxOption, 8> ComboOptions);
    // The monitor's change handler: the monitor is paused around DoDiskChange.
    void DoDiskMonitorChange(QObject *Sender, const TChangeEvent &Event);

    // Runs on the main thread after every load and change of the type.
    virtual void Update(TDataType DataType);

protected:
    // The type's edit dialog; AllowSave false shows it read-only. Raises
    // "Data.Dialog(<type>) is not implemented!" here.
    virtual bool DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value);
    virtual void DoAdded(TDataType DataType, TBasicProp *Value);
    virtual void DoChanged(TDataType DataType, TBasicProp *Value);
    virtual void DoEdited(TDataType DataType, TBasicProp *Value);
    virtual void DoLoaded(TDataType DataType);
    virtual void DoNewItem(TDataType DataType, TBasicProp *Value);
    virtual void DoBeforeEdit(TDataType DataType, TBasicProp *Value);
    virtual void DoBeforeDelete(TDataType DataType, TBasicProp *Value);
    virtual void DoDiskChange(QObject *Sender, const TChangeEvent &Event);
    // After an edit changed an identifier; for a deleted item NewID is empty.
    virtual void DoIDChanged(TDataType DataType, const TDataID &OldID, const TDataID &NewID);

private:
    std::vector<std::unique_ptr<TDataList>> FData;
    std::map<TDataType, TDataList *> FHash;
    std::unique_ptr<TUserPropList> FUsers;
    const TCommonSettings *FSettings = nullptr;

    void LoadList(TDataList &Data);
    // Sorts the list, runs its own hook and the registry's Update.
    void Refresh(TDataList &Data);
    // Whether the current user holds the right; a refusal is shown over AOwner.
    bool HasAccess(QWidget *AOwner, TUserAccess Access) const;
    // The dialog of an add or copy until it is cancelled or the identifier is new.
    TBasicProp *Store(QWidget *AOwner, TDataList &Data, std::unique_ptr<TBasicProp> Value,
                      QWidget *DialogOwner);
};

// The media model's lists on top of the registry.
class TCommonDataMedia : public TCommonData
{
public:
    // Installs the fade presets and the media-database lookup for the media
    // library, until a newer registry does.
    TCommonDataMedia();
    ~TCommonDataMedia() override;

    // Every play type but ptNone.
    std::unique_ptr<TPlayTypeProps> PlayTypes;
    TFadeIDList *Fades() const { return FFades.get(); }
    TPlayListSettingsList *ListSettings() const { return FListSettings.get(); }
    TPlayLists *Playlists() const { return FPlaylists.get(); }

    void InitData() override;
    // Fills Media from the media database's row of FilePath; false here.
    virtual bool GetBasoranMedia(const QString &FilePath, TMedia &Media);
    // Bracket the lookups of one load (TBasoranLookups), which may then share
    // one connection; both are called on the thread that looks up.
    virtual void BeginBasoranLookups() {}
    virtual void EndBasoranLookups() {}

private:
    std::unique_ptr<TFadeIDList> FFades;
    std::unique_ptr<TPlayListSettingsList> FListSettings;
    std::unique_ptr<TPlayLists> FPlaylists;
};

// The process's registry: the newest one alive, else null.
TCommonData *CommonData();

// The media-database lookups of one load, on the current registry while the
// object lives. The registry must outlive it.
class TBasoranLookups
{
public:
    TBasoranLookups();
    ~TBasoranLookups();
    TBasoranLookups(const TBasoranLookups &) = delete;
    TBasoranLookups &operator=(const TBasoranLookups &) = delete;

private:
    TCommonDataMedia *FRegistry;
};
