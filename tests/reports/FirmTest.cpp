/*
 * Checks how firms are stored in an ini-like text file and how their fields are answered to
 * reports. TFirmList reads the file into TFirm objects and writes it back, where the file's keys
 * and order differ in places from the field names and order that reports see. The logo is stored
 * as a plain file name and resolved against a folder in the shared media settings, which is why
 * the fixture installs those settings before each test and withdraws them afterwards.
 */
#include "common/TestUtil.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "reports/Class_Firm.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

// Two firms as the list stores them (an empty line between items): the
// station with every requisite and three lines of text, and a firm with
// only a name and its head.
QByteArray StoredFirms()
{
    // The layout is compared byte for byte after saving, so key order, CR LF and the empty line
    // between firms all matter. Info repeats its key once per line of text, and the second firm
    // shows that empty fields get no line.
    const char *Text = "\xEF\xBB\xBF"
                       "[Firms]\r\n"
                       "ID=Radio\r\n"
                       "FirmName=Радио Волна\r\n"
                       "Address=Москва, ул. Тверская, 1\r\n"
                       "AddressPost=Москва, а/я 5\r\n"
                       "Phone=+7 495 000-00-00\r\n"
                       "Email=info@radio.example\r\n"
                       "Director=Иванов И. И.\r\n"
                       "Accountant=Петрова П. П.\r\n"
                       "Cashier=Сидорова С. С.\r\n"
                       "Person=Кузнецов К. К.\r\n"
                       "Bank=Банк\r\n"
                       "INN=7701234567\r\n"
                       "KPP=770101001\r\n"
                       "OKPO=12345678\r\n"
                       "OKONH=87100\r\n"
                       "OGRN=1027700000000\r\n"
                       "Account=40702810000000000001\r\n"
                       "BIK=044525000\r\n"
                       "C_Account=30101810400000000225\r\n"
                       "Logo=radio.png\r\n"
                       "Info=Первая строка\r\n"
                       "Info=Вторая строка\r\n"
                       "Info=Третья строка\r\n"
                       "\r\n"
                       "ID=Shop\r\n"
                       "FirmName=Магазин\r\n"
                       "Director=Смирнов С. С.\r\n";
    return QByteArray(Text);
}

class FirmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A relative logo name is looked up here. The folder need not exist, since the tests
        // compare paths and open no picture.
        Settings.Folder_Logo = Dir.path() + "/Logo/";
        SetMediaSettings(&Settings);
    }
    // The shared pointer refers to a member of this fixture, so it has to be cleared before that
    // member is destroyed.
    void TearDown() override { SetMediaSettings(nullptr); }

    QTemporaryDir Dir;
    TCommonSettingsMedia Settings{QStringList()};
};

} // namespace

TEST_F(FirmTest, StoredFirmsRoundTripByteForByte)
{
    const QString File = Dir.path() + "/MyFirm.ini";
    QByteArray Old = StoredFirms();
    // Stores the second firm's head under the key Chief. Loading must accept it as Director, and
    // saving must write Director, which is why the saved file is compared with StoredFirms() and
    // not with Old.
    Old.replace("Director=Смирнов", "Chief=Смирнов");
    WriteBytes(File, Old);

    TFirmList List;
    ASSERT_TRUE(List.LoadFromFile(File));
    ASSERT_EQ(List.Count(), 2);
    const TFirm &Radio = *List[0];
    EXPECT_EQ(Radio.OKONH, "87100");
    EXPECT_EQ(Radio.OGRN, "1027700000000");
    // The field BankAccount is stored under the key C_Account, while Account is a separate key
    // with another number.
    EXPECT_EQ(Radio.BankAccount, "30101810400000000225");
    EXPECT_EQ(Radio.Info, QStringList({"Первая строка", "Вторая строка", "Третья строка"}));
    EXPECT_EQ(List[1]->Director, "Смирнов С. С.");

    // Saving without a name goes back to the file the list was loaded from.
    List.SaveToFile(QString());
    EXPECT_EQ(ReadBytes(File), StoredFirms());

    // The first round began with the Chief key. This one begins with a file the list wrote itself
    // and must reproduce it exactly.
    TFirmList Again;
    ASSERT_TRUE(Again.LoadFromFile(File));
    Again.SaveToFile(QString());
    EXPECT_EQ(ReadBytes(File), StoredFirms());
}

