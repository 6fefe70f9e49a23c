/*
 * Tests the users' list: names of rights as stored text, reading and writing of Users.ini, the
 * search for an administrator, copying, and the file's permissions. Data runs from TUserProp
 * objects through TUserPropList to the ini text and back, with passwords scrambled on the way out
 * and unscrambled on the way in. Reading is lenient and drops what it does not know, whereas
 * writing a right that has no stored name throws.
 */
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "core/OVCrypt.h"
#include "framework/Class_UserProp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;

namespace {
TUserAccessSet Rights(std::initializer_list<TUserAccess> List)
{
    return TUserAccessSet(List);
}
} // namespace

TEST(UserPropTest, StoredNamesOfTheRights)
{
    const struct
    {
        TUserAccess Access;
        const char *Name;
    } Named[] = {
        {TUserAccess::uaAdmin, "Admin"},
        {TUserAccess::uaAddReports, "AddReports"},
        {TUserAccess::uaCreateReports, "CreateReports"},
        {TUserAccess::uaDeleteReports, "DeleteReports"},
        {TUserAccess::uaEditReports, "EditReports"},
    };
    for (const auto &C : Named) {
        EXPECT_EQ(TUserAccessHelper::ToString(C.Access), C.Name);
        TUserAccess Read;
        // Names are written in mixed case but recognized in any case.
        EXPECT_EQ(TUserAccessHelper::FromString(Read, QString(C.Name).toUpper()), C.Access);
    }
    // The rights on data have no stored name, with or without the "ua" prefix, so their names read
    // as unknown, just like arbitrary or empty text.
    for (const char *Unnamed : {"AddData", "uaAddData", "EditData", "DeleteData", "Unknown", ""}) {
        TUserAccess Read = TUserAccess::uaAdmin;
        EXPECT_EQ(TUserAccessHelper::FromString(Read, Unnamed), TUserAccess::uaUnknown) << Unnamed;
    }
    // Caught by hand rather than with EXPECT_THROW because the message matters too: it has to
    // carry the name of the enum value.
    for (TUserAccess Access : {TUserAccess::uaAddData, TUserAccess::uaEditData,
                               TUserAccess::uaDeleteData, TUserAccess::uaUnknown}) {
        try {
            TUserAccessHelper::ToString(Access);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), "Unknown UserAccess = " + TUserAccessHelper::EnumName(Access));
        }
    }
    EXPECT_EQ(TUserAccessHelper::EnumName(TUserAccess::uaAddData), "uaAddData");
}

TEST(UserPropTest, ReadingSkipsUnknownRightsAndKeepsTheRest)
{
    TUserPropList List;
    // Of Olga's four rights, AddData and Misspelt are dropped and the two known ones around them
    // survive. Repeated Access lines add up instead of replacing each other.
    List.FromString("[Users]\r\n"
                    "ID=Olga\r\nPassword=\r\nAccess=editreports\r\nAccess=AddData\r\n"
                    "ACCESS=Admin\r\nAccess=Misspelt\r\n\r\n"
                    "ID=Pavel\r\npassword=not a scrambled text\r\nAccess=CreateReports\r\n");
    ASSERT_EQ(List.Count(), 2);
    const TUserProp *Olga = List.FindByID("Olga");
    const TUserProp *Pavel = List.FindByID("Pavel");
    ASSERT_TRUE(Olga && Pavel);
    EXPECT_EQ(Olga->FAccess, Rights({TUserAccess::uaEditReports, TUserAccess::uaAdmin}));
    EXPECT_EQ(Olga->Password, "");
    EXPECT_EQ(Pavel->FAccess, Rights({TUserAccess::uaCreateReports}));
    // A stored password that cannot be unscrambled reads as empty; the user and the rights are
    // still loaded.
    EXPECT_EQ(Pavel->Password, "");
    EXPECT_TRUE(Olga->IsAdmin());
    EXPECT_FALSE(Pavel->IsAdmin());
}

