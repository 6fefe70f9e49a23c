/*
 * Converts basic values to and from the text form in which the program stores them, and loads and
 * saves files of such lines. A ReadParam function compares a line's key with its own and returns
 * true once it has taken the value, so a caller can try one after another. The WriteParam
 * functions append "key=value" through AppendLine, and their overloads with a default leave out an
 * equal value. Number and date parsers fall back to a default, while Base64 and decompression
 * raise. The caption texts are shared between threads under a mutex.
 */
#include "core/Type_Functions.h"

#include "core/Class_NullTypes.h"
#include "core/Hooks.h"
#include "core/NumberText.h"
#include "core/TextLines.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// --- tables ----------------------------------------------------------------

constexpr TColorConstant ColorTable[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
};

// Where each system colour (by index) comes from in the application palette.
struct TSystemColorRole
{
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};
// Looked up by the low byte of a system colour's value, so the order is fixed: a row put in or
// taken out shifts the colours of all rows after it.
constexpr TSystemColorRole SystemColorRoles[] = {
    {QPalette::Active, QPalette::Button},            // scroll bar
    {QPalette::Active, QPalette::Dark},              // desktop
    {QPalette::Active, QPalette::Highlight},         // active caption
    {QPalette::Inactive, QPalette::Highlight},       // inactive caption
    {QPalette::Active, QPalette::Window},            // menu
    {QPalette::Active, QPalette::Base},              // window
    {QPalette::Active, QPalette::Shadow},            // window frame
    {QPalette::Active, QPalette::WindowText},        // menu text
    {QPalette::Active, QPalette::Text},              // window text
    {QPalette::Active, QPalette::HighlightedText},   // caption text
    {QPalette::Active, QPalette::Window},            // active border
    {QPalette::Inactive, QPalette::Window},          // inactive border
    {QPalette::Active, QPalette::Mid},               // application workspace
    {QPalette::Active, QPalette::Highlight},         // highlight
    {QPalette::Active, QPalette::HighlightedText},   // highlight text
    {QPalette::Active, QPalette::Button},            // button face
    {QPalette::Active, QPalette::Mid},               // button shadow
    {QPalette::Disabled, QPalette::Text},            // grey text
    {QPalette::Active, QPalette::ButtonText},        // button text
    {QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    {QPalette::Active, QPalette::Light},             // button highlight
    {QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 3-D light
    {QPalette::Active, QPalette::ToolTipText},       // info text
    {QPalette::Active, QPalette::ToolTipBase},       // info background
    {QPalette::Active, QPalette::NoRole},            // (unused index)
    {QPalette::Active, QPalette::Link},              // hot light
    {QPalette::Active, QPalette::Highlight},         // gradient active caption
    {QPalette::Inactive, QPalette::Highlight},       // gradient inactive caption
    {QPalette::Active, QPalette::Highlight},         // menu highlight
    {QPalette::Active, QPalette::Window},            // menu bar
};

// Key is the name under which Hooks::GetVar is asked for the text. Default is shown until
// Translate or SetText replaces it.
struct TCaptionEntry
{
    const char *Key;
    const char *Default;
};
// In the order of TCaption, whose value is the index. The assertion below checks only the count,
// so a swapped pair would go unnoticed.
constexpr TCaptionEntry CaptionTable[] = {
    {"Yes", "Yes"},
    {"No", "No"},
    {"EveryDay", "Every Day"},
    {"Monday", "Monday"},
    {"Tuesday", "Tuesday"},
    {"Wednesday", "Wednesday"},
    {"Thursday", "Thursday"},
    {"Friday", "Friday"},
    {"Saturday", "Saturday"},
    {"Sunday", "Sunday"},
    {"None", "None"},
    {"EveryDay_Short", "All"},
    {"Monday_Short", "Mon"},
    {"Tuesday_Short", "Tue"},
    {"Wednesday_Short", "Wed"},
    {"Thursday_Short", "Thu"},
    {"Friday_Short", "Fri"},
    {"Saturday_Short", "Sat"},
    {"Sunday_Short", "Sun"},
};
static_assert(std::size(CaptionTable) == static_cast<std::size_t>(TCaption::Count));

// The index is the weekday's value: 0 for every day, 1 to 7 for Monday to Sunday. The ninth name
// is empty, and an empty text matches it when read back.
constexpr const char *DayTypeNames[] = {"Every",  "Monday",   "Tuesday", "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday",  ""};
// Runs parallel to DayTypeNames, with the caption None for the empty name.
constexpr TCaption DayTypeCaptions[] = {TCaption::EveryDay,  TCaption::Monday,   TCaption::Tuesday,
                                        TCaption::Wednesday, TCaption::Thursday, TCaption::Friday,
                                        TCaption::Saturday,  TCaption::Sunday,   TCaption::None};
// This table and the next are indexed by the value of their enumeration, and FindName turns a name
// back into that value.
constexpr const char *FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char *AlignNames[] = {"alNone",  "alTop",    "alBottom", "alLeft",
                                      "alRight", "alClient", "alCustom"};

// The captions are read on worker threads (list cells) while the main thread
// may set them after a language change.
std::mutex gCaptionMutex;

// A static inside a function exists as soon as it is first asked for, even during the start-up of
// other statics. Callers must hold gCaptionMutex for as long as they use the reference.
std::array<QString, std::size(CaptionTable)> &CaptionTexts()
{
    static std::array<QString, std::size(CaptionTable)> texts = [] {
        std::array<QString, std::size(CaptionTable)> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = QString::fromLatin1(CaptionTable[i].Default);
        return t;
    }();
    return texts;
}

// Two characters equal ignoring the case of the ASCII letters only.
inline bool SameFolded(char16_t x, char16_t y)
{
    if (x == y)
        return true;
    // Setting bit 0x20 makes a small letter of an ASCII capital, but it also merges pairs such as
    // '[' and '{'. The range test lets only letters through.
    const char16_t lx = x | 0x20;
    return lx == (y | 0x20) && lx >= u'a' && lx <= u'z';
}

// A name of a table (ASCII) equal to text ignoring ASCII case.
bool SameName(const char *name, QStringView text)
{
    qsizetype i = 0;
    // The size is tested before the character is read, so a text shorter than the name fails
    // without reading past its end.
    for (; name[i]; ++i)
        if (i >= text.size() ||
            !SameFolded(static_cast<unsigned char>(name[i]), text.at(i).unicode()))
            return false;
    // The name has ended; it is a match only when the text ends here too, so "clBlue2" is not
    // "clBlue".
    return i == text.size();
}

// Index of the name in table that equals text ignoring ASCII case; -1 if none.
template <std::size_t N> int FindName(const char *const (&table)[N], QStringView text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (SameName(table[i], text))
            return static_cast<int>(i);
    return -1;
}

bool IsControl(QChar c)
{
    // The blank and everything below it, thus also tab, CR and LF. A no-break space (160) is not
    // trimmed.
    return c.unicode() <= 32;
}

qsizetype IndexOfChar(QStringView text, char16_t c)
{
    const char16_t *p = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// The text form has no escape for a line break, and the suite's other programs
// read the same files: a value's CR, LF or CR LF is written as one blank, or
// the next read would cut the value there and take its rest for keys, items
// or sections.
void AppendLine(QStringList &SL, const QString &ID, const QString &value)
{
    QString line;
    // The line never gets longer than this, as a break shrinks to one blank or keeps its length.
    line.reserve(ID.size() + 1 + value.size());
    line += ID;
    line += u'=';
    const char16_t *p = QStringView(value).utf16();
    const qsizetype n = value.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Most characters lie above CR: one comparison passes them.
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\r' && c != u'\n'))
            continue;
        line += QStringView(p + start, i - start);
        line += u' ';
        // CR LF is one break: without this step "a", CR LF, "b" would come out with two blanks.
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    line += QStringView(p + start, n - start);
    SL.append(std::move(line));
}

// Cuts text at CR LF, CR or LF into lines made by make(start, length); a
// final line break gives no empty line.
template <typename Ch, typename Make>
void SplitLines(const Ch *p, qsizetype n, QStringList &lines, Make make)
{
    lines.clear();
    // Only the reservation counts LF. A text with lone CRs is cut just as well, and the list grows
    // as needed.
    lines.reserve(std::count(p, p + n, Ch('\n')) + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Ch c = p[i];
        if (c != Ch('\r') && c != Ch('\n'))
            continue;
        lines.append(make(p + start, i - start));
        if (c == Ch('\r') && i + 1 < n && p[i + 1] == Ch('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own. "a" and two LFs give "a" and one empty line;
    // an empty text gives no line.
    if (start < n)
        lines.append(make(p + start, n - start));
}

// The lines of a file that is not strict UTF-8: in the ANSI code page when no
// byte-order mark names a Unicode encoding; false leaves it to the general
// decoding.
bool ReadAnsiLines(QFile &File, QStringList &Lines)
{
    // Zero-filled, so that a file of fewer than three bytes is compared with zeros and not with
    // leftover memory.
    char Head[3] = {};
    // The attempt to read UTF-8 has moved the position, so the marks must be looked for from the
    // start again.
    if (!File.seek(0) || File.read(Head, 3) < 0)
        return false;
    const QByteArrayView Start(Head, 3);
    for (const char *Bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (Start.startsWith(QByteArrayView(Bom)))
            return false;
    // Also false when this codec cannot take the file; ReadOpenFile then decodes it whole.
    return ReadTextLines(File, TLineCodec::Ansi, Lines);
}

} // namespace

// --- colours ---------------------------------------------------------------

std::span<const TColorConstant> ColorConstants()
{
    return ColorTable;
}

TColor ColorToRGB(TColor color)
{
    // The top bit marks a system colour; any other value already is the colour itself.
    if (!(color & 0x80000000u))
        return color;
    const std::size_t index = color & 0xFF;
    // An index beyond the table and the one row without a role give black.
    if (index >= std::size(SystemColorRoles) || SystemColorRoles[index].Role == QPalette::NoRole)
        return clBlack;
    // Without a GUI application there is no palette to ask, so one is built from a light grey.
    const QPalette palette =
        qGuiApp ? QGuiApplication::palette() : QPalette(QColor(0xF0, 0xF0, 0xF0));
    const QColor c = palette.color(SystemColorRoles[index].Group, SystemColorRoles[index].Role);
    // Red sits in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

// --- captions --------------------------------------------------------------

namespace Captions {

QString Key(TCaption caption)
{
    return QString::fromLatin1(CaptionTable[static_cast<std::size_t>(caption)].Key);
}

QString Text(TCaption caption)
{
    // The returned copy is made under the lock, so a later SetText cannot change the text in the
    // caller's hands.
    std::lock_guard lock(gCaptionMutex);
    return CaptionTexts()[static_cast<std::size_t>(caption)];
}

void SetText(TCaption caption, const QString &text)
{
    std::lock_guard lock(gCaptionMutex);
    CaptionTexts()[static_cast<std::size_t>(caption)] = text;
}

void Translate()
{
    // SetText locks for one caption at a time and GetVar runs before it, outside the lock. A
    // reader may therefore meet captions of both languages while this loop runs.
    for (std::size_t i = 0; i < std::size(CaptionTable); ++i)
        SetText(static_cast<TCaption>(i), Hooks::GetVar(QString::fromLatin1(CaptionTable[i].Key)));
}

} // namespace Captions

// --- strings ---------------------------------------------------------------

namespace TStringTypeHelper {

// Only the size of self bounds the loop, so the caller must have made sure that both sizes are
// equal.
bool SameTextOfSameSize(QStringView self, QStringView value)
{
    const qsizetype n = self.size();
    const char16_t *a = self.utf16();
    const char16_t *b = value.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (!SameFolded(a[i], b[i]))
            return false;
    return true;
}

void AssignReusing(QString &self, QStringView Text)
{
    // The old buffer may be overwritten only when no other string shares it and it is large
    // enough. Text must not view that same buffer, which changes while it is read; SplitAt makes a
    // copy for this case.
    if (!self.isDetached() || self.capacity() < Text.size()) {
        self = Text.toString();
        return;
    }
    self.resize(Text.size());
    std::copy(Text.begin(), Text.end(), self.begin());
}

QString Trim(const QString &self)
{
    qsizetype begin = 0, end = self.size();
    while (begin < end && IsControl(self.at(begin)))
        ++begin;
    while (end > begin && IsControl(self.at(end - 1)))
        --end;
    // An untouched text is returned as it is and shares its buffer. One of blanks only leaves
    // begin == end and gives an empty text.
    return begin == 0 && end == self.size() ? self : self.sliced(begin, end - begin);
}

void WriteParam(const QString &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, self);
}

void WriteParam(const QString &self, QStringList &SL, const QString &ID, const QString &Default)
{
    // The reader needs the same default, because an equal value leaves no line at all.
    if (self != Default)
        AppendLine(SL, ID, self);
}

bool ReadParam(QString &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!SameText(ID, Param))
        return false;
    self = Value;
    return true;
}

bool ReadParam(QString &self, const QStringList &IDs, const QString &Param, const QString &Value)
{
    // The keys are alternatives for one value; the first that matches takes the line.
    for (const QString &ID : IDs)
        if (ReadParam(self, ID, Param, Value))
            return true;
    return false;
}

// Splits at the first delimiter; without one Left gets the whole text and Right becomes empty.
// With Escaped and "=" the text "a\=b=c" gives "a=b" and "c".
bool SplitAt(const QString &self, const QString &Delim, QString &Left, QString &Right, bool Trim,
             bool Escaped)
{
    // While splitting, an escaped delimiter is held as the group separator. A
    // copy also keeps the text whole when Left or Right is the variable itself.
    const QChar held(29);
    const bool copy = Escaped || &Left == &self || &Right == &self;
    const QString text = Escaped ? QString(self).replace(u'\\' + Delim, held)
                         : copy  ? self
                                 : QString();
    const QStringView view = copy ? QStringView(text) : QStringView(self);
    // A one-character delimiter (the "=" of every key line, a few characters
    // in) is found by a plain walk, cheaper there than a general search.
    const qsizetype at = Delim.isEmpty()     ? -1
                         : Delim.size() == 1 ? IndexOfChar(view, Delim.front().unicode())
                                             : view.indexOf(Delim);
    AssignReusing(Left, at < 0 ? view : view.left(at));
    AssignReusing(Right, at < 0 ? QStringView() : view.sliced(at + Delim.size()));
    // Tells whether the left part has text, not whether a delimiter was found: "abc" gives true
    // and "=abc" false. It is taken before trimming, so a left part of blanks still counts.
    const bool result = !Left.isEmpty();
    if (Escaped) {
        // Only after the cut may the held delimiters come back; before it they would be split at.
        Left.replace(held, Delim);
        Right.replace(held, Delim);
    }
    if (Trim) {
        // The parameter Trim hides the function of that name, hence the qualified call.
        Left = TStringTypeHelper::Trim(Left);
        Right = TStringTypeHelper::Trim(Right);
    }
    return result;
}

// Adds a dot only to a part that lacks one, and passes over empty parts: "A" and "B" give "A.B.",
// "A." alone stays "A.". A key name can be put straight behind the result.
QString JoinKey(const QString &self, const QString &Next)
{
    QString result;
    for (const QString *part : {&self, &Next}) {
        if (part->isEmpty())
            continue;
        result += *part;
        if (!part->endsWith(u'.'))
            result += u'.';
    }
    return result;
}

bool RemoveKeyPrefix(QString &self, const QString &Prefix)
{
    // An empty prefix fits every key and leaves it as it is.
    if (Prefix.isEmpty())
        return true;
    // The key is the prefix itself, so nothing remains of it.
    if (self == Prefix) {
        self.clear();
        return true;
    }
    // The dot from JoinKey makes the match end at a key boundary: the prefix "Item" turns
    // "Item.Name" into "Name" but does not touch "Items.Name".
    const QString prefix = JoinKey(Prefix);
    if (self.size() < prefix.size() || !SameText(QStringView(self).left(prefix.size()), prefix))
        return false;
    self.remove(0, prefix.size());
    return true;
}

} // namespace TStringTypeHelper

// --- lists and files -------------------------------------------------------

namespace TStringsTypeHelper {

QString Text(const QStringList &self)
{
    // The first pass only adds up the sizes, two more for each line break, so that the text is
    // allocated once.
    qsizetype size = 0;
    for (const QString &s : self)
        size += s.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &s : self) {
        text += s;
        // The last line gets its break too. SetText therefore gives back the same list, empty
        // items at the end included, as long as no item holds a break itself.
        text += CrLf;
    }
    return text;
}

void SetText(QStringList &self, QStringView Text)
{
    // Each line is a copy of its characters, so the list does not depend on Text afterwards.
    SplitLines(Text.utf16(), Text.size(), self, [](const char16_t *p, qsizetype n) {
        return QString(reinterpret_cast<const QChar *>(p), n);
    });
}

void AddKey(QStringList &self, const QString &Key, const QString &Prefix)
{
    // The key "Name" with the prefix "Item" is added as "Item.Name".
    self.append(TStringTypeHelper::JoinKey(Prefix) + Key);
}

void AddKeys(QStringList &self, const QStringList &Keys, const QString &Prefix)
{
    for (const QString &Key : Keys)
        AddKey(self, Key, Prefix);
}

bool ReadParam(QStringList &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    // Adds instead of replacing, since a list is stored as one line per item under the same key. A
    // caller who wants only the stored items clears the list first.
    self.append(Value);
    return true;
}

void WriteParam(const QStringList &self, QStringList &SL, const QString &ID)
{
    // An empty list writes no line, so it cannot be told from a missing one on reading.
    for (const QString &item : self)
        AppendLine(SL, ID, item);
}

namespace {

// False when the system refused a part of Bytes. A write cut short (a full
// disk, a file-size limit) records no reason of its own: the rest is written
// once more, which fails at once and records the system's error text.
bool WriteAll(QIODevice &File, const QByteArray &Bytes)
{
    // write() may take fewer bytes than offered, so the loop goes on behind those it took.
    for (qsizetype done = 0; done < Bytes.size();) {
        const qint64 n = File.write(Bytes.constData() + done, Bytes.size() - done);
        // 0 counts as a failure as well, or the loop would never end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The block reader's line limit for a text decoded whole (UTF-16, a code
// page of several bytes per character): each of its characters took at
// least BytesPerChar bytes of the file.
void RefuseLongLines(QStringList &Lines, const QString &FileName, qsizetype BytesPerChar)
{
    const qsizetype Limit = TextLineLimit();
    for (const QString &Line : std::as_const(Lines))
        if (Line.size() * BytesPerChar > Limit) {
            // The list is emptied first, so that no lines of a refused file stay with the caller.
            Lines.clear();
            RaiseLineTooLong(FileName);
        }
}

// Reads the open file as LoadFromFileUTF8 does; false when a read failed
// (Lines then hold what came before the failure).
bool ReadOpenFile(QFile &File, QStringList &Lines)
{
    // Asked after each attempt, because a read that failed can otherwise look like the end of the
    // file.
    const auto Failed = [&File] { return File.error() != QFileDevice::NoError; };
    // No lines at all is not yet accepted as a result: the other decodings are tried first. A file
    // that really is empty passes through them and ends as true with an empty list.
    if (ReadTextLines(File, TLineCodec::Utf8, Lines) && !Lines.isEmpty())
        return !Failed();
    if (Failed())
        return false;
    // Not strict UTF-8 (or no line): the whole file once more, in the
    // encoding its byte-order mark names, else in the ANSI code page.
    if (ReadAnsiLines(File, Lines) || Failed())
        return !Failed();
    Lines.clear();
    // Earlier attempts have read from the file, so the whole is read from its start once more.
    if (!File.seek(0))
        return false;
    const QByteArray Bytes = File.readAll();
    SetText(Lines, DecodeAnsiOrBom(Bytes));
    // UTF-16 spends two bytes on each unit of the string. In the other encodings one byte is the
    // least, so no line within the limit is refused.
    const bool Utf16 = Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF");
    RefuseLongLines(Lines, File.fileName(), Utf16 ? 2 : 1);
    return !Failed();
}

} // namespace

bool LoadFromFileUTF8(QStringList &self, const QString &FileName)
{
    self.clear();
    // Unbuffered: the reader reads large blocks into a buffer of its own.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The result is not looked at: after a read error the lines before it stay, and the call still
    // returns true if there are any. Use LoadFromFileOrRaise where a cut-off list would do harm.
    ReadOpenFile(file, self);
    return !self.isEmpty();
}

bool LoadFromFileOrRaise(QStringList &self, const QString &FileName)
{
    self.clear();
    QFile file(FileName);
    // Opening and reading share one failure path, so a false result of this function means only
    // that the file has no lines.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !ReadOpenFile(file, self)) {
        self.clear();
        throw EReadError(
            Hooks::GetVarFormat(QStringLiteral("CantReadFile"),
                                {QDir::toNativeSeparators(FileName), file.errorString()}));
    }
    return !self.isEmpty();
}

bool SaveToFileUTF8(const QStringList &self, const QString &FileName, TTextEncoding Encoding,
                    bool OwnerOnly)
{
    const QString folder = QFileInfo(FileName).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // A folder that cannot be made gives false, whereas the failures further down raise. Callers
    // have to reckon with both.
    if (!QDir(folder).exists())
        return false;
    // Written beside the file and renamed over it: a failure leaves the old file whole.
    // Unbuffered, so that a write cut short (a full disk) shows in write()'s
    // count: a buffered QSaveFile commits the truncated file as a success.
    QSaveFile file(FileName);
    // The file's name and the system's reason, in the user's language.
    const auto message = [&] {
        // Put together when called, so errorString() gives the reason of the failure just met.
        return Hooks::GetVarFormat(QStringLiteral("CantWriteFile"),
                                   {QDir::toNativeSeparators(FileName), file.errorString()});
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(message());
    // Set on the new version before it takes the name: never readable by others.
    if (OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EFCreateError(message());
    const QByteArray bytes = ByteOrderMark(Encoding) + EncodeText(Text(self), Encoding);
    // The new version takes the name only in commit(). Raising before that makes QSaveFile drop
    // its temporary file.
    if (!WriteAll(file, bytes) || !file.commit())
        throw EWriteError(message());
    return true;
}

bool MakeOwnerOnly(const QString &FileName, QString &Reason)
{
    // With an error code passed in, permissions() reports a refusal there instead of throwing.
    std::error_code error;
    // Without a further option the given rights replace the old ones, so group and others lose all
    // access, and the execute right goes too.
    std::filesystem::permissions(
        QFile::encodeName(FileName).toStdString(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    // Reason is written only on failure and otherwise keeps what the caller had in it.
    if (error)
        Reason = QString::fromLocal8Bit(error.message());
    return !error;
}

void WriteToFileOrRaise(const QStringList &self, const QString &FileName, TTextEncoding Encoding,
                        bool Append, bool OwnerOnly)
{
    const auto message = [&](const QString &Reason) {
        return Hooks::GetVarFormat(QStringLiteral("CantWriteFile"),
                                   {QDir::toNativeSeparators(FileName), Reason});
    };
    // The folder is made here because this call gives the system's reason for a refusal, which a
    // mere false from SaveToFileUTF8 would lose.
    std::error_code folderError;
    std::filesystem::create_directories(
        QFile::encodeName(QFileInfo(FileName).absolutePath()).toStdString(), folderError);
    if (folderError)
        throw EFCreateError(message(QString::fromLocal8Bit(folderError.message())));
    // A new file goes through the replacing writer, which puts the byte-order mark first. Lines
    // added to an existing file go without one, since a mark in the middle would be read as text.
    if (!Append || !QFileInfo::exists(FileName)) {
        SaveToFileUTF8(self, FileName, Encoding, OwnerOnly);
        return;
    }
    QString reason;
    // The rights are narrowed before anything is added, so the new lines are not open to others
    // even for a moment.
    if (OwnerOnly && !MakeOwnerOnly(FileName, reason))
        throw EFCreateError(message(reason));
    QFile file(FileName);
    // Unbuffered for the same reason as in SaveToFileUTF8: WriteAll must see what the system
    // really took.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throw EFCreateError(message(file.errorString()));
    if (!WriteAll(file, EncodeText(Text(self), Encoding)))
        throw EWriteError(message(file.errorString()));
}

bool AppendToFile(const QStringList &self, const QString &FileName, TTextEncoding Encoding)
{
    try {
        WriteToFileOrRaise(self, FileName, Encoding, true);
        return true;
    } catch (const std::exception &) {
        // The reason is lost here; a caller who wants to show it uses WriteToFileOrRaise.
        return false;
    }
}

} // namespace TStringsTypeHelper

QString LoadTextFile(const QString &FileName)
{
    QStringList lines;
    // Line breaks come out as CR LF whatever the file had, and the last line gets one as well. A
    // missing and an empty file both give an empty text.
    return TStringsTypeHelper::LoadFromFileUTF8(lines, FileName) ? TStringsTypeHelper::Text(lines)
                                                                 : QString();
}

bool SaveTextFile(const QString &FileName, const QString &Text, TTextEncoding Encoding)
{
    QStringList lines;
    // Going through a list makes all line breaks alike and ends the last line with one.
    TStringsTypeHelper::SetText(lines, Text);
    return TStringsTypeHelper::SaveToFileUTF8(lines, FileName, Encoding);
}

// --- weekday kinds ---------------------------------------------------------

namespace TDayTypeHelper {

QString ToString(const TDayType &self)
{
    return QString::fromLatin1(DayTypeNames[static_cast<int>(self)]);
}

TDayType FromString(TDayType &self, const QString &Text)
{
    self = TDayType::dtEvery;
    // At most nine digits, so that toInt cannot overflow: 999999999 is below 2^31.
    bool digitsOnly = !Text.isEmpty() && Text.size() <= 9;
    for (QChar c : Text)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (digitsOnly) {
        const int n = Text.toInt();
        // 0 and numbers above 7 leave dtEvery. No name consists of digits, so the search below
        // does not change a number's result.
        if (n >= 1 && n <= 7)
            self = static_cast<TDayType>(n);
    }
    // An empty text finds the empty name at the end of the table and gives the value after Sunday,
    // not dtEvery.
    const int named = FindName(DayTypeNames, Text);
    if (named >= 0)
        self = static_cast<TDayType>(named);
    return self;
}

QString ToCaption(const TDayType &self)
{
    return Captions::Text(DayTypeCaptions[static_cast<int>(self)]);
}

TDayType FromDate(TDayType &self, TDateTime Date)
{
    // A value from 0 to 7 is taken as the weekday number itself, its fraction cut: 3.5 gives
    // Wednesday. Other values are dates, whose weekday is worked out. NaN has none and gives
    // dtEvery.
    if (std::isnan(Date))
        self = TDayType::dtEvery;
    else if (Date >= 0 && Date <= 7)
        self = static_cast<TDayType>(static_cast<int>(Date));
    else
        self = static_cast<TDayType>(DayOfTheWeek(Date));
    return self;
}

int Compare(const TDayType &self, TDayType Other)
{
    // dtEvery equals any day, so this is no order to sort by: Monday and Friday both equal it but
    // not each other.
    if (self == TDayType::dtEvery || Other == TDayType::dtEvery)
        return 0;
    return self < Other ? -1 : self > Other ? 1 : 0;
}

bool ReadParam(TDayType &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value);
    return true;
}

void WriteParam(const TDayType &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToString(self));
}

} // namespace TDayTypeHelper

namespace TDayTypeSetHelper {

TDayTypeSet All()
{
    // The eight kinds that have a name; the value with the empty name is not in the set.
    return {TDayType::dtEvery,    TDayType::dtMonday, TDayType::dtTuesday,  TDayType::dtWednesday,
            TDayType::dtThursday, TDayType::dtFriday, TDayType::dtSaturday, TDayType::dtSunday};
}

} // namespace TDayTypeSetHelper

// --- Booleans --------------------------------------------------------------

namespace TBooleanTypeHelper {

QString ToString(const bool &self)
{
    return self ? QStringLiteral("True") : QStringLiteral("False");
}

bool FromString(bool &self, const QString &Text)
{
    // The return value is the Boolean read, not a sign of success: any text but "True", even "1",
    // gives false.
    self = TStringTypeHelper::SameText(Text, u"True");
    return self;
}

bool FromString01(bool &self, const QString &Text)
{
    // The counterpart for values stored as digits: only "1" is true, and "True" reads as false.
    self = Text == u"1";
    return self;
}

QString ToCaption(const bool &self)
{
    return Captions::Text(self ? TCaption::Yes : TCaption::No);
}

bool ReadParam(bool &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value);
    return true;
}

bool ReadParam01(bool &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString01(self, Value);
    return true;
}

void WriteParam(const bool &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToString(self));
}

void WriteParam(const bool &self, QStringList &SL, const QString &ID, bool Default)
{
    // Calls the overload without a default, so both write the same form of line.
    if (self != Default)
        WriteParam(self, SL, ID);
}

void WriteParam01(const bool &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, self ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteParam01(const bool &self, QStringList &SL, const QString &ID, bool Default)
{
    if (self != Default)
        WriteParam01(self, SL, ID);
}

} // namespace TBooleanTypeHelper

// --- colours ---------------------------------------------------------------

namespace TColorTypeHelper {

QString ToString(const TColor &self)
{
    // Names are preferred over numbers. If two entries share a value, the first gives the name.
    for (const TColorConstant &c : ColorTable)
        if (c.Value == self)
            return QString::fromLatin1(c.Name);
    // Eight hexadecimal digits with leading zeros: 0x123456 is written as "$00123456" when no
    // entry has that value.
    return u'$' + QStringLiteral("%1").arg(self, 8, 16, QLatin1Char('0')).toUpper();
}

TColor FromString(TColor &self, const QString &Text)
{
    // The present colour goes in by value as the default, so a text that cannot be read leaves
    // self as it was.
    return FromString(self, Text, self);
}

TColor FromString(TColor &self, const QString &Text, TColor Default)
{
    for (const TColorConstant &c : ColorTable)
        if (SameName(c.Name, Text)) {
            self = c.Value;
            return self;
        }
    qint32 value = 0;
    // The cast keeps the bits, so a negative number becomes a colour with the top bit set, that
    // is, a system colour.
    self = TryParseInt32(Text, value) ? static_cast<TColor>(value) : Default;
    return self;
}

QString ToHTML(const TColor &self)
{
    // HTML has no names for system colours, so they are resolved first and the text holds the
    // colour of the moment.
    const TColor rgb = ColorToRGB(self);
    QString html = QStringLiteral("#");
    // HTML writes red first and TColor keeps it in the lowest byte, so the shifts run upwards:
    // 0x563412 gives "#123456".
    for (int shift : {0, 8, 16})
        html += QStringLiteral("%1").arg((rgb >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return html;
}

bool ReadParam(TColor &self, const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value);
    return true;
}

bool ReadParam(TColor &self, const QStringList &IDs, const QString &Param, const QString &Value)
{
    for (const QString &ID : IDs)
        if (ReadParam(self, ID, Param, Value))
            return true;
    return false;
}

void WriteParam(const TColor &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToString(self));
}

void WriteParam(const TColor &self, QStringList &SL, const QString &ID, TColor Default)
{
    if (self != Default)
        WriteParam(self, SL, ID);
}

} // namespace TColorTypeHelper

// --- dates and times -------------------------------------------------------

namespace TDateTimeTypeHelper {
namespace {

using TTryParse = bool (*)(const QString &, TDateTime &, const TFormatSettings &);

// Fixed format first, then the user's format settings, else Default.
TDateTime ParseTwice(TDateTime &self, const QString &Text, TDateTime Default, TTryParse parse)
{
    TDateTime value = 0;
    // The fixed format goes first so that a stored text means the same under any user's settings.
    // The second parser runs only when the first has failed.
    if (parse(Text, value, StorageFormatSettings()) || parse(Text, value, UserFormatSettings()))
        self = value;
    else
        self = Default;
    return self;
}

bool ReadWith(TDateTime &self, const QString &ID, const QString &Param, const QString &Value,
              TDateTime (*from)(TDateTime &, const QString &, TDateTime))
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    // A value that cannot be read becomes 0, and the line still counts as taken because its key
    // matched.
    from(self, Value, 0);
    return true;
}

// The number of the two digits at Text[At], -1 when they are not two digits.
int TwoDigits(const char16_t *Text, int At)
{
    // A character below '0' wraps to a huge unsigned number, so one comparison rejects both sides.
    // The caller must have made sure that both positions exist.
    const unsigned High = Text[At] - u'0', Low = Text[At + 1] - u'0';
    return High <= 9 && Low <= 9 ? int(High * 10 + Low) : -1;
}

// The texts the writers make, read without the general scanner: a year of
// play logs holds millions of them. Each gives what the scanner gives for
// it; any other text (and one that names no real day or time) is left to
// the scanner, with its fallback to the user's format.
// "hh:nn:ss" at Text[At], read as the fixed format reads it.
bool StoredClock(const char16_t *Text, int At, TDateTime &Result)
{
    const int Hour = TwoDigits(Text, At), Minute = TwoDigits(Text, At + 3),
              Second = TwoDigits(Text, At + 6);
    return Text[At + 2] == u':' && Text[At + 5] == u':' && Hour >= 0 && Minute >= 0 &&
           Second >= 0 && TryEncodeTime(Hour, Minute, Second, 0, Result);
}

// "dd.mm.yyyy hh:nn:ss".
bool StoredDateTime(QStringView Text, TDateTime &Result)
{
    // The exact length makes every index below valid and leaves one-digit days or months to the
    // general parser.
    if (Text.size() != 19)
        return false;
    const char16_t *p = Text.utf16();
    // The year is read as two pairs: "2024" gives 20 and 24, and 20 * 100 + 24 puts them together.
    const int Day = TwoDigits(p, 0), Month = TwoDigits(p, 3), Century = TwoDigits(p, 6),
              Year = TwoDigits(p, 8);
    TDateTime Date = 0, Time = 0;
    if (p[2] != u'.' || p[5] != u'.' || p[10] != u' ' || Day < 0 || Month < 0 || Century < 0 ||
        Year < 0 || !TryEncodeDate(Century * 100 + Year, Month, Day, Date) ||
        !StoredClock(p, 11, Time))
        return false;
    // Before 1899 the time of day counts away from the date, as the format keeps it.
    Result = Date < 0 ? Date - Time : Date + Time;
    return true;
}

// "hh:nn:ss", or with "." or "," and three digits of milliseconds.
bool StoredTime(QStringView Text, TDateTime &Result)
{
    const qsizetype n = Text.size();
    const char16_t *p = Text.utf16();
    TDateTime Time = 0;
    // Eight characters are the clock alone, twelve the clock with a separator and three digits.
    // The length is tested first because StoredClock reads eight characters unasked.
    if ((n != 8 && n != 12) || !StoredClock(p, 0, Time))
        return false;
    double Extra = 0;
    if (n == 12) {
        const unsigned Digit = p[11] - u'0';
        const int Tens = TwoDigits(p, 9);
        if ((p[8] != u'.' && p[8] != u',') || Tens < 0 || Digit > 9)
            return false;
        // Divided in the same two steps as in FromTimeString, so both ways round alike and give
        // the same double.
        Extra = static_cast<double>(Tens * 10 + int(Digit)) / 86400.0 / 1000.0;
    }
    Result = Time + Extra;
    return true;
}

} // namespace

QString ToDateString(const TDateTime &self)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), self, StorageFormatSettings());
}

QString ToDateTimeString(const TDateTime &self)
{
    // Makes the 19 characters that StoredDateTime reads back directly. Milliseconds are not kept.
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), self, StorageFormatSettings());
}

QString ToTimeString(const TDateTime &self)
{
    // Infinity and NaN have no count of milliseconds, and converting them below would be
    // undefined.
    if (!std::isfinite(self))
        return QStringLiteral("00:00:00");
    double days = std::trunc(self);
    // Days and clock part are split first: 1.5 gives 1 day and 43200000 ms, written as "[1]
    // 12:00:00".
    qint64 ms = static_cast<qint64>(std::nearbyint(std::fabs(self - days) * 86400000.0));
    if (ms >= 86400000) { // a time that rounds up to midnight belongs to the next day
        ms -= 86400000;
        days += self < 0 ? -1 : 1;
    }
    // The clock is formatted from the rounded count, so it fits the milliseconds added below.
    const double time = static_cast<double>(ms) / 86400000.0;
    QString text = FormatDateTime(QStringLiteral("hh:nn:ss"), time, StorageFormatSettings());
    // Whole days outside 1 to 1000 are not written: 45000.5 becomes "12:00:00".
    if (days >= 1 && days <= 1000)
        text = QStringLiteral("[%1] ").arg(static_cast<int>(days)) + text;
    // Written only when there are any, and always with three digits. Without days the text then
    // has 8 or 12 characters, the two lengths that StoredTime takes.
    if (ms % 1000 != 0)
        text += u'.' + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

TDateTime FromDateString(TDateTime &self, const QString &Text, TDateTime Default)
{
    // Empty is the ordinary form of a missing value, so it takes the default without trying a
    // parser.
    if (Text.isEmpty())
        return self = Default;
    return ParseTwice(self, Text, Default, &TryStrToDate);
}

TDateTime FromDateTimeString(TDateTime &self, const QString &Text, TDateTime Default)
{
    if (Text.isEmpty())
        return self = Default;
    if (TDateTime Value = 0; StoredDateTime(Text, Value))
        return self = Value;
    return ParseTwice(self, Text, Default, &TryStrToDateTime);
}

TDateTime FromTimeString(TDateTime &self, const QString &Text, TDateTime Default)
{
    if (Text.isEmpty())
        return self = Default;
    if (TDateTime Value = 0; StoredTime(Text, Value))
        return self = Value;
    // From here on come hand-written and shortened forms. "1:30,5" turns into "1:30" and 500 ms,
    // is filled up to "00:01:30" and gives 1 minute 30.5 seconds.
    QString text = Text;
    text.replace(u',', u'.');
    self = 0;
    double extra = 0; // whole days and milliseconds beside the time of day
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            qint32 days = 0;
            // A day count that cannot be read adds nothing; the bracket is removed either way.
            if (TryParseInt32(QStringView(text).sliced(1, close - 1), days))
                extra = days;
            text.remove(0, close + 1);
        }
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        QString digits = text.sliced(dot + 1);
        // Filled up on the right, since these are decimals: ".5" means 500 ms, not 5.
        if (digits.size() < 3)
            digits += QString(3 - digits.size(), u'0');
        qint64 ms = 0;
        if (TryParseInt64(digits, ms))
            extra += static_cast<double>(ms) / 86400.0 / 1000.0;
        text.truncate(dot);
    }
    // The missing front is taken from a zero time: "1:30" lacks four characters, gets "00:0" and
    // becomes "00:01:30". Short texts are thus minutes and seconds, not hours and minutes.
    if (text.size() < 8)
        text.prepend(QStringLiteral("00:00:00").left(8 - text.size()));
    TDateTime time = 0;
    if (TryStrToTime(text, time, StorageFormatSettings()) ||
        TryStrToTime(text, time, UserFormatSettings()))
        self = time + extra;
    else
        self = Default;
    return self;
}

