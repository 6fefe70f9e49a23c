// Search conditions of the media database: the condition text they build,
// the values they bind, and their stored form.
#include "database/Class_Basoran_Search.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using F = TBasoranSearchFieldType;
using O = TBasoranSearchOperator;
using G = TBasoranSearchLogic;

// One row of a search, filled in braces in member order. Most cases stop after the value and take
// And and no case flag from the defaults; a case that needs the flag has to spell out the logic
// before it.
struct TCondition
{
    F Field;
    O Operator;
    QVariant Value;
    G Logic = G::logAnd;
    bool CaseSensitive = false;
};

// Turns the rows into a parameter list in the order given. That order matters, since the names of
// the bound values are numbered along it. Add has no argument for the case flag, so the flag is
// set on the parameter it returns.
TBasoranSearchParamList ListOf(std::initializer_list<TCondition> Conditions)
{
    TBasoranSearchParamList List;
    for (const TCondition &C : Conditions)
        List.Add(C.Field, C.Operator, C.Value, C.Logic)->CaseSensitive = C.CaseSensitive;
    return List;
}

// A default QVariant, which is null: the condition has no value to compare with.
const QVariant Null;

} // namespace

// Checks the condition text and the bound values together, because the names in the text must
// match the names in the list. A name carries a colon in the text and none in the list.
TEST(BasoranSearch, ConditionTextsAndTheValuesTheyBind)
{
    using TParams = QList<std::pair<QString, QVariant>>;
    struct TCase
    {
        const char *What;
        // The arrays behind these lists live as long as Cases itself, because the lists are
        // initialized in place. A copied TCase would still point to the same arrays, so the loop
        // below goes by reference.
        std::initializer_list<TCondition> Conditions;
        // Compared character by character, so the doubled blanks around an operator and the blanks
        // outside the brackets belong to the expected result.
        QString Text;
        // The number at the end of a name counts bound values, not conditions. A duration equal to
        // 180000 takes 1 and 2, as the bounds 180000 and 181000; a divider takes none, so the song
        // after it gets 2. An empty list means that nothing is bound, as with IS Null.
        TParams Params;
    } const Cases[] = {
        {"equality: the name bound as it is, asterisk included",
         {{F::prmFileName, O::opEqual, "a*b.mp3"}},
         "File_Name  =  :FileName_1",
         {{"FileName_1", "a*b.mp3"}}},
        {"case flag: compared as bytes",
         {{F::prmFileName, O::opEqual, "A.mp3", G::logAnd, true}},
         " Binary File_Name  =  :FileName_1",
         {{"FileName_1", "A.mp3"}}},
        {"no value with another operator than like or equal",
         {{F::prmFileName, O::opNotEqual, Null, G::logAnd, true}},
         "File_Name  IS not  Null",
         {}},
        {"no value with like", {{F::prmFileTitle, O::opLike, Null}}, "File_Title  IS  Null", {}},
        {"like: anywhere in the column, an asterisk for any run",
         {{F::prmFileTitle, O::opLike, "love*song"}},
         "File_Title  like  :FileTitle_1",
         {{"FileTitle_1", "%love%song%"}}},
        {"like: a doubled asterisk is an asterisk",
         {{F::prmFileTitle, O::opNotLike, "a**b*c"}},
         "File_Title  not like  :FileTitle_1",
         {{"FileTitle_1", "%a*b*c%"}}},
        {"like: a back-slash of a folder is doubled for the pattern",
         {{F::prmFilePath, O::opLike, "D:\\Music\\"}},
         "File_Path  like  :FilePath_1",
         {{"FilePath_1", "%D:\\\\Music\\\\%"}}},
        {"integer field: like is equality, the value a number",
         {{F::prmFileYear, O::opLike, "1999"}},
         "File_Year  =  :FileYear_1",
         {{"FileYear_1", qlonglong(1999)}}},
        {"integer field: comparison",
         {{F::prmFileBitRate, O::opGreaterOrEqual, 128}},
         "File_Bitrate  >=  :BitRate_1",
         {{"BitRate_1", qlonglong(128)}}},
        {"duration equal: the second that starts at the value",
         {{F::prmFileDuration, O::opEqual, 180000}},
         "((File_Time  >= :FileDuration_1) AND ( File_Time  < :FileDuration_2))",
         {{"FileDuration_1", qlonglong(180000)}, {"FileDuration_2", qlonglong(181000)}}},
        {"two conditions joined by the second one's logic",
         {{F::prmFileName, O::opEqual, "a.mp3"}, {F::prmFilePath, O::opEqual, "D:\\", G::logOr}},
         "File_Name  =  :FileName_1 Or File_Path  =  :FilePath_2",
         {{"FileName_1", "a.mp3"}, {"FilePath_2", "D:\\"}}},
        {"a divider makes two bracketed groups",
         {{F::prmFileName, O::opEqual, "a"},
          {F::prmDivider, O::opLike, int(G::logOr)},
          {F::prmFileSong, O::opEqual, "b"}},
         " (File_Name  =  :FileName_1) Or (File_Song  =  :FileSong_2) ",
         {{"FileName_1", "a"}, {"FileSong_2", "b"}}},
        {"leading and trailing dividers are ignored",
         {{F::prmDivider, O::opLike, int(G::logOr)},
          {F::prmFileName, O::opEqual, "a"},
          {F::prmDivider, O::opLike, int(G::logAnd)}},
         "File_Name  =  :FileName_1",
         {{"FileName_1", "a"}}},
        {"a value of two lines: either line, in brackets",
         {{F::prmFileName, O::opEqual, "a.mp3\r\nb.mp3"}},
         " (File_Name  =  :FileName_1 Or File_Name  =  :FileName_2) ",
         {{"FileName_1", "a.mp3"}, {"FileName_2", "b.mp3"}}},
        {"one real line and an empty one: that single condition",
         {{F::prmFilePath, O::opEqual, "D:\\"}, {F::prmFileName, O::opEqual, "a.mp3\r\n"}},
         "File_Path  =  :FilePath_1 And File_Name  =  :FileName_2",
         {{"FilePath_1", "D:\\"}, {"FileName_2", "a.mp3"}}},
        {"quotes and apostrophes travel only as values",
         {{F::prmArtistName, O::opEqual, "O'Brien \"x\" \\"}},
         "Artist_Name  =  :ArtistName_1",
         {{"ArtistName_1", "O'Brien \"x\" \\"}}},
    };
    for (const TCase &Case : Cases) {
        // Names the case in a failure message, as all cases share the same two checks.
        SCOPED_TRACE(Case.What);
        const TBasoranSearchQuery Query = ListOf(Case.Conditions).GetSearchQuery();
        EXPECT_EQ(Query.Text, Case.Text);
        EXPECT_EQ(Query.Params, Case.Params);
    }
}

