#include "DataTestTypes.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

// The reader hands a value equal to one an item kept before as that kept
// text: the items then share it, yet each stays a text of its own.
TEST(IniParserSharing, EqualValuesAreSharedButIndependent)
{
    TTestList<TLogItem> Log;
    Log.Ini.Setup("Files", "Path", false);
    Log.Ini.ListLoadFromString(QString::fromUtf8("[Files]\n"
                                                 "Path=a.mp3\nTitle=Песня\nArtist=Кино\n"
                                                 "Path=b.mp3\nTitle=Песня\nArtist=\n"
                                                 "Path=c.mp3\nTitle=Песня\nArtist=Кино\n"
                                                 "Path=a.mp3\nTitle=Песни\nArtist=Кино"));
    ASSERT_EQ(Log.Count(), 4);
    const QString Song = QString::fromUtf8("Песня");
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Log.Items(I)->Title, Song) << I;
    EXPECT_EQ(Log.Items(3)->Title, QString::fromUtf8("Песни"));
    EXPECT_EQ(Log.Items(1)->Artist, "");
    EXPECT_EQ(Log.Items(3)->Path, "a.mp3");
    // A change to one item's text touches none of the others.
    Log.Items(0)->Title += "!";
    Log.Items(2)->Artist.replace(0, 1, "k");
    Log.Items(3)->Path.clear();
    EXPECT_EQ(Log.Items(1)->Title, Song);
    EXPECT_EQ(Log.Items(2)->Title, Song);
    EXPECT_EQ(Log.Items(0)->Artist, QString::fromUtf8("Кино"));
    EXPECT_EQ(Log.Items(0)->Path, "a.mp3");
}

// Keys reach the object spelled as the text spells them, whether the reader
// had met them before or not, and in whatever order the lines come.
TEST(IniParserSharing, KeysArriveAsWrittenAndLinesAreCutAtTheFirstEquals)
{
    TRecorder Rec;
    Rec.LoadFromString("[Rec]\nName=1\nname=2\nName=1\nNAME=3\nNames=4\nName\nName=\n"
                       "Name==5\nName=1=2\nNa=me\n=skipped\n\nName=1\n");
    const QList<std::pair<QString, QString>> Expected{
        {"Name", "1"}, {"name", "2"},  {"Name", "1"},   {"NAME", "3"}, {"Names", "4"}, {"Name", ""},
        {"Name", ""},  {"Name", "=5"}, {"Name", "1=2"}, {"Na", "me"},  {"Name", "1"}};
    EXPECT_EQ(Rec.Keys, Expected);
}

} // namespace