bool InRange(const TDateTime &self, TDateTime Low, TDateTime High)
{
    // Both ends belong to the range; NaN lies in none.
    return Low <= self && self <= High;
}

bool ReadParamDate(TDateTime &self, const QString &ID, const QString &Param, const QString &Value)
{
    return ReadWith(self, ID, Param, Value, &FromDateString);
}

bool ReadParamDateTime(TDateTime &self, const QString &ID, const QString &Param,
                       const QString &Value)
{
    return ReadWith(self, ID, Param, Value, &FromDateTimeString);
}

bool ReadParamTime(TDateTime &self, const QString &ID, const QString &Param, const QString &Value)
{
    return ReadWith(self, ID, Param, Value, &FromTimeString);
}

void WriteParamDate(const TDateTime &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToDateString(self));
}

void WriteParamDateTime(const TDateTime &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToDateTimeString(self));
}

void WriteParamDateTime(const TDateTime &self, QStringList &SL, const QString &ID,
                        TDateTime Default)
{
    // Compared as exact doubles, so a value that differs from Default by less than its text can
    // show is written nevertheless.
    if (self != Default)
        WriteParamDateTime(self, SL, ID);
}

void WriteParamTime(const TDateTime &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToTimeString(self));
}

void WriteParamTime(const TDateTime &self, QStringList &SL, const QString &ID, TDateTime Default)
{
    if (self != Default)
        WriteParamTime(self, SL, ID);
}

} // namespace TDateTimeTypeHelper

