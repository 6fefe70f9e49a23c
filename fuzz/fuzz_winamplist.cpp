// Arbitrary bytes as the list files players and the suite exchange: an
// ".m3u", a ".pls" and a ".pro" file. Importing never raises, never gives a
// negative length, and a ".pro" list written out reads back to the same text.
#include "FuzzFiles.h"
#include "media/Class_MediaList.h"
#include "media/Class_ProList.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

void CheckItems(const TMediaList &List)
{
    for (TMedia *Item : List) {
        Check(Item->Duration() >= 0);
        Check(!Item->Title().contains(u'\r') && !Item->Title().contains(u'\n'));
    }
}

void ImportAs(const QString &Name, const QByteArray &Bytes)
{
    const QString Path = fuzzfiles::Write(Name, Bytes);
    TMediaList List;
    List.ImportFile(nullptr, Path, TMediaImportMode::mimExpand);
    CheckItems(List);
    // A list never keeps an item naming the ".pro" file it came from.
    if (Name.endsWith(QStringLiteral(".pro")))
        for (TMedia *Item : List)
            Check(Item->FileName() != Path);
}

// The lines a ".pro" list loaded from Path writes; false when it cannot be read.
bool ProLines(const QString &Path, QStringList &Lines)
{
    TProList List;
    if (!List.LoadFromFile(Path))
        return false;
    List.Write(Lines, true);
    List.SaveToFile(fuzzfiles::Path(QStringLiteral("again.pro")));
    return true;
}

// What a ".pro" list writes, it reads back: once garbage values are dropped
// (or their defaults taken) by the first read, writing and reading again
// changes nothing.
void RoundTripPro(const QByteArray &Bytes)
{
    QStringList First, Second, Third;
    if (!ProLines(fuzzfiles::Write(QStringLiteral("round.pro"), Bytes), First))
        return;
    const QString Again = fuzzfiles::Path(QStringLiteral("again.pro"));
    Check(ProLines(Again, Second));
    Check(ProLines(Again, Third));
    Check(Second == Third);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzfiles::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (const char *Name : {"f.m3u", "f.pls", "f.pro"})
        ImportAs(QString::fromLatin1(Name), Bytes);
    RoundTripPro(Bytes);
    return 0;
}
