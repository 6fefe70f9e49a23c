#include "platform/db/SqlText.h"

#include <vector>

namespace MariaDB {

namespace {

enum class TPieceKind
{
    Code, // plain SQL, executable comments ("/*!...*/") included
    Text, // a quoted text with its quotes
    Name, // a back-quoted name with its back-quotes
    Comment
};

struct TPiece
{
    TPieceKind Kind;
    qsizetype Start;
    qsizetype Length;
};

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The end of a quoted run opened at Start: a backslash escapes the next
// character in texts; a doubled quote stands for one.
qsizetype QuotedEnd(const QString &Sql, qsizetype Start)
{
    const QChar quote = Sql[Start];
    const bool escapes = quote != u'`';
    qsizetype i = Start + 1;
    while (i < Sql.size()) {
        if (escapes && Sql[i] == u'\\') {
            i += 2;
            continue;
        }
        if (Sql[i] == quote) {
            if (i + 1 < Sql.size() && Sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return Sql.size();
}

// The end of a comment opened at Start, or -1 when none opens there.
qsizetype CommentEnd(const QString &Sql, qsizetype Start)
{
    const QStringView rest = QStringView(Sql).mid(Start);
    qsizetype end = -1;
    if (rest.startsWith(u'#') ||
        (rest.startsWith(u"--") && (rest.size() == 2 || rest[2].isSpace()))) {
        end = Sql.indexOf(u'\n', Start);
        return end < 0 ? Sql.size() : end;
    }
    if (rest.startsWith(u"/*") && !rest.startsWith(u"/*!")) {
        end = Sql.indexOf(u"*/", Start + 2);
        return end < 0 ? Sql.size() : end + 2;
    }
    return -1;
}

std::vector<TPiece> SplitSql(const QString &Sql)
{
    std::vector<TPiece> pieces;
    qsizetype codeStart = 0;
    const auto flushCode = [&](qsizetype End) {
        if (End > codeStart)
            pieces.push_back({TPieceKind::Code, codeStart, End - codeStart});
    };
    qsizetype i = 0;
    while (i < Sql.size()) {
        const QChar c = Sql[i];
        qsizetype end = -1;
        TPieceKind kind = TPieceKind::Comment;
        if (c == u'\'' || c == u'"' || c == u'`') {
            end = QuotedEnd(Sql, i);
            kind = c == u'`' ? TPieceKind::Name : TPieceKind::Text;
        } else if (c == u'#' || c == u'-' || c == u'/') {
            // Only these can open a comment: every other character skips the
            // look-ahead, which a long select would otherwise pay per byte.
            end = CommentEnd(Sql, i);
        }
        if (end < 0) {
            ++i;
            continue;
        }
        flushCode(i);
        pieces.push_back({kind, i, end - i});
        i = codeStart = end;
    }
    flushCode(Sql.size());
    return pieces;
}

qsizetype NameRunEnd(QStringView Text, qsizetype Start)
{
    qsizetype end = Start;
    while (end < Text.size() && IsNameChar(Text[end]))
        ++end;
    return end;
}

void AppendParams(QStringView Code, TParsedSql &Parsed)
{
    qsizetype i = 0;
    while (i < Code.size()) {
        const QChar c = Code[i];
        if (c != u':') {
            Parsed.Sql += c;
            ++i;
            continue;
        }
        if (i + 1 < Code.size() && Code[i + 1] == u':') {
            Parsed.Sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        const qsizetype end = NameRunEnd(Code, i + 1);
        if (end == i + 1) {
            Parsed.Sql += c;
            ++i;
            continue;
        }
        Parsed.Names << Code.mid(i + 1, end - i - 1).toString();
        Parsed.Sql += u'?';
        i = end;
    }
}

// Text with every Marker that no name character follows replaced.
QString ReplaceMarker(QStringView Text, const QString &Marker, const QString &Replacement,
                      Qt::CaseSensitivity Case)
{
    QString out;
    qsizetype i = 0;
    while (i < Text.size()) {
        const qsizetype at = Text.indexOf(Marker, i, Case);
        if (at < 0)
            break;
        const qsizetype after = at + Marker.size();
        out += Text.mid(i, at - i);
        if (after < Text.size() && IsNameChar(Text[after]))
            out += Text.mid(at, Marker.size());
        else
            out += Replacement;
        i = after;
    }
    out += Text.mid(i);
    return out;
}

// Words of plain SQL that make a SELECT unsafe to run again on a new link.
const char *const UnrepeatableWords[] = {
    "INTO",          "UPDATE",   "LOCK",         "LAST_INSERT_ID", "FOUND_ROWS", "ROW_COUNT",
    "CONNECTION_ID", "GET_LOCK", "RELEASE_LOCK", "NEXTVAL",        "SETVAL",     "LASTVAL",
};

bool IsUnrepeatableWord(QStringView Word)
{
    for (const char *w : UnrepeatableWords)
        if (Word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The words of a piece of plain SQL; false when one of them (or a user
// variable) makes the statement unsafe to repeat.
bool ScanWords(QStringView Code, QStringList &FirstWords)
{
    qsizetype i = 0;
    while (i < Code.size()) {
        if (Code[i] == u'@')
            return false;
        const qsizetype end = NameRunEnd(Code, i);
        if (end == i) {
            ++i;
            continue;
        }
        const QStringView word = Code.mid(i, end - i);
        if (IsUnrepeatableWord(word))
            return false;
        if (FirstWords.isEmpty())
            FirstWords << word.toString();
        i = end;
    }
    return true;
}

// The last few answers of a pure function of an SQL text. A lookup runs the
// same two long selects for every item; scanning them anew each time cost
// more than the round trip's own processing.
template <typename T> class TRecentTexts
{
public:
    template <typename F> T Get(const QString &Sql, F Compute)
    {
        for (const auto &[Text, Value] : FItems)
            if (Text == Sql)
                return Value;
        T Value = Compute(Sql);
        if (FItems.size() >= Capacity)
            FItems.erase(FItems.begin());
        FItems.emplace_back(Sql, Value);
        return Value;
    }

private:
    static constexpr size_t Capacity = 8;
    std::vector<std::pair<QString, T>> FItems;
};

TParsedSql ParseParamsOnce(const QString &Sql);
bool IsRepeatableOnce(const QString &Sql);

} // namespace

TParsedSql ParseParams(const QString &Sql)
{
    thread_local TRecentTexts<TParsedSql> Recent;
    return Recent.Get(Sql, ParseParamsOnce);
}

bool IsRepeatable(const QString &Sql)
{
    thread_local TRecentTexts<bool> Recent;
    return Recent.Get(Sql, IsRepeatableOnce);
}

namespace {

TParsedSql ParseParamsOnce(const QString &Sql)
{
    TParsedSql parsed;
    for (const TPiece &piece : SplitSql(Sql)) {
        const QStringView text = QStringView(Sql).mid(piece.Start, piece.Length);
        if (piece.Kind == TPieceKind::Code)
            AppendParams(text, parsed);
        else
            parsed.Sql += text;
    }
    return parsed;
}

} // namespace

QString QuoteName(const QString &Name)
{
    QString inner = Name;
    inner.replace(u'`', QStringLiteral("``"));
    return u'`' + inner + u'`';
}

QString SubstituteName(const QString &Sql, const QString &Marker, const QString &Name,
                       Qt::CaseSensitivity Case)
{
    QString out;
    const QString quoted = QuoteName(Name);
    const QString inner = quoted.mid(1, quoted.size() - 2);
    for (const TPiece &piece : SplitSql(Sql)) {
        const QStringView text = QStringView(Sql).mid(piece.Start, piece.Length);
        if (piece.Kind == TPieceKind::Code)
            out += ReplaceMarker(text, Marker, quoted, Case);
        else if (piece.Kind == TPieceKind::Name)
            out += ReplaceMarker(text, Marker, inner, Case);
        else
            out += text;
    }
    return out;
}

namespace {

bool IsRepeatableOnce(const QString &Sql)
{
    QStringList first;
    for (const TPiece &piece : SplitSql(Sql))
        if (piece.Kind == TPieceKind::Code &&
            !ScanWords(QStringView(Sql).mid(piece.Start, piece.Length), first))
            return false;
    if (first.isEmpty())
        return false;
    return first[0].compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
           first[0].compare(QLatin1String("SHOW"), Qt::CaseInsensitive) == 0;
}

} // namespace

} // namespace MariaDB