// --- font styles and alignment ---------------------------------------------

namespace TFontStylesTypeHelper {

QString ToString(const TFontStyles &self)
{
    QStringList names;
    self.ForEach(
        [&](TFontStyle s) { names << QString::fromLatin1(FontStyleNames[static_cast<int>(s)]); });
    // An empty set gives "[]", which FromString reads back as empty.
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

TFontStyles FromString(TFontStyles &self, const QString &Text)
{
    // Starts from the empty set, so styles set before do not survive. Parts that name no style are
    // passed over, among them the empty part that "[]" leaves.
    self = TFontStyles();
    QString text = Text;
    text.remove(u'[').remove(u']');
    for (const QString &part : text.split(u','))
        if (const int style = FindName(FontStyleNames, TStringTypeHelper::Trim(part)); style >= 0)
            self.Include(static_cast<TFontStyle>(style));
    return self;
}

} // namespace TFontStylesTypeHelper

namespace TAlignTypeHelper {

QString ToString(const TAlign &self)
{
    return QString::fromLatin1(AlignNames[static_cast<int>(self)]);
}

TAlign FromString(TAlign &self, const QString &Text)
{
    const int align = FindName(AlignNames, Text);
    // An unknown name resets self to alNone instead of keeping its old value.
    self = align >= 0 ? static_cast<TAlign>(align) : TAlign::alNone;
    return self;
}

} // namespace TAlignTypeHelper

// --- floating point --------------------------------------------------------

namespace {

// The plain decimals that stored numbers mostly are ("273,277", "-1.5", "44100"),
// read without the general parser: with at most 15 digits the digits make a
// whole number that a double holds exactly, and dividing it by the power of
// ten (exact too) rounds once, to the same nearest double the general parser
// gives. False for any other text.
bool PlainDecimal(QStringView Text, double &Value)
{
    // Goes up to 10^15 because all 15 digits may stand behind the separator. Powers of ten up to
    // 10^22 are exact in a double.
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char16_t *p = Text.utf16();
    const qsizetype n = Text.size();
    const bool Negative = n > 0 && p[0] == u'-';
    qint64 Digits = 0;
    int Count = 0, Fraction = -1; // Fraction: the digits after the separator
    for (qsizetype i = Negative ? 1 : 0; i < n; ++i) {
        const unsigned Digit = p[i] - u'0';
        if (Digit <= 9) {
            // 10^15 lies below 2^53, about 9.007 * 10^15, so the digits stay exact. Leading zeros
            // count as well; longer texts go to the general parser.
            if (++Count > 15)
                return false;
            Digits = Digits * 10 + Digit;
            if (Fraction >= 0)
                ++Fraction;
        } else if ((p[i] == u',' || p[i] == u'.') && Fraction < 0) {
            // A second separator finds Fraction no longer negative and ends in the branch below.
            Fraction = 0;
        } else {
            return false;
        }
    }
    // A separator needs a digit before it or after it, as the general parser does.
    if (Count == 0)
        return false;
    const double Whole = static_cast<double>(Digits);
    // "273,277" has the digits 273277 and three of them behind the separator: 273277 / 1000 =
    // 273.277. For "12," Fraction is 0 and nothing is divided.
    const double Magnitude = Fraction > 0 ? Whole / Powers[Fraction] : Whole;
    Value = Negative ? -Magnitude : Magnitude;
    return true;
}

} // namespace

namespace TDoubleTypeHelper {

QString ToString(const double &self)
{
    return FloatToStorageText(self);
}

double FromString(double &self, const QString &Text, double Default)
{
    double value = 0;
    if (PlainDecimal(Text, value))
        return self = value;
    // Points become commas first, so both separators are accepted whatever the user's locale is.
    self = StorageTextToFloat(FixDecimalSeparator(Text), value) ? value : Default;
    return self;
}

QString FixDecimalSeparator(const QString &Text)
{
    return QString(Text).replace(u'.', u',');
}

double RoundDigits(double &self, int N)
{
    // Infinity and NaN have no decimals to round and pass unchanged.
    if (!std::isfinite(self))
        return self;
    // For 0 digits the cut value is only returned and self stays as it was; in the cases below
    // self is changed too.
    if (N == 0)
        return std::trunc(self);
    // A negative value rounds as its positive mirror: cutting it towards zero
    // would lose a unit in the last decimal of every stored negative duration.
    if (self < 0) {
        double mirror = -self;
        self = -RoundDigits(mirror, N);
        return self;
    }
    // The sign of N does not matter. The whole part is set aside so that only the fraction is
    // scaled: 1.237 with N = 2 gives d = 23.7 and e = 7, thus 1 + 24 / 100 = 1.24.
    const double c = std::pow(10.0, std::abs(N));
    const double whole = std::trunc(self);
    const double d = (self - whole) * c;
    const double e = std::nearbyint((d - std::trunc(d)) * 10);
    self = whole + (std::trunc(d) + (e >= 5 ? 1 : 0)) / c;
    return self;
}

QString ToStringDigits(const double &self, int N)
{
    // Only makes a text, with the decimal separator of the stored form; self is not rounded.
    return FloatToFixedText(self, N, StorageFormatSettings().DecimalSeparator);
}

bool ReadParam(double &self, const QString &ID, const QString &Param, const QString &Value,
               double Default)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value, Default);
    return true;
}

