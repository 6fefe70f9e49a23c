#pragma once
// Translation of one window or frame from the language files. A window owns
// one TLanguage; when the language manager has given it its four language
// files, a load writes the texts of the window's section into the named
// properties of the named components and reads the "Messages" sections into
// the component's own message list.
//
// Language files are settings files: section "Language" (display name,
// locale code, help file), one section per window whose keys are dotted
// ownership paths ending in a property name ("Caption",
// "Frame_Top.Button_Ok.Hint"), and the section "Messages". " ## " in a value
// stands for a line break, ";" separates the items of a list property.
#include "core/IniFiles32.h"
#include "framework/MessageValues.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The kinds of property a translation writes.
enum class TPropertyKind
{
    pkNone,    // no such property, or one a translation leaves alone
    pkText,    // a text, set unchanged
    pkInteger, // a whole number, from the value's digits (0 when there are none)
    pkList     // a list of texts, set item by item from the value's ";" pieces
};

// How translation sees the components of a window: who owns whom, and which
// properties each component has. The built-in model knows plain objects only
// (their children and their Qt properties); the widget model of LangWidgets
// follows windows and frames and knows captions, hints, items and columns.
class TComponentModel
{
public:
    virtual ~TComponentModel();

    // The component called Name (letter case ignored) among those Owner owns.
    virtual QObject *FindComponent(QObject *Owner, const QString &Name) const;
    // Every component Owner owns, in creation order.
    virtual QList<QObject *> Components(QObject *Owner) const;
    // The properties of a component that the authoring aid writes back.
    virtual QStringList Properties(QObject *Component) const;
    // Property names are matched without regard to letter case.
    virtual TPropertyKind Kind(QObject *Component, const QString &Property) const;
    virtual QString Text(QObject *Component, const QString &Property) const;
    virtual void SetText(QObject *Component, const QString &Property, const QString &Value) const;
    virtual void SetInteger(QObject *Component, const QString &Property, int Value) const;
    virtual QStringList Items(QObject *Component, const QString &Property) const;
    // Item i becomes Pieces[i] while the list has that many items.
    virtual void SetItems(QObject *Component, const QString &Property,
                          const QStringList &Pieces) const;
};

// The model every translation uses; nullptr restores the built-in one.
const TComponentModel &ComponentModel();
void SetComponentModel(const TComponentModel *Model);

// Every language file read is parsed once per process and kept; the cache
// never writes its files back. Main thread only.
class TLanguageCache
{
public:
    explicit TLanguageCache(bool AOwnsObjects = true);
    ~TLanguageCache();
    TLanguageCache(const TLanguageCache &) = delete;
    TLanguageCache &operator=(const TLanguageCache &) = delete;

    // The cached settings file of FileName (its lower-cased name is the key),
    // opened with AEncoding on the first request.
    TIniFile32 *GetIniFile(const QString &FileName, TTextEncoding AEncoding);
    // Forgets every file read (tests start from an empty cache).
    void Clear();

private:
    bool FOwnsObjects;
    QHash<QString, TIniFile32 *> FHash;
};

TLanguageCache &LanguageCache();

