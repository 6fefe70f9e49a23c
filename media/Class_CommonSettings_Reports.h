#pragma once
// The settings layer of reports: the report templates of the data folder and
// of the interface language, the report engine's settings and resources, the
// folders of the last report export and import, and the currency names.
#include "media/Class_CommonSettings_Media.h"

class TCommonSettingsReports : public TCommonSettingsMedia
{
public:
    using TCommonSettingsMedia::TCommonSettingsMedia;

    QString Folder_Reports;
    QString Folder_Default_Reports;
    QString Ini_FastReport;
    // Kept in section "Reports" of the user's settings file.
    QString Folder_Report_LastExport;
    QString Folder_Report_LastImport;

    void InitFolderIni(const QString &DataFolder) override;
    // Runs at start-up and after every change of the interface language.
    void InitLocaleFolders(bool ChangeByUser) override;
    void SettingsLoad() override;
    void SettingsSave() override;

    // Appended to amounts in words when not empty.
    virtual QString CurrencyDecName() const { return QString(); }
    virtual QString CurrencyName() const { return QString(); }

protected:
    // Loads the language's default report templates (data type
    // dtDefaultReports) through the data registry. Empty until the data
    // registry exists.
    virtual void LoadDefaultReports();
    // Loads the report engine's resource files ("frxrc*.xml" of
    // ResourceFolder) and sets its help file. Empty until the report engine
    // exists.
    virtual void LoadReportResources(const QString &ResourceFolder, const QString &HelpFile);
};