TEST(UserPropTest, UsersFileRoundTripWithScrambledPasswordsAndOrderedRights)
{
    TTempHome Home;
    const QString File = Home.Path("data/Ini/Users.ini");
    {
        TUserPropList List;
        auto *Anna = new TUserProp;
        Anna->SetID("Anna");
        Anna->Password = "Пароль 42";
        // Both users get their rights in the opposite order to the one expected in the file, which
        // shows that the written order does not depend on the order of adding.
        Anna->AddAccess(TUserAccess::uaEditReports);
        Anna->AddAccess(TUserAccess::uaAdmin);
        List.Add(Anna);
        auto *Boris = new TUserProp;
        Boris->SetID("Boris");
        Boris->AddAccess(TUserAccess::uaDeleteReports);
        Boris->AddAccess(TUserAccess::uaAddReports);
        List.Add(Boris);
        List.SaveToFile(File);
    }
    const QByteArray Bytes = ReadBytes(File);
    ASSERT_TRUE(Bytes.startsWith("\xEF\xBB\xBF"));
    const QString Text = QString::fromUtf8(Bytes.mid(3));
    const QStringList Lines = Text.split("\r\n");
    // Stops the test before the lines are addressed by index, which would otherwise run past the
    // end of a short file.
    ASSERT_GE(Lines.size(), 10) << Text.toStdString();
    EXPECT_EQ(Lines[0], "[Users]");
    EXPECT_EQ(Lines[1], "ID=Anna");
    ASSERT_TRUE(Lines[2].startsWith("Password="));
    // Skips the nine characters of "Password=". The scrambled text is checked by decrypting it,
    // not against a fixed value.
    const QString Scrambled = Lines[2].mid(9);
    EXPECT_FALSE(Scrambled.contains("Пароль"));
    EXPECT_EQ(DecryptText(Scrambled), "Пароль 42");
    EXPECT_EQ(Lines.mid(3, 5),
              QStringList({"Access=Admin", "Access=EditReports", "", "ID=Boris", "Password="}));
    // The last empty string comes from the line break that ends the file.
    EXPECT_EQ(Lines.mid(8), QStringList({"Access=AddReports", "Access=DeleteReports", ""}));

    TUserPropList Read;
    ASSERT_TRUE(Read.LoadFromFile(File));
    const TUserProp *Anna = Read.FindByID("Anna");
    const TUserProp *Boris = Read.FindByID("Boris");
    ASSERT_TRUE(Anna && Boris);
    EXPECT_EQ(Anna->Password, "Пароль 42");
    EXPECT_EQ(Anna->FAccess, Rights({TUserAccess::uaAdmin, TUserAccess::uaEditReports}));
    EXPECT_EQ(Boris->Password, "");
    EXPECT_EQ(Boris->FAccess, Rights({TUserAccess::uaAddReports, TUserAccess::uaDeleteReports}));
}

TEST(UserPropTest, WritingARightWithoutStoredNameFails)
{
    TUserProp User;
    User.SetID("X");
    // The object accepts the right in memory; the error comes only when it has to be written.
    User.AddAccess(TUserAccess::uaAddData);
    QStringList Lines;
    EXPECT_THROW(User.Write(Lines, true), Exception);
}

TEST(UserPropTest, FindAdminAnswersTheFirstInListOrder)
{
    TUserPropList List;
    List.FromString("[Users]\r\nID=A\r\nAccess=EditReports\r\n\r\nID=B\r\nAccess=Admin\r\n\r\n"
                    "ID=C\r\nAccess=Admin\r\n");
    ASSERT_NE(List.FindAdmin(), nullptr);
    // B and C are both administrators, so the earlier one has to be returned. Without any
    // administrator the answer is null, which callers have to expect.
    EXPECT_EQ(List.FindAdmin()->ID(), "B");
    TUserPropList None;
    None.FromString("[Users]\r\nID=A\r\nAccess=EditReports\r\n");
    EXPECT_EQ(None.FindAdmin(), nullptr);
}

TEST(UserPropTest, AssignCopiesPasswordAndRightsButReportsNoPassword)
{
    TUserProp Source;
    Source.SetID("Vera");
    Source.Password = "secret";
    Source.AddAccess(TUserAccess::uaCreateReports);
    TUserProp Copy;
    Copy.Assign(Source);
    EXPECT_EQ(Copy.ID(), "Vera");
    EXPECT_EQ(Copy.Password, "secret");
    EXPECT_TRUE(Copy.Allow(TUserAccess::uaCreateReports));

    QVariant Value;
    // The field name is given with the prefix "User", which the last argument names. The password
    // is refused even when asked for without a prefix, so a report cannot print it.
    EXPECT_TRUE(Copy.ReportValue("User.ID", Value, "User"));
    EXPECT_EQ(Value.toString(), "Vera");
    EXPECT_FALSE(Copy.ReportValue("Password", Value, ""));

    Copy.Clear();
    EXPECT_EQ(Copy.Password, "");
    EXPECT_TRUE(Copy.FAccess.IsEmpty());
}

// The users' file holds their scrambled passwords: only its owner may read
// it, after every save, also when it was written before with wider rights.
TEST(UserPropTest, UsersFileIsForItsOwnerOnly)
{
    TTempHome Home;
    const QString File = Home.Path("data/Ini/Users.ini");
    // Qt reports the owner's rights and those of the current user as separate flags. The test runs
    // as the file's owner, so both pairs are expected.
    const auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
    // The first round creates the file; the second overwrites it after its rights were widened at
    // the end of the first, so saving has to narrow them again.
    for (int Round = 0; Round < 2; ++Round) {
        TUserPropList List;
        auto *Anna = new TUserProp;
        Anna->SetID("Anna");
        Anna->Password = "secret";
        List.Add(Anna);
        List.SaveToFile(File);
        // The mask keeps the read, write and execute bits of owner, user, group and others.
        EXPECT_EQ(QFileInfo(File).permissions() & 0x7777, OwnerOnly) << Round;
        ASSERT_TRUE(QFile::setPermissions(File, OwnerOnly | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
    }
}
