#include "data/Class_IniParser.h"

#include "core/Type_Functions.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The section line of a section name: brackets put around it where missing.
QString SectionLine(const QString &ASection)
{
    const bool Opened = ASection.startsWith(QLatin1Char('['));
    const bool Closed = ASection.endsWith(QLatin1Char(']'));
    if (Opened && Closed)
        return ASection;
    return (Opened ? QString() : QStringLiteral("[")) + ASection +
           (Closed ? QString() : QStringLiteral("]"));
}

// Every item a list reads sets up the same formats in its constructors (an
// item's own, its fade's, its tags'): the texts made lately are shared
// instead of being built again for each item. A few are kept, as one item
// sets up several formats in turn.
template <class Made> class TRecentTexts
{
public:
    template <class Make> const Made &Of(const QString &Name, Make &&make)
    {
        for (TEntry &Entry : FEntries)
            if (Entry.Used && Entry.Name == Name)
                return Entry.Text;
        TEntry &Entry = FEntries[FNext];
        FNext = (FNext + 1) % FEntries.size();
        Entry = {Name, make(Name), true};
        return Entry.Text;
    }

private:
    struct TEntry
    {
        QString Name;
        Made Text;
        bool Used = false;
    };
    std::array<TEntry, 8> FEntries;
    size_t FNext = 0;
};

struct TSetupMemo
{
    TRecentTexts<QString> Sections;
    TRecentTexts<QStringList> ItemIDs;

    const QString &SectionOf(const QString &ASection) { return Sections.Of(ASection, SectionLine); }
    const QStringList &ItemIDsOf(const QString &AItemID)
    {
        return ItemIDs.Of(AItemID, [](const QString &ID) { return QStringList{ID}; });
    }
};

TSetupMemo &SetupMemo()
{
    thread_local TSetupMemo Memo;
    return Memo;
}

} // namespace

namespace {

// Text := Value, in Text's own buffer when it has one to itself that is
// large enough; a line's value is copied here millions of times.
void CopyInto(QString &Text, QStringView Value)
{
    QString::DataPointer &d = Text.data_ptr();
    const qsizetype n = Value.size();
    if (d.isShared() || d.constAllocatedCapacity() - d.freeSpaceAtBegin() <= n) {
        Text = Value.toString();
        return;
    }
    char16_t *p = d.data();
    std::copy_n(Value.utf16(), n, p);
    p[n] = u'\0';
    d.size = n;
}

} // namespace

bool TKeyLineCutter::Cut(const QString &Line)
{
    const QStringView Text(Line);
    const char16_t *p = Text.utf16();
    const qsizetype n = Text.size();
    // The key the items of a list hold next is mostly the one after the last:
    // when the line starts with it and "=", the key is found and cut at once.
    FSlot = -1;
    if (FGuess >= qsizetype(FRecent.size()))
        FGuess = 0;
    if (FGuess < qsizetype(FRecent.size())) {
        const qsizetype k = FRecent[size_t(FGuess)].Key.size();
        if (k < n && p[k] == u'=' &&
            TStringTypeHelper::SameUnits(FRecent[size_t(FGuess)].Key, QStringView(p, k)))
            FSlot = FGuess++;
    }
    qsizetype At = FSlot >= 0 ? FRecent[size_t(FSlot)].Key.size() : 0;
    if (FSlot < 0) {
        // The first "=", a few characters in: a plain walk finds it soonest.
        while (At < n && p[At] != u'=')
            ++At;
        if (At == 0)
            return false;
        FSlot = FindRecent(QStringView(p, At));
    }
    const QStringView Value = At < n ? QStringView(p + At + 1, n - At - 1) : QStringView();
    if (FSlot < 0) {
        CopyInto(FNewKey, QStringView(p, At));
        FKey = &FNewKey;
    } else {
        // The key's own text, equal unit for unit: no copy for a known key.
        TRecent &Recent = FRecent[size_t(FSlot)];
        FKey = &Recent.Key;
        if (Recent.Values && !Value.isNull()) {
            FValueSlot = ValueSlot(Value);
            const QString &Kept = Recent.Values[FValueSlot];
            if (!Kept.isNull() && TStringTypeHelper::SameUnits(Kept, Value)) {
                FValue = &Kept;
                return true;
            }
        }
    }
    CopyInto(FScratch, Value);
    FValue = &FScratch;
    return true;
}

int TKeyLineCutter::ValueSlot(QStringView Value) const
{
    // The length and a few units spread over the text tell most values of a
    // key apart (paths of one folder differ near their end, titles anywhere);
    // two that meet in a place take turns there.
    const qsizetype n = Value.size();
    if (n == 0)
        return 0;
    const char16_t *p = Value.utf16();
    unsigned Hash = unsigned(n) * 0x9E3779B1u;
    for (const qsizetype At : {qsizetype(0), n / 4, n / 2, n - 1 - n / 4, n - 1 - n / 8, n - 1})
        Hash = (Hash ^ p[At]) * 0x85EBCA77u;
    return int((Hash ^ Hash >> 15) % unsigned(FCachedValues));
}

