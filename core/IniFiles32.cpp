/*
 * Reads and edits an INI text held as a list of lines and writes it back sorted. Typed reads parse
 * what StringRead finds by section and key; typed writes end in StringWrite, which checks the line
 * and then replaces, inserts or appends it. Lookups use an index of section lines and a key index
 * for each section, both built on demand by const methods. Code that changes the buffer must
 * update these or call BufferChanged, or lookups answer with wrong lines. Saving sorts the buffer
 * itself, so line numbers do not outlast it.
 */
#include "core/IniFiles32.h"

#include "core/Hooks.h"
#include "core/OVCrypt.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Blanks and control characters around the brackets still make a section line.
bool IsSectionLine(const QString &Line)
{
    const QString t = TStringTypeHelper::Trim(Line);
    // A lone bracket is no section line, while "[]" is one with an empty name.
    return t.size() >= 2 && t.front() == u'[' && t.back() == u']';
}

// Line must have passed IsSectionLine, as sliced needs both brackets. " [ Main ] " gives "Main".
QString SectionName(const QString &Line)
{
    const QString t = TStringTypeHelper::Trim(Line);
    return TStringTypeHelper::Trim(t.sliced(1, t.size() - 2));
}

QString SectionLine(const QString &Section)
{
    return u'[' + Section + u']';
}

// The key of a line; a null string for a line without "=", which no lookup finds.
QStringView KeyOf(const QString &Line)
{
    // The first "=" ends the key: "a=b=c" has the key "a". The view points into Line and lives no
    // longer than it. "=x" has an empty key that is not null.
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QStringView() : QStringView(Line).first(eq);
}

QString ValueOf(const QString &Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

// Whether the key of Line is Ident, for an Ident without "=": the line starts
// with it and "=" follows.
bool LineHasKey(const QString &Line, QStringView Ident)
{
    const qsizetype n = Ident.size();
    // The length is tested before at(n) is read. "ab=1" does not match "a", as "b" stands where
    // "=" should.
    return Line.size() > n && Line.at(n) == u'=' &&
           TStringTypeHelper::SameUnits(QStringView(Line).first(n), Ident);
}

bool HasLineBreak(const QString &Text)
{
    return Text.contains(u'\r') || Text.contains(u'\n');
}

// A storage-format conversion that parses Text into a variable, with Default
// for a text that does not parse.
template <typename T> using TParse = T (*)(T &, const QString &, T);

template <typename T> T Parsed(TParse<T> Parse, const QString &Text, T Default)
{
    T value = Default;
    return Parse(value, Text, Default);
}

// One section of the buffer as the normalised save writes it.
struct TSectionBlock
{
    QString Name;
    QStringList Lines;
    bool Reachable; // its line is found by its name
};

} // namespace

TIniFile32Common::TIniFile32Common(const QString &FileName, TTextEncoding AEncoding,
                                   bool AAutoSaveOnDestroy)
    : FAutoSaveOnDestroy(AAutoSaveOnDestroy), FEncoding(AEncoding)
{
    if (!FileName.isEmpty())
        SetFileName(FileName);
}

TIniFile32Common::~TIniFile32Common()
{
    // No exception may leave a destructor, so a failed save goes to the error reporting.
    try {
        SaveIfChanged();
    } catch (...) {
        Hooks::ExceptionThrow(std::current_exception());
    }
}

void TIniFile32Common::SetFileName(const QString &Value)
{
    if (Value == FFileName)
        return;
    // The buffer and its changes stay; without a name SaveToFile does nothing.
    if (Value.isEmpty()) {
        FFileName.clear();
        return;
    }
    // Must come before the new name is set, or old changes would be written to the new file, and
    // before the load, which replaces the buffer. With automatic saving off they are dropped.
    SaveIfChanged();
    FFileName = Value;
    LoadFromFile();
}

QString TIniFile32Common::Buffer() const
{
    return FFileBuffer.join(QStringLiteral("\r\n"));
}

