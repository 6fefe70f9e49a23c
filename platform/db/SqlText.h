#pragma once
// Reading SQL text the way the server does, so that what stands inside quoted
// texts, back-quoted names and comments is never taken for a parameter, a
// name to fill in or a keyword.
#include <QString>
#include <QStringList>

namespace MariaDB {

// A statement whose ":Name" parameters became "?" marks; Names holds the
// parameter of each mark in order (a name used twice appears twice).
struct TParsedSql
{
    QString Sql;
    QStringList Names;
};

// ":Name" (a letter, digit or "_" run) in plain SQL marks a parameter; a
// doubled "::" and ":=" do not.
TParsedSql ParseParams(const QString &Sql);

// Name in back-quotes with every back-quote inside doubled.
QString QuoteName(const QString &Name);

// Writes Name where the text holds Marker (":Table", "&Macro") followed by no
// further letter, digit or "_": in plain SQL as a back-quoted name, inside a
// back-quoted name as its quoted inner text. Quoted texts and comments are
// left alone, so a name can never end a name or a text early.
QString SubstituteName(const QString &Sql, const QString &Marker, const QString &Name,
                       Qt::CaseSensitivity Case = Qt::CaseSensitive);

// Whether a statement may run again after the link broke under it without
// changing anything or answering differently on a new link: a SELECT or SHOW
// that writes nowhere, takes no locks and reads nothing the lost session held
// (its last insert ID, its variables).
bool IsRepeatable(const QString &Sql);

} // namespace MariaDB
