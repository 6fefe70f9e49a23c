// Arbitrary bytes as a list text: read into a list of identified items and
// into one object, written back, and read once more from what was written.
#include "tests/data/DataTestTypes.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const QString Text = QString::fromUtf8(Bytes);

    TFuzzList List;
    List.Ini.ListLoadFromString(Text);
    const QString Written = List.Ini.ListToString();

    // What the writer made reads back to the same text.
    TFuzzList Again;
    Again.Ini.ListLoadFromString(Written);
    if (Again.Ini.ListToString() != Written)
        __builtin_trap();

    TColorProp One;
    One.LoadFromString(Text);
    One.ToString();
    return 0;
}