void TIniFile32Common::LoadFromFile()
{
    TStringsTypeHelper::LoadFromFileUTF8(FFileBuffer, FFileName);
    BufferChanged();
    FChanged = false;
}

// Counts as unchanged, so text loaded this way is not saved automatically until something edits
// it.
void TIniFile32Common::LoadFromString(const QString &Value)
{
    TStringsTypeHelper::SetText(FFileBuffer, Value);
    BufferChanged();
    FChanged = false;
}

void TIniFile32Common::Clear()
{
    FFileBuffer.clear();
    BufferChanged();
    // Unlike a load this is a change: an automatic save writes the emptied buffer.
    FChanged = true;
}

void TIniFile32Common::SaveIfChanged()
{
    if (FAutoSaveOnDestroy && FChanged)
        SaveToFile();
}

void TIniFile32Common::SaveToFile()
{
    SaveToFile(FEncoding);
}

void TIniFile32Common::SaveToFile(TTextEncoding AEncoding)
{
    if (FFileName.isEmpty())
        return;
    NormalizeBuffer();
    const bool Same = LoadTextFile(FFileName) == TStringsTypeHelper::Text(FFileBuffer);
    if (!Same && !TStringsTypeHelper::SaveToFileUTF8(FFileBuffer, FFileName, AEncoding, FOwnerOnly))
        // The settings would be lost without a word: a folder that cannot be
        // made is reported like a file that cannot be created.
        throw EFCreateError(Hooks::GetVarFormat(QStringLiteral("IniFolderNotCreated"),
                                                {QDir::toNativeSeparators(FFileName)}));
    // An unchanged file written before with wider rights is narrowed too.
    QString Reason;
    if (Same && FOwnerOnly && QFileInfo::exists(FFileName) &&
        !TStringsTypeHelper::MakeOwnerOnly(FFileName, Reason))
        throw EFCreateError(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"),
                                                {QDir::toNativeSeparators(FFileName), Reason}));
    // Reached when nothing was thrown: after a failed save the changes still count, and a later
    // automatic save tries again.
    FChanged = false;
}

void TIniFile32Common::NormalizeBuffer()
{
    // The order follows the default locale, so the same settings may be sorted differently on
    // another system.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    };

    // Every section line heads its own block, so a name that occurs twice
    // keeps both blocks' lines. A section line with blanks around or inside its
    // brackets is written under its trimmed name; its lines are dropped, as no
    // lookup could ever reach them.
    std::vector<TSectionBlock> blocks;
    // Empty lines and lines before the first section line are dropped here.
    for (const QString &line : std::as_const(FFileBuffer)) {
        if (IsSectionLine(line)) {
            const QString name = SectionName(line);
            // "[ Main ]" is not equal to "[Main]" and so is not reachable.
            blocks.push_back({name, {}, line == SectionLine(name)});
        } else if (!blocks.empty() && blocks.back().Reachable && !line.isEmpty()) {
            blocks.back().Lines.append(line);
        }
    }
    // Nor may such an empty block come to stand before a section of its name
    // and hide it, so it is only kept when no other block bears that name.
    QSet<QString> names;
    // A separate pass, as the reachable block of a name may come after the unreachable one.
    for (const TSectionBlock &block : blocks)
        if (block.Reachable)
            names.insert(block.Name.toCaseFolded());
    std::erase_if(blocks, [&names](const TSectionBlock &block) {
        if (block.Reachable)
            return false;
        const QString key = block.Name.toCaseFolded();
        const bool taken = names.contains(key);
        // Of several unreachable blocks with one name, one uses it up and stays, if no reachable
        // block has it.
        names.insert(key);
        return taken;
    });
    // Stable, so of two sections with the same name the one found first before the save is still
    // first after it.
    std::stable_sort(
        blocks.begin(), blocks.end(),
        [&less](const TSectionBlock &a, const TSectionBlock &b) { return less(a.Name, b.Name); });

    QStringList result;
    for (TSectionBlock &block : blocks) {
        // StringWrite counts on this empty line between sections when it adds a key.
        if (!result.isEmpty())
            result.append(QString());
        result.append(SectionLine(block.Name));
        std::stable_sort(block.Lines.begin(), block.Lines.end(), less);
        result.append(block.Lines);
    }
    FFileBuffer = std::move(result);
    BufferChanged();
}