void WriteParam(double &self, QStringList &SL, const QString &ID)
{
    // Rounds the caller's variable itself, which is why self is not const: after writing, memory
    // and file hold the same six decimals.
    RoundDigits(self, 6);
    AppendLine(SL, ID, ToString(self));
}

void WriteParam(double &self, QStringList &SL, const QString &ID, double Default)
{
    // Compared before the rounding, so a value a hair beside Default is written, even if it then
    // reads the same.
    if (self != Default)
        WriteParam(self, SL, ID);
}

} // namespace TDoubleTypeHelper

// --- integers --------------------------------------------------------------

namespace TIntegerTypeHelper {

QString ToString(const qint32 &self)
{
    return QString::number(self);
}

qint32 FromString(qint32 &self, const QString &Text, qint32 Default)
{
    qint32 value = 0;
    // Text that is no number or does not fit 32 bits gives Default and not a part of the number.
    self = TryParseInt32(Text, value) ? value : Default;
    return self;
}

bool ReadParam(qint32 &self, const QString &ID, const QString &Param, const QString &Value,
               qint32 Default)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value, Default);
    return true;
}

void WriteParam(const qint32 &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToString(self));
}

void WriteParam(const qint32 &self, QStringList &SL, const QString &ID, qint32 Default)
{
    if (self != Default)
        WriteParam(self, SL, ID);
}

} // namespace TIntegerTypeHelper

