/*
 * Manages start-at-login entries as .desktop files in the user's autostart folder. Queries and
 * changes read the folder afresh, so nothing is cached between calls. Entries are recognised by
 * their command line, not by title: the same quoting builds the command that is written and the
 * one that is searched for. Values are escaped on writing and unescaped on reading, so both sides
 * have to change together.
 */
#include "framework/AutoStart_Functions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");
const QString kExtension = QStringLiteral(".desktop");

// The escapes of a desktop-entry string value.
QString UnescapeValue(const QString &value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept. Before a character not
        // listed below it is dropped, which also turns a doubled backslash into one.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        default:
            result += next;
        }
    }
    return result;
}

QString EscapeValue(const QString &value)
{
    QString result = value;
    // Backslashes go first; otherwise the one added for a line feed would itself be doubled and
    // read back as a backslash and an n.
    result.replace(u'\\', QStringLiteral("\\\\"));
    result.replace(u'\n', QStringLiteral("\\n"));
    result.replace(u'\t', QStringLiteral("\\t"));
    result.replace(u'\r', QStringLiteral("\\r"));
    return result;
}

// The file name of a new entry: its name with every character that has no
// place in a desktop-file name replaced.
QString FileNameOf(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        // "Demo [1]" becomes Demo__1_.desktop. Different names can give the same file, which is
        // why NameTaken looks in the folder as well as through the names.
        const bool plain = (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.';
        result += plain ? c : QChar(u'_');
    }
    return result + kExtension;
}

bool NameTaken(const QList<QString> &names, const QString &folder, const QString &name)
{
    for (const QString &taken : names)
        if (taken.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return QFile::exists(QDir(folder).filePath(FileNameOf(name)));
}

} // namespace

QString TAutoStartUtil::AutoStartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules have a relative path ignored, so it falls back to .config in the home folder
    // just as an empty one does.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString TAutoStartUtil::QuoteArgument(const QString &Argument)
{
    QString result;
    for (const QChar c : Argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            result += u'\\';
        result += c;
        // A percent sign starts a field code in an Exec line and is doubled to stand for itself,
        // so 5% comes out as "5%%", quotes included.
        if (c == u'%')
            result += u'%';
    }
    return u'"' + result + u'"';
}

QString TAutoStartUtil::GetCommandLine(const QString &Exe, const QString &Parameters, int DelayMs)
{
    QString command = QuoteArgument(Exe);
    // Parameters go in as given, without quoting, so that one string can hold several arguments.
    if (!Parameters.isEmpty())
        command += u' ' + Parameters;
    if (DelayMs != 0)
        command += QStringLiteral(" /Delay=") + QString::number(DelayMs);
    return command;
}

QList<TAutoStartUtil::TEntry> TAutoStartUtil::ReadEntries(const QString &Folder)
{
    QList<TEntry> entries;
    const QStringList files =
        QDir(Folder).entryList({u'*' + kExtension}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(QDir(Folder).filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TEntry entry{fileName, QString(), QString()};
        bool inGroup = false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString text = line.trimmed();
            // Other groups, such as those of desktop actions, have Name and Exec keys of their own
            // that must not replace the main ones.
            if (text.startsWith(u'['))
                inGroup = text == kGroup;
            else if (inGroup && text.startsWith(QStringLiteral("Name=")))
                entry.Name = UnescapeValue(text.mid(5));
            else if (inGroup && text.startsWith(QStringLiteral("Exec=")))
                entry.Command = UnescapeValue(text.mid(5));
        }
        entries << entry;
    }
    return entries;
}

// Whether the command is Wanted followed only by the delay of a further entry.
static bool IsDelayedCommand(const QString &command, const QString &wanted)
{
    static const QRegularExpression delay(QStringLiteral("^ /Delay=\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return command.startsWith(wanted, Qt::CaseInsensitive) &&
           delay.match(command.mid(wanted.size())).hasMatch();
}

const TAutoStartUtil::TEntry *TAutoStartUtil::FindEntry(const QList<TEntry> &Entries,
                                                        const QString &Exe,
                                                        const QString &Parameters)
{
    // The result points into Entries, so the list has to outlive it. With parameters a command
    // that goes on after them matches as well, which covers a delay. Without them only the bare
    // program, with or without a delay, matches, so an entry with other parameters is not taken
    // for it.
    const QString wanted = GetCommandLine(Exe, Parameters, 0);
    for (const TEntry &entry : Entries) {
        // A further entry carries its delay: without parameters it is still the
        // same entry, or adding twice would add it twice.
        const bool match = Parameters.isEmpty()
                               ? entry.Command.compare(wanted, Qt::CaseInsensitive) == 0 ||
                                     IsDelayedCommand(entry.Command, wanted)
                               : entry.Command.startsWith(wanted, Qt::CaseSensitive);
        if (match)
            return &entry;
    }
    return nullptr;
}

QString TAutoStartUtil::FindValueName(const QString &, const QString &Exe,
                                      const QString &Parameters)
{
    const QList<TEntry> entries = ReadEntries(AutoStartFolder());
    const TEntry *entry = FindEntry(entries, Exe, Parameters);
    return entry ? entry->Name : QString();
}

bool TAutoStartUtil::IsAutoStart(const QString &Title, const QString &Exe,
                                 const QString &Parameters)
{
    return !FindValueName(Title, Exe, Parameters).isEmpty();
}

void TAutoStartUtil::AddEntry(const QList<TEntry> &Entries, const QString &Folder,
                              const QString &Title, const QString &Command)
{
    QList<QString> names;
    for (const TEntry &entry : Entries)
        names << entry.Name;
    QString name = Title;
    int number = 0;
    // If Demo is taken the next try is Demo [1], then Demo [2]. The number also gives the delay
    // below: Demo [2] gets /Delay=2000.
    while (NameTaken(names, Folder, name))
        name = Title + QStringLiteral(" [%1]").arg(++number);
    if (!QDir().mkpath(Folder))
        return;
    const QString command =
        number == 0 ? Command
                    : Command + QStringLiteral(" /Delay=") + QString::number(number * 1000);
    // The file appears under its final name only at commit, so a failed write leaves no
    // half-written entry behind.
    QSaveFile file(QDir(Folder).filePath(FileNameOf(name)));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString text = kGroup + QStringLiteral("\nType=Application\nName=") + EscapeValue(name) +
                         QStringLiteral("\nExec=") + EscapeValue(command) +
                         QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    file.commit();
}

void TAutoStartUtil::AutoStart(const QString &Title, const QString &Exe, const QString &Parameters,
                               bool Delete, bool DeleteAll)
{
    const QString folder = AutoStartFolder();
    const QList<TEntry> entries = ReadEntries(folder);
    if (DeleteAll) {
        // The closing quote belongs to the prefix, so "/opt/app" does not match "/opt/app2", while
        // entries of the program go whatever their parameters are.
        const QString prefix = QuoteArgument(Exe);
        for (const TEntry &entry : entries)
            if (entry.Command.startsWith(prefix, Qt::CaseSensitive))
                QFile::remove(QDir(folder).filePath(entry.FileName));
        return;
    }
    const TEntry *found = FindEntry(entries, Exe, Parameters);
    if (Delete) {
        if (found)
            QFile::remove(QDir(folder).filePath(found->FileName));
        return;
    }
    // An entry that already matches is left as it is, so repeated calls do not pile up entries.
    if (!found)
        AddEntry(entries, folder, Title, GetCommandLine(Exe, Parameters, 0));
}

TAutoStartUtil &AutoStartUtil()
{
    static TAutoStartUtil util;
    return util;
}
