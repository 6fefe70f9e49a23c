// Arbitrary bytes as a playlist file of the playout program: read from disk,
// written in the current form and in the version-1 form, and read again.
// Reading never fails, and after one write every later write of what was
// read gives the same bytes; a copy writes what its original writes.
#include "fuzz/FuzzFiles.h"

#include "media/Class_PlayLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

QStringList Lines(TPlayList &List)
{
    QStringList SL;
    List.Write(SL, true);
    return SL;
}

// Writes the list with Save, reads what was written and writes that again:
// the two files hold the same bytes.
template <class Save> void CheckStable(const QString &Source, const QString &Ext, Save &&Write)
{
    TPlayList First;
    First.LoadFromFile(Source);
    First.GetListTitle();
    First.GetDefaultFileName(fuzzfiles::Path(QStringLiteral("lists")));
    const QString Once = fuzzfiles::Path(QStringLiteral("once") + Ext);
    Write(First, Once);

    TPlayList Second;
    Second.LoadFromFile(Once);
    const QString Twice = fuzzfiles::Path(QStringLiteral("twice") + Ext);
    Write(Second, Twice);
    if (fuzzfiles::Read(Once) != fuzzfiles::Read(Twice))
        __builtin_trap();

    TPlayList Copy;
    Copy.Assign(Second);
    if (Lines(Copy) != Lines(Second))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzfiles::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const QString Source = fuzzfiles::Write(QStringLiteral("input.spl"), Input);
    CheckStable(Source, QStringLiteral(".spl"),
                [](TPlayList &List, const QString &Target) { List.SaveToFile(Target); });
    CheckStable(Source, QStringLiteral(".v1.spl"),
                [](TPlayList &List, const QString &Target) { List.SaveVersion1(Target); });
    return 0;
}
