#pragma once
// Start-at-logon entries of the suite's programs. Each entry is an XDG
// autostart file ("<config>/autostart/*.desktop", where <config> is
// $XDG_CONFIG_HOME or ~/.config) whose Name is the entry's name and whose Exec
// is its command line: the program file in double quotes, its parameters, and
// " /Delay=" with the milliseconds it waits at start-up when it is a further
// entry of the same title ("Title [1]" waits 1000 ms, "Title [2]" 2000 ms...).
//
// Failures are not reported: an unreadable folder means no entry is found,
// added or removed.
#include <QString>
#include <QStringList>

class TAutoStartUtil
{
public:
    // Adds the entry for Exe with Parameters, or with Delete removes it; with
    // DeleteAll removes every entry that starts Exe, whatever its parameters.
    void AutoStart(const QString &Title, const QString &Exe, const QString &Parameters, bool Delete,
                   bool DeleteAll = false);
    bool IsAutoStart(const QString &Title, const QString &Exe, const QString &Parameters);

    // The folder of the entries.
    static QString AutoStartFolder();
    // One argument of a command line in double quotes, with the characters
    // that a launcher would read specially inside quotes escaped.
    static QString QuoteArgument(const QString &Argument);
    static QString GetCommandLine(const QString &Exe, const QString &Parameters, int DelayMs);
    // The name of the first entry for Exe with Parameters; empty when none.
    QString FindValueName(const QString &Title, const QString &Exe, const QString &Parameters);

private:
    struct TEntry
    {
        QString FileName;
        QString Name;
        QString Command;
    };
    static QList<TEntry> ReadEntries(const QString &Folder);
    static const TEntry *FindEntry(const QList<TEntry> &Entries, const QString &Exe,
                                   const QString &Parameters);
    static void AddEntry(const QList<TEntry> &Entries, const QString &Folder, const QString &Title,
                         const QString &Command);
};

// The one instance of the program.
TAutoStartUtil &AutoStartUtil();
