/*
 * Answers four names from a table that pairs each with a function, and passes other names to the
 * base. The same table fills the field list, so names and answers stay in step. No record has to
 * be loaded for these fields.
 */
#include "reports/DataSet_Profile.h"

#include "core/Sys_Functions.h"
#include "media/Class_CommonSettings_Reports.h"
#include "reports/Class_ReportProp.h"

#include <array>
#include <functional>

namespace {

struct TProfileField
{
    const char *Name;
    std::function<QString(const TCommonSettingsReports *)> Value;
};

const std::array<TProfileField, 4> &ProfileFields()
{
    // Built at the first call and then shared. Three entries give empty text when there are no
    // settings; the system version does not need them.
    static const std::array<TProfileField, 4> Fields{{
        {"UserName", [](const TCommonSettingsReports *S) { return S ? S->Info_UserName : QString(); }},
        {"DataFolder", [](const TCommonSettingsReports *S) { return S ? S->Folder_Data : QString(); }},
        {"AppVersion", [](const TCommonSettingsReports *S) { return S ? S->Info_Version : QString(); }},
        {"OSVersion", [](const TCommonSettingsReports *) { return TSysUtil::GetOSVersion(); }},
    }};
    return Fields;
}

} // namespace

void TProfileDataSet::InitFields()
{
    TBasicDataSet::InitFields();
    for (const TProfileField &Field : ProfileFields())
        Fields << QString::fromLatin1(Field.Name);
}

bool TProfileDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    for (const TProfileField &Field : ProfileFields())
        if (VarName.compare(QLatin1String(Field.Name), Qt::CaseInsensitive) == 0) {
            // The settings are fetched at each request, so a change shows at the next read.
            Value = Field.Value(ReportPropHooks::Settings());
            return true;
        }
    return TBasicDataSet::GetReportValue(VarName, Value);
}
