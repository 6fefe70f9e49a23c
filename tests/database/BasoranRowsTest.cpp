// Rows of the media database without a server: identifiers, column lists,
// parameters, reading forgiving records, fades, partitions and users.
#include "RowParameters.h"

#include "core/Hooks.h"
#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_Fade.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_Types.h"
#include "database/Class_Basoran_User.h"

#include <gtest/gtest.h>

namespace {

// A valid variant that is null. In the records below it plays SQL NULL, which is a different case
// from a column that is missing altogether.
const QVariant Null = QVariant::fromValue(nullptr);

using dbtest::Parameters;

// One record of the given columns and values.
TMemDataSet Record(const QStringList &Columns, const QVariantList &Values)
{
    // Values belong to the columns by position, so a list such as {1, 7, Null, Null} has to follow
    // the order of the column names.
    TMemDataSet Data(Columns);
    Data.AddRecord(Values);
    return Data;
}

// Accepts both an invalid variant and a valid one that holds null. Indexing a QVariantMap with a
// name it lacks yields an invalid variant, so a parameter that was not filled passes here as null
// too.
bool IsNullValue(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

} // namespace

// tblNone has an empty name but no caption: asking for its name is allowed, asking for its caption
// raises.
TEST(BasoranTable, NamesAndCaptions)
{
    EXPECT_EQ(BasoranTableName(TBasoranTableType::tblNone), "");
    EXPECT_EQ(BasoranTableName(TBasoranTableType::tblTextAuthor), "TextAuthor");
    EXPECT_EQ(BasoranTableName(TBasoranTableType::tblProducer), "Producer");
    EXPECT_EQ(BasoranTableCaption(TBasoranTableType::tblPartition), "Data_Partition");

    // A number beyond the named types. The error can print just the 18, while tblNone is reported
    // by its name.
    const auto Outside = TBasoranTableType(18);
    struct TCase
    {
        std::function<QString()> Call;
        const char *Message;
    } const Cases[] = {
        {[] { return BasoranTableCaption(TBasoranTableType::tblNone); },
         "Unknown Table type tblNone"},
        {[&] { return BasoranTableCaption(Outside); }, "Unknown Table type 18"},
        {[&] { return BasoranTableName(Outside); }, "Unknown Table type 18"},
    };
    // ADD_FAILURE records a missing exception and lets the loop go on to the next case, where FAIL
    // would leave the whole test.
    for (const TCase &Case : Cases) {
        try {
            Case.Call();
            ADD_FAILURE() << Case.Message;
        } catch (const Exception &Error) {
            EXPECT_EQ(Error.Message(), Case.Message);
        }
    }
}

// ID() is the text form of DBID. Null and 0 both give the empty text, so ID() cannot tell a key of
// 0 from no key.
TEST(BasoranData, IdentifierIsTheKeyAndZeroOrNullIsEmpty)
{
    TBasoranType Row;
    EXPECT_EQ(Row.ID(), "");
    Row.DBID = 0;
    EXPECT_EQ(Row.ID(), "");
    Row.DBID = 42;
    EXPECT_EQ(Row.ID(), "42");

    // One row runs through all the cases, so "abc" follows -7 and has to clear the key instead of
    // leaving it. Text that is not a whole 32-bit number gives null: 4294967296 is 2 to the power
    // 32 and does not fit, and 1.5 is not rounded. A negative key is taken.
    struct TCase
    {
        const char *Text;
        QVariant Key;
    } const Cases[] = {{"12", 12}, {"-7", -7},           {"abc", Null},
                       {"", Null}, {"4294967296", Null}, {"1.5", Null}};
    for (const TCase &Case : Cases) {
        Row.SetID(Case.Text);
        if (IsNullValue(Case.Key))
            EXPECT_TRUE(Row.DBID.IsNull()) << Case.Text;
        else
            EXPECT_EQ(Row.DBID.AsInteger(), Case.Key.toInt()) << Case.Text;
    }
}

// GetCaption falls back on the text of the key when Name is null or not common, so 5 shows again
// at the end although Name still holds a text.
TEST(BasoranData, CaptionIsTheNameElseTheIdentifier)
{
    TBasoranStyle Row;
    Row.DBID = 5;
    EXPECT_EQ(Row.GetCaption(), "5");
    Row.Name = "Jazz";
    EXPECT_EQ(Row.GetCaption(), "Jazz");
    Row.Name.IsCommon = false; // a value that several rows do not share
    EXPECT_EQ(Row.GetCaption(), "5");
}

TEST(BasoranData, ColumnsAreNamedAfterTheTableAndListedOnce)
{
    TBasoranComposer Row;
    // Called twice on purpose: a list that merely grew would hold Composer_Id and Composer_Name
    // two times.
    Row.FillFields();
    Row.FillFields();
    EXPECT_EQ(Row.Fields.Names(), QStringList({"Composer_Id", "Composer_Name"}));

    TBasoranRate Rate;
    Rate.FillFields();
    EXPECT_EQ(Rate.Fields.Names(), QStringList({"Rate_Id", "Rate_Name", "Rate_Value"}));

    // The linked country and sex add their key columns alone; the names of those rows are left out
    // of the artist's columns.
    TBasoranArtist Artist;
    Artist.FillFields();
    EXPECT_EQ(Artist.Fields.Names(),
              QStringList({"Artist_Id", "Artist_Name", "Country_Id", "Sex_Id", "Artist_Comment"}));
}

// The key and the name may go out as null, the value may not. Parameters gives the row's
// parameters as a map by column name.
TEST(BasoranData, ParametersKeepNullsExceptAValue)
{
    TBasoranTemp Row;
    QVariantMap Values = Parameters(Row);
    EXPECT_TRUE(IsNullValue(Values["Temp_Id"]));
    EXPECT_TRUE(IsNullValue(Values["Temp_Name"]));
    EXPECT_EQ(Values["Temp_Value"].toInt(), 0) << "the column is NOT NULL: NULL goes as 0";

    Row.DBID = 3;
    Row.Name = "Fast";
    Row.Value = 9;
    Values = Parameters(Row);
    EXPECT_EQ(Values["Temp_Id"].toInt(), 3);
    EXPECT_EQ(Values["Temp_Name"].toString(), "Fast");
    EXPECT_EQ(Values["Temp_Value"].toInt(), 9);
}

// Assign gets its source as a TBasicProp, so the target has to find out the real type at run time.
// Linked rows are copied with their own fields, which is why Copy.Country knows its name and not
// just its key.
TEST(BasoranData, CopiesAndRefusals)
{
    TBasoranArtist Artist;
    Artist.DBID = 8;
    Artist.Name = "Artist";
    Artist.Comment = "note";
    Artist.Country.DBID = 3;
    Artist.Country.Name = "Norway";
    Artist.Sex.DBID = 1;
    TBasoranArtist Copy;
    Copy.Assign(static_cast<const TBasicProp &>(Artist));
    EXPECT_EQ(Copy.ID(), "8");
    EXPECT_EQ(Copy.Comment.AsString(), "note");
    EXPECT_EQ(Copy.Country.Name.AsString(), "Norway");
    EXPECT_EQ(Copy.Sex.ID(), "1");

    TBasoranMood Mood;
    // A mood also has a key and a name, but sharing these with an artist is not enough for a copy.
    EXPECT_THROW(Mood.Assign(static_cast<const TBasicProp &>(Artist)), EInvalidCast);
    TBasoranData Plain;
    EXPECT_THROW(Plain.Assign(TBasicIDProp()), EInvalidCast);

    try {
        Artist.Modify(nullptr);
        FAIL() << "there is no row editor";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "BasoranEditData ins not implemented");
    }
}