// To be called whenever lines move without the indexes being adjusted. FSectionLines keeps its old
// content until the rebuild and must not be read while FSectionIndexValid is false.
void TIniFile32Common::BufferChanged()
{
    FSectionIndexValid = false;
    FKeyIndexes.clear();
}

void TIniFile32Common::BuildSectionIndex() const
{
    FSectionLines.clear();
    FSectionIndex.clear();
    // Going down the buffer leaves FSectionLines in ascending order, which the binary searches
    // need. The hash key is the whole folded line with its brackets, so "[ Main ]" is stored as "[
    // main ]" and a search for "Main" misses it.
    for (qsizetype i = 0; i < FFileBuffer.size(); ++i)
        if (IsSectionLine(FFileBuffer.at(i))) {
            // A name that comes again is found at its first section line.
            const QString key = FFileBuffer.at(i).toCaseFolded();
            if (!FSectionIndex.contains(key))
                FSectionIndex.insert(key, qsizetype(FSectionLines.size()));
            FSectionLines.push_back(i);
        }
    FKeyIndexes.assign(FSectionLines.size(), std::nullopt);
    FSectionIndexValid = true;
}

qsizetype TIniFile32Common::SectionOfLine(qsizetype At) const
{
    return qsizetype(std::lower_bound(FSectionLines.begin(), FSectionLines.end(), At) -
                     FSectionLines.begin()) -
           1;
}

// Needs a valid section index. Offsets count from the section line, so adding or removing lines in
// other sections leaves them right.
const TIniFile32Common::TSectionKeys &TIniFile32Common::KeyIndex(qsizetype Section) const
{
    std::optional<TSectionKeys> &Index = FKeyIndexes[size_t(Section)];
    if (!Index) {
        Index.emplace();
        const qsizetype start = FSectionLines[size_t(Section)];
        const qsizetype end = SectionEnd(start);
        Index->First.reserve(end - start);
        for (qsizetype i = start + 1; i < end; ++i) {
            const QStringView key = KeyOf(FFileBuffer.at(i));
            if (key.isNull())
                continue;
            const QString name = key.toString();
            // The first line of a repeated key wins, as it would in a scan from the top.
            if (!Index->First.contains(name))
                Index->First.insert(name, i - start);
        }
        Index->Last = end - 1 - start;
    }
    return *Index;
}

void TIniFile32Common::KeyLineInserted(qsizetype At, const QString &Line)
{
    const qsizetype section = SectionOfLine(At);
    // A key index not built yet needs no update; it will be made from the changed buffer.
    if (section < 0 || !FKeyIndexes[size_t(section)])
        return;
    TSectionKeys &Index = *FKeyIndexes[size_t(section)];
    const qsizetype offset = At - FSectionLines[size_t(section)];
    // New keys go to the end of their section: the others rarely move.
    if (offset <= Index.Last)
        for (qsizetype &first : Index.First)
            if (first >= offset)
                ++first;
    ++Index.Last;
    const QStringView key = KeyOf(Line);
    if (key.isNull())
        return;
    // A key new to the hash starts at 0, which no key line can have since offset 0 is the section
    // line. A repeated key keeps the smaller offset.
    qsizetype &first = Index.First[key.toString()];
    if (first == 0 || first > offset)
        first = offset;
}

// Drops the keys of one section, to be rebuilt at its next lookup; the other sections keep theirs.
void TIniFile32Common::KeyIndexDropped(qsizetype At)
{
    if (const qsizetype section = SectionOfLine(At); section >= 0)
        FKeyIndexes[size_t(section)].reset();
}

