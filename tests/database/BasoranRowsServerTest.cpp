// Every row class of the media database stored on the test server and read
// back, through the select a row list gives.
#include "DBTestServer.h"

#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_Fade.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_Types.h"
#include "database/Class_Basoran_User.h"

#include <gtest/gtest.h>

using dbtest::TServerTest;

namespace {

// Stores rows through a TBasoranConnection in a schema made for each test and compares what the
// row lists parse out of it. The schema comes with rows of its own, among them a default fade, one
// partition and an "admin" user, so the expected counts and keys include these. Load empties the
// list before it fills it, which is why tests fetch their row pointers anew after a second Load.
// Where a list's own select does not give the rows or joins a test needs, the test runs its own
// select and parses that instead.
const QVariant Null = QVariant::fromValue(nullptr);

} // namespace

// The unique schema matters here more than elsewhere, as some tests name keys such as 2 and 3
// outright.
class BasoranRowsOnServer : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        UseEnglish();
        Name = dbtest::UniqueName("rows");
        Track(Name);
        Basoran.DBLogin = dbtest::RootLogin();
        Basoran.CreateSchema(nullptr, Name);
    }

    // Loads a list with the list's own select, as the lookup does.
    void Load(IBasoranDataList &List)
    {
        // Without this a second Load could mix rows of the earlier read with the new ones.
        List.ClearRows();
        // An ASSERT in a helper leaves the helper alone, not the test, so after a failed select
        // the test goes on with an empty list.
        ASSERT_TRUE(Basoran.ExecuteQuery(List.GetSelectSQL(), BasoranTableName(List.GetTable())));
        // Parses the connection's current result, so no other query may run on this connection
        // between the two calls.
        List.ParseDataSet(Basoran.Query());
    }

    TBasoranConnection Basoran;
    QString Name;
};

TEST_F(BasoranRowsOnServer, FadesKeepTheirValuesAndPersonalOnesAreNotListed)
{
    using W = TWaveMarkType;
    TBasoranFade Common;
    Common.Name = "Soft";
    // A reference into the row, so what is set here is what gets saved.
    TSimpleFade &Simple = Common.Fade.Simple;
    // All sixteen values differ, so two columns exchanged on the way would show up.
    const std::pair<W, TDurationMs> Marks[] = {
        {W::wmVolume, 80000},     {W::wmInStart, 10},       {W::wmInLength, 1500},
        {W::wmInVolume, 20000},   {W::wmInMix, 700},        {W::wmOutStart, 3000},
        {W::wmOutLength, 2500},   {W::wmOutVolume, 5000},   {W::wmOutMix, 1200},
        {W::wmStopLength, 900},   {W::wmStopVolume, 1000},  {W::wmStopMix, 400},
        {W::wmAutoLength, 11000}, {W::wmAutoVolume, 15000}, {W::wmAutoDelay, 4000},
        {W::wmAutoDelayOn, 6000}};
    for (const auto &[Mark, Value] : Marks)
        Simple.SetValue(Mark, Value);
    Simple.UseAutoFade = true;
    Simple.DoNotUsePlugins = true;
    Simple.UseTagFade = true;
    Simple.DeviceIndex = 3;
    Common.Fade.Color = 0x00123456;
    Basoran.SaveBasoranData(Common);
    EXPECT_EQ(Common.DBID.AsInteger(), 3) << "after the default fade";

    TBasoranFade Personal;
    Personal.Name = "*";
    // This flag, not the name, is what lands in the personal column.
    Personal.Fade.IsPersonal = true;
    Basoran.SaveBasoranData(Personal);
    EXPECT_EQ(Scalar(QString("SELECT `Fade_Personal` FROM `%1`.`Fade` WHERE `Fade_Id` = %2")
                         .arg(Name)
                         .arg(Personal.DBID.AsInteger()))
                  .toInt(),
              1);
    // An ordinary fade has NULL there rather than 0, so a condition on this column has to allow
    // for NULL.
    EXPECT_TRUE(
        Scalar(QString("SELECT `Fade_Personal` FROM `%1`.`Fade` WHERE `Fade_Id` = 3").arg(Name))
            .isNull());

    TBasoranFadeList List;
    Load(List);
    ASSERT_EQ(List.Count(), 2) << "the default and the common fade; the personal one is not listed";
    // The default fade has key 2, which is why the first one stored here became 3.
    EXPECT_EQ(List.GetDefaultFadeID().AsInteger(), 2);
    TBasoranFade *Read = List.FindByDBID(3);
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Name.AsString(), "Soft");
    for (const auto &[Mark, Value] : Marks) {
        // The automatic fade's delay comes back as what its switch-on mark was.
        const TDurationMs Expected = Mark == W::wmAutoDelay     ? 6000
                                     : Mark == W::wmAutoDelayOn ? TSimpleFade().GetValue(Mark)
                                                                : Value;
        // The delay went in as 4000 beside a switch-on mark of 6000. It comes back as 6000, and
        // the switch-on mark has the value of a fresh TSimpleFade. All other marks return
        // unchanged.
        EXPECT_EQ(Read->Fade.Simple.GetValue(Mark), Expected) << int(Mark);
    }
    EXPECT_TRUE(Read->Fade.Simple.UseAutoFade);
    EXPECT_TRUE(Read->Fade.Simple.DoNotUsePlugins);
    EXPECT_TRUE(Read->Fade.Simple.UseTagFade);
    EXPECT_EQ(Read->Fade.Simple.DeviceIndex, 3);
    EXPECT_EQ(Read->Fade.Color, 0x00123456u);
    EXPECT_FALSE(Read->Fade.IsPersonal);

    // The default fade's cleared colour has the top bit set; it survives the signed column.
    TBasoranFade *Default = List.FindByDBID(2);
    EXPECT_EQ(Default->Fade.Color, TFade::DefaultColor);
    EXPECT_EQ(Default->GetCaption(), "Default");

    // A stored row is updated in place.
    Read->Name = "Softer";
    Read->Fade.Simple.SetValue(W::wmInLength, 42);
    Basoran.SaveBasoranData(*Read);
    Load(List);
    // Had the save inserted a row instead, there would be 3.
    EXPECT_EQ(List.Count(), 2);
    // Looked up again because the reload dropped the row that Read pointed to.
    EXPECT_EQ(List.FindByDBID(3)->Name.AsString(), "Softer");
    EXPECT_EQ(List.FindByDBID(3)->Fade.Simple.GetValue(W::wmInLength), 42);

    // Read as a whole table, the personal fade's "*" name means the default.
    TBasoranFade Row;
    // The list's select leaves personal fades out, so the row is fetched with a select of its own.
    ASSERT_TRUE(Basoran.ExecuteQuery("SELECT * FROM `Fade` WHERE `Fade_Personal` = 1", QString()));
    Row.ParseDataSet(Basoran.Query());
    EXPECT_TRUE(Row.IsDefault());
    // The star tells a personal fade apart from the common default in what the user sees.
    EXPECT_EQ(Row.GetCaption(), "Default*");
}