// A value that cannot be converted counts as missing. What the field gets then depends on the
// field: null for keys and for Value, a default for the settings of a fade, false for flags.
TEST(BasoranData, BadRecordsReadAsNullOrDefaultWithoutRaising)
{
    // Text where numbers belong, NULLs, and columns missing altogether.
    TMemDataSet Data = Record({"artist_id", "Artist_Name", "Sex_Id", "Country_Id", "Country_Name"},
                              {"abc", 15, Null, "9999999999", Null});
    TBasoranArtist Artist;
    ASSERT_NO_THROW(Artist.ParseDataSet(Data));
    EXPECT_TRUE(Artist.DBID.IsNull());
    // A number is turned into text where a text belongs, so this column is not lost.
    EXPECT_EQ(Artist.Name.AsString(), "15");
    EXPECT_TRUE(Artist.Sex.DBID.IsNull());
    EXPECT_TRUE(Artist.Sex.Name.IsNull()) << "missing column";
    EXPECT_TRUE(Artist.Country.DBID.IsNull()) << "beyond 32 bits";
    EXPECT_TRUE(Artist.Comment.IsNull());

    TMemDataSet Fades = Record({"Fade_Id", "Fade_Name", "Fade_Volume", "Fade_AFUse", "Fade_Color"},
                               {"x", "Soft", "loud", "maybe", "red"});
    TBasoranFade Fade;
    ASSERT_NO_THROW(Fade.ParseDataSet(Fades));
    // An unreadable volume gives the maximum and not 0, so a damaged row does not fall silent.
    EXPECT_EQ(Fade.Fade.Simple.GetValue(TWaveMarkType::wmVolume), WaveMarkVolumeMax);
    EXPECT_FALSE(Fade.Fade.Simple.UseAutoFade);
    EXPECT_EQ(Fade.Fade.Color, 0xFFFFFFu);

    TMemDataSet Users =
        Record({"User_Id", "User_Name", "Admin", "Allow_Add_Files"}, {2, "u", "yes", Null});
    TBasoranUser User;
    ASSERT_NO_THROW(User.ParseDataSet(Users));
    // The word "yes" does not make an administrator, and the NULL in Allow_Add_Files grants no
    // right: a damaged user row ends with fewer rights, not more.
    EXPECT_FALSE(User.IsAdmin);
    EXPECT_TRUE(User.Rights.IsEmpty());

    TMemDataSet Moods = Record({"Mood_Id", "Mood_Value"}, {1, "high"});
    TBasoranMood Mood;
    ASSERT_NO_THROW(Mood.ParseDataSet(Moods));
    EXPECT_TRUE(Mood.Value.IsNull());
}