void TIniFile32Common::InsertLine(qsizetype At, const QString &Line)
{
    // A new section line splits a section in two, so the indexes are dropped rather than adjusted.
    if (IsSectionLine(Line))
        BufferChanged();
    FFileBuffer.insert(At, Line);
    if (!FSectionIndexValid)
        return;
    // The section lines from At on move down by one.
    for (auto it = std::lower_bound(FSectionLines.begin(), FSectionLines.end(), At);
         it != FSectionLines.end(); ++it)
        ++*it;
    KeyLineInserted(At, Line);
}

void TIniFile32Common::RemoveLine(qsizetype At)
{
    if (IsSectionLine(FFileBuffer.at(At)))
        BufferChanged();
    FFileBuffer.removeAt(At);
    if (!FSectionIndexValid)
        return;
    for (auto it = std::upper_bound(FSectionLines.begin(), FSectionLines.end(), At);
         it != FSectionLines.end(); ++it)
        --*it;
    // Works even if the next section line has moved up to At, since SectionOfLine looks strictly
    // above At.
    KeyIndexDropped(At);
}

void TIniFile32Common::ReplaceLine(qsizetype At, const QString &Line)
{
    // A new value under the same key moves no line and leaves both indexes right; a changed key
    // costs one section's key index, a section line costs everything.
    if (IsSectionLine(FFileBuffer.at(At)) || IsSectionLine(Line))
        BufferChanged();
    else if (FSectionIndexValid && KeyOf(FFileBuffer.at(At)) != KeyOf(Line))
        KeyIndexDropped(At);
    FFileBuffer[At] = Line;
}

// Requires that FindSection has just failed for this name.
void TIniFile32Common::AppendSection(const QString &Section, const QString &Line)
{
    if (!FFileBuffer.isEmpty())
        FFileBuffer.append(QString());
    const QString header = SectionLine(Section);
    FFileBuffer.append(header);
    FFileBuffer.append(Line);
    if (!FSectionIndexValid)
        return;
    // Not found by name before, so the new section line is the first of its name.
    FSectionIndex.insert(header.toCaseFolded(), qsizetype(FSectionLines.size()));
    // The header is the last line but one, below the other section lines, so the ascending order
    // holds.
    FSectionLines.push_back(FFileBuffer.size() - 2);
    FKeyIndexes.emplace_back();
}

qsizetype TIniFile32Common::FindSection(const QString &Section) const
{
    if (!FSectionIndexValid)
        BuildSectionIndex();
    // The folded line is made in a text kept for it (lookups come by the
    // thousand); ASCII folds in place as the general folding would fold it.
    FFoldScratch.resize(0);
    FFoldScratch += u'[';
    FFoldScratch += Section;
    FFoldScratch += u']';
    bool ascii = true;
    for (QChar &c : FFoldScratch) {
        ascii = ascii && c.unicode() < 0x80;
        // Setting bit 0x20 makes the small letter: "A" 0x41 becomes "a" 0x61.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() | 0x20);
    }
    if (!ascii)
        FFoldScratch = FFoldScratch.toCaseFolded();
    const auto found = FSectionIndex.constFind(FFoldScratch);
    // The hash holds the section's place in FSectionLines, not its line number, so moved lines do
    // not touch the hash.
    return found == FSectionIndex.cend() ? -1 : FSectionLines[size_t(found.value())];
}

// Gives the line after the section's last, its closing empty line included: the next section line
// or the end of the buffer.
qsizetype TIniFile32Common::SectionEnd(qsizetype SectionLine) const
{
    if (!FSectionIndexValid)
        BuildSectionIndex();
    const auto next = std::upper_bound(FSectionLines.begin(), FSectionLines.end(), SectionLine);
    return next == FSectionLines.end() ? FFileBuffer.size() : *next;
}

qsizetype TIniFile32Common::FindKey(const QString &Section, const QString &Ident) const
{
    return FindKeyAfter(FindSection(Section), Ident);
}