// The caption shown for a missing value must not end up as a text to search for. SetValue turns it
// into null, and ValueCaption turns null back into the caption, while ValueStr gives an empty
// text.
TEST(BasoranSearch, TheNoValueCaptionIsStoredAsNoValue)
{
    TBasoranSearchParam Param;
    Param.SetValue(TBasoranSearchParam::NoneCaption());
    EXPECT_TRUE(Param.IsNull());
    EXPECT_EQ(Param.ValueCaption(), "<- None ->");
    EXPECT_EQ(Param.ValueStr(), "");
    // The caption without its closing arrow is an ordinary value: a text that merely starts like
    // the caption is not taken for it.
    Param.SetValue(QStringLiteral("<- None"));
    EXPECT_FALSE(Param.IsNull());
}

TEST(BasoranSearch, StoredFormKeepsAllButTheLogic)
{
    TBasoranSearchParam Param;
    Param.SearchField = F::prmArtistName;
    Param.SearchOperator = O::opNotEqual;
    Param.SetValue("Abba");
    Param.CaseSensitive = true;
    // Set to something other than the default And, so that the checks below can tell a lost logic
    // from a kept one.
    Param.SearchLogic = G::logOr;
    QStringList Lines;
    Param.AddData(Lines);
    EXPECT_EQ(Lines, QStringList({"Param=ArtistName", "Operator=NotEqual", "Value=Abba",
                                  "CaseSensitive=True"}));

    TBasoranSearchParam Read;
    // Splits at the first equals sign: section 0 is the key and everything from section 1 on is
    // the value, so a value that holds an equals sign itself would stay whole. Read answers true
    // for a key it knows.
    for (const QString &Line : Lines)
        EXPECT_TRUE(Read.Read(Line.section('=', 0, 0), Line.section('=', 1)));
    EXPECT_FALSE(Read.Read("Logic", "Or"));
    EXPECT_EQ(Read.SearchField, TBasoranSearchField(F::prmArtistName));
    EXPECT_EQ(Read.SearchOperator, O::opNotEqual);
    EXPECT_EQ(Read.ValueStr(), "Abba");
    EXPECT_TRUE(Read.CaseSensitive);
    EXPECT_EQ(Read.SearchLogic, G::logAnd) << "the logic is not stored";

    TBasoranSearchParam Copy;
    Copy.Assign(&Param);
    EXPECT_EQ(Copy.SearchLogic, G::logAnd) << "nor copied";
    EXPECT_EQ(Copy.ValueStr(), "Abba");

    // A divider keeps its logic in its value; a field without a case flag
    // and without a value writes neither.
    TBasoranSearchParam Divider;
    // For a divider the text is the name of a logic: "Or" is written back as "Or", while ValueInt
    // gives the number of logOr.
    Divider.SearchField = F::prmDivider;
    Divider.SetValueStr("Or");
    TBasoranSearchParam Year;
    Year.SearchField = F::prmFileYear;
    // AddData appends to the list it gets. Without clearing, the four lines of the first parameter
    // would stand before these; the two calls below rely on the same appending. Neither parameter
    // sets an operator, so both write the default, Like.
    Lines.clear();
    Divider.AddData(Lines);
    Year.AddData(Lines);
    EXPECT_EQ(Lines, QStringList({"Param=Divider", "Operator=Like", "Value=Or", "Param=FileYear",
                                  "Operator=Like"}));
    EXPECT_EQ(Divider.ValueInt(), int(G::logOr));
}