namespace TInt64TypeHelper {

QString ToString(const qint64 &self)
{
    return QString::number(self);
}

qint64 FromString(qint64 &self, const QString &Text, qint64 Default)
{
    qint64 value = 0;
    self = TryParseInt64(Text, value) ? value : Default;
    return self;
}

bool ReadParam(qint64 &self, const QString &ID, const QString &Param, const QString &Value,
               qint64 Default)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    FromString(self, Value, Default);
    return true;
}

void WriteParam(const qint64 &self, QStringList &SL, const QString &ID)
{
    AppendLine(SL, ID, ToString(self));
}

void WriteParam(const qint64 &self, QStringList &SL, const QString &ID, qint64 Default)
{
    if (self != Default)
        WriteParam(self, SL, ID);
}

} // namespace TInt64TypeHelper

// --- raw bytes -------------------------------------------------------------

namespace TBytesTypeHelper {
namespace {

// Standard alphabet, groups of four, "=" only as the padding of the last group.
bool IsStrictBase64(QStringView text)
{
    // An empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    // Takes at most two "=" from the end; a third, or one further in, fails as an invalid
    // character in the loop.
    while (padding < 2 && padding < text.size() && text.at(text.size() - 1 - padding) == u'=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool valid = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        if (!valid)
            return false;
    }
    return true;
}

QByteArray DecodeBase64(const QString &Text)
{
    // Checked as a whole before decoding, so no part of a damaged text is ever returned.
    if (!IsStrictBase64(Text))
        throw EBase64Error(QStringLiteral("Invalid Base64 text"));
    auto decoded =
        QByteArray::fromBase64Encoding(Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EBase64Error(QStringLiteral("Invalid Base64 text"));
    return std::move(decoded.decoded);
}

QByteArray Inflate(const QByteArray &stream)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EZDecompressionError(QStringLiteral("Cannot start decompression"));
    QByteArray out;
    // Four times the input is a first guess. The floor of 256 matters for an empty input: a buffer
    // of size 0 would stay 0 however often it is doubled.
    out.resize(qMax<qsizetype>(stream.size() * 4, 256));
    // zlib declares the input pointer without const but only reads through it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        // A full buffer is doubled before the next call, so inflate always has room to write.
        if (z.total_out == static_cast<uLong>(out.size()))
            out.resize(out.size() * 2);
        // Worked out anew in each round, because the resize may have moved the buffer.
        z.next_out = reinterpret_cast<Bytef *>(out.data()) + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - static_cast<qsizetype>(z.total_out));
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR && z.avail_out > 0)
            break; // input ended before the stream did
        // With the buffer full, "no progress" only means that more room is needed, so the loop
        // goes on.
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    // The count is read before inflateEnd, which then frees the state ahead of the throw below, so
    // a damaged stream leaves nothing allocated.
    const qsizetype produced = static_cast<qsizetype>(z.total_out);
    inflateEnd(&z);
    // Only this code says that the stream was complete and its checksum right; a cut-off stream
    // ends in another one.
    if (rc != Z_STREAM_END)
        throw EZDecompressionError(QStringLiteral("Invalid compressed data"));
    out.resize(produced);
    return out;
}

} // namespace

