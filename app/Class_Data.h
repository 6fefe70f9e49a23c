#pragma once
// The program's data registry: the report templates and media lists of the
// layers below, this program's firms and report settings with the archives
// they can be made from, and the connection to the suite's media database.
#include "database/Class_Basoran_Connection.h"
#include "database/Class_DB_Types.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_Firm.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <functional>
#include <memory>

class TFade;

// The edit dialogs that windows of later parts of the program provide; each
// answers whether the user confirmed. Unset, the type has no dialog.
struct TDataDialogHooks
{
    std::function<bool(QWidget *AOwner, TFade &Fade, bool AllowSave)> Fade;
    // Firms gets the registered firm list, from which a new firm takes a free colour.
    std::function<bool(QWidget *AOwner, TFirm &Firm, bool AllowSave, IIDPropList *Firms)> Firm;
};

TDataDialogHooks &DataDialogHooks();

class TData : public TCommonDataReports
{
public:
    TData();
    ~TData() override;

    TBasoranConnection *BasoranDB() const { return FBasoranDB.get(); }
    // "localhost", 3306, "root", no password until the settings window reads
    // the stored login.
    TDBLogin DBLogin;
    TFirmList *MyFirms() const { return FMyFirms.get(); }
    TTallyvoxSettingsList *RepSettingsList() const { return FRepSettingsList.get(); }
    // Found anew at every LoadAll; never stored.
    TTallyvoxSourceList *RepSourceList() const { return FRepSourceList.get(); }

    // The station's own firm: the first of MyFirms; LoadAll leaves one at least.
    TFirm *MyFirm() const;

    // Registers the firms ("MyFirm.ini") and the report settings
    // ("TallyvoxSettings.ini") after the lists of the layers below.
    void InitData() override;
    // The factory defaults the ini folder lacks, every list in data-type
    // order, a firm when there is none, then the archives found on this machine.
    void LoadAll() override;
    // Brings stored data up to the program's version; the upgrade step
    // plugs in through SetUpgradeData.
    void UpgradeData();
    void SetUpgradeData(std::function<void()> Upgrade) { FUpgradeData = std::move(Upgrade); }

    // The media database's row of FilePath into Media. Never raises: any
    // failure answers false. Inside a bracket of lookups the connection is
    // made once; after it failed every lookup of the bracket answers false
    // at once.
    bool GetBasoranMedia(const QString &FilePath, TMedia &Media) override;
    void BeginBasoranLookups() override;
    void EndBasoranLookups() override;

protected:
    // The dialog of the type; a type without one raises "No dialog for data
    // type: " and the type's name.
    bool DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value) override;

private:
    enum class TLookupState
    {
        lsNone,
        lsPending,
        lsConnected,
        lsFailed
    };

    std::unique_ptr<TBasoranConnection> FBasoranDB;
    std::unique_ptr<TFirmList> FMyFirms;
    std::unique_ptr<TTallyvoxSettingsList> FRepSettingsList;
    std::unique_ptr<TTallyvoxSourceList> FRepSourceList;
    std::function<void()> FUpgradeData;
    TLookupState FLookupState = TLookupState::lsNone;

    // Opens the connection on the database of the load mode; false on failure.
    bool ConnectBasoran(const QString &DataBase);
};

// The process's data object while the program runs; null otherwise.
extern TData *Data;