TEST(BasoranData, TheFirstOfEqualColumnNamesCounts)
{
    // A joined record: the file's link column comes before the fade's own key,
    // which is NULL when the file has no fade row.
    TMemDataSet Data = Record({"File_Id", "Fade_Id", "Fade_Id", "Fade_Name"}, {1, 7, Null, Null});
    TBasoranFade Fade;
    Fade.ParseDataSet(Data);
    // With the second Fade_Id, ID() would be empty and the file's link to fade 7 would be lost.
    EXPECT_EQ(Fade.ID(), "7");
}

// ---- fades ------------------------------------------------------------------

namespace {

// Translates the one key Default and hands other text back unchanged, so a test can tell the
// stored name from the name on display.
QString RussianDefault(const QString &Key)
{
    return Key == QLatin1String("Default") ? QStringLiteral("По умолчанию") : Key;
}

// The text lookup and the preset source are global, so a change would reach later tests in the
// same run. TearDown undoes both, also after a failed assertion.
class BasoranFadeRow : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Hooks::SetTextLookup(FLookupBefore);
        // An empty function removes the source. The one a test sets captures a local list by
        // reference and must not be called once that test is over.
        FadeHooks::SetPresets({});
    }
    // Read while the fixture is being built, before the test body can change the lookup.
    // GoogleTest builds a new fixture object for each test.
    const Hooks::TTextLookup FLookupBefore = Hooks::TextLookup();
};

} // namespace

