#pragma once
// The kinds of report window a report template opens, the window such a
// template shows on the Reports page, and the factory that makes one for a
// kind. The windows themselves live with the report data sets; until they
// install their factory no kind gets a window.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TReportProp;

// The ordinals and ini names are stored in template settings files: never reorder.
enum class TReportFormType : std::uint8_t
{
    trtUnknown,
    trtPlayList
};

inline constexpr int ReportFormTypeCount = 2;

// "Unknown" or "PlayList"; a value outside the enumeration raises
// "No ToString for TReportType = " and its ordinal.
QString ReportFormTypeToString(TReportFormType Value);
// "?" or the language text of "Report_PlayList"; a value outside the
// enumeration raises "No Caption for TReportType = " and its ordinal.
QString ReportFormTypeCaption(TReportFormType Value);
// The kind whose ini name equals Text ignoring case; trtUnknown for any other.
TReportFormType ReportFormTypeFromString(const QString &Text);

// The report window of one template, seen from the template. The template
// owns this object; destroying it removes the window.
class IReportForm
{
public:
    virtual ~IReportForm() = default;

    // False once the window went on its own; the template then makes a new one.
    virtual bool Alive() const { return true; }

    // Puts the window into AParent, filling it.
    virtual void EmbedIn(QWidget *AParent) = 0;
    virtual void SetReport(TReportProp *AReport) = 0;
    // Loads the window's fields from the template's settings file.
    virtual void SettingsLoad() = 0;
    // Stores the window's fields into the template's settings file.
    virtual void SettingsSave() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void UpdateData() = 0;
    virtual void CreateReport() = 0;
    virtual void CreateReportScreenShot() = 0;
    virtual void DesignReport() = 0;
    virtual void DesignParentReport() = 0;
};

namespace ReportFormFactory {
// Makes the window of a kind with AOwner as its owner; null for a kind
// without window.
using TCreate = std::function<std::unique_ptr<IReportForm>(TReportFormType AType, QWidget *AOwner)>;
// An empty function removes the factory.
void Set(TCreate Create);
// Null while no factory is installed and always for trtUnknown.
std::unique_ptr<IReportForm> Create(TReportFormType AType, QWidget *AOwner);
} // namespace ReportFormFactory