// The three name readers differ. Field names ignore case and fall back to the divider, operator
// names need their exact case and fall back to Like, and a logic written "or" instead of "Or"
// gives And. None of them reports the unknown name.
TEST(BasoranSearch, NamesReadBackAndUnknownOnesFallBack)
{
    EXPECT_EQ(TBasoranSearchField::Parse("samplerate"), TBasoranSearchField(F::prmFileSampleRate));
    EXPECT_EQ(TBasoranSearchField::Parse("nothing"), TBasoranSearchField(F::prmDivider));
    EXPECT_EQ(TBasoranSearchOperatorHelper::FromString("GreaterOrEqual"), O::opGreaterOrEqual);
    EXPECT_EQ(TBasoranSearchOperatorHelper::FromString("greaterorequal"), O::opLike)
        << "operator names are exact";
    EXPECT_EQ(TBasoranSearchLogicHelper::FromString("or"), G::logAnd);

    TBasoranSearchParam Year;
    Year.SearchField = F::prmFileYear;
    Year.SetValueStr("19x");
    EXPECT_EQ(Year.ValueStr(), "0") << "an integer field reads a non-number as 0";

    // A number has no pattern to match, so the two like operators drop out: 8 for a text field, 6
    // for the year.
    const TBasoranSearchOperators ForNumbers =
        TBasoranSearchField(F::prmFileYear).GetSearchOperators();
    EXPECT_FALSE(ForNumbers.Contains(O::opLike));
    EXPECT_FALSE(ForNumbers.Contains(O::opNotLike));
    EXPECT_EQ(ForNumbers.Count(), 6);
    EXPECT_EQ(TBasoranSearchField(F::prmFileName).GetSearchOperators().Count(), 8);
}

TEST(BasoranSearch, DividerPositions)
{
    // A divider carries its logic as a plain number in its value, hence the cast.
    const QVariant Or = int(G::logOr);
    struct TCase
    {
        std::initializer_list<TCondition> Conditions;
        TDividerPosition Position;
    } const Cases[] = {
        {{{F::prmFileName, O::opEqual, "a"}}, TDividerPosition::dpNone},
        {{{F::prmDivider, O::opLike, Or}, {F::prmFileName, O::opEqual, "a"}},
         TDividerPosition::dpFirst},
        {{{F::prmFileName, O::opEqual, "a"}, {F::prmDivider, O::opLike, Or}},
         TDividerPosition::dpLast},
        {{{F::prmFileName, O::opEqual, "a"},
          {F::prmDivider, O::opLike, Or},
          {F::prmDivider, O::opLike, Or},
          {F::prmFileName, O::opEqual, "b"}},
         TDividerPosition::dpSeveral},
    };
    // A divider at an end joins nothing, so it is told apart from dividers between conditions. The
    // last case has two dividers in a row and counts as several.
    for (const TCase &Case : Cases)
        EXPECT_EQ(ListOf(Case.Conditions).GetDividerPosition(), Case.Position);
    // An empty list has no position to report and throws, so a caller has to check for conditions
    // first.
    EXPECT_ANY_THROW(TBasoranSearchParamList().GetDividerPosition());
}
