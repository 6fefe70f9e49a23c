/*
 * Works out what the about box and its help menu show, from plain values and without widgets. The
 * information lines feed both Rows, which drops those without a value, and ClipboardText, which
 * keeps them all.
 */
#include "app/Form_About.h"

#include <QFileInfo>

QList<TAboutMenuItem> AboutBox::MenuItems(bool EnableUpdates)
{
    // The image numbers are positions in the list that CreateMenuImages fills, so both must change
    // together.
    QList<TAboutMenuItem> Items{
        {QStringLiteral("Menu_About_HomePage"), 0, TAboutAction::aaHomePage},
        {QStringLiteral("Menu_About_Support"), 1, TAboutAction::aaSupport},
        {QStringLiteral("Menu_About_Email"), 2, TAboutAction::aaEmail},
        {QString(), -1, TAboutAction::aaSeparator},
    };
    if (EnableUpdates)
        Items << TAboutMenuItem{QStringLiteral("Menu_About_WhatsNew"), -1, TAboutAction::aaWhatsNew}
              << TAboutMenuItem{QStringLiteral("Menu_About_CheckUpdates"), 4,
                                TAboutAction::aaCheckUpdates}
              << TAboutMenuItem{QString(), -1, TAboutAction::aaSeparator};
    Items << TAboutMenuItem{QStringLiteral("Menu_About_Version"), 5, TAboutAction::aaVersion};
    return Items;
}

QList<TAboutRow> AboutBox::Rows(const QStringList &SysInfo)
{
    QList<TAboutRow> Result;
    for (const QString &Line : SysInfo) {
        const qsizetype Pos = Line.indexOf(QLatin1Char('='));
        // Only the first "=" splits: "Path=a=b" gives the caption "Path" and the value "a=b". A
        // line without "=" gets an empty value and is dropped below, so left(Pos) never sees -1.
        const QString Value = Pos < 0 ? QString() : Line.mid(Pos + 1);
        if (!Value.trimmed().isEmpty())
            Result << TAboutRow{Line.left(Pos), Value};
    }
    return Result;
}

QString AboutBox::ClipboardText(const QStringList &SysInfo)
{
    return SysInfo.join(QLatin1Char('\n'));
}

QString AboutBox::FolderToOpen(const QString &Value)
{
    const QString Path = Value.trimmed();
    // Without the absolute test a relative value would be looked up in the current directory and
    // could match a folder there.
    return !Path.isEmpty() && QFileInfo(Path).isAbsolute() && QFileInfo(Path).isDir() ? Path
                                                                                      : QString();
}

QString AboutBox::MailSubject(const QString &FullProgramName, const QString &Version)
{
    return FullProgramName + QStringLiteral(" - [v. ") + Version + QLatin1Char(']');
}