qsizetype TKeyLineCutter::FindRecent(QStringView Key)
{
    constexpr size_t MaxKeys = 64;
    const qsizetype n = qsizetype(FRecent.size());
    for (qsizetype At = 0; At < n; ++At)
        if (TStringTypeHelper::SameUnits(FRecent[size_t(At)].Key, Key)) {
            FGuess = At + 1;
            return At;
        }
    if (FRecent.size() >= MaxKeys)
        return -1;
    FRecent.push_back({Key.toString(), nullptr});
    FGuess = n + 1;
    return n;
}

void TKeyLineCutter::Handed()
{
    // Only a value that its reader kept is worth remembering; the scratch
    // text then belongs to the reader, and the next value gets a new one.
    if (FValue != &FScratch || FScratch.isDetached() || FSlot < 0)
        return;
    TRecent &Recent = FRecent[size_t(FSlot)];
    if (!Recent.Values) {
        Recent.Values = std::make_unique<QString[]>(size_t(FCachedValues));
        FValueSlot = ValueSlot(FScratch);
    }
    Recent.Values[FValueSlot] = FScratch;
}

namespace {
thread_local TKeyLineCutter *LentCutter = nullptr;
} // namespace

TKeyLineCutter::TBorrowed::TBorrowed() : FLent(std::exchange(LentCutter, nullptr)) {}

TKeyLineCutter::TBorrowed::~TBorrowed()
{
    LentCutter = FLent;
}

TKeyLineCutters::~TKeyLineCutters() = default;

TKeyLineCutter &TKeyLineCutters::OfThisThread()
{
    const std::thread::id Me = std::this_thread::get_id();
    std::lock_guard Lock(FLock);
    for (auto &[Thread, Cutter] : FCutters)
        if (Thread == Me)
            return *Cutter;
    FCutters.emplace_back(Me, std::make_unique<TKeyLineCutter>(TKeyLineCutter::RunValues));
    return *FCutters.back().second;
}

TKeyLineCutters::TLend::TLend(TKeyLineCutters &Cutters)
    : FBefore(std::exchange(LentCutter, &Cutters.OfThisThread()))
{}

TKeyLineCutters::TLend::~TLend()
{
    LentCutter = FBefore;
}

void TIniParserFormat::Setup(const QString &ASection, const QStringList &AItemIDs, bool AIgnoreID)
{
    Section = SetupMemo().SectionOf(ASection);
    SetIDs(AItemIDs);
    IgnoreID = AIgnoreID;
}

void TIniParserFormat::Setup(const QString &ASection, const QString &AItemID, bool AIgnoreID)
{
    // The usual key needs no list of its own (see SetIDs).
    Setup(ASection, AItemID == QLatin1String("ID") ? QStringList() : SetupMemo().ItemIDsOf(AItemID),
          AIgnoreID);
}

void TIniParserFormat::SetIDs(const QStringList &AItemIDs)
{
    // Shared, so that the many objects of a list do not each allocate it.
    static const QStringList DefaultIDs{QStringLiteral("ID")};
    ItemIDs = AItemIDs.isEmpty() ? DefaultIDs : AItemIDs;
}

void TIniParserFormat::Assign(const TIniParserFormat &Value)
{
    IgnoreID = Value.IgnoreID;
    SetIDs(Value.ItemIDs);
    Section = Value.Section;
}

bool TIniParserFormat::IsIniFormatSet() const
{
    return !Section.isEmpty() && !ItemIDs.isEmpty() && !ItemIDs.first().isEmpty();
}

bool TIniParserFormat::IsItemID(const QString &Key) const
{
    for (const QString &ID : ItemIDs)
        if (TStringTypeHelper::SameText(Key, ID))
            return true;
    return false;
}

int TIniParserFormat::BodyStart(const QStringList &AStrings) const
{
    for (qsizetype I = 0, N = AStrings.size(); I < N; ++I)
        if (TStringTypeHelper::SameText(AStrings.at(I), Section))
            return int(I + 1);
    return 0;
}

QString TIniParserFormat::LinesText(const QStringList &Lines)
{
    return TStringsTypeHelper::Text(Lines);
}

QStringList TIniParserFormat::TextLines(const QString &Text)
{
    QStringList Lines;
    TStringsTypeHelper::SetText(Lines, Text);
    return Lines;
}

bool TIniParserFormat::LoadLines(QStringList &Lines, TDataFile &File)
{
    // Only a missing file is an empty list. Whatever else stands under the
    // name and cannot be read (a folder, a file without the right to read
    // it) is an error: read as empty, the next save would replace the
    // user's file with nothing.
    if (!QFileInfo::exists(File.FileName()))
        return false;
    TStringsTypeHelper::LoadFromFileOrRaise(Lines, File.FileName());
    File.ReadFileCreateTime();
    return true;
}

void TIniParserFormat::SaveLines(const QStringList &Lines, TDataFile &File, bool Append) const
{
    // Settings must never be lost without notice: a failed append or a folder
    // that cannot be made is an error like a failed write.
    TStringsTypeHelper::WriteToFileOrRaise(Lines, File.FileName(), TTextEncoding::UTF8, Append,
                                           OwnerOnly);
    File.WriteFileCreateTime();
}