TEST_F(BasoranRowsOnServer, ArtistsWithCountryAndSex)
{
    TBasoranCountry Country;
    Country.Name = QStringLiteral("Россия");
    Basoran.SaveBasoranData(Country);
    TBasoranSex Sex;
    Sex.Name = "female";
    Basoran.SaveBasoranData(Sex);

    TBasoranArtist Artist;
    Artist.Name = QStringLiteral("Земфира");
    Artist.Comment = "comment";
    // Only the keys are stored with the artist; the country's and the sex's names stay in their
    // own tables.
    Artist.Country.DBID = Country.DBID;
    Artist.Sex.DBID = Sex.DBID;
    Basoran.SaveBasoranData(Artist);
    TBasoranArtist Lonely;
    Lonely.Name = "Nobody";
    Basoran.SaveBasoranData(Lonely);

    // Both joins are LEFT joins, so the artist without country and sex stays in the result. An
    // inner join would drop it and the count would be 1.
    ASSERT_TRUE(Basoran.ExecuteQuery(
        "SELECT * FROM `Artist` LEFT JOIN `Country` on (Artist.`Country_Id` = "
        "`Country`.`Country_Id`) LEFT JOIN `Sex` on (Artist.`Sex_Id` = `Sex`.`Sex_Id`)",
        QString()));
    TBasoranArtistList List;
    List.ParseDataSet(Basoran.Query());
    ASSERT_EQ(List.Count(), 2);
    // Whole names compare ignoring the case of A to Z only.
    EXPECT_EQ(List.FindByName(QStringLiteral("земфира")), nullptr);
    const TBasoranArtist *Read = List.FindByName(QStringLiteral("Земфира"));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Comment.AsString(), "comment");
    EXPECT_EQ(Read->Country.DBID.AsInteger(), Country.DBID.AsInteger());
    // The name was never set on the artist, so it shows that the joined columns were parsed into
    // the right sub-row.
    EXPECT_EQ(Read->Country.Name.AsString(), QStringLiteral("Россия"));
    EXPECT_EQ(Read->Sex.Name.AsString(), "female");
    const TBasoranArtist *Other = List.FindByName("Nobody");
    // Where a join found nothing the values are null, not 0 or empty text, so "no country" stays
    // distinct from a country with an empty name.
    EXPECT_TRUE(Other->Country.DBID.IsNull());
    EXPECT_TRUE(Other->Sex.Name.IsNull());
    EXPECT_TRUE(Other->Comment.IsNull());
}