QString ToBase64(const QByteArray &self)
{
    return QString::fromLatin1(self.toBase64());
}

QByteArray FromBase64(QByteArray &self, const QString &Text)
{
    // self changes only after the decoding has succeeded; when it raises, the old bytes stay.
    self = DecodeBase64(Text);
    return self;
}

QString ToBase64Compressed(const QByteArray &self)
{
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then sets
    // size to the length really used, to which the stream is cut below.
    uLongf size = compressBound(static_cast<uLong>(self.size()));
    QByteArray stream(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(stream.data()), &size,
                  reinterpret_cast<const Bytef *>(self.constData()),
                  static_cast<uLong>(self.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception(QStringLiteral("Compression failed"));
    stream.resize(static_cast<qsizetype>(size));
    return QString::fromLatin1(stream.toBase64());
}

QByteArray FromBase64Compressed(QByteArray &self, const QString &Text)
{
    self = Inflate(DecodeBase64(Text));
    return self;
}

} // namespace TBytesTypeHelper

// --- durations -------------------------------------------------------------

namespace TDurationMsTypeHelper {

QString ToString(const TDurationMs &self)
{
    return QString::number(self);
}

TDurationMs FromSec(TDurationMs &self, double Seconds)
{
    return FromMs(self, Seconds * 1000.0);
}

TDurationMs FromMs(TDurationMs &self, double Ms)
{
    // Half a millisecond goes to the even number. The upper limit below becomes 2^63 as a double,
    // so the cast never meets a value out of range; too large a value ends as the one that
    // IsUnknown recognises.
    const double ms = std::nearbyint(Ms);
    // A value beyond the 64-bit range (a corrupt text) is limited to it.
    if (std::isnan(ms))
        self = 0;
    else if (ms >= 9223372036854775807.0)
        self = std::numeric_limits<TDurationMs>::max();
    else if (ms <= -9223372036854775808.0)
        self = std::numeric_limits<TDurationMs>::min();
    else
        self = static_cast<TDurationMs>(ms);
    return self;
}

double ToSec(const TDurationMs &self)
{
    // Three decimals hold a millisecond count completely.
    return ToSec(self, 3);
}

double ToSec(const TDurationMs &self, int Digits)
{
    double seconds = static_cast<double>(self) / 1000.0;
    // 0 means no rounding here, not whole seconds: 1234 ms gives 1.234.
    if (Digits != 0)
        TDoubleTypeHelper::RoundDigits(seconds, Digits);
    return seconds;
}

bool IsUnknown(const TDurationMs &self)
{
    return self == Unknown();
}

TDurationMs Unknown()
{
    // The largest number serves as the marker, so an unknown duration sorts after every known one
    // and SetMax prefers it.
    return std::numeric_limits<TDurationMs>::max();
}

TDurationMs SetMax(TDurationMs &self, const QList<TDurationMs> &Values)
{
    // The old value of self takes no part in the comparison; it stays only when the list is empty.
    if (!Values.isEmpty())
        self = *std::max_element(Values.begin(), Values.end());
    return self;
}

// The result is Value - self, not the other way round: self 2000 with Value 5000 becomes 3000. An
// unknown self stays unknown.
TDurationMs SubtractFrom(TDurationMs &self, TDurationMs Value)
{
    if (!IsUnknown(self)) // wraps like the original's 64-bit arithmetic instead of trapping
        self = static_cast<TDurationMs>(static_cast<quint64>(Value) - static_cast<quint64>(self));
    return self;
}

TDurationMs Plus(const TDurationMs &self, TDurationMs Value)
{
    // Tested before the sum, or the marker plus a negative value would look like a real duration.
    if (IsUnknown(self) || IsUnknown(Value))
        return Unknown();
    TDurationMs result = 0;
    // A sum can leave the range only in the direction of Value: upwards it becomes unknown,
    // downwards the smallest number.
    if (__builtin_add_overflow(self, Value, &result))
        return Value > 0 ? Unknown() : std::numeric_limits<TDurationMs>::min();
    return result;
}

TDurationMs Minus(const TDurationMs &self, TDurationMs Value)
{
    if (IsUnknown(self) || IsUnknown(Value))
        return Unknown();
    TDurationMs result = 0;
    // Taking away a negative Value goes upwards, so the test is the reverse of that in Plus.
    if (__builtin_sub_overflow(self, Value, &result))
        return Value < 0 ? Unknown() : std::numeric_limits<TDurationMs>::min();
    return result;
}

bool ReadParamSec(TDurationMs &self, const QString &ID, const QString &Param, const QString &Value,
                  double Default)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    double seconds = 0;
    // Value and Default are both seconds: "1.5" gives 1500 ms.
    FromSec(self, TDoubleTypeHelper::FromString(seconds, Value, Default));
    return true;
}

void WriteParamSec(const TDurationMs &self, QStringList &SL, const QString &ID, double Default)
{
    if (static_cast<double>(self) != Default)
        AppendLine(SL, ID, TDoubleTypeHelper::ToString(ToSec(self)));
}

} // namespace TDurationMsTypeHelper