class TLanguage : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TLanguage *Sender)>;
    using TLanguageNotifyEvent =
        std::function<void(TLanguage *Sender, QObject *AComponent, const QString &PropertyName,
                           const QString &OldValue, QString &NewValue)>;
    // Milliseconds of a wall clock; tests install their own.
    using TClock = std::function<qint64()>;

    // AOwner is the window or frame the component translates.
    explicit TLanguage(QObject *AOwner = nullptr);
    ~TLanguage() override;

    bool CreateBackupSection() const { return FCreateBackupSection; }
    void SetCreateBackupSection(bool Value) { FCreateBackupSection = Value; }
    const QString &HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString &Value) { FHelpFile = Value; }
    // Component names, or component name + "." + property name, never written.
    const QStringList &IngnoreList() const { return FIngnoreList; }
    void SetIngnoreList(const QStringList &Value) { FIngnoreList = Value; }
    const QString &MessagesSection() const { return FMessagesSection; }
    void SetMessagesSection(const QString &Value) { FMessagesSection = Value; }
    const QString &SavedLanguageName() const { return FSavedLanguageName; }
    void SetSavedLanguageName(const QString &Value) { FSavedLanguageName = Value; }
    bool SaveRussianOnly() const { return FSaveRussianOnly; }
    void SetSaveRussianOnly(bool Value) { FSaveRussianOnly = Value; }
    // The owner's class name without its first letter, "Main" without owner.
    const QString &Section() const { return FSection; }
    void SetSection(const QString &Value) { FSection = Value; }
    const QString &SavedLocale() const { return FSavedLocale; }
    void SetSavedLocale(const QString &Value) { FSavedLocale = Value; }

    const QString &CommonFile() const { return FCommonFile; }
    void SetCommonFile(const QString &Value) { FCommonFile = Value; }
    const QString &DefaultCommonFile() const { return FDefaultCommonFile; }
    void SetDefaultCommonFile(const QString &Value) { FDefaultCommonFile = Value; }
    const QString &DefaultLanguageFile() const { return FDefaultLanguageFile; }
    void SetDefaultLanguageFile(const QString &Value) { FDefaultLanguageFile = Value; }
    const QString &LanguageFile() const { return FLanguageFile; }
    void SetLanguageFile(const QString &Value) { FLanguageFile = Value; }
    // One line per message: key "=" text.
    const QStringList &MessagesStrings() const { return FMessagesStrings; }
    void SetMessagesStrings(const QStringList &Value) { FMessagesStrings = Value; }

    TNotifyEvent OnAfterLoadLanguage;
    TNotifyEvent OnBeforeLoadLanguage;
    TLanguageNotifyEvent OnLoadLanguage;

    std::unique_ptr<TMessageValues> Messages;

    // The end of building the component: its message lines become messages.
    void Loaded();

    void LoadLanguage();
    // A load that reports nothing but drops, from the cached files, the keys
    // of the window's section that address nothing.
    void TestLanguage();
    void LoadMainSettings(const QString &ALanguageFile);
    void LoadProperties(const QString &ALanguageFile, bool IsTestMode);
    void LoadMessages(bool IsTestMode);
    void LoadMessages(const QString &ALanguageFile, bool IsTestMode);
    QString GetMessage(const QString &ID, const QString &DefaultValue) const;
    void SetMessage(const QString &ID, const QString &Value);
    QString GetHelpFileName() const;
    void InternalLoadMessages();
    void InternalSaveMessages();

    // The authoring aid: writes the window's Russian texts and the messages
    // into LanguageFile.
    void SaveLanguage();
    void SaveProperties();
    void SaveMessages(bool ClearSection);

    static void SetClock(TClock Clock);

private:
    void InternalLoadLanguage(bool IsTestMode);
    bool LoadProperty(QString Key, QString Value, bool IsTestMode);
    bool LoadMessage(const QString &Key, const QString &Value, bool IsTestMode);
    bool IsIgnored(const QString &ComponentName, const QString &PropertyName) const;
    void WriteProperty(QObject *Target, const QString &Property, QString Value) const;
    // The section of the owner's texts: Section, or the owner's name when it is empty.
    QString OwnerSection() const;
    bool Qualifies(const QString &Text) const;

    bool FCreateBackupSection = true;
    QString FHelpFile;
    QStringList FIngnoreList;
    QString FMessagesSection = QStringLiteral("Messages");
    QString FSavedLanguageName;
    bool FSaveRussianOnly = true;
    QString FSection;
    QString FSavedLocale = QStringLiteral("RUS");
    QString FCommonFile;
    QString FDefaultCommonFile;
    QString FDefaultLanguageFile;
    QString FLanguageFile;
    QStringList FMessagesStrings;
    QObject *FOwner;
    TTextEncoding FEncoding = TTextEncoding::UTF8;
    std::optional<qint64> FLastLoad;
};

// Gives a window or frame its translation component, reading the texts of ASection.
TLanguage *CreateLanguage(QObject *AOwner, const QString &ASection);

// " ## " in a language-file value is a line break, and back.
QString LanguageTextToLines(const QString &Value);
QString LinesToLanguageText(const QString &Value);
