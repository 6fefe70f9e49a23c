/*
 * Ties each report form kind to its stored name and caption, and holds the one factory function
 * that makes the windows. The two text functions index a shared table by ordinal, while reading a
 * name back scans the same table. Create gives null until Set has stored a function, and one lock
 * guards that function between them.
 */
#include "reports/Class_ReportTypes.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <array>
#include <mutex>

namespace {

struct TFormTypeInfo
{
    const char *IniName;
    // Empty for the kind whose caption is "?" in every language.
    const char *CaptionKey;
};

// In ordinal order.
constexpr std::array<TFormTypeInfo, ReportFormTypeCount> FormTypeInfos{{
    {"Unknown", ""},
    {"PlayList", "Report_PlayList"},
}};

const TFormTypeInfo *FindInfo(TReportFormType Value)
{
    // An ordinal past the table, such as 2, gives null, which callers turn into an exception.
    const auto Ordinal = static_cast<std::size_t>(Value);
    return Ordinal < FormTypeInfos.size() ? &FormTypeInfos[Ordinal] : nullptr;
}

[[noreturn]] void RaiseOutside(const char *Text, TReportFormType Value)
{
    throw Exception(QLatin1String(Text) + QString::number(static_cast<int>(Value)));
}

std::mutex FactoryLock;

ReportFormFactory::TCreate &Factory()
{
    // Built on first use, so Set also works during the static initialisation of another file.
    static ReportFormFactory::TCreate Instance;
    return Instance;
}

} // namespace

QString ReportFormTypeToString(TReportFormType Value)
{
    const TFormTypeInfo *Info = FindInfo(Value);
    if (!Info)
        RaiseOutside("No ToString for TReportType = ", Value);
    return QLatin1String(Info->IniName);
}

QString ReportFormTypeCaption(TReportFormType Value)
{
    const TFormTypeInfo *Info = FindInfo(Value);
    if (!Info)
        RaiseOutside("No Caption for TReportType = ", Value);
    if (*Info->CaptionKey == 0)
        return QStringLiteral("?");
    return Hooks::GetVar(QLatin1String(Info->CaptionKey));
}

TReportFormType ReportFormTypeFromString(const QString &Text)
{
    for (std::size_t I = 0; I < FormTypeInfos.size(); ++I)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(FormTypeInfos[I].IniName)))
            return static_cast<TReportFormType>(I);
    return TReportFormType::trtUnknown;
}

namespace ReportFormFactory {

void Set(TCreate Create)
{
    const std::lock_guard Guard(FactoryLock);
    Factory() = std::move(Create);
}

std::unique_ptr<IReportForm> Create(TReportFormType AType, QWidget *AOwner)
{
    if (AType == TReportFormType::trtUnknown)
        return nullptr;
    TCreate Make;
    {
        // Only the copy is made under the lock. The factory runs after its release, so it may
        // itself call Set or Create without deadlocking on this non-recursive mutex.
        const std::lock_guard Guard(FactoryLock);
        Make = Factory();
    }
    return Make ? Make(AType, AOwner) : nullptr;
}

} // namespace ReportFormFactory
