#pragma once
// The about box's logic: its help-menu items, its information rows and what
// its buttons and values do.
#include <QList>
#include <QString>
#include <QStringList>

enum class TAboutAction
{
    aaHomePage,
    aaSupport,
    aaEmail,
    aaSeparator,
    aaWhatsNew,
    aaCheckUpdates,
    aaVersion
};

struct TAboutMenuItem
{
    // The language key of the caption; empty for a separator.
    QString Key;
    // The image of the menu image list, -1 for none.
    int Image = -1;
    TAboutAction Action = TAboutAction::aaSeparator;
};

struct TAboutRow
{
    QString Caption;
    QString Value;
};

namespace AboutBox {

// The help menu; the update items only once the update checker is set up.
QList<TAboutMenuItem> MenuItems(bool EnableUpdates);
// One row per information line ("caption=value") whose value is not blank.
QList<TAboutRow> Rows(const QStringList &SysInfo);
// The clipboard text of the information lines, without a final line break.
QString ClipboardText(const QStringList &SysInfo);
// The folder a click on Value opens, or empty when it names none.
QString FolderToOpen(const QString &Value);
// The subject of a mail to the maker.
QString MailSubject(const QString &FullProgramName, const QString &Version);

} // namespace AboutBox
