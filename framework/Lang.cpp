/*
 * Translates the components of an owner from language files in ini form, keeps a list of messages,
 * and writes both back. LoadLanguage goes through four files, common before language and default
 * before chosen, so that a later file overrides an earlier one; properties come first, then
 * messages. Loading shares parsed files through LanguageCache(), while saving opens its own
 * TIniFile32. Properties are read and written through the current TComponentModel, which is the
 * built-in one based on Qt meta properties unless SetComponentModel has set another.
 */
#include "framework/Lang.h"

#include "core/NumberText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaProperty>

#include <atomic>
#include <mutex>

namespace {

const TComponentModel gPlainModel;
std::atomic<const TComponentModel *> gModel{nullptr};

std::mutex gClockMutex;
TLanguage::TClock gClock;

qint64 Now()
{
    // The lock is held while the clock runs, so a clock function must not call SetClock:
    // std::mutex is not recursive.
    std::lock_guard lock(gClockMutex);
    return gClock ? gClock() : QDateTime::currentMSecsSinceEpoch();
}

bool FileExists(const QString &FileName)
{
    return !FileName.isEmpty() && QFileInfo(FileName).isFile();
}

// The keys and values of a section, in file order.
QList<std::pair<QString, QString>> SectionPairs(const TIniFile32 &Ini, const QString &Section)
{
    QStringList names, values;
    Ini.ReadSectionNames(Section, names);
    Ini.ReadSectionValues(Section, values);
    QList<std::pair<QString, QString>> pairs;
    // Names and values are matched by position, and the shorter list ends the loop.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        pairs.append({names.at(i), values.at(i)});
    return pairs;
}

// Compares names without regard to case, as keys in a language file may be written either way.
// Inherited properties are searched too. Without a match the result is an invalid property, which
// callers must test for.
QMetaProperty FindMetaProperty(const QObject *Component, const QString &Property)
{
    const QMetaObject *meta = Component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QString::compare(QLatin1String(p.name()), Property, Qt::CaseInsensitive) == 0)
            return p;
    }
    return QMetaProperty();
}

// A letter of the Russian alphabet, either case.
bool HasRussianLetter(const QString &Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        // The letters from А to я lie in one unbroken Unicode range, but Ё and ё lie outside it
        // and need their own tests.
        if ((u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё')
            return true;
    }
    return false;
}

} // namespace

// --- the built-in component model -------------------------------------------------------------

TComponentModel::~TComponentModel() = default;

