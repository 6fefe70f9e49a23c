// Arbitrary bytes as a list file, read the way a play log or a list file is:
// from disk, with the byte-order mark deciding the encoding, strict UTF-8
// read block by block, and the ANSI code page (Windows-1251) for the rest.
// The items are written back and read once more from what was written.
//
// The same bytes are read a second time behind one long line that puts the
// reader's block boundary inside them: the lines must not change.
#include "fuzz/FuzzFiles.h"
#include "tests/data/DataTestTypes.h"

#include "core/TextLines.h"
#include "core/Type_Functions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// A list that refuses a repeated identifier, as the ID lists of the program
// do while they read.
struct TFuzzList : datatest::TTestList<TColorProp>
{
    TFuzzList()
    {
        Ini.Setup(QStringLiteral("Colors"), QStringList{"ID", "Name"}, false);
        RefuseDuplicates = true;
        Identity = [](TColorProp *Item) { return Item->ID(); };
    }
    // Items start from the values their writer leaves out (white and black),
    // so that what was written reads back to the same items.
    std::unique_ptr<TColorProp> NewItem() override
    {
        auto Item = TTestList<TColorProp>::NewItem();
        Item->Clear();
        return Item;
    }
};

// The size of the blocks the line reader takes from a file.
constexpr qsizetype ReadBlock = TextLinesBlock;

bool StartsWithByteOrderMark(const QByteArray &Bytes)
{
    return Bytes.startsWith("\xEF\xBB\xBF") || Bytes.startsWith("\xFF\xFE") ||
           Bytes.startsWith("\xFE\xFF");
}

// The lines of Bytes read once more with the first block ending Cut bytes
// into them, behind one line of filler; the filler line is dropped.
QStringList LinesAcrossTheBlockBoundary(const QByteArray &Bytes, qsizetype Cut)
{
    QByteArray File(ReadBlock - Cut - 1, 'x');
    File += '\n';
    File += Bytes;
    QStringList Lines;
    TStringsTypeHelper::LoadFromFileUTF8(Lines, fuzzfiles::Write("across.txt", File));
    if (!Lines.isEmpty())
        Lines.removeFirst();
    return Lines;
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
    const QString Name = fuzzfiles::Write("list.ini", Bytes);

    QStringList Lines;
    TStringsTypeHelper::LoadFromFileUTF8(Lines, Name);
    // A mark only counts at the start of the file. The long read is costly:
    // one input in 32 takes it, the cut chosen by the bytes themselves.
    const std::size_t Hash = qHash(Bytes);
    if (!Bytes.isEmpty() && !StartsWithByteOrderMark(Bytes) && Hash % 32 == 0) {
        const qsizetype Cut = qsizetype(Hash / 32 % std::size_t(Bytes.size() + 1));
        if (LinesAcrossTheBlockBoundary(Bytes, Cut) != Lines)
            __builtin_trap();
    }

    TFuzzList List;
    List.DataFile.SetFileName(Name);
    List.Ini.ListLoadFromFile();
    const QString Written = List.Ini.ListToString();

    // What the writer made reads back to the same text.
    TFuzzList Again;
    Again.Ini.ListLoadFromString(Written);
    if (Again.Ini.ListToString() != Written)
        __builtin_trap();

    TColorProp One;
    One.LoadFromFile(Name);
    One.ToString();
    return 0;
}
