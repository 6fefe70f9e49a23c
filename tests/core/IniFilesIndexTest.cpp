#include "core/IniFiles32.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The section index is kept up to date while keys are written, inserted and
// deleted, and built anew only when section lines come or go. Whatever a
// run of changes did, the object must answer every lookup as an object that
// loads the same text afresh (and so builds its index from nothing) answers.
TEST(IniFileIndex, ChangesAnswerAsAFreshlyLoadedText)
{
    const QStringList Sections{"Main", "MAIN", "Other", "[Odd]", "Empty", "New", "Ärger", "x"};
    const QStringList Keys{"A", "a", "Key", "Key2", "Long.Key.Name", "Z"};
    TIniFile32Common Ini;
    // Not normalised: lines before any section, a section twice, a spaced
    // section line, empty lines and lines without "=", and sections with no
    // empty line after them (a key written there goes right before the next
    // section line once their keys are gone).
    Ini.LoadFromString(QStringLiteral("Orphan=1\r\n[Main]\r\nA=1\r\n\r\nNoEquals\r\n"
                                      "[ Spaced ]\r\nA=hidden\r\n[x]\r\nZ=1\r\n[Other]\r\n"
                                      "Key=o\r\nKey=second\r\n\r\n[main]\r\nA=second block\r\nZ=z\r\n"
                                      "[Empty]\r\n[New]\r\nKey=n\r\n"));
    QRandomGenerator Random(1907);
    auto Pick = [&Random](const QStringList &From) {
        return From.at(Random.bounded(int(From.size())));
    };
    for (int Step = 0; Step < 3000; ++Step) {
        const QString Section = Pick(Sections), Key = Pick(Keys);
        const QString Value = QString::number(Step);
        switch (Random.bounded(10)) {
        case 0:
            Ini.DeleteKey(Section, Key);
            break;
        case 1:
            if (Random.bounded(4) == 0)
                Ini.DeleteSection(Section);
            break;
        case 2:
            Ini.RenameKey(Section, Key, Pick(Keys), QStringLiteral("<"), QStringLiteral(">"));
            break;
        case 3:
            Ini.MoveKey(Section, Key, Pick(Sections), Pick(Keys), false, Random.bounded(2) == 0);
            break;
        case 4:
            if (Random.bounded(8) == 0)
                Ini.CopySection(Section, Pick(Sections));
            break;
        default:
            Ini.StringWrite(Section, Key, Value);
            break;
        }
        TIniFile32Common Fresh;
        Fresh.LoadFromString(Ini.Buffer());
        for (const QString &S : Sections) {
            ASSERT_EQ(Ini.HasSection(S), Fresh.HasSection(S)) << Step;
            QStringList Names, FreshNames;
            Ini.ReadSectionNames(S, Names);
            Fresh.ReadSectionNames(S, FreshNames);
            ASSERT_EQ(Names, FreshNames) << Step << " " << S.toStdString();
            for (const QString &K : Keys)
                ASSERT_EQ(Ini.StringRead(S, K, "-"), Fresh.StringRead(S, K, "-"))
                    << Step << " " << S.toStdString() << " " << K.toStdString();
        }
    }
    // The run reached every kind of change.
    QStringList Names;
    Ini.ReadSections(Names);
    EXPECT_GT(Names.size(), 4);
}

// Within a section the first line of a key is its value, also after lines
// before it were written, renamed or deleted.
TEST(IniFileIndex, AKeyReadsItsFirstLineInALargeSection)
{
    TIniFile32Common Ini;
    QString Text = QStringLiteral("[S]\r\n");
    for (int I = 0; I < 500; ++I)
        Text += QStringLiteral("K%1=%1\r\n").arg(I);
    Ini.LoadFromString(Text + QStringLiteral("K7=again\r\nK8=again\r\n\r\n[T]\r\nK7=t\r\n"));
    EXPECT_EQ(Ini.StringRead("S", "K7"), "7");
    EXPECT_EQ(Ini.StringRead("S", "k7", "-"), "-") << "keys keep their case";
    Ini.DeleteKey("S", "K7");
    EXPECT_EQ(Ini.StringRead("S", "K7"), "again");
    Ini.RenameKey("S", "K8", "K9");
    EXPECT_EQ(Ini.StringRead("S", "K9"), "8");
    EXPECT_EQ(Ini.StringRead("S", "K8"), "again");
    Ini.StringWrite("S", "New", "n");
    Ini.StringWrite("S", "K499", "changed");
    EXPECT_EQ(Ini.StringRead("S", "New"), "n");
    EXPECT_EQ(Ini.StringRead("S", "K499"), "changed");
    EXPECT_EQ(Ini.StringRead("T", "K7"), "t");
    EXPECT_EQ(Ini.StringRead("S", "K0"), "0");
}

} // namespace