qsizetype TIniFile32Common::FindKeyAfter(qsizetype SectionLine, const QString &Ident) const
{
    // A key never holds "=": a line's key ends at its first one.
    if (SectionLine < 0 || Ident.isEmpty() || Ident.contains(u'='))
        return -1;
    if (!FSectionIndexValid)
        BuildSectionIndex();
    const qsizetype section = SectionOfLine(SectionLine + 1);
    // SectionLine need not be a section line; if it is not, the plain scan below starts after it.
    if (section >= 0 && FSectionLines[size_t(section)] == SectionLine) {
        const TSectionKeys &Index = KeyIndex(section);
        const auto found = Index.First.constFind(Ident);
        return found == Index.First.cend() ? -1 : SectionLine + found.value();
    }
    const qsizetype end = SectionEnd(SectionLine);
    for (qsizetype i = SectionLine + 1; i < end; ++i)
        if (LineHasKey(FFileBuffer.at(i), Ident))
            return i;
    return -1;
}

bool TIniFile32Common::HasSection(const QString &Section) const
{
    return FindSection(Section) >= 0;
}

bool TIniFile32Common::HasKey(const QString &Section, const QString &Ident) const
{
    return FindKey(Section, Ident) >= 0;
}

bool TIniFile32Common::ValueExists(const QString &Section, const QString &Ident) const
{
    return HasKey(Section, Ident);
}

void TIniFile32Common::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    // A name that occurs twice is listed twice, which lets DeleteSections remove both.
    for (const QString &line : FFileBuffer)
        if (IsSectionLine(line))
            Strings.append(SectionName(line));
}

// Lines without "=" stay in, so names and values made from this list match by position.
QStringList TIniFile32Common::SectionLines(const QString &Section) const
{
    QStringList lines;
    const qsizetype start = FindSection(Section);
    if (start < 0)
        return lines;
    const qsizetype end = SectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i)
        if (!FFileBuffer.at(i).isEmpty())
            lines.append(FFileBuffer.at(i));
    return lines;
}

void TIniFile32Common::ReadSectionNames(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    for (const QString &line : SectionLines(Section))
        Strings.append(KeyOf(line).toString());
}

void TIniFile32Common::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    for (const QString &line : SectionLines(Section))
        Strings.append(ValueOf(line));
}

void TIniFile32Common::DeleteKey(const QString &Section, const QString &Ident)
{
    const qsizetype i = FindKey(Section, Ident);
    if (i < 0)
        return;
    RemoveLine(i);
    FChanged = true;
}

void TIniFile32Common::DeleteSection(const QString &Section)
{
    const qsizetype start = FindSection(Section);
    if (start < 0)
        return;
    // Takes the closing empty line along; below, one is put back unless the section stood at the
    // top, so that its neighbours stay apart.
    FFileBuffer.remove(start, SectionEnd(start) - start);
    if (start > 0)
        FFileBuffer.insert(start, QString());
    BufferChanged();
    FChanged = true;
}

void TIniFile32Common::DeleteSections(const QString &StartsWith)
{
    // The names are collected first because each deletion changes the buffer.
    QStringList names;
    ReadSections(names);
    for (const QString &name : std::as_const(names))
        if (name.startsWith(StartsWith, Qt::CaseInsensitive))
            DeleteSection(name);
}

void TIniFile32Common::CopySection(const QString &FromSection, const QString &ToSection)
{
    if (!HasSection(FromSection))
        return;
    // Both lists are read before the first write, which could move lines. Keys already in
    // ToSection are overwritten and its others stay; a line without "=" has an empty name, which
    // StringWrite skips.
    QStringList names;
    QStringList values;
    ReadSectionNames(FromSection, names);
    ReadSectionValues(FromSection, values);
    for (qsizetype i = 0; i < names.size(); ++i)
        StringWrite(ToSection, names.at(i), values.at(i));
    FChanged = true;
}

void TIniFile32Common::MoveSection(const QString &FromSection, const QString &ToSection)
{
    // Both names finding the same section (they differ in case only) would
    // copy it onto itself and then delete it.
    const qsizetype from = FindSection(FromSection);
    if (from >= 0 && from == FindSection(ToSection))
        return;
    CopySection(FromSection, ToSection);
    DeleteSection(FromSection);
}

