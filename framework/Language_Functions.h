#pragma once
// The interface language: which languages the language folder offers, which
// one the user chose ("Language.ini"), the message texts every part of the
// program looks up by key (GetVar), and the translation of open windows when
// the user picks another language.
//
// Lookups may come from any thread; the message table they read is replaced
// whole, under a lock, by the main thread, which alone loads languages.
#include "framework/Lang.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTranslator;
class QWidget;

class TLocale
{
public:
    TLocale(const QString &ALocale, const QString &AName);

    QString Name;
    QString Locale;

    bool IsValid() const { return !Name.isEmpty() && !Locale.isEmpty(); }
};

using TLocales = std::vector<std::unique_ptr<TLocale>>;
using TLocaleChangeMethod = std::function<void(const QString &NewLocale, bool ChangeByUser)>;

class TLanguageManager
{
public:
    // Takes over the program's text lookup and window translation.
    TLanguageManager();
    ~TLanguageManager();
    TLanguageManager(const TLanguageManager &) = delete;
    TLanguageManager &operator=(const TLanguageManager &) = delete;

    void InitLanguage(const QString &LanguageFolder, const QString &LanguagePrefix,
                      const QString &DataFolder, TLocaleChangeMethod Method);

    // The text of the key (letter case of A to Z ignored); the key itself
    // when no message has it. Safe on any thread.
    QString GetVar(const QString &VarName) const;
    QString GetVarDefault(const QString &VarName, const QString &DefaultValue) const;
    void SetVar(const QString &VarName, const QString &VarValue);

    // Gives every translation component on AParentControl (embedded frames
    // first) its language files and loads it.
    void TranslateControl(QWidget *AParentControl);
    void TranslateOpenForms();
    // The Boolean and weekday captions of the stored values from the messages.
    void UpdateTypeConstants();
    // Puts the language menu at the right end of its menu bar.
    void ChangeMenuAlignment();
    // Fills MenuItem with one checkable item per language and gives it the
    // language image in place of its title; hidden unless there is a choice.
    void SetLanguageMenu(QMenu *MenuItem);

    const QString &Locale() const { return FLocale; }
    const TLocales &Locales() const { return FLocales; }
    const QString &LanguageFolder() const { return FLanguageFolder; }
    const QString &LanguagePrefix() const { return FLanguagePrefix; }
    const QString &DataFolder() const { return FDataFolder; }
    TLanguage *Language() const { return FLanguage; }
    QMenu *LanguageMenu() const;

    // The command-line arguments read for the "Data" switch instead of the
    // process's own (tests).
    void SetArguments(const QStringList &Args) { FArguments = Args; }
    // Forgets the languages, the folders and every text loaded, and takes the
    // program's lookups back: the manager is as just made (tests).
    void Reset();

private:
    void ScanLanguages(const QString &AFolder);
    void LoadLocale();
    void LoadMessages();
    // Qt's own texts (standard buttons, its dialogs) in the interface language.
    void LoadQtTranslation();
    void SetLanguageFiles(TLanguage *ALanguage) const;
    void CollectLanguages(QWidget *AParentControl, QList<TLanguage *> &Languages) const;
    void LanguageMenuClick(QAction *Sender);
    // Publishes the message component's texts to the lookups of every thread.
    void PublishMessages();
    void InstallHooks();
    void RemoveHooks();

    QString FDataFolder;
    TLanguage *FLanguage = nullptr;
    QString FLanguageFolder;
    // The language menu (a QMenu), not owned.
    QPointer<QObject> FLanguageMenu;
    QString FLanguagePrefix;
    QString FLocale;
    TLocaleChangeMethod FLocaleMethod;
    TLocales FLocales;
    std::unique_ptr<TLanguage> FMessageLanguage;
    std::unique_ptr<QTranslator> FQtTranslator;
    std::optional<QStringList> FArguments;

    using TMessageTable = QHash<QString, QString>;
    mutable std::mutex FTableMutex;
    std::shared_ptr<const TMessageTable> FTable;
};

// "Language" of section "Language" of a settings file; Default when the file
// or the key is missing.
QString ReadLanguageChoice(const QString &FileName, const QString &Default);

TLanguageManager &LanguageManager();
QString GetVar(const QString &VarName);
QString GetVarFormat(const QString &VarName, const QVariantList &Args);
// The first N characters of the current locale code.
QString GetLocale(int N);
void InitLanguage(const QString &LanguageFolder, const QString &LanguagePrefix,
                  const QString &DataFolder, TLocaleChangeMethod Method);
// Translates a window or frame; a window gets its control fix-ups afterwards.
void TranslateForm(QWidget *Control);
void SetLanguageMenu(QMenu *MenuItem);
void ChangeMenuAlignment();