TEST_F(BasoranFadeRow, EveryMissingColumnReadsItsDefault)
{
    TMemDataSet Data = Record({"File_Id"}, {1});
    TBasoranFade Fade;
    // The row starts with values other than the defaults. The checks then show that ParseDataSet
    // overwrites a field whose column is missing, instead of leaving 900 and true behind.
    Fade.Fade.Simple.SetValue(TWaveMarkType::wmInLength, 900);
    Fade.Fade.IsPersonal = true;
    Fade.ParseDataSet(Data);

    const TSimpleFade &Simple = Fade.Fade.Simple;
    EXPECT_EQ(Fade.Name.AsString(), "Default");
    EXPECT_TRUE(Fade.DBID.IsNull());
    EXPECT_EQ(Simple.GetValue(TWaveMarkType::wmVolume), WaveMarkVolumeMax);
    for (TWaveMarkType Mark :
         {TWaveMarkType::wmInLength, TWaveMarkType::wmAutoDelay, TWaveMarkType::wmAutoLength,
          TWaveMarkType::wmAutoVolume, TWaveMarkType::wmStopMix})
        EXPECT_EQ(Simple.GetValue(Mark), 0) << int(Mark);
    EXPECT_EQ(Fade.Fade.Color, 0xFFFFFFu);
    EXPECT_FALSE(Fade.Fade.IsPersonal);
    EXPECT_FALSE(Simple.UseTagFade);
    EXPECT_FALSE(Fade.OldPersonal);
}

TEST_F(BasoranFadeRow, TheTagFadeSwitchComesFromItsOwnColumn)
{
    // The two columns disagree on purpose, first 1 and 0, then 0 and 1, which shows the one that
    // is read. On writing, Fade_UseFile goes out as 1 although it was read as 0.
    TMemDataSet Data =
        Record({"Fade_Id", "Fade_Name", "Fade_UseFile", "Fade_TagFade"}, {2, "A", 1, 0});
    TBasoranFade Fade;
    Fade.ParseDataSet(Data);
    EXPECT_FALSE(Fade.Fade.Simple.UseTagFade);

    TMemDataSet Other = Record({"Fade_UseFile", "Fade_TagFade"}, {0, 1});
    Fade.ParseDataSet(Other);
    EXPECT_TRUE(Fade.Fade.Simple.UseTagFade);
    // And it is written to both.
    const QVariantMap Values = Parameters(Fade);
    EXPECT_EQ(Values["Fade_UseFile"].toInt(), 1);
    EXPECT_TRUE(Values["Fade_TagFade"].toBool());
}

TEST_F(BasoranFadeRow, NamesThatMeanTheDefaultFade)
{
    Hooks::SetTextLookup(RussianDefault);
    // Four stored forms end as the one name Default. The translated word is recognised because the
    // lookup set above returns it for Default.
    for (const QVariant &Stored :
         {QVariant("*"), QVariant(""), Null, QVariant(QStringLiteral("По умолчанию"))}) {
        TBasoranFade Fade;
        Fade.ParseDataSet(Record({"Fade_Name"}, {Stored}));
        EXPECT_EQ(Fade.Name.AsString(), "Default") << Stored.toString().toStdString();
        EXPECT_TRUE(Fade.IsDefault());
        // Name stays untranslated in the row; GetCaption translates it for display.
        EXPECT_EQ(Fade.GetCaption(), QStringLiteral("По умолчанию"));
    }
    TBasoranFade Personal;
    // The asterisk at the end of the caption marks a personal fade. It is not the stored "*",
    // which has already been read as Default.
    Personal.ParseDataSet(Record({"Fade_Name", "Fade_Personal"}, {"*", 1}));
    EXPECT_EQ(Personal.GetCaption(), QStringLiteral("По умолчанию*"));
    EXPECT_TRUE(Personal.OldPersonal);

    TBasoranFade Named;
    Named.ParseDataSet(Record({"Fade_Name"}, {"default"}));
    EXPECT_EQ(Named.Name.AsString(), "default") << "the rule is exact";
    EXPECT_FALSE(Named.IsDefault());
}