// --- conversion helpers ------------------------------------------------------
namespace {

char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Ordinal comparison with the ASCII letters folded to upper case.
int CompareAsciiIgnoreCase(QStringView a, QStringView b)
{
    // Folding to capitals decides where the characters between 'Z' and 'a' sort: '_' (0x5F) comes
    // after every letter, since 'b' counts as 'B' (0x42).
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(a[i].unicode()), y = AsciiUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Alike as far as both go, so the shorter text comes first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QCollator UserCollator(Qt::CaseSensitivity sensitivity)
{
    QCollator collator(UserLocale());
    collator.setCaseSensitivity(sensitivity);
    return collator;
}

int SignOf(int v)
{
    // A collator may return any positive or negative number; callers get exactly -1, 0 or 1.
    return (v > 0) - (v < 0);
}

// Stands in for an escaped delimiter while SplitText cuts. A text split with Escaped must not hold
// this character itself, or it would come back as the delimiter.
constexpr QChar GroupSeparator(29);

} // namespace

qsizetype TStringTypeHelper::Length(const QString &self)
{
    return self.size();
}

QString TStringTypeHelper::Left(const QString &self, qsizetype N)
{
    // QString::left returns the whole text for a negative count, so such counts are caught first;
    // the same goes for right.
    return N <= 0 ? QString() : self.left(N);
}

QString TStringTypeHelper::Right(const QString &self, qsizetype N)
{
    return N <= 0 ? QString() : self.right(N);
}

QString TStringTypeHelper::Substring(const QString &self, qsizetype Index, qsizetype Count)
{
    if (Count <= 0 || Index >= self.size())
        return {};
    // A start before the text uses up part of the count: Index -2 with Count 5 gives the first 3
    // characters.
    if (Index < 0) {
        Count += Index;
        Index = 0;
    }
    return Count <= 0 ? QString() : self.mid(Index, Count);
}

QString TStringTypeHelper::CopyFrom(const QString &self, qsizetype Index)
{
    return Substring(self, Index, self.size());
}

QString TStringTypeHelper::CopyRange(const QString &self, qsizetype From, qsizetype To)
{
    // From and To count from 1 and both belong to the range: 2 to 4 of "abcdef" is Substring(1,
    // 3), "bcd".
    return Substring(self, From - 1, To - From + 1);
}

qsizetype TStringTypeHelper::IndexOf(const QString &self, const QString &Sub)
{
    // Qt would find an empty text at position 0; here it is never found, just as in Contains.
    return Sub.isEmpty() ? -1 : self.indexOf(Sub);
}

bool TStringTypeHelper::Contains(const QString &self, const QString &Sub, bool CaseSensitive)
{
    if (Sub.isEmpty())
        return false;
    if (CaseSensitive)
        return self.contains(Sub);
    // Both sides are lowered by the rules of the user's language, so letters outside ASCII match
    // as well, unlike in SameText.
    const QLocale locale = UserLocale();
    return locale.toLower(self).contains(locale.toLower(Sub));
}

bool TStringTypeHelper::StartsWith(const QString &self, const QString &Value, bool IgnoreCase)
{
    // An empty Value counts as no start at all, even of an empty text.
    if (self.isEmpty() || Value.isEmpty() || Value.size() > self.size())
        return false;
    const QStringView start = QStringView(self).left(Value.size());
    // Compares code units, folding ASCII letters only; EndsWith goes by the user's collation
    // instead.
    return IgnoreCase ? CompareAsciiIgnoreCase(start, Value) == 0 : start == Value;
}

bool TStringTypeHelper::EndsWith(const QString &self, const QString &Value)
{
    if (Value.isEmpty() || Value.size() > self.size())
        return false;
    // The collation decides what is equal, but only over as many characters as Value has.
    return UserCollator(Qt::CaseSensitive).compare(QStringView(self).right(Value.size()), Value) ==
           0;
}

bool TStringTypeHelper::EndsWith(const QString &self, const QString &Value, bool IgnoreCase)
{
    if (!IgnoreCase)
        return EndsWith(self, Value);
    if (Value.size() > self.size())
        return false;
    return UserCollator(Qt::CaseInsensitive)
               .compare(QStringView(self).right(Value.size()), Value) == 0;
}

bool TStringTypeHelper::InArray(const QString &self, const QStringList &Values)
{
    return std::any_of(Values.begin(), Values.end(),
                       [&](const QString &v) { return SameText(self, v); });
}

int TStringTypeHelper::CompareStart(const QString &self, const QString &Value, bool IgnoreCase)
{
    // An empty text sorts before any other, and two empty ones are equal.
    if (self.isEmpty() || Value.isEmpty())
        return int(!self.isEmpty()) - int(!Value.isEmpty());
    // Only the common length is compared, so "abc" and "ab" give 0.
    const qsizetype n = std::min(self.size(), Value.size());
    const QCollator collator = UserCollator(IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return SignOf(collator.compare(QStringView(self).left(n), QStringView(Value).left(n)));
}

int TStringTypeHelper::CompareVersion(const QString &self, const QString &Value)
{
    if (SameText(self, Value))
        return 0;
    const auto numbers = [](const QString &text) {
        QStringList pieces;
        // Empty pieces are dropped, so "1..2" reads like "1.2".
        TStringsTypeHelper::SplitText(pieces, text, QStringLiteral("."), false, false, false);
        QList<qint64> result;
        for (const QString &piece : pieces) {
            bool ok = false;
            const qint64 n = piece.toLongLong(&ok);
            // A piece that is no number counts as 0: "1.x" equals "1.0".
            result << (ok ? n : 0);
        }
        return result;
    };
    const QList<qint64> a = numbers(self), b = numbers(Value);
    // Numbers are compared, not characters, so "1.10" is above "1.9". Parts that only one side has
    // are ignored: "1.2" and "1.2.5" give 0.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

QString TStringTypeHelper::ToLower(const QString &self)
{
    return UserLocale().toLower(self);
}

QString TStringTypeHelper::ToUpper(const QString &self)
{
    return UserLocale().toUpper(self);
}

QString TStringTypeHelper::Capitalize(const QString &self)
{
    if (self.isEmpty())
        return self;
    // The first character may be a surrogate pair.
    const qsizetype first = self.at(0).isHighSurrogate() && self.size() > 1 ? 2 : 1;
    // The rest keeps its case: "aBC" gives "ABC".
    return UserLocale().toUpper(self.left(first)) + self.mid(first);
}

QString TStringTypeHelper::Replace(const QString &self, const QString &Old, const QString &New)
{
    // With an empty search text QString::replace would insert New around every character.
    if (Old.isEmpty())
        return self;
    QString result = self;
    return result.replace(Old, New, Qt::CaseSensitive);
}

QString TStringTypeHelper::RegExReplace(const QString &self, const QString &Pattern,
                                        const QString &Replacement)
{
    const QRegularExpression re(Pattern);
    // Matching with an invalid pattern would only find nothing, so the mistake is reported with
    // its position.
    if (!re.isValid())
        throw ERegularExpressionError(QStringLiteral("Invalid regular expression \"%1\": %2 at %3")
                                          .arg(Pattern, re.errorString())
                                          .arg(re.patternErrorOffset()));
    // Empty matches are not allowed: only matches of at least one character count.
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(self);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The pattern "x*" also matches the empty places in "axb"; passing them over replaces only
        // the x.
        if (m.capturedLength() == 0)
            continue;
        result += QStringView(self).mid(last, m.capturedStart() - last);
        // Inserted as it stands: a group reference such as "\1" is not expanded.
        result += Replacement;
        last = m.capturedEnd();
    }
    // The rest after the last match, or the whole text when there was none.
    result += QStringView(self).mid(last);
    return result;
}

QString TStringTypeHelper::Unquote(const QString &self, QChar Ch)
{
    QString result = self;
    // Each end is looked at by itself, and at most one character goes from each: a text with only
    // an opening quote loses just that one.
    if (result.startsWith(Ch))
        result.remove(0, 1);
    if (result.endsWith(Ch))
        result.chop(1);
    return result;
}

QString TStringTypeHelper::Quote(const QString &self, QChar Ch)
{
    // Quotes at the ends are taken off first, so quoting twice changes nothing. Quotes inside the
    // text stay as they are.
    return Ch + Unquote(self, Ch) + Ch;
}

QString TStringTypeHelper::Shorten(const QString &self, qsizetype MaxLength)
{
    if (self.size() <= MaxLength)
        return self;
    // MaxLength covers the kept characters without the dots: 10 keeps 5 from each end, 13
    // characters in all. A negative length leaves only the dots.
    const qsizetype half = std::max<qsizetype>(MaxLength / 2, 0);
    return self.left(half) + QStringLiteral("...") + self.right(half);
}

QString RandomText(int Length, bool MixedCase)
{
    auto *random = QRandomGenerator::global();
    const auto letter = [&] {
        // With MixedCase a coin toss picks small or capital for each letter.
        const char16_t base = MixedCase && random->bounded(2) == 0 ? u'a' : u'A';
        // bounded(24) gives 0 to 23, so the letters run from A to X.
        return QChar(char16_t(base + random->bounded(24)));
    };
    QString result;
    result.reserve(std::max(Length, 0));
    for (int i = 0; i < Length; ++i) {
        // The first character is always a letter; after it letters and digits are equally likely.
        if (i == 0 || random->bounded(2) == 0)
            result += letter();
        else
            result += QChar(char16_t(u'0' + random->bounded(10)));
    }
    return result;
}

QString JoinStrings(const QStringList &Values, const QString &Delim, bool Escape)
{
    return TStringsTypeHelper::JoinText(Values, Delim, Escape);
}

// ---- Lists

QStringList &TStringsTypeHelper::SplitText(QStringList &self, const QString &Text,
                                           const QString &Delim, bool Trim, bool KeepEmpty,
                                           bool Escaped)
{
    // Text and Delim are references, so neither may be an item of self: it would be gone after
    // this line.
    self.clear();
    QString rest = Text;
    if (Escaped)
        rest.replace(u'\\' + Delim, QString(GroupSeparator));
    const auto add = [&](QString piece) {
        // Trimmed before the held delimiters return, so an escaped blank survives as a delimiter.
        // Whether a piece is empty is decided only afterwards.
        if (Trim)
            piece = TStringTypeHelper::Trim(piece);
        if (Escaped)
            piece.replace(GroupSeparator, Delim);
        if (!piece.isEmpty() || KeepEmpty)
            self << piece;
    };
    qsizetype from = 0;
    // An empty delimiter cuts nothing, and the whole text is one piece; searching for it would
    // never move on.
    if (!Delim.isEmpty()) {
        for (qsizetype at; (at = rest.indexOf(Delim, from)) >= 0; from = at + Delim.size())
            add(rest.mid(from, at - from));
    }
    // The piece after the last delimiter: with KeepEmpty "a," gives "a" and an empty item, and an
    // empty text gives one empty item.
    add(rest.mid(from));
    return self;
}

QString TStringsTypeHelper::JoinText(const QStringList &self, const QString &Delim, bool Escape)
{
    QString result;
    for (qsizetype i = 0; i < self.size(); ++i) {
        if (i > 0)
            result += Delim;
        // A delimiter inside an item gets a backslash, so that SplitText with Escaped does not cut
        // there: "a,b" and "c" become "a\,b,c".
        result +=
            Escape && !Delim.isEmpty() ? QString(self[i]).replace(Delim, u'\\' + Delim) : self[i];
    }
    return result;
}

bool TStringsTypeHelper::IsEmpty(const QStringList &self)
{
    return self.isEmpty();
}

void TStringsTypeHelper::DeleteEmpty(QStringList &self)
{
    // Runs from the end, so that a removal does not shift the items still to be looked at.
    for (qsizetype i = self.size() - 1; i >= 0; --i)
        if (self[i].isEmpty())
            self.removeAt(i);
}

void TStringsTypeHelper::TrimAll(QStringList &self)
{
    for (QString &item : self)
        item = TStringTypeHelper::Trim(item);
}

void TStringsTypeHelper::LowerCaseAll(QStringList &self)
{
    const QLocale locale = UserLocale();
    for (QString &item : self)
        item = locale.toLower(item);
}

void TStringsTypeHelper::SortReverse(QStringList &self)
{
    const QCollator collator = UserCollator(Qt::CaseSensitive);
    // Items that the collation takes for equal keep their order, which reversing a sorted list
    // would turn round.
    std::stable_sort(self.begin(), self.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) > 0;
    });
}

