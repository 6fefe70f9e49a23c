/*
 * Checks the helpers that write values as Key=Value lines and read them back. WriteParam appends
 * lines to a list, SplitAt cuts a line at its first delimiter, and ReadParam takes the value if
 * the key is the wanted one. Its result tells whether the key matched, so a line can be offered to
 * one reader after another. Dotted keys for nested values are built by JoinKey and taken apart by
 * RemoveKeyPrefix, while Text and SetText turn a whole list into one string and back.
 */
#include "core/Type_Functions.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *Text;
    const char *Delim;
    bool Trim;
    bool Escaped;
    const char *Left;
    const char *Right;
    // The return value of SplitAt, true in these cases when the left part is not empty before
    // trimming. Two spaces before the delimiter therefore give true with an empty Left.
    bool Result;
};

TEST(StorageLine, SplitAtFirstDelimiter)
{
    // Without a split point the whole text goes to the left and the right is emptied. Code 0x1D in
    // a text also marks an escaped delimiter and comes out as a slash; its literal is cut in two
    // because the following b would be read as another hex digit.
    const SplitCase cases[] = {
        // A Key=Value line: nothing escaped, quoted or trimmed.
        {"A=B=C", "=", false, false, "A", "B=C", true},
        {"A=", "=", false, false, "A", "", true},
        {"A", "=", false, false, "A", "", true},
        {"=x", "=", false, false, "", "x", false},
        {"", "=", false, false, "", "", false},
        {" A = b ", "=", false, false, " A ", " b ", true},
        // Trim removes codes up to 32 only after the result is decided.
        {" A = b\t", "=", true, false, "A", "b", true},
        {"  =b", "=", true, false, "", "b", true},
        // Escaped delimiters are no split points and come out bare.
        {"a\\/b/c", "/", false, true, "a/b", "c", true},
        {"a\\/b\\/c", "/", false, true, "a/b/c", "", true},
        {"a\x1D"
         "b/c",
         "/", false, true, "a/b", "c", true},
        {"a\\/b/c", "/", false, false, "a\\", "b/c", true},
        // Multi-character delimiter.
        {"k::v::w", "::", false, false, "k", "v::w", true},
    };
    for (const SplitCase &c : cases) {
        // The old texts show that both outputs are overwritten, even when the expected part is
        // empty.
        QString left = "old", right = "old";
        EXPECT_EQ(TStringTypeHelper::SplitAt(c.Text, c.Delim, left, right, c.Trim, c.Escaped),
                  c.Result)
            << c.Text;
        EXPECT_EQ(left, c.Left) << c.Text;
        EXPECT_EQ(right, c.Right) << c.Text;
    }
}

TEST(StorageLine, SplitAtIntoTheTextItselfAndIntoReusedStrings)
{
    QString line = "Key=Value", right;
    // Input and output are the same string here. Storing the left part before the right one has
    // been taken would destroy the rest of the line.
    EXPECT_TRUE(TStringTypeHelper::SplitAt(line, "=", line, right));
    EXPECT_EQ(line, "Key");
    EXPECT_EQ(right, "Value");
    QString left;
    line = "Key=Value";
    EXPECT_TRUE(TStringTypeHelper::SplitAt(line, "=", left, line));
    EXPECT_EQ(left, "Key");
    EXPECT_EQ(line, "Value");

    // Strings kept from an earlier line keep their texts when the buffers are reused.
    QString key, value;
    TStringTypeHelper::SplitAt("LongerKey=LongerValue", "=", key, value);
    // QString copies share their data, so writing into the buffer of value without detaching would
    // change this copy too.
    const QString kept = value;
    TStringTypeHelper::SplitAt("K=V", "=", key, value);
    EXPECT_EQ(kept, "LongerValue");
    EXPECT_EQ(key, "K");
    EXPECT_EQ(value, "V");
}