TEST_F(BasoranFadeRow, ColumnsAndTheAutoFadeDelayColumn)
{
    TBasoranFade Fade;
    Fade.FillFields();
    EXPECT_EQ(
        Fade.Fields.Names(),
        QStringList({"Fade_Id",           "Fade_Name",       "Fade_UseFile",   "Fade_Volume",
                     "Fade_InStart",      "Fade_InLength",   "Fade_InVolume",  "Fade_InMix",
                     "Fade_OutStart",     "Fade_OutLength",  "Fade_OutVolume", "Fade_OutMix",
                     "Fade_StopLength",   "Fade_StopVolume", "Fade_StopMix",   "Fade_AFSTart",
                     "Fade_AFVolume",     "Fade_AFLength",   "Fade_AFUse",     "Fade_Color",
                     "Fade_DeviceNumber", "Fade_Personal",   "Fade_NoPlugin",  "Fade_TagFade"}));

    // Two different numbers show where Fade_AFLength gets its value: 222 comes from wmAutoDelayOn,
    // and the 111 of wmAutoDelay does not reach it, whatever the column name suggests.
    Fade.Fade.Simple.SetValue(TWaveMarkType::wmAutoDelay, 111);
    Fade.Fade.Simple.SetValue(TWaveMarkType::wmAutoDelayOn, 222);
    Fade.DBID = 4;
    QVariantMap Values = Parameters(Fade);
    EXPECT_EQ(Values["Fade_AFLength"].toInt(), 222);
    EXPECT_TRUE(IsNullValue(Values["Fade_Personal"])) << "a common fade";
    // By the time the parameters are built, OldDBID holds the key that goes out. OldPersonal
    // follows the personal flag in the same way below.
    EXPECT_EQ(Fade.OldDBID.AsInteger(), 4);

    Fade.Fade.IsPersonal = true;
    Values = Parameters(Fade);
    EXPECT_EQ(Values["Fade_Personal"].toInt(), 1);
    EXPECT_TRUE(Fade.OldPersonal);
}

TEST_F(BasoranFadeRow, DefaultFadeIDOfTheList)
{
    TBasoranFadeList List;
    EXPECT_TRUE(List.GetDefaultFadeID().IsNull());

    TMemDataSet Data({"Fade_Id", "Fade_Name"});
    // The record added first has key 5, yet the list answers 3, so "first" means the list's own
    // order and not that of the records.
    Data.AddRecord({5, "Zeta"}).AddRecord({3, "Alpha"});
    List.ParseDataSet(Data);
    EXPECT_EQ(List.GetDefaultFadeID().AsInteger(), 3) << "the first row when none is Default";

    TMemDataSet More({"Fade_Id", "Fade_Name"});
    More.AddRecord({9, "*"});
    // The "*" is read as Default, so row 9 is found by its name.
    List.ParseDataSet(More);
    EXPECT_EQ(List.GetDefaultFadeID().AsInteger(), 9);
}

TEST_F(BasoranFadeRow, CommonFadesRefillTheProgramsPresets)
{
    TBasoranFadeList List;
    TMemDataSet Data({"Fade_Id", "Fade_Name", "Fade_InLength"});
    Data.AddRecord({2, "Default", 100}).AddRecord({3, "Soft", 2500}).AddRecord({4, "soft", 1});
    List.ParseDataSet(Data);
    // Without a preset list nothing happens.
    ASSERT_NO_THROW(List.UpdateCommonFades());

    TFadeIDList Presets;
    // A preset that is in the list beforehand. Its absence at the end shows that UpdateCommonFades
    // replaces the old content and does not add to it.
    auto Old = std::make_unique<TFade>();
    Old->SetID("Old");
    Presets.Add(std::move(Old), false, -1);
    // The mode is chosen before UpdateHash, so the hash is built with case already ignored.
    Presets.SetCaseSensitiveHash(false);
    Presets.UpdateHash();
    FadeHooks::SetPresets([&Presets] { return &Presets; });

    List.UpdateCommonFades();
    QStringList IDs;
    for (TFade *Fade : Presets)
        IDs << Fade->ID();
    // "soft" is refused next to "Soft" by a list that ignores case; the rest stay in order.
    EXPECT_EQ(IDs, QStringList({"Default", "Soft"}));
    // 2500 belongs to "Soft". Had the later "soft" replaced it, the length would be 1: the first
    // of two equal names stays.
    EXPECT_EQ(Presets.FindFade("Soft", false)->Simple.GetValue(TWaveMarkType::wmInLength), 2500);
}