bool TIniFile32Common::CopyKey(const QString &Section, const QString &Ident,
                               const QString &NewSction, const QString &NewIdent, bool IfNotExists)
{
    return MoveKey(Section, Ident, NewSction, NewIdent, IfNotExists, true);
}

bool TIniFile32Common::MoveKey(const QString &Section, const QString &Ident,
                               const QString &NewSction, const QString &NewIdent, bool IfNotExists,
                               bool KeepOld)
{
    const qsizetype from = FindKey(Section, Ident);
    if (from < 0)
        return false;
    const qsizetype to = FindKey(NewSction, NewIdent);
    if (IfNotExists && to >= 0)
        return false;
    // Moving a key onto itself would write it and then delete it.
    if (to == from)
        return true;
    // The value is taken before the write, which may move lines; for the same reason DeleteKey
    // looks the old key up again instead of using from.
    StringWrite(NewSction, NewIdent, ValueOf(FFileBuffer.at(from)));
    if (!KeepOld)
        DeleteKey(Section, Ident);
    return true;
}

bool TIniFile32Common::RenameKey(const QString &Section, const QString &Ident,
                                 const QString &NewIdent, const QString &ValuePrefix,
                                 const QString &ValueSuffix)
{
    qsizetype from = FindKey(Section, Ident);
    if (from < 0)
        return false;
    const QString line =
        NewIdent + u'=' + ValuePrefix + ValueOf(FFileBuffer.at(from)) + ValueSuffix;
    // Checked before anything is changed, so a refused name leaves both keys as they were.
    CheckOneLine(Section, NewIdent, line);
    const qsizetype other = FindKey(Section, NewIdent);
    if (other >= 0 && other != from) {
        RemoveLine(other);
        if (other < from)
            --from;
    }
    ReplaceLine(from, line);
    FChanged = true;
    return true;
}

bool TIniFile32Common::EncryptKey(const QString &Section, const QString &Ident,
                                  const QString &NewIdent)
{
    const qsizetype i = FindKey(Section, Ident);
    if (i < 0)
        return false;
    const QString scrambled = EncryptText(ValueOf(FFileBuffer.at(i)));
    // The old key goes first: with the same name, deleting after the write would remove the new
    // value.
    DeleteKey(Section, Ident);
    StringWrite(Section, NewIdent.isEmpty() ? Ident : NewIdent, scrambled);
    return true;
}

QString TIniFile32Common::StringRead(const QString &Section, const QString &Ident) const
{
    return StringRead(Section, Ident, QString());
}

QString TIniFile32Common::StringRead(const QString &Section, const QString &Ident,
                                     const QString &Default) const
{
    QString wanted = Ident;
    if (Ident.contains(u'|')) {
        // "New|Old" reads New if the section has such a line, even an empty one, which gives
        // Default; Old is tried when New has no line.
        FSplitStrings = Ident.split(u'|');
        const auto found = std::find_if(FSplitStrings.cbegin(), FSplitStrings.cend(),
                                        [&](const QString &key) { return HasKey(Section, key); });
        if (found == FSplitStrings.cend())
            return Default;
        wanted = *found;
    }
    const qsizetype i = FindKey(Section, wanted);
    if (i < 0)
        return Default;
    const QString value = ValueOf(FFileBuffer.at(i));
    // An empty value reads as Default, so a caller who must tell it from a missing key asks
    // HasKey.
    return value.isEmpty() ? Default : value;
}