QString TStringsTypeHelper::TextNoLastBreak(const QStringList &self)
{
    QString text = Text(self);
    // Text() ends every line with CR LF, so the last CR belongs to the final break. An empty list
    // has none and stays empty.
    const qsizetype lastCR = text.lastIndexOf(u'\r');
    if (lastCR >= 0)
        text.truncate(lastCR);
    return text;
}

// ---- 64-bit display texts

namespace {
// Rounded to two decimals first (ties to even), so that the locale's
// formatting has no rounding of its own left to do.
QString TwoDecimalsGrouped(double value)
{
    return UserLocale().toString(std::nearbyint(value * 100) / 100, 'f', 2);
}
} // namespace

QString TInt64TypeHelper::ToStringGrouped(const qint64 &self)
{
    return UserLocale().toString(self);
}

QString TInt64TypeHelper::ToKBString(const qint64 &self)
{
    // A kilobyte has 1024 bytes here: 1536 gives 1.5, shown with two decimals.
    return TwoDecimalsGrouped(double(self) / 1024);
}

QString TInt64TypeHelper::ToMBString(const qint64 &self)
{
    return TwoDecimalsGrouped(double(self) / 1024 / 1024);
}

// ---- Variants

int TVariantRelationshipTypeHelper::ToCompareResult(const TVariantRelationship &self)
{
    switch (self) {
    case TVariantRelationship::vrGreaterThan:
        return 1;
    case TVariantRelationship::vrEqual:
        return 0;
    // Everything that is neither greater nor equal lands here.
    default:
        return -1;
    }
}

bool IsNumericVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    // Texts, Booleans and unsigned 64-bit numbers land here, so CompareVariants compares them as
    // texts.
    default:
        return false;
    }
}

int CompareVariants(const QVariant &A, const QVariant &B)
{
    try {
        // Only the type of A decides, and B is converted to suit. Swapping a number and a text can
        // therefore change the way they are compared.
        if (IsNumericVariant(A)) {
            const double a = VarToDouble(A), b = VarToDouble(B);
            // From 1 upwards this is smaller than the gap between neighbouring doubles, so only
            // identical values are equal. Near 0 the fixed 1e-16 takes tiny differences for equal.
            const double epsilon = std::max(1e-16, 1e-16 * std::min(std::fabs(a), std::fabs(b)));
            if (std::fabs(a - b) <= epsilon)
                return 0;
            return a < b ? -1 : 1;
        }
        return CompareAsciiIgnoreCase(VarToText(A), VarToText(B));
    } catch (const EVariantTypeCastError &) {
        // A value that cannot be converted ranks equal to whatever it is compared with, instead of
        // stopping the caller.
        return 0;
    }
}

// ---- Wave format

void TWaveFormatTypeHelper::Clear(WAVEFORMATEX &self)
{
    self = WAVEFORMATEX{};
}

void TWaveFormatTypeHelper::Init(WAVEFORMATEX &self, quint16 Channels, quint16 BitsPerSample,
                                 quint32 SampleRate)
{
    self.wFormatTag = 1; // PCM
    self.nChannels = Channels;
    self.wBitsPerSample = BitsPerSample;
    self.nSamplesPerSec = SampleRate;
    self.cbSize = 0;
    // Must come last, as it works from the fields set above.
    Update(self);
}

void TWaveFormatTypeHelper::Update(WAVEFORMATEX &self)
{
    // To be called after any change of channels, bits or rate. Two channels of 16 bits at 44100
    // give a block of 4 bytes and 176400 bytes a second. Bits are divided first, so only whole
    // bytes per sample count.
    self.nBlockAlign = quint16(self.nChannels * (self.wBitsPerSample / 8));
    self.nAvgBytesPerSec = quint32(self.nBlockAlign) * self.nSamplesPerSec;
}

bool TWaveFormatTypeHelper::SameFormat(const WAVEFORMATEX &self, const WAVEFORMATEX &Other)
{
    // The format tag and the derived sizes are not compared.
    return self.nChannels == Other.nChannels && self.nSamplesPerSec == Other.nSamplesPerSec &&
           self.wBitsPerSample == Other.wBitsPerSample;
}

double TWaveFormatTypeHelper::BytesToMs(const WAVEFORMATEX &self, qint64 Bytes)
{
    // A cleared format has no byte rate; 0 is returned instead of dividing by it.
    if (self.nAvgBytesPerSec == 0)
        return 0;
    // 176400 bytes at 176400 a second give 1000 ms. The product is a 64-bit integer, so Bytes must
    // stay below about 9.2 * 10^15.
    return double(Bytes * 1000) / self.nAvgBytesPerSec;
}

qint64 TWaveFormatTypeHelper::BytesToMsInt(const WAVEFORMATEX &self, qint64 Bytes)
{
    return qint64(std::nearbyint(BytesToMs(self, Bytes)));
}

qint64 TWaveFormatTypeHelper::AlignBytes(const WAVEFORMATEX &self, qint64 Bytes)
{
    // Without a block size there is nothing to align to.
    if (self.nBlockAlign == 0)
        return Bytes;
    // Cuts to whole blocks, so that no position falls between the channels of one sample: 1003
    // bytes with blocks of 4 give 1000.
    return Bytes / self.nBlockAlign * self.nBlockAlign;
}

qint64 TWaveFormatTypeHelper::MsToBytes(const WAVEFORMATEX &self, double Ms)
{
    if (self.nBlockAlign == 0)
        return 0;
    // Rounded before it is aligned, or a position that comes out a hair below a block border would
    // lose a whole block. At 176400 bytes a second and blocks of 4, 10.01 ms give 1765.764, then
    // 1766, then 1764.
    return AlignBytes(self, qint64(std::nearbyint(double(self.nAvgBytesPerSec) * Ms / 1000)));
}

void TWaveFormatTypeHelper::FillSilence(const WAVEFORMATEX &self, void *Buffer, qint64 Count)
{
    // Count is in bytes. Samples of 8 bits are unsigned with their middle at 128, while wider ones
    // are signed and silent at 0.
    if (Count > 0)
        std::memset(Buffer, self.wBitsPerSample == 8 ? 128 : 0, size_t(Count));
}

QString TWaveFormatTypeHelper::ToString(const WAVEFORMATEX &self)
{
    // What the text calls Bitrate is the number of bits per sample.
    return QStringLiteral("Channels: %1, Bitrate: %2, SampleRate: %3")
        .arg(self.nChannels)
        .arg(self.wBitsPerSample)
        .arg(self.nSamplesPerSec);
}

// ---- Events and objects

TNotifyEventWrapper::TNotifyEventWrapper(QObject *Owner, TNotifyEvent Proc)
    : QObject(Owner), FProc(std::move(Proc))
{}

void TNotifyEventWrapper::Event(QObject *Sender)
{
    // Calling an empty std::function would throw, so an event without a procedure does nothing.
    if (FProc)
        FProc(Sender);
}

TNotifyEvent MakeNotifyEvent(QObject *Owner, TNotifyEvent Proc)
{
    // Owner deletes the wrapper as its child, and the QPointer then turns null, so an event kept
    // longer than its owner does nothing. Without an Owner the wrapper is never deleted. Qt wants
    // parent and child on one thread, so call this on Owner's.
    QPointer<TNotifyEventWrapper> wrapper = new TNotifyEventWrapper(Owner, std::move(Proc));
    return [wrapper](QObject *Sender) {
        if (wrapper)
            wrapper->Event(Sender);
    };
}

void DebugOutput(const QString &Text)
{
    std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
    // Written out at once, so the line is not lost if the program ends abruptly.
    std::fflush(stderr);
}