TEST_F(BasoranFadeRow, ACopiedRowKeepsItsFade)
{
    TBasoranFade Fade;
    Fade.Name = "Soft";
    Fade.Fade.Simple.SetValue(TWaveMarkType::wmOutLength, 1234);
    Fade.Fade.IsPersonal = true;
    TBasoranFade Copy;
    Copy.Assign(static_cast<const TBasicProp &>(Fade));
    EXPECT_EQ(Copy.Fade.Simple.GetValue(TWaveMarkType::wmOutLength), 1234);
    EXPECT_TRUE(Copy.Fade.IsPersonal);

    // The row's Name and the ID of its inner fade are two values. ToFade carries the name into the
    // fade and FromFade carries the ID back, so a change on one side needs the matching call.
    Copy.ToFade();
    EXPECT_EQ(Copy.Fade.ID(), "Soft");
    Copy.Fade.SetID("Renamed");
    Copy.FromFade();
    EXPECT_EQ(Copy.Name.AsString(), "Renamed");
    // SetDefault changes the name and also drops the personal flag.
    Copy.SetDefault();
    EXPECT_TRUE(Copy.IsDefault());
    EXPECT_FALSE(Copy.Fade.IsPersonal);
}

// ---- partitions -------------------------------------------------------------

namespace {

// Partitions of (key, parent).
void LoadPartitions(TBasoranPartitions &List, const QList<std::pair<int, QVariant>> &Rows)
{
    // Partition_FId is the key of the parent. The name is made from the key, so 3 becomes "p3".
    TMemDataSet Data({"Partition_Id", "Partition_Name", "Partition_FId"});
    for (const auto &[Key, Parent] : Rows)
        Data.AddRecord({Key, QStringLiteral("p%1").arg(Key), Parent});
    // Links cannot be made record by record, since a parent may come after its child, as 8 comes
    // after 7 in the damaged tree.
    List.ParseDataSet(Data);
}

QStringList ChildKeys(const TBasoranPartition &Row)
{
    QStringList Keys;
    for (TBasoranPartition *Child : Row.Children)
        Keys << Child->ID();
    return Keys;
}

} // namespace

TEST(BasoranPartitions, TreeWithAMissingParent)
{
    TBasoranPartitions List;
    // 3 and 4 lie under 2, and 5 under 3. Row 6 is kept without a Parent while its ParentID stays
    // 99, and ParentID is what Partition_FId is written from.
    LoadPartitions(List, {{2, Null}, {3, 2}, {4, 2}, {5, 3}, {6, 99}});
    TBasoranPartition *Root = List.FindByDBID(2);
    EXPECT_EQ(ChildKeys(*Root), QStringList({"3", "4"}));
    EXPECT_EQ(List.FindByDBID(5)->Parent, List.FindByDBID(3));
    EXPECT_EQ(List.FindByDBID(6)->Parent, nullptr) << "parent 99 is not in the list";
    EXPECT_EQ(List.FindByDBID(6)->ParentID.AsInteger(), 99);

    // With false the list does not own its rows. They belong to List, which is declared earlier
    // and so is destroyed later. The starting row itself is not added.
    TBasoranPartitions Walk(false);
    Walk.AddChildren(*Root, true);
    QStringList Keys;
    for (TBasoranPartition *Row : Walk)
        Keys << Row->ID();
    EXPECT_EQ(Keys, QStringList({"3", "5", "4"})) << "depth first";

    TBasoranPartitions Flat(false);
    Flat.AddChildren(*Root, false);
    EXPECT_EQ(Flat.Count(), 2);
}

TEST(BasoranPartitions, ADamagedTreeIsWalkedOnce)
{
    // 7 and 8 are each other's parent; 9 is its own.
    TBasoranPartitions List;
    LoadPartitions(List, {{7, 8}, {8, 7}, {9, 9}});
    TBasoranPartitions Walk(false);
    ASSERT_NO_THROW(Walk.AddChildren(*List.FindByDBID(7), true));
    // From 7 the walk takes 8, then 7 as the child of 8, and ends because 8 has been visited: two
    // rows, the starting one among them. Row 9 is its own child, so its walk holds one row.
    EXPECT_EQ(Walk.Count(), 2);
    TBasoranPartitions Self(false);
    ASSERT_NO_THROW(Self.AddChildren(*List.FindByDBID(9), true));
    EXPECT_EQ(Self.Count(), 1);
}