TEST_F(FirmTest, EmptyFirmWritesOnlyItsIdentity)
{
    TFirm Firm;
    Firm.SetID("Empty");
    QStringList Lines;
    // Fields without a value are left out, so nothing but the ID line remains.
    Firm.Write(Lines, false);
    EXPECT_EQ(Lines, QStringList({"ID=Empty"}));

    TFirmList List;
    List.CheckIsNotEmpty();
    ASSERT_EQ(List.Count(), 1);
    // The first call adds one firm to an empty list. The second finds it there and must not add
    // another.
    List.CheckIsNotEmpty();
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(FirmTest, ReportValues)
{
    TFirm Firm;
    // Drops the three bytes of the byte order mark. The text is then cut before "ID=Shop", so a
    // single firm is loaded.
    const QByteArray Radio = StoredFirms().mid(3);
    Firm.LoadFromStrings(QString::fromUtf8(Radio.left(Radio.indexOf("ID=Shop"))).split("\r\n"));
    Firm.Logo = "radio.png";
    const QString AbsoluteLogo = Dir.path() + "/elsewhere/logo.png";

    // Names are matched without regard to case. With a prefix given, a name counts only if it
    // carries that prefix: MyFirm.inn is answered, while bare INN and Other.INN are refused.
    // C_Account and Chief are keys of the file and not report names, so they are refused too.
    const struct
    {
        const char *Name;
        const char *Prefix;
        QVariant Expected; // invalid: not the firm's
    } Cases[] = {
        {"INN", "", "7701234567"},
        {"inn", "", "7701234567"},
        {"Inn", "", "7701234567"},
        {"MyFirm.inn", "MyFirm", "7701234567"},
        {"myfirm.INN", "MyFirm", "7701234567"},
        {"INN", "MyFirm", QVariant()},
        {"Other.INN", "MyFirm", QVariant()},
        {"BankAccount", "", "30101810400000000225"},
        {"C_Account", "", QVariant()},
        {"Info", "", "Первая строка\r\nВторая строка\r\nТретья строка"},
        {"MyFirm.FirmName", "MyFirm", "Радио Волна"},
        {"ID", "", "Radio"},
        {"Logo", "", QString(Dir.path() + "/Logo/radio.png")},
        {"Chief", "", QVariant()},
        {"Nothing", "", QVariant()},
    };
    for (const auto &Case : Cases) {
        QVariant Value;
        const bool Answered = Firm.ReportValue(Case.Name, Value, Case.Prefix);
        // The return value is checked apart from the value itself, because a refusal lets the
        // caller look for the name elsewhere, while an answer may be compared further.
        EXPECT_EQ(Answered, Case.Expected.isValid()) << Case.Name << " / " << Case.Prefix;
        if (Answered) {
            EXPECT_EQ(Value.toString(), Case.Expected.toString()) << Case.Name;
        }
    }

    // An absolute path is returned as it stands, without the logo folder in front.
    Firm.Logo = AbsoluteLogo;
    EXPECT_EQ(Firm.GetLogoFileName(), AbsoluteLogo);
    Firm.Logo.clear();
    // An empty logo must give an empty name and not the bare logo folder.
    EXPECT_EQ(Firm.GetLogoFileName(), "");

    QStringList Fields;
    TFirm::ReportFields(Fields, "MyFirm");
    // Twenty matches the distinct keys StoredFirms() gives the first firm, leaving out ID and
    // counting Info once.
    ASSERT_EQ(Fields.size(), 20);
    EXPECT_EQ(Fields.first(), "MyFirm.FirmName");
    // Reports see Cashier before Accountant and OGRN before OKONH, the reverse of the order in the
    // stored file. The two orders have to be kept apart when a field is added.
    EXPECT_EQ(Fields.mid(5, 3),
              QStringList({"MyFirm.Director", "MyFirm.Cashier", "MyFirm.Accountant"}));
    EXPECT_EQ(Fields.mid(13, 2), QStringList({"MyFirm.OGRN", "MyFirm.OKONH"}));
    EXPECT_EQ(Fields.mid(17), QStringList({"MyFirm.BankAccount", "MyFirm.Logo", "MyFirm.Info"}));
    Fields.clear();
    TFirm::ReportFields(Fields, "");
    // With an empty prefix the names stand bare, with no leading dot.
    EXPECT_EQ(Fields.first(), "FirmName");
}