// Looks at direct children only, and the first match wins. Deeper components are reached by
// LoadProperty, which calls this once for each part of a dotted key.
QObject *TComponentModel::FindComponent(QObject *Owner, const QString &Name) const
{
    for (QObject *child : Owner->children())
        if (QString::compare(child->objectName(), Name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

QList<QObject *> TComponentModel::Components(QObject *Owner) const
{
    return Owner->children();
}

QStringList TComponentModel::Properties(QObject *Component) const
{
    QStringList names;
    const QMetaObject *meta = Component->metaObject();
    // Starting at propertyOffset() lists the string properties that the component's own class
    // declares and leaves out inherited ones. This limits what is saved; loading finds inherited
    // properties as well.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        if (meta->property(i).typeId() == QMetaType::QString)
            names << QLatin1String(meta->property(i).name());
    return names;
}

TPropertyKind TComponentModel::Kind(QObject *Component, const QString &Property) const
{
    const QMetaProperty p = FindMetaProperty(Component, Property);
    // A property that is missing or read-only counts as pkNone, so WriteProperty leaves it alone.
    if (!p.isValid() || !p.isWritable())
        return TPropertyKind::pkNone;
    switch (p.typeId()) {
    case QMetaType::QString:
        return TPropertyKind::pkText;
    case QMetaType::Int:
        return TPropertyKind::pkInteger;
    default:
        return TPropertyKind::pkNone;
    }
}

QString TComponentModel::Text(QObject *Component, const QString &Property) const
{
    const QMetaProperty p = FindMetaProperty(Component, Property);
    return p.isValid() ? p.read(Component).toString() : QString();
}

void TComponentModel::SetText(QObject *Component, const QString &Property,
                              const QString &Value) const
{
    const QMetaProperty p = FindMetaProperty(Component, Property);
    if (p.isValid())
        p.write(Component, Value);
}

void TComponentModel::SetInteger(QObject *Component, const QString &Property, int Value) const
{
    const QMetaProperty p = FindMetaProperty(Component, Property);
    if (p.isValid())
        p.write(Component, Value);
}

// Kind of this model never answers pkList, so list properties come into play only with another
// model that overrides these two methods.
QStringList TComponentModel::Items(QObject *, const QString &) const
{
    return {};
}

void TComponentModel::SetItems(QObject *, const QString &, const QStringList &) const {}

const TComponentModel &ComponentModel()
{
    // The pointer is read once into a local, so a change by another thread between the test and
    // the use cannot yield null.
    const TComponentModel *model = gModel.load();
    return model ? *model : gPlainModel;
}

// Null brings the built-in model back. Only the pointer is stored, so the model must live as long
// as it is set or in use.
void SetComponentModel(const TComponentModel *Model)
{
    gModel.store(Model);
}

// --- the file cache ---------------------------------------------------------------------------

TLanguageCache::TLanguageCache(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TLanguageCache::~TLanguageCache()
{
    Clear();
}

// The key is the name in lower case, so spellings that differ in case share one entry. The
// encoding counts only for the first request; later ones get the file as it was read then. The
// result stays in the cache and is not the caller's to delete.
TIniFile32 *TLanguageCache::GetIniFile(const QString &FileName, TTextEncoding AEncoding)
{
    const QString key = FileName.toLower();
    if (TIniFile32 *cached = FHash.value(key))
        return cached;
    // The unique_ptr holds the file until it is in the hash, so it is freed if the insertion
    // throws.
    auto file = std::make_unique<TIniFile32>(FileName, AEncoding);
    FHash.insert(key, file.get());
    return file.release();
}

void TLanguageCache::Clear()
{
    // When the cache owns its files, pointers obtained from GetIniFile are dead after this.
    if (FOwnsObjects)
        qDeleteAll(FHash);
    FHash.clear();
}

TLanguageCache &LanguageCache()
{
    static TLanguageCache cache;
    return cache;
}

// --- texts ------------------------------------------------------------------------------------

QString LanguageTextToLines(const QString &Value)
{
    // A value in the file takes one line, so " ## " stands for a line break: "One ## Two" becomes
    // two lines.
    QString text = Value;
    return text.replace(QLatin1String(" ## "), QLatin1String("\n"));
}

QString LinesToLanguageText(const QString &Value)
{
    QString text = Value;
    // The pair must be replaced before the single characters, or one Windows line break would turn
    // into two marks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ## "));
    text.replace(u'\r', QLatin1String(" ## "));
    return text.replace(u'\n', QLatin1String(" ## "));
}

// --- TLanguage --------------------------------------------------------------------------------

TLanguage::TLanguage(QObject *AOwner)
    : QObject(AOwner), Messages(std::make_unique<TMessageValues>(true)), FOwner(AOwner)
{
    // Drops the first letter of the class name, so an owner of class TFormMain gets the section
    // FormMain.
    FSection = AOwner ? QString::fromLatin1(AOwner->metaObject()->className()).mid(1)
                      : QStringLiteral("Main");
}

TLanguage::~TLanguage() = default;

TLanguage *CreateLanguage(QObject *AOwner, const QString &ASection)
{
    // The owner, as QObject parent, deletes the object; without an owner that is up to the caller.
    auto *language = new TLanguage(AOwner);
    language->setObjectName(QStringLiteral("Language"));
    language->SetSection(ASection);
    return language;
}

void TLanguage::SetClock(TClock Clock)
{
    std::lock_guard lock(gClockMutex);
    gClock = std::move(Clock);
}

void TLanguage::Loaded()
{
    InternalLoadMessages();
}

void TLanguage::LoadLanguage()
{
    InternalLoadLanguage(false);
}

// Makes the same pass without writing properties or message values. Property keys that
// LoadProperty turns down are deleted from the cached files, which are not saved here.
void TLanguage::TestLanguage()
{
    InternalLoadLanguage(true);
}

void TLanguage::InternalLoadLanguage(bool IsTestMode)
{
    // Every open window is translated after a language change, and a window
    // created by that change translates itself too: one load is enough.
    const qint64 now = Now();
    // After a load at 5000 ms, a call at 5999 is skipped and one at 6000 runs. The absolute value
    // lets a clock that was set back by a second or more load again. FLastLoad is empty at first,
    // so the first call always goes through.
    if (FLastLoad && std::abs(now - *FLastLoad) < 1000)
        return;
    // Set before the work starts, so a load called from one of the handlers within that second is
    // turned away.
    FLastLoad = now;
    try {
        if (OnBeforeLoadLanguage)
            OnBeforeLoadLanguage(this);
        LoadMainSettings(FLanguageFile);
        // A missing file is passed over, and a key absent from a later file keeps the text from an
        // earlier one.
        for (const QString &file :
             {FDefaultCommonFile, FCommonFile, FDefaultLanguageFile, FLanguageFile})
            LoadProperties(file, IsTestMode);
        LoadMessages(IsTestMode);
        if (OnAfterLoadLanguage)
            OnAfterLoadLanguage(this);
    } catch (...) {
        // A broken language file or handler must not keep a window from opening.
    }
}

void TLanguage::LoadMainSettings(const QString &ALanguageFile)
{
    if (!FileExists(ALanguageFile))
        return;
    const TIniFile32 *ini = LanguageCache().GetIniFile(ALanguageFile, FEncoding);
    const QString section = QStringLiteral("Language");
    // The current value is passed as the default, so an entry absent from the file leaves the
    // field as it was.
    FSavedLanguageName = ini->StringRead(section, QStringLiteral("Language"), FSavedLanguageName);
    FSavedLocale = ini->StringRead(section, QStringLiteral("Locale"), FSavedLocale);
    FHelpFile = ini->StringRead(section, QStringLiteral("HelpFile"), FHelpFile);
}

QString TLanguage::OwnerSection() const
{
    // Reads FOwner when the section is empty, so callers must check the owner first, as
    // LoadProperties and SaveProperties do.
    return FSection.isEmpty() ? FOwner->objectName() : FSection;
}

void TLanguage::LoadProperties(const QString &ALanguageFile, bool IsTestMode)
{
    if (!FileExists(ALanguageFile) || !FOwner)
        return;
    const QString section = OwnerSection();
    TIniFile32 *ini = LanguageCache().GetIniFile(ALanguageFile, FEncoding);
    // The pairs are copies, so DeleteKey can change the section while the loop runs. A deleted key
    // stays away from later loads until the cache is cleared.
    for (const auto &[key, value] : SectionPairs(*ini, section))
        if (!LoadProperty(key, value, IsTestMode) && IsTestMode)
            ini->DeleteKey(section, key);
}

bool TLanguage::LoadProperty(QString Key, QString Value, bool IsTestMode)
{
    const TComponentModel &model = ComponentModel();
    Key = Key.trimmed();
    if (Key.isEmpty())
        return false;
    QObject *target = FOwner;
    try {
        qsizetype dot;
        // Walks down one component for each dot: "Panel.Label.text" finds Panel in the owner, then
        // Label in Panel, and leaves "text" as the property. A key without a dot belongs to the
        // owner itself. A name that is not found ends the walk with null.
        while (target && (dot = Key.indexOf(u'.')) >= 0) {
            const QString name = Key.left(dot).trimmed();
            Key = Key.mid(dot + 1).trimmed();
            // An empty name is no component's: it would match whichever
            // unnamed child comes first (a layout, a label) and write there.
            target = name.isEmpty() ? nullptr : model.FindComponent(target, name);
        }
        // A key with an empty value or for an ignored property does not count,
        // so the test mode drops it from the cache like a key that finds nothing.
        if (!target || target == this || Value.isEmpty() || IsIgnored(target->objectName(), Key))
            return false;
        // The test asks only whether the key leads to a component, not whether that component has
        // the property.
        if (IsTestMode)
            return true;
        if (OnLoadLanguage) {
            // The handler is called before the write and gets the old text for text properties, an
            // empty string for others. If it throws, the property is not written.
            const QString old = model.Kind(target, Key) == TPropertyKind::pkText
                                    ? model.Text(target, Key)
                                    : QString();
            OnLoadLanguage(this, target, Key, old, Value);
        }
        WriteProperty(target, Key, Value);
    } catch (...) {
        // What was decided stands; nothing more is written.
    }
    return target != nullptr;
}

void TLanguage::WriteProperty(QObject *Target, const QString &Property, QString Value) const
{
    const TComponentModel &model = ComponentModel();
    const TPropertyKind kind = model.Kind(Target, Property);
    Value = LanguageTextToLines(Value);
    switch (kind) {
    case TPropertyKind::pkText:
        model.SetText(Target, Property, Value);
        break;
    case TPropertyKind::pkInteger: {
        qint32 number = 0;
        // A value that is not a number is written as 0.
        if (!TryParseInt32(Value, number))
            number = 0;
        model.SetInteger(Target, Property, number);
        break;
    }
    case TPropertyKind::pkList: {
        QStringList pieces;
        // The semicolon is the same separator that SaveProperties joins the items with.
        TStringsTypeHelper::SplitText(pieces, Value, QStringLiteral(";"));
        model.SetItems(Target, Property, pieces);
        break;
    }
    case TPropertyKind::pkNone:
        break;
    }
}

bool TLanguage::IsIgnored(const QString &ComponentName, const QString &PropertyName) const
{
    // The language object is left out under its own name, so a file cannot rewrite the settings of
    // the translator.
    if (!ComponentName.isEmpty() &&
        QString::compare(ComponentName, objectName(), Qt::CaseInsensitive) == 0)
        return true;
    // An entry may name one property, as "Edit1.text", or a whole component, as "Edit1".
    // SaveProperties first asks with an empty property name, to which an entry for the whole
    // component answers.
    const QString qualified = ComponentName + u'.' + PropertyName;
    for (const QString &entry : FIngnoreList)
        if (QString::compare(entry, qualified, Qt::CaseInsensitive) == 0 ||
            QString::compare(entry, ComponentName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TLanguage::LoadMessages(bool IsTestMode)
{
    for (const QString &file :
         {FDefaultCommonFile, FCommonFile, FDefaultLanguageFile, FLanguageFile})
        LoadMessages(file, IsTestMode);
}

void TLanguage::LoadMessages(const QString &ALanguageFile, bool IsTestMode)
{
    if (!FileExists(ALanguageFile) || FMessagesSection.isEmpty())
        return;
    const TIniFile32 *ini = LanguageCache().GetIniFile(ALanguageFile, FEncoding);
    for (const auto &[key, value] : SectionPairs(*ini, FMessagesSection))
        LoadMessage(key, LanguageTextToLines(value), IsTestMode);
    // Brings FMessagesStrings in line with the list after each file that was read.
    InternalSaveMessages();
}

// Tells whether the message exists afterwards. An unknown key is added unless it is empty, and a
// known one gets the new value. In test mode nothing is added or changed.
bool TLanguage::LoadMessage(const QString &Key, const QString &Value, bool IsTestMode)
{
    TMessageValue *message = Messages->FindByID(Key);
    if (IsTestMode)
        return message != nullptr;
    if (!message && !Key.isEmpty()) {
        auto added = std::make_unique<TMessageValue>();
        added->SetID(Key);
        // Ownership passes to the list; the release comes after Add, so the message is freed if
        // Add throws.
        message = Messages->Add(added.get());
        added.release();
    }
    if (message)
        message->Value = Value;
    return message != nullptr;
}

QString TLanguage::GetMessage(const QString &ID, const QString &DefaultValue) const
{
    const TMessageValue *message = Messages->FindByID(ID);
    // The default stands in for a missing message only; one that exists with an empty value
    // returns the empty text.
    return message ? message->Value : DefaultValue;
}

void TLanguage::SetMessage(const QString &ID, const QString &Value)
{
    LoadMessage(ID, Value, false);
}

QString TLanguage::GetHelpFileName() const
{
    if (!FileExists(FLanguageFile))
        return QString();
    // Read from the file itself and not from FHelpFile, so it answers even before LoadLanguage has
    // run.
    return LanguageCache()
        .GetIniFile(FLanguageFile, FEncoding)
        ->StringRead(QStringLiteral("Language"), QStringLiteral("HelpFile"), QString());
}

void TLanguage::InternalLoadMessages()
{
    for (const QString &line : FMessagesStrings) {
        // The first equals sign divides the line, so "Sum=a=b" gives the key "Sum" and the value
        // "a=b". Lines without one are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        // Messages already in the list win, so these stored lines fill gaps and do not overwrite
        // loaded texts.
        if (!Messages->FindByID(key))
            LoadMessage(key, line.mid(eq + 1), false);
    }
}

void TLanguage::InternalSaveMessages()
{
    FMessagesStrings.clear();
    FMessagesStrings.reserve(Messages->Count());
    for (const TMessageValue *message : *Messages)
        FMessagesStrings << message->ID() + u'=' + message->Value;
}

// --- writing texts back -----------------------------------------------------------------------

bool TLanguage::Qualifies(const QString &Text) const
{
    return !Text.isEmpty() && Text != QLatin1String("-") && FSaveRussianOnly &&
           HasRussianLetter(Text);
}

void TLanguage::SaveLanguage()
{
    // Each step opens, changes and saves the file by itself, so the second one starts from what
    // the first has saved.
    SaveProperties();
    SaveMessages(false);
}

void TLanguage::SaveProperties()
{
    if (!FOwner)
        return;
    const TComponentModel &model = ComponentModel();
    const QString section = OwnerSection();
    // A separate object, not the cached one: the cache keeps the earlier contents until it is
    // cleared.
    TIniFile32 ini(FLanguageFile, FEncoding);
    if (FCreateBackupSection && ini.HasSection(section))
        ini.CopySection(section, section + QStringLiteral(".Backup"));
    // The section is built anew, so keys of components that are gone do not linger. The backup
    // copy has to be taken before this.
    ini.DeleteSection(section);
    QList<QObject *> components{FOwner};
    components += model.Components(FOwner);
    for (QObject *component : components) {
        const QString name = component->objectName();
        if (component == this || IsIgnored(name, QString()))
            continue;
        // Properties of the owner are written without a prefix and those of components as
        // "Name.Property", the form LoadProperty takes apart again.
        const QString prefix = component == FOwner ? QString() : name + u'.';
        for (const QString &property : model.Properties(component)) {
            const TPropertyKind kind = model.Kind(component, property);
            if (kind == TPropertyKind::pkText) {
                const QString text = model.Text(component, property);
                if (Qualifies(text))
                    ini.StringWrite(section, prefix + property, LinesToLanguageText(text));
            } else if (kind == TPropertyKind::pkList) {
                QStringList items = model.Items(component, property);
                // One qualifying item is enough to save the whole list, because WriteProperty
                // replaces the items as a whole: "OK;Отмена" keeps both.
                if (std::none_of(items.begin(), items.end(),
                                 [this](const QString &item) { return Qualifies(item); }) ||
                    IsIgnored(name, property))
                    continue;
                for (QString &item : items)
                    item = LinesToLanguageText(item);
                ini.StringWrite(section, prefix + property, items.join(u';'));
            }
        }
    }
    ini.SaveToFile();
}

void TLanguage::SaveMessages(bool ClearSection)
{
    TIniFile32 ini(FLanguageFile, FEncoding);
    // Without the clearing, entries in the file whose keys are not in the list stay as they are.
    if (ClearSection)
        ini.DeleteSection(FMessagesSection);
    for (const TMessageValue *message : *Messages)
        ini.StringWrite(FMessagesSection, message->ID(), LinesToLanguageText(message->Value));
    ini.SaveToFile();
}