TEST_F(BasoranRowsOnServer, ValueListsSortByValueWithNullAsZero)
{
    // Stored in an order that is neither that of the values nor that of the names, so the order
    // read later cannot be an accident of storing.
    const std::pair<const char *, QVariant> Moods[] = {
        {"happy", 5}, {"none", Null}, {"sad", -2}, {"calm", 1}};
    for (const auto &[MoodName, Value] : Moods) {
        TBasoranMood Mood;
        Mood.Name = MoodName;
        Mood.Value = Value;
        Basoran.SaveBasoranData(Mood);
    }
    TBasoranMoodList List;
    Load(List);
    QStringList Names;
    for (TBasoranMood *Mood : List)
        Names << Mood->Name.AsString();
    // By value this is -2, 0, 1, 5: the mood without a value stands between "sad" and "calm".
    EXPECT_EQ(Names, QStringList({"sad", "none", "calm", "happy"}));
    EXPECT_EQ(List.FindByName("none")->Value.AsInteger(), 0);
    EXPECT_TRUE(List.FindByName("none")->Value.IsNotNull()) << "stored as 0";
}

TEST_F(BasoranRowsOnServer, PartitionTreeWithAMissingParent)
{
    TBasoranPartitions List;
    Load(List);
    // The one partition the new schema brings along; it serves as the parent below.
    ASSERT_EQ(List.Count(), 1);
    TBasoranPartition *Primary = List.Items(0);

    TBasoranPartition Child;
    Child.Name = "Child";
    Child.ParentID = Primary->DBID;
    Child.Folder = "/music/child";
    Child.Synch = true;
    Basoran.SaveBasoranData(Child);
    TBasoranPartition Orphan;
    Orphan.Name = "Orphan";
    // No partition has this key, so the row points to a parent that does not exist.
    Orphan.ParentID = 999;
    Basoran.SaveBasoranData(Orphan);

    // Parents and children are linked among the rows of one list, so the tree is checked on the
    // rows read here and not on the ones stored above.
    Load(List);
    ASSERT_EQ(List.Count(), 3);
    TBasoranPartition *ReadChild = List.FindByName("Child");
    TBasoranPartition *ReadOrphan = List.FindByName("Orphan");
    TBasoranPartition *Root = List.FindByDBID(2);
    EXPECT_EQ(ReadChild->Parent, Root);
    // The orphan is not hung under the first partition as a substitute.
    EXPECT_EQ(Root->Children, QList<TBasoranPartition *>{ReadChild});
    EXPECT_TRUE(ReadChild->IsSynchFolder());
    EXPECT_EQ(ReadChild->Folder.AsString(), "/music/child");
    // The link is missing but the key 999 is kept, so the row still says which parent it named.
    EXPECT_EQ(ReadOrphan->Parent, nullptr);
    EXPECT_EQ(ReadOrphan->ParentID.AsInteger(), 999);
    EXPECT_FALSE(ReadOrphan->IsFolder());
    EXPECT_FALSE(ReadOrphan->Synch);
}

TEST_F(BasoranRowsOnServer, UsersRightsAndPasswordsAsTheServerHashesThem)
{
    TBasoranUser User;
    User.Name = "editor";
    User.Rights = {TBasoranUserRight::urAddFile, TBasoranUserRight::urEditObject,
                   TBasoranUserRight::urSettings};
    // The plain text goes in here. The row read back has its hash in Password instead.
    User.NewPassword = "first";
    Basoran.SaveBasoranData(User);

    TBasoranUserList List;
    Load(List);
    // The new user and the "admin" the schema came with, who stays the only administrator.
    ASSERT_EQ(List.Count(), 2);
    const TBasoranUser *Read = List.FindByName("editor");
    EXPECT_EQ(Read->Rights, User.Rights);
    EXPECT_FALSE(Read->IsAdmin);
    EXPECT_TRUE(List.FindByName("admin")->IsAdmin);
    EXPECT_EQ(List.CountAdmins(), 1);
    EXPECT_EQ(Read->Password.AsString(), DBPasswordHash("first"));

    // Plain ASCII, Cyrillic text, whose bytes depend on the encoding before hashing, and an empty
    // password.
    for (const QString &Password :
         {QStringLiteral("s3cret!"), QStringLiteral("пароль Ёж"), QString()}) {
        // The server's own function is the measure. The text is bound as a parameter, so no
        // quoting can change what is hashed.
        Basoran.ExecuteQuery("SELECT PASSWORD(:P)", QString(), {{"P", Password}});
        EXPECT_EQ(DBPasswordHash(Password), Basoran.Query().Fields(0).AsString())
            << Password.toStdString();
    }
}