void TIniFile32Common::CheckOneLine(const QString &Section, const QString &Ident,
                                    const QString &Line)
{
    // The value itself stays out of the message: it may be a password.
    if (HasLineBreak(Section) || HasLineBreak(Line))
        throw EIniFileError(Hooks::GetVarFormat(QStringLiteral("IniLineBreak"), {Ident, Section}));
    // A section is saved under its trimmed name, without the lines that were
    // found under the untrimmed one: they would be lost at the next save.
    if (TStringTypeHelper::Trim(Section) != Section)
        throw EIniFileError(Hooks::GetVarFormat(QStringLiteral("IniSectionBlankEdge"), {Section}));
    // A key ends at its first "=": the rest would read back as another key's value.
    if (Ident.contains(u'='))
        throw EIniFileError(
            Hooks::GetVarFormat(QStringLiteral("IniKeyWithEquals"), {Ident, Section}));
    // "|" separates the alternative names a key is read under.
    if (Ident.contains(u'|'))
        throw EIniFileError(Hooks::GetVarFormat(QStringLiteral("IniKeyWithBar"), {Ident, Section}));
    // The key "[x" with the value "y]" would make the line "[x=y]", a section line.
    if (IsSectionLine(Line))
        throw EIniFileError(
            Hooks::GetVarFormat(QStringLiteral("IniKeyLikeSection"), {Ident, Section}));
}

void TIniFile32Common::StringWrite(const QString &Section, const QString &Ident,
                                   const QString &Value)
{
    if (Ident.isEmpty())
        return;
    const QString line = Ident + u'=' + Value;
    CheckOneLine(Section, Ident, line);

    const qsizetype start = FindSection(Section);
    if (start < 0) {
        AppendSection(Section, line);
    } else if (const qsizetype i = FindKeyAfter(start, Ident); i >= 0) {
        ReplaceLine(i, line);
    } else {
        // With the section line at 4 and the next at 8 the key goes in at 7. If the next is at 5,
        // end - 1 would be the section line itself, so start + 1 is taken.
        const qsizetype end = SectionEnd(start);
        // Before the empty line that separates a normalised section from the next.
        const qsizetype at = end == FFileBuffer.size() ? end : std::max(start + 1, end - 1);
        InsertLine(at, line);
    }
    // Set even when the value is the same; SaveToFile compares the texts and then skips the write.
    FChanged = true;
}

qint32 TIniFile32Common::IntegerRead(const QString &Section, const QString &Ident,
                                     qint32 Default) const
{
    QString text = StringRead(Section, Ident);
    // "0x1F" is handed on as "$1F"; a bare "0x" is left as it is.
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = u'$' + text.mid(2);
    return Parsed<qint32>(&TIntegerTypeHelper::FromString, text, Default);
}

void TIniFile32Common::IntegerWrite(const QString &Section, const QString &Ident, qint32 Value)
{
    StringWrite(Section, Ident, TIntegerTypeHelper::ToString(Value));
}

bool TIniFile32Common::BooleanRead(const QString &Section, const QString &Ident, bool Default) const
{
    // The default goes in as text, so a missing key takes the same way through the parser.
    bool value = Default;
    return TBooleanTypeHelper::FromString(
        value, StringRead(Section, Ident, TBooleanTypeHelper::ToString(Default)));
}

void TIniFile32Common::BooleanWrite(const QString &Section, const QString &Ident, bool Value)
{
    StringWrite(Section, Ident, TBooleanTypeHelper::ToString(Value));
}