TEST(StorageLine, KeysIgnoreTheCaseOfAsciiLettersOnly)
{
    // Folding by setting bit 5 alone would make @ (0x40) equal to ` (0x60) and [ (0x5B) equal to {
    // (0x7B), so the comparison must first know that it has a letter.
    struct Case
    {
        QString A, B;
        bool Same;
    } cases[] = {
        {"StartTime", "starttime", true},
        {"STARTTIME", "StartTime", true},
        {"", "", true},
        {"Key", "Key ", false},
        {"Key1", "Key2", false},
        // Non-letters that differ only in bit 5 stay different.
        {"a@", "a`", false},
        {"[", "{", false},
        // Cyrillic letters do not fold.
        {QString::fromUtf8("Ключ"), QString::fromUtf8("ключ"), false},
        {QString::fromUtf8("ключ"), QString::fromUtf8("ключ"), true},
        {QString::fromUtf8("é"), QString::fromUtf8("É"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStringTypeHelper::SameText(c.A, c.B), c.Same) << c.A.toStdString();
}

TEST(StorageLine, StringReaderTakesTheValueOnlyForItsKey)
{
    QString s = "before";
    // The wanted key comes first, then the key found in the line. On a mismatch the target keeps
    // its old value, which lets defaults survive foreign lines.
    EXPECT_FALSE(TStringTypeHelper::ReadParam(s, "Title", "Path", "x"));
    EXPECT_EQ(s, "before");
    EXPECT_TRUE(TStringTypeHelper::ReadParam(s, "Title", "TITLE", " a=b "));
    EXPECT_EQ(s, " a=b ");

    // With several wanted keys the first that matches wins.
    EXPECT_TRUE(TStringTypeHelper::ReadParam(s, QStringList{"Name", "OldName"}, "oldname", "v"));
    EXPECT_EQ(s, "v");
    EXPECT_FALSE(TStringTypeHelper::ReadParam(s, QStringList{"Name", "OldName"}, "Other", "w"));
    EXPECT_EQ(s, "v");
}

TEST(StorageLine, WritersAppendLinesAndSkipTheDefault)
{
    QStringList sl;
    // The value needs no escaping, since reading splits at the first equals sign only: Key=x=y
    // gives Key and x=y.
    TStringTypeHelper::WriteParam(QString("x=y"), sl, "Key");
    // The last argument is the default, and a value equal to it writes no line. The comparison is
    // case-sensitive, and without a default even an empty value is written.
    TStringTypeHelper::WriteParam(QString("same"), sl, "Skipped", "same");
    TStringTypeHelper::WriteParam(QString("Same"), sl, "CaseCounts", "same");
    TStringTypeHelper::WriteParam(QString(), sl, "Empty");
    EXPECT_EQ(sl, (QStringList{"Key=x=y", "CaseCounts=Same", "Empty="}));
}

TEST(StorageLine, StringListsUseOneLinePerItem)
{
    const QStringList items{"a", "", "b=c"};
    QStringList sl;
    TStringsTypeHelper::WriteParam(items, sl, "Item");
    EXPECT_EQ(sl, (QStringList{"Item=a", "Item=", "Item=b=c"}));

    QStringList back;
    for (const QString &line : sl) {
        QString key, value;
        TStringTypeHelper::SplitAt(line, "=", key, value);
        // Each matching line appends one item, so the list has to start empty and the order of the
        // lines becomes the order of the items.
        EXPECT_TRUE(TStringsTypeHelper::ReadParam(back, "item", key, value));
    }
    EXPECT_FALSE(TStringsTypeHelper::ReadParam(back, "Other", "Item", "x"));
    EXPECT_EQ(back, items);
}

TEST(StorageLine, DottedKeys)
{
    // A joined key ends in a single dot, ready for a field name to follow, and a part that already
    // has its dot gets no second one. Two empty parts give no dot at all.
    struct JoinCase
    {
        const char *Self, *Next, *Result;
    } joins[] = {
        {"Media", "", "Media."},
        {"Media", "Info", "Media.Info."},
        {"", "Tag", "Tag."},
        {"Media.", "Info.", "Media.Info."},
        {"", "", ""},
    };
    for (const JoinCase &c : joins)
        EXPECT_EQ(TStringTypeHelper::JoinKey(c.Self, c.Next), c.Result) << c.Self << "|" << c.Next;

    // A prefix counts only if a dot follows it or it is the whole name, so MediaTitle is not
    // inside Media. On a mismatch the name stays as it was.
    struct RemoveCase
    {
        const char *Name, *Prefix;
        bool Result;
        const char *After;
    } removes[] = {
        {"Title", "", true, "Title"},
        {"Media", "Media", true, ""},
        {"media", "Media", false, "media"}, // the whole name compares case-sensitively
        {"Media.Title", "Media", true, "Title"},
        {"MEDIA.Title", "Media", true, "Title"},
        {"MediaTitle", "Media", false, "MediaTitle"},
        {"Other.Title", "Media", false, "Other.Title"},
    };
    for (const RemoveCase &c : removes) {
        QString name = c.Name;
        EXPECT_EQ(TStringTypeHelper::RemoveKeyPrefix(name, c.Prefix), c.Result) << c.Name;
        EXPECT_EQ(name, c.After) << c.Name;
    }

    QStringList fields;
    TStringsTypeHelper::AddKey(fields, "Title");
    TStringsTypeHelper::AddKeys(fields, {"Artist", "Album"}, "Media");
    EXPECT_EQ(fields, (QStringList{"Title", "Media.Artist", "Media.Album"}));
}

TEST(StorageLine, ListTextEndsEveryLineWithCrLfAndReadsAnyBreak)
{
    // The break ends a line instead of separating two, so three items give three breaks.
    EXPECT_EQ(TStringsTypeHelper::Text({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(TStringsTypeHelper::Text({}), "");

    // CR LF is one break but LF CR is two, which puts an empty line between a and b. A final break
    // opens no further line: a lone LF is one empty line, and the empty text is none.
    struct Case
    {
        const char *Text;
        QStringList Lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"", {}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        // The old entry must vanish, because SetText replaces the list instead of adding to it.
        QStringList lines{"stale"};
        TStringsTypeHelper::SetText(lines, QString::fromLatin1(c.Text));
        EXPECT_EQ(lines, c.Lines) << c.Text;
    }
}

} // namespace
