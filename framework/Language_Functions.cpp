#include "framework/Language_Functions.h"

#include "core/File_Functions.h"
#include "core/Format_Functions.h"
#include "core/Type_Functions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <atomic>

namespace {

const QString LanguageSection = QStringLiteral("Language");
const QString LanguageKey = QStringLiteral("Language");
const QString LanguageIni = QStringLiteral("Language.ini");

QString WithSlash(const QString &Folder)
{
    return Folder.isEmpty() ? Folder : TFileUtil::AddSlash(Folder);
}

} // namespace

TLocale::TLocale(const QString &ALocale, const QString &AName)
    : Name(TStringTypeHelper::Trim(AName)), Locale(TStringTypeHelper::Trim(ALocale))
{}

QString ReadLanguageChoice(const QString &FileName, const QString &Default)
{
    if (!QFileInfo(FileName).isFile())
        return Default;
    const TIniFile32 ini(FileName);
    return ini.HasKey(LanguageSection, LanguageKey) ? ini.StringRead(LanguageSection, LanguageKey)
                                                    : Default;
}

TLanguageManager::TLanguageManager() : FMessageLanguage(std::make_unique<TLanguage>(nullptr))
{
    FLanguage = FMessageLanguage.get();
    InstallHooks();
}

TLanguageManager::~TLanguageManager()
{
    RemoveHooks();
}

void TLanguageManager::Reset()
{
    RemoveHooks();
    FDataFolder.clear();
    FLanguageFolder.clear();
    FLanguageMenu = nullptr;
    FLanguagePrefix.clear();
    FLocale.clear();
    FLocaleMethod = nullptr;
    FLocales.clear();
    FArguments.reset();
    FQtTranslator.reset();
    FMessageLanguage = std::make_unique<TLanguage>(nullptr);
    FLanguage = FMessageLanguage.get();
    {
        std::lock_guard lock(FTableMutex);
        FTable.reset();
    }
    InstallHooks();
}

void TLanguageManager::InitLanguage(const QString &LanguageFolder, const QString &LanguagePrefix,
                                    const QString &DataFolder, TLocaleChangeMethod Method)
{
    FLanguageFolder = WithSlash(LanguageFolder);
    FLanguagePrefix = LanguagePrefix;
    FDataFolder = WithSlash(DataFolder);
    FLocaleMethod = std::move(Method);
    ScanLanguages(FLanguageFolder);
    LoadLocale();
    LoadMessages();
    ChangeMenuAlignment();
}

void TLanguageManager::ScanLanguages(const QString &AFolder)
{
    FLocales.clear();
    TFileFind find;
    find.FindFiles(AFolder, FLanguagePrefix + QStringLiteral("*.lng"));
    for (const QString &file : find.FoundFiles) {
        try {
            const TIniFile32 *ini = LanguageCache().GetIniFile(file, TTextEncoding::UTF8);
            const QString name = ini->StringRead(LanguageSection, LanguageKey, QString());
            if (!name.isEmpty())
                FLocales.push_back(
                    std::make_unique<TLocale>(QFileInfo(file).completeBaseName().right(3), name));
        } catch (const std::exception &) {
            // An unreadable language file offers no language.
        }
    }
}

void TLanguageManager::LoadLocale()
{
    // Later choices override earlier ones: the one shipped with the
    // languages, the user's, then the one of a data folder named on the
    // command line.
    FLocale.clear();
    FLocale = ReadLanguageChoice(FLanguageFolder + LanguageIni, FLocale);
    if (!FDataFolder.isEmpty())
        FLocale = ReadLanguageChoice(FDataFolder + LanguageIni, FLocale);
    const QString data = FArguments ? TFileUtil::GetParamValue(QStringLiteral("Data"), *FArguments)
                                    : TFileUtil::GetParamValue(QStringLiteral("Data"));
    if (!data.isEmpty())
        FLocale = ReadLanguageChoice(
            WithSlash(TFileUtil::GetFullPath(TFileUtil::ExeFolder(), data)) + LanguageIni, FLocale);
    if (TStringTypeHelper::Trim(FLocale).isEmpty())
        FLocale = QStringLiteral("RUS");
}

void TLanguageManager::SetLanguageFiles(TLanguage *ALanguage) const
{
    const QString &folder = FLanguageFolder;
    if (FLocale != QLatin1String("RUS") && FLocale != QLatin1String("ENG")) {
        ALanguage->SetDefaultCommonFile(folder + QStringLiteral("CommonENG.lng"));
        ALanguage->SetDefaultLanguageFile(folder + FLanguagePrefix + QStringLiteral("ENG.lng"));
    }
    ALanguage->SetCommonFile(folder + QStringLiteral("Common") + FLocale + QStringLiteral(".lng"));
    ALanguage->SetLanguageFile(folder + FLanguagePrefix + FLocale + QStringLiteral(".lng"));
}

void TLanguageManager::LoadMessages()
{
    if (!FLanguage)
        return;
    // The list is not emptied: a key the new language lacks keeps its text.
    SetLanguageFiles(FLanguage);
    FLanguage->LoadMessages(false);
    PublishMessages();
    UpdateTypeConstants();
    LoadQtTranslation();
}

void TLanguageManager::LoadQtTranslation()
{
    // The language codes of the language files are ISO 639-2 codes ("RUS", "ENG").
    const QLocale locale(FLocale.toLower());
    FQtTranslator.reset();
    if (!QCoreApplication::instance() || locale.language() == QLocale::C ||
        locale.language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        FQtTranslator = std::move(translator);
}

void TLanguageManager::PublishMessages()
{
    auto table = std::make_shared<TMessageTable>();
    table->reserve(FLanguage->Messages->Count());
    for (const TMessageValue *message : *FLanguage->Messages)
        table->insert(IDPropListDetail::HashKey(message->ID(), false), message->Value);
    std::lock_guard lock(FTableMutex);
    FTable = std::move(table);
}

QString TLanguageManager::GetVar(const QString &VarName) const
{
    return GetVarDefault(VarName, VarName);
}

QString TLanguageManager::GetVarDefault(const QString &VarName, const QString &DefaultValue) const
{
    std::shared_ptr<const TMessageTable> table;
    {
        std::lock_guard lock(FTableMutex);
        table = FTable;
    }
    if (!table)
        return DefaultValue;
    const auto it = table->constFind(IDPropListDetail::HashKey(VarName, false));
    return it == table->constEnd() ? DefaultValue : *it;
}

void TLanguageManager::SetVar(const QString &VarName, const QString &VarValue)
{
    FLanguage->SetMessage(VarName, VarValue);
    PublishMessages();
}

void TLanguageManager::UpdateTypeConstants()
{
    for (int i = 0; i < static_cast<int>(TCaption::Count); ++i) {
        const auto caption = static_cast<TCaption>(i);
        Captions::SetText(caption, GetVar(Captions::Key(caption)));
    }
}

// --- module routines --------------------------------------------------------------------------

TLanguageManager &LanguageManager()
{
    static TLanguageManager manager;
    return manager;
}

QString GetVar(const QString &VarName)
{
    return LanguageManager().GetVar(VarName);
}

QString GetVarFormat(const QString &VarName, const QVariantList &Args)
{
    return Format(GetVar(VarName), Args);
}

QString GetLocale(int N)
{
    return LanguageManager().Locale().left(N);
}

void InitLanguage(const QString &LanguageFolder, const QString &LanguagePrefix,
                  const QString &DataFolder, TLocaleChangeMethod Method)
{
    LanguageManager().InitLanguage(LanguageFolder, LanguagePrefix, DataFolder, std::move(Method));
}