bool TIniFile32Common::BoolRead(const QString &Section, const QString &Ident, bool Default) const
{
    // Any number but 0 is true. Pairs with BoolWrite, while BooleanRead parses the text form of
    // BooleanWrite.
    return IntegerRead(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile32Common::BoolWrite(const QString &Section, const QString &Ident, bool Value)
{
    StringWrite(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile32Common::DoubleRead(const QString &Section, const QString &Ident,
                                    double Default) const
{
    // A missing key arrives as an empty text, and the parser is given Default for it.
    return Parsed<double>(&TDoubleTypeHelper::FromString, StringRead(Section, Ident), Default);
}

void TIniFile32Common::DoubleWrite(const QString &Section, const QString &Ident, double Value)
{
    StringWrite(Section, Ident, TDoubleTypeHelper::ToString(Value));
}

TDateTime TIniFile32Common::DateRead(const QString &Section, const QString &Ident,
                                     TDateTime Default) const
{
    return Parsed<TDateTime>(&TDateTimeTypeHelper::FromDateString, StringRead(Section, Ident),
                             Default);
}

void TIniFile32Common::DateWrite(const QString &Section, const QString &Ident, TDateTime Value)
{
    StringWrite(Section, Ident, TDateTimeTypeHelper::ToDateString(Value));
}

TDateTime TIniFile32Common::DateTimeRead(const QString &Section, const QString &Ident,
                                         TDateTime Default) const
{
    return Parsed<TDateTime>(&TDateTimeTypeHelper::FromDateTimeString, StringRead(Section, Ident),
                             Default);
}

void TIniFile32Common::DateTimeWrite(const QString &Section, const QString &Ident, TDateTime Value)
{
    StringWrite(Section, Ident, TDateTimeTypeHelper::ToDateTimeString(Value));
}

TDateTime TIniFile32Common::TimeRead(const QString &Section, const QString &Ident,
                                     TDateTime Default) const
{
    return Parsed<TDateTime>(&TDateTimeTypeHelper::FromTimeString, StringRead(Section, Ident),
                             Default);
}

void TIniFile32Common::TimeWrite(const QString &Section, const QString &Ident, TDateTime Value)
{
    StringWrite(Section, Ident, TDateTimeTypeHelper::ToTimeString(Value));
}

TColor TIniFile32Common::ColorRead(const QString &Section, const QString &Ident,
                                   TColor Default) const
{
    return Parsed<TColor>(&TColorTypeHelper::FromString, StringRead(Section, Ident), Default);
}

void TIniFile32Common::ColorWrite(const QString &Section, const QString &Ident, TColor Value)
{
    StringWrite(Section, Ident, TColorTypeHelper::ToString(Value));
}

TAlign TIniFile32Common::AlignRead(const QString &Section, const QString &Ident,
                                   TAlign Default) const
{
    TAlign value = Default;
    return TAlignTypeHelper::FromString(
        value, StringRead(Section, Ident, TAlignTypeHelper::ToString(Default)));
}

void TIniFile32Common::AlignWrite(const QString &Section, const QString &Ident, TAlign Value)
{
    StringWrite(Section, Ident, TAlignTypeHelper::ToString(Value));
}

// The incoming Font supplies the defaults for parts without a key. "Title" reads TitleStyle,
// TitleName, TitleSize and TitleColor.
void TIniFile32Common::FontRead(const QString &Section, const QString &Ident, TFont &Font) const
{
    const QString style = StringRead(Section, Ident + QStringLiteral("Style"),
                                     TFontStylesTypeHelper::ToString(Font.Style));
    Font.Name = StringRead(Section, Ident + QStringLiteral("Name"), Font.Name);
    Font.Size = IntegerRead(Section, Ident + QStringLiteral("Size"), Font.Size);
    TFontStylesTypeHelper::FromString(Font.Style, style);
    Font.Color = ColorRead(Section, Ident + QStringLiteral("Color"), Font.Color);
}

// Uses the same four suffixes as FontRead; a change must be made in both.
void TIniFile32Common::FontWrite(const QString &Section, const QString &Ident, const TFont &Value)
{
    StringWrite(Section, Ident + QStringLiteral("Name"), Value.Name);
    IntegerWrite(Section, Ident + QStringLiteral("Size"), Value.Size);
    StringWrite(Section, Ident + QStringLiteral("Style"),
                TFontStylesTypeHelper::ToString(Value.Style));
    ColorWrite(Section, Ident + QStringLiteral("Color"), Value.Color);
}

QString TIniFile32Common::Merge(const QStringList &Values, const QString &Delimeter)
{
    QStringList parts;
    // Empty parts are left out: "a", "" and "b" with "," give "a,b".
    for (const QString &value : Values)
        if (!value.isEmpty())
            parts.append(value);
    return parts.join(Delimeter);
}

QString TIniFile32::StringRead(const QString &FileName, const QString &Section,
                               const QString &Ident, const QString &Default)
{
    if (!QFileInfo::exists(FileName))
        return Default;
    // Loads the whole file for one value; for several values one object kept by the caller saves
    // the repeated loading. Nothing is edited, so the destructor writes nothing.
    const TIniFile32 ini(FileName);
    return ini.StringRead(Section, Ident, Default);
}
