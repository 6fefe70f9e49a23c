#include "data/Class_KeyReaders.h"

#include "core/Type_Functions.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The fields of one object, read once through a table and once through a
// ladder of comparisons written the old way.
struct TFields
{
    QString Title, Artist, Color, Other;
    double Seconds = 0;
    qint32 Count = 0;
    bool Flag = false;
    QStringList Log; // which reader took which value

    bool operator==(const TFields &) const = default;
};

bool ReadByLadder(TFields &F, const QString &Key, const QString &Value)
{
    using namespace TStringTypeHelper;
    if (ReadParam(F.Title, QStringLiteral("Title"), Key, Value) ||
        ReadParam(F.Artist, QStringLiteral("Artist"), Key, Value) ||
        TDoubleTypeHelper::ReadParam(F.Seconds, QStringLiteral("Seconds"), Key, Value, 0) ||
        TIntegerTypeHelper::ReadParam(F.Count, QStringLiteral("Count"), Key, Value, -1) ||
        TBooleanTypeHelper::ReadParam(F.Flag, QStringLiteral("Flag"), Key, Value))
        return true;
    // Two readers of one key: the first takes only colour names.
    if (SameText(Key, QStringLiteral("Color")) && Value.startsWith(QLatin1String("cl"))) {
        F.Log.append("name:" + Value);
        F.Color = Value;
        return true;
    }
    if (SameText(Key, QStringLiteral("Color"))) {
        F.Log.append("any:" + Value);
        F.Other = Value;
        return true;
    }
    return ReadParam(F.Other, QStringLiteral("Заголовок"), Key, Value);
}

bool ReadByTable(TFields &F, const QString &Key, const QString &Value)
{
    using F_ = TFields;
    static const TKeyReaders<TFields> Readers{
        {"Title", &F_::Title},
        {"Artist", &F_::Artist},
        {"Seconds", &F_::Seconds, &TDoubleTypeHelper::FromString, 0.0},
        {"Count", &F_::Count, &TIntegerTypeHelper::FromString, -1},
        {"Flag", &F_::Flag, &TBooleanTypeHelper::FromString},
        {"Color",
         [](F_ &Self, const QString &V) {
             if (!V.startsWith(QLatin1String("cl")))
                 return false;
             Self.Log.append("name:" + V);
             Self.Color = V;
             return true;
         }},
        {"COLOR",
         [](F_ &Self, const QString &V) {
             Self.Log.append("any:" + V);
             Self.Other = V;
             return true;
         }},
        {"Заголовок", &F_::Other},
    };
    return Readers.Read(F, Key, Value);
}

// Whatever keys come, in whatever order and letter case, the table answers
// as the ladder does: the same keys taken, the same values, the second reader
// of a key asked only when the first declines.
TEST(KeyReaders, AnswerAsTheLadderDoes)
{
    const QStringList Keys{"Title", "TITLE", "title",     "Artist",    "Seconds", "Count",
                           "Flag",  "Color", "color",     "Colour",    "Titl",    "Titles",
                           "",      "Path",  "Заголовок", "заголовок", "Title ",  " Title"};
    const QStringList Values{"", "clRed", "$FF", "1,5", "12", "True", "x=y", "Кино"};
    QRandomGenerator Random(19);
    TFields ByLadder, ByTable;
    for (int I = 0; I < 5000; ++I) {
        const QString &Key = Keys.at(Random.bounded(int(Keys.size())));
        const QString &Value = Values.at(Random.bounded(int(Values.size())));
        ASSERT_EQ(ReadByLadder(ByLadder, Key, Value), ReadByTable(ByTable, Key, Value))
            << Key.toStdString();
        ASSERT_TRUE(ByLadder == ByTable) << Key.toStdString() << "=" << Value.toStdString();
    }
    EXPECT_TRUE(ByTable.Log.contains("name:clRed"));
    EXPECT_TRUE(ByTable.Log.contains("any:$FF"));
}

// Keys that agree in length and in every letter the hash looks at, and many
// of them: each is still told apart from the others and from its near misses.
TEST(KeyIndex, TellsApartKeysThatHashAlike)
{
    TKeyIndex Index;
    QStringList Keys;
    for (int I = 0; I < 200; ++I) {
        // Nine letters: the hash samples places 0, 2, 4, 6 and 8; these differ
        // at 1, 3 and 5 only.
        Keys.append(QStringLiteral("K%1x%2y%3z_E")
                        .arg(QChar(u'a' + I % 7))
                        .arg(QChar(u'a' + I / 7 % 7))
                        .arg(QChar(u'a' + I / 49)));
        Index.Add(Keys.last());
    }
    for (int I = 0; I < Keys.size(); ++I) {
        EXPECT_EQ(Index.Find(Keys.at(I)), I);
        EXPECT_EQ(Index.Find(Keys.at(I).toUpper()), I);
        EXPECT_EQ(Index.Next(I), -1);
    }
    for (const QString &Miss :
         {QStringLiteral("Kaxayaz_E "), QStringLiteral("Kaxayaz-E"), QStringLiteral("Kaxayaz_F"),
          QStringLiteral("Kzxzyzz_E"), QString()})
        EXPECT_EQ(Index.Find(Miss), -1) << Miss.toStdString();
    // A repeated key follows the first in its chain, in the order added.
    Index.Add(QStringLiteral("kaxaYAZ_e"));
    Index.Add(QStringLiteral("KAXAYAZ_E"));
    EXPECT_EQ(Index.Find(QStringLiteral("Kaxayaz_E")), 0);
    EXPECT_EQ(Index.Next(0), 200);
    EXPECT_EQ(Index.Next(200), 201);
    EXPECT_EQ(Index.Next(201), -1);
}

} // namespace