TEST(BasoranPartitions, ClearingOwnedRowsUnlinksTheTree)
{
    TBasoranPartitions List;
    LoadPartitions(List, {{2, Null}, {3, 2}});
    TBasoranPartitions View(false);
    View.AddChildren(*List.FindByDBID(2), false);
    // A list that does not own its rows leaves their tree alone.
    View.Clear();
    EXPECT_EQ(List.FindByDBID(3)->Parent, List.FindByDBID(2));
    // View was emptied before List gives up its rows, so it keeps no pointer to a row that is
    // gone.
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(BasoranPartitions, FolderColumnsAndFlags)
{
    TBasoranPartition Row;
    // The synch flag is 1 from here on, but IsSynchFolder also needs a folder: it is false with
    // the empty text and turns true with "/music".
    Row.ParseDataSet(Record({"Partition_Id", "Partition_Folder", "Partition_Synch"}, {5, Null, 1}));
    EXPECT_TRUE(Row.Folder.IsNotNull()) << "a missing folder reads as the empty text";
    EXPECT_FALSE(Row.IsFolder());
    EXPECT_FALSE(Row.IsSynchFolder());
    EXPECT_TRUE(Row.ParentID.IsNull());

    Row.Folder = "  ";
    EXPECT_FALSE(Row.IsFolder());
    Row.Folder = "/music";
    EXPECT_TRUE(Row.IsSynchFolder());

    Row.ParentID = 2;
    const QVariantMap Values = Parameters(Row);
    EXPECT_EQ(Values["Partition_FId"].toInt(), 2);
    EXPECT_EQ(Values["Partition_Folder"].toString(), "/music");
    EXPECT_EQ(Values["Partition_Synch"].toBool(), true);
}

// ---- users ------------------------------------------------------------------

TEST(BasoranUsers, PasswordWrittenFromTheNewPasswordOnly)
{
    TBasoranUser User;
    EXPECT_EQ(User.Password.AsString(), "");
    EXPECT_TRUE(User.NewPassword.IsNull());
    User.Password = "*STORED";

    // A null or empty NewPassword sends the stored text unchanged, so leaving the entry empty does
    // not remove a password. A real text is sent as its hash.
    struct TCase
    {
        QVariant NewPassword;
        QString Written;
    } const Cases[] = {
        {Null, "*STORED"},
        {"", "*STORED"},
        {"secret", DBPasswordHash("secret")},
    };
    for (const TCase &Case : Cases) {
        User.NewPassword = Case.NewPassword;
        EXPECT_EQ(Parameters(User)["Password"].toString(), Case.Written)
            << Case.NewPassword.toString().toStdString();
    }
}

TEST(BasoranUsers, RightsColumnsInOrder)
{
    TBasoranUser User;
    User.FillFields();
    // mid(2) skips the key and the name, which come first as in the other rows.
    EXPECT_EQ(User.Fields.Names().mid(2),
              QStringList({"Password", "Admin", "Allow_Add_Files", "Allow_Delete_Files",
                           "Allow_Edit_Files", "Allow_Add_Objects", "Allow_Delete_Objects",
                           "Allow_Edit_Objects", "Allow_Add_Partitions", "Allow_Delete_Partitions",
                           "Allow_Edit_Partitions", "Allow_Settings"}));
    // A right in the set goes out as 1, one outside it as 0. Admin is a separate flag and does not
    // follow from the rights.
    User.Rights = {TBasoranUserRight::urDelFile, TBasoranUserRight::urSettings};
    const QVariantMap Values = Parameters(User);
    EXPECT_EQ(Values["Allow_Delete_Files"].toInt(), 1);
    EXPECT_EQ(Values["Allow_Settings"].toInt(), 1);
    EXPECT_EQ(Values["Allow_Add_Files"].toInt(), 0);
    EXPECT_FALSE(Values["Admin"].toBool());
}

TEST(BasoranUsers, ACopyAndAClearedRow)
{
    TBasoranUser Admin;
    Admin.SetAdmin();
    Admin.Password = "*HASH";
    Admin.NewPassword = "typed";
    TBasoranUser Copy;
    Copy.Assign(static_cast<const TBasicProp &>(Admin));
    EXPECT_TRUE(Copy.IsAdmin);
    EXPECT_EQ(Copy.Rights, AllBasoranUserRights());
    EXPECT_EQ(Copy.Password.AsString(), "*HASH");
    // A newly typed password stays with the row it was entered in; the stored hash is copied.
    EXPECT_TRUE(Copy.NewPassword.IsNull());
    // A cleared row grants nothing.
    Copy.Clear();
    EXPECT_FALSE(Copy.IsAdmin);
    EXPECT_TRUE(Copy.Rights.IsEmpty());
    EXPECT_EQ(Copy.Password.AsString(), "");
}

// CheckAdmin sees to it that a list has an administrator. One that exists already ends the matter;
// otherwise a row named like Admin, whatever its case, is promoted; an empty list gets a new row.
TEST(BasoranUsers, CheckAdmin)
{
    TBasoranUserList Empty;
    Empty.CheckAdmin();
    ASSERT_EQ(Empty.Count(), 1);
    EXPECT_EQ(Empty.Items(0)->Name.AsString(), "Admin");
    EXPECT_EQ(Empty.Items(0)->Rights, AllBasoranUserRights());
    EXPECT_EQ(Empty.Items(0)->Password.AsString(), "");
    EXPECT_EQ(Empty.CountAdmins(), 1);

    TBasoranUserList Named;
    TMemDataSet Data({"User_Id", "User_Name", "Admin"});
    Data.AddRecord({2, "ADMIN", 0}).AddRecord({3, "bob", 0});
    Named.ParseDataSet(Data);
    Named.CheckAdmin();
    EXPECT_EQ(Named.Count(), 2);
    EXPECT_TRUE(Named.FindByDBID(2)->IsAdmin);
    EXPECT_EQ(Named.FindByDBID(2)->Name.AsString(), "Admin");

    TBasoranUserList HasOne;
    TMemDataSet Other({"User_Id", "User_Name", "Admin"});
    Other.AddRecord({2, "Admin", 0}).AddRecord({3, "boss", 1});
    HasOne.ParseDataSet(Other);
    HasOne.CheckAdmin();
    EXPECT_FALSE(HasOne.FindByDBID(2)->IsAdmin) << "an administrator exists already";
}

// The form is an asterisk and 40 hexadecimal digits, 41 characters in all, which just fills the
// varchar(41) of the user table. An empty password stays empty and is not hashed.
TEST(BasoranUsers, PasswordHashForm)
{
    EXPECT_EQ(DBPasswordHash(""), "");
    // The server's documented example.
    EXPECT_EQ(DBPasswordHash("mypass"), "*6C8989366EAF75BB670AD8EA7A7FC1176A95CEF4");
}

// The built-in administrator is complete before any server is reached, while the connection's
// current user starts as no administrator and the archive partition has no key.
TEST(BasoranConnectionData, BuiltInRowsOfANewConnection)
{
    TBasoranConnection Connection;
    EXPECT_EQ(Connection.DefaultAdmin.Name.AsString(), "Admin");
    EXPECT_TRUE(Connection.DefaultAdmin.IsAdmin);
    EXPECT_EQ(Connection.DefaultAdmin.Rights, AllBasoranUserRights());
    EXPECT_EQ(Connection.DefaultAdmin.Password.AsString(), "");
    EXPECT_TRUE(Connection.ArchivePartition.DBID.IsNull());
    EXPECT_FALSE(Connection.BasoranUser.IsAdmin);
    EXPECT_TRUE(Connection.BasoranUsers.OwnsObjects());
    EXPECT_EQ(Connection.BasoranUsers.Count(), 0);
}
