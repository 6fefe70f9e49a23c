// The parts a playlist header is made of: time events, folder lists,
// auto-jingle settings and the retransmission source.
#include "audio/Class_Fade.h"
#include "core/FormatSettings.h"
#include "media/Class_AutoJingle.h"
#include "media/Class_FolderList.h"
#include "media/Class_RetransmitSource.h"
#include "media/Class_TimeEvent.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {

// TDateTime counts in days, so 7 * Hour is 07:00 and 23.5 * Hour is 23:30.
constexpr TDateTime Hour = 1.0 / 24;

// EXPECT_TRUE doesn't stop the test: if the date can't be encoded, the failure is recorded and the
// caller goes on with whatever is in Result, which starts at 0.
TDateTime Date(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Result));
    return Result;
}

// Write is given the prefix "Start" and puts it before its keys, which is why the expected lines
// read StartTime, StartDay and StartDate.
QStringList Written(const TTimeEvent &Event)
{
    QStringList Lines;
    Event.Write(Lines, QStringLiteral("Start"));
    return Lines;
}

// --- time events -------------------------------------------------------------------

struct TEventLines
{
    QStringList Lines; // key=value offered to the "Start" event, in order
    // The day part, a dash, then the time part. The day is a weekday number from 1 (Monday) to 7
    // (Sunday), 0 for every day, or a dd.mm.yyyy date; a lone 0 after the dash means no fixed
    // time, which differs from midnight, 00:00:00.
    QString ID;
    // Compared with GetDay(), which for a dated event follows the date: 05.03.2024 gives Tuesday
    // though no StartDay line was read.
    TDayType Day;
    // The time comes first, then one line for the day: StartDate if the event has a date,
    // otherwise StartDay.
    QStringList Written;
};

TEST(TimeEventTest, ReadsStoredLinesAndWritesThemBack)
{
    // A case without a StartTime line keeps the midnight of a new event and writes 00:00:00. Only
    // a time line that says Every, is empty or can't be parsed turns it into "no fixed time". When
    // a key comes twice the later line wins, as with Friday followed by an empty weekday.
    const std::vector<TEventLines> Cases = {
        {{"StartTime=Every"}, "0-0", TDayType::dtEvery, {"StartTime=Every", "StartDay=Every"}},
        {{"StartTime=07:00:00", "StartDay=Monday"},
         "1-07:00:00",
         TDayType::dtMonday,
         {"StartTime=07:00:00", "StartDay=Monday"}},
        {{"StartDate=05.03.2024", "StartTime=07:00:00"},
         "05.03.2024-07:00:00",
         TDayType::dtTuesday,
         {"StartTime=07:00:00", "StartDate=05.03.2024"}},
        // Keys and weekday names in another case, a weekday by number.
        {{"starttime=06:30:15", "STARTDAY=sunday"},
         "7-06:30:15",
         TDayType::dtSunday,
         {"StartTime=06:30:15", "StartDay=Sunday"}},
        {{"StartDay=3"},
         "3-00:00:00",
         TDayType::dtWednesday,
         {"StartTime=00:00:00", "StartDay=Wednesday"}},
        // An empty weekday counts as "0"; numbers outside 1..7 and unknown
        // names are every day.
        {{"StartDay=Friday", "StartDay="},
         "0-00:00:00",
         TDayType::dtEvery,
         {"StartTime=00:00:00", "StartDay=Every"}},
        {{"StartDay=9"}, "0-00:00:00", TDayType::dtEvery, {"StartTime=00:00:00", "StartDay=Every"}},
        {{"StartDay=Funday"},
         "0-00:00:00",
         TDayType::dtEvery,
         {"StartTime=00:00:00", "StartDay=Every"}},
        // Unparsable times have no fixed time, unparsable dates no date.
        {{"StartTime=25:61:00"}, "0-0", TDayType::dtEvery, {"StartTime=Every", "StartDay=Every"}},
        {{"StartTime="}, "0-0", TDayType::dtEvery, {"StartTime=Every", "StartDay=Every"}},
        {{"StartDate=31.02.2024"},
         "0-00:00:00",
         TDayType::dtEvery,
         {"StartTime=00:00:00", "StartDay=Every"}},
        // Milliseconds and whole days of a stored time survive.
        {{"StartTime=[1] 07:00:00.250"},
         "0-[1] 07:00:00.250",
         TDayType::dtEvery,
         {"StartTime=[1] 07:00:00.250", "StartDay=Every"}},
    };
    for (const TEventLines &Case : Cases) {
        SCOPED_TRACE(Case.Lines.join(u';').toStdString());
        TTimeEvent Event;
        for (const QString &Line : Case.Lines) {
            const qsizetype At = Line.indexOf(u'=');
            // The result says whether the key belongs to the event, not whether the value was
            // good: StartTime=25:61:00 also returns true.
            EXPECT_TRUE(Event.Read(QStringLiteral("Start"), Line.left(At), Line.mid(At + 1)));
        }
        EXPECT_EQ(Event.ID(), Case.ID);
        EXPECT_EQ(Event.GetDay(), Case.Day);
        EXPECT_EQ(Written(Event), Case.Written);

        // The written form may differ from what was read (StartDay=3 comes back as Wednesday plus
        // a midnight time), so it is read into a new event, which must end up equal to the first.
        TTimeEvent Again;
        for (const QString &Line : Written(Event)) {
            const qsizetype At = Line.indexOf(u'=');
            Again.Read(QStringLiteral("Start"), Line.left(At), Line.mid(At + 1));
        }
        EXPECT_EQ(Again, Event);
        EXPECT_EQ(Again.ID(), Event.ID());
    }
}

TEST(TimeEventTest, KeysOfAnotherPrefixAreRefused)
{
    TTimeEvent Event;
    // A known time is set first so that a wrongly accepted key would leave a trace: "Monday" taken
    // as a weekday would give 1-07:00:00, and taken as a time it would clear the 07:00:00.
    Event.Read(QStringLiteral("Start"), QStringLiteral("StartTime"), QStringLiteral("07:00:00"));
    const TTimeEvent Before = Event;
    // Sharing the prefix isn't enough: StartType, StartDelay and StartSample1 begin with Start but
    // are not keys of the event, and "Time" lacks the prefix.
    for (const char *Key :
         {"StopTime", "StopDay", "StartType", "StartDelay", "Time", "StartSample1"})
        EXPECT_FALSE(
            Event.Read(QStringLiteral("Start"), QLatin1String(Key), QStringLiteral("Monday")))
            << Key;
    EXPECT_EQ(Event, Before);
    EXPECT_EQ(Event.ID(), QStringLiteral("0-07:00:00"));
}

TEST(TimeEventTest, SettersKeepTheIDInStep)
{
    TTimeEvent Event;
    EXPECT_EQ(Event.ID(), QStringLiteral("0-00:00:00"));
    // -1 stands for "no fixed time". Time() hands it back unchanged, while the ID shows it as 0.
    Event.SetTime(-1);
    EXPECT_TRUE(Event.IsAnyTime());
    EXPECT_EQ(Event.Time(), -1);
    EXPECT_EQ(Event.ID(), QStringLiteral("0-0"));
    // With neither a day nor a time fixed the event counts as open; below, a Friday at midnight no
    // longer does.
    EXPECT_TRUE(Event.IsOpen());

    // A day and a half keeps its time of day; fractions of a second round.
    Event.SetTime(1.5);
    EXPECT_EQ(Event.ID(), QStringLiteral("0-12:00:00"));
    // 0.6 / 86400 of a day is 0.6 seconds, so 07:00:00.6 rounds up to 07:00:01. A time set this
    // way is rounded in the ID, unlike one read from a line, which keeps its milliseconds.
    Event.SetTime(Hour * 7 + 0.6 / 86400);
    EXPECT_EQ(Event.ID(), QStringLiteral("0-07:00:01"));
    // 23:59:59.8 rounds up to a full 24 hours, which must wrap to 00:00:00 without moving the day
    // part.
    Event.SetTime(1 - 0.2 / 86400);
    EXPECT_EQ(Event.ID(), QStringLiteral("0-00:00:00"));

    Event.SetDay(TDayType::dtFriday);
    EXPECT_EQ(Event.ID(), QStringLiteral("5-00:00:00"));
    EXPECT_FALSE(Event.IsOpen());

    // One value sets both parts, and the date takes over from the Friday set before: the weekday
    // becomes Tuesday, that of 5 March 2024.
    Event.SetDateTime(Date(2024, 3, 5) + 7 * Hour);
    EXPECT_TRUE(Event.IsDated());
    EXPECT_EQ(Event.Day(), TDayType::dtTuesday);
    EXPECT_EQ(Event.ID(), QStringLiteral("05.03.2024-07:00:00"));
    EXPECT_DOUBLE_EQ(Event.GetDateTime(), Date(2024, 3, 5) + 7 * Hour);

    // The cleared event equals a newly constructed one, so its time is midnight again and not the
    // "no fixed time" state.
    Event.Clear();
    EXPECT_EQ(Event, TTimeEvent());
    EXPECT_TRUE(Event.IsEveryDay());
}

TEST(TimeEventTest, AddTimeCrossesMidnight)
{
    struct TCase
    {
        const char *Name;
        // 0 means no date; the event then repeats by weekday.
        TDateTime Date;
        TDayType Day;
        // In days, or -1 for no fixed time.
        TDateTime Time;
        // Also in days; a negative value moves the event back.
        TDateTime Add;
        QString ID;
    };
    // Sunday 23:30 plus an hour is 24.5 hours: one day is carried, leaving 00:30 and turning
    // weekday 7 into 1. Monday 00:30 minus an hour borrows a day, so 1 becomes 7. Every day (0)
    // has no day to move, and a dated event carries into its date, here across the year's end.
    const std::vector<TCase> Cases = {
        {"Sunday 23:30 + 1 h", 0, TDayType::dtSunday, 23.5 * Hour, Hour, "1-00:30:00"},
        {"Monday 00:30 - 1 h", 0, TDayType::dtMonday, 0.5 * Hour, -Hour, "7-23:30:00"},
        {"Wednesday 10:00 + 2 h", 0, TDayType::dtWednesday, 10 * Hour, 2 * Hour, "3-12:00:00"},
        {"every day 23:30 + 1 h", 0, TDayType::dtEvery, 23.5 * Hour, Hour, "0-00:30:00"},
        {"31.12.2024 23:30 + 1 h", Date(2024, 12, 31), TDayType::dtTuesday, 23.5 * Hour, Hour,
         "01.01.2025-00:30:00"},
        // No fixed time: nothing to move, and the weekday stays.
        {"Monday any time + 1 h", 0, TDayType::dtMonday, -1, Hour, "1-0"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTimeEvent Event;
        Event.SetDay(Case.Day);
        // Setting the date to 0 must leave the weekday from SetDay alone, since the undated cases
        // rely on it.
        Event.SetDate(Case.Date);
        Event.SetTime(Case.Time);
        Event.AddTime(Case.Add);
        EXPECT_EQ(Event.ID(), Case.ID);
    }
}

// --- folder lists ----------------------------------------------------------------------

QStringList WrittenFolder(TFolderList &Folder)
{
    QStringList Lines;
    Folder.Write(Lines, false);
    return Lines;
}

TEST(FolderListTest, DefaultsWriteOnlyThePath)
{
    TFolderList Folder;
    Folder.Clear();
    Folder.Path = QStringLiteral("/music/rock");
    // Fields that still hold their default are left out. No list file name is set here, so the
    // path is written in full.
    EXPECT_EQ(WrittenFolder(Folder), QStringList{"FolderPath=/music/rock"});
    EXPECT_EQ(Folder.CheckHours, 24);
    EXPECT_EQ(Folder.FadeID, QStringLiteral("Default"));
}

TEST(FolderListTest, EveryFieldInWriteOrderAndBack)
{
    TFolderList Folder;
    Folder.Clear();
    // The list file's folder is the base for written paths: /lists/Jingles goes out as plain
    // Jingles.
    Folder.DataFile.SetFileName(QStringLiteral("/lists/2024-03-05_07-00-00.mpl"));
    Folder.Path = QStringLiteral("/lists/Jingles");
    Folder.Recurse = true;
    Folder.FilesCount = 3;
    Folder.CheckLog = true;
    Folder.CheckLists = true;
    Folder.CheckHours = 12;
    Folder.MaxFiles = 40;
    Folder.Cyclic = true;
    Folder.FadeID = QStringLiteral("Soft");
    // The list comparison also checks the order. The fields were given values other than their
    // defaults, such as 12 hours instead of 24, because a default would be missing from the
    // output.
    const QStringList Expected = {
        "FolderPath=Jingles",  "FolderRecurse=True",    "FolderCount=3",
        "FolderCheckLog=True", "FolderCheckLists=True", "FolderCheckHours=12",
        "FolderMaxFiles=40",   "FolderCyclic=True",     "FolderFadeType=Soft"};
    EXPECT_EQ(WrittenFolder(Folder), Expected);

    TFolderList Again;
    Again.Clear();
    // The new item needs the same list file name, or the stored "Jingles" couldn't be turned back
    // into /lists/Jingles.
    Again.DataFile.SetFileName(QStringLiteral("/lists/2024-03-05_07-00-00.mpl"));
    for (const QString &Line : Expected) {
        const qsizetype At = Line.indexOf(u'=');
        // Keys are read without regard to case.
        EXPECT_TRUE(Again.Read(Line.left(At).toUpper(), Line.mid(At + 1)));
    }
    EXPECT_EQ(Again.Path, QStringLiteral("/lists/Jingles"));
    EXPECT_EQ(WrittenFolder(Again), Expected);
    TFolderList Copy;
    // Copy gets no list file name of its own, yet must still write the relative path, so Assign
    // has to bring over what that takes.
    Copy.Assign(Again);
    EXPECT_EQ(WrittenFolder(Copy), Expected);
}

TEST(FolderListTest, PathsFollowTheListFolderAndBadNumbersReadZero)
{
    TFolderList Folder;
    Folder.Clear();
    Folder.DataFile.SetFileName(QStringLiteral("/lists/a.mpl"));
    // Path holds forward slashes whatever the line used; a drive path is turned back to
    // backslashes on writing.
    Folder.Read(QStringLiteral("FolderPath"), QStringLiteral("D:\\Music\\Rock"));
    // Written back in the form the suite's other programs read.
    EXPECT_EQ(Folder.Path, QStringLiteral("D:/Music/Rock"));
    EXPECT_EQ(WrittenFolder(Folder).first(), QStringLiteral("FolderPath=D:\\Music\\Rock"));
    // Resolved against /lists, the list file's folder: one step up and down again gives
    // /other/folder.
    Folder.Read(QStringLiteral("FolderPath"), QStringLiteral("../other/folder"));
    EXPECT_EQ(Folder.Path, QStringLiteral("/other/folder"));
    EXPECT_EQ(WrittenFolder(Folder).first(), QStringLiteral("FolderPath=../other/folder"));
    // A relative path keeps the separator it was read with.
    Folder.Read(QStringLiteral("FolderPath"), QStringLiteral("..\\other\\folder"));
    EXPECT_EQ(Folder.Path, QStringLiteral("/other/folder"));
    EXPECT_EQ(WrittenFolder(Folder).first(), QStringLiteral("FolderPath=..\\other\\folder"));
    TFolderList Copy;
    Copy.DataFile.SetFileName(QStringLiteral("/lists/b.mpl"));
    // Path is the same for both separator styles, so the style is separate state that Assign must
    // copy too. Both list files lie in /lists, so the relative text stays the same.
    Copy.Assign(Folder);
    EXPECT_EQ(WrittenFolder(Copy).first(), QStringLiteral("FolderPath=..\\other\\folder"));
    // Not 24: a number that cannot be read is 0.
    EXPECT_TRUE(Folder.Read(QStringLiteral("FolderCheckHours"), QStringLiteral("many")));
    EXPECT_EQ(Folder.CheckHours, 0);
    EXPECT_FALSE(Folder.Read(QStringLiteral("FolderUnknown"), QStringLiteral("1")));
}

TEST(FolderListTest, SourcesReadFromAFileStartFromTheDefaults)
{
    // Lines left out mean the defaults: a rewrite must not add them.
    const QString Text = QStringLiteral("[Folders]\r\nFolderPath=/a\r\nFolderCyclic=True\r\n\r\n"
                                        "FolderPath=/b\r\nFolderCheckHours=0\r\n"
                                        "FolderFadeType=Hard\r\n");
    TFolderLists Lists;
    Lists.FromString(Text);
    // Stops the test on a wrong count, because the items are dereferenced next.
    ASSERT_EQ(Lists.Count(), 2);
    EXPECT_EQ(Lists.Items(0)->CheckHours, 24);
    EXPECT_EQ(Lists.Items(0)->FadeID, QStringLiteral("Default"));
    // A stored 0 is a real value and must not be taken for a missing line, which would mean 24.
    EXPECT_EQ(Lists.Items(1)->CheckHours, 0);
    // The text must come back character for character, with its CRLF line ends, the blank line
    // between the sources and none after the last.
    EXPECT_EQ(Lists.ToString(), Text);
}

TEST(FolderListTest, FindByPathIsExactAndSortFoldsAsciiCase)
{
    TFolderLists Lists;
    for (const char *Path : {"/m/beta", "/m/Alpha", "/m/gamma", "/m/alpha"}) {
        auto Item = std::make_unique<TFolderList>();
        Item->Clear();
        Item->Path = QLatin1String(Path);
        // The list takes ownership of the item. With these arguments new items go to the end, so
        // indexes follow the order of the paths above.
        Lists.Add(std::move(Item), false, -1);
    }
    // The result points to the item held by the list, or is null when no path matches.
    EXPECT_EQ(Lists.FindByPath(QStringLiteral("/m/beta")), Lists.Items(0));
    EXPECT_EQ(Lists.FindByPath(QStringLiteral("/m/BETA")), nullptr);
    // The lookup has to pass over /m/Alpha at index 1, which differs only in case.
    EXPECT_EQ(Lists.FindByPath(QStringLiteral("/m/alpha")), Lists.Items(3));
    Lists.SortFolders();
    QStringList Order;
    for (TFolderList *Item : Lists)
        Order << Item->Path;
    // Equal under folding keep their order.
    EXPECT_EQ(Order, (QStringList{"/m/Alpha", "/m/alpha", "/m/beta", "/m/gamma"}));
}

// --- auto-jingle settings ----------------------------------------------------------------

QStringList WrittenJingles(const TAutoJingleSettings &Settings)
{
    QStringList Lines;
    Settings.Write(Lines);
    return Lines;
}

TEST(AutoJingleTest, ClearedSettingsWriteOneLine)
{
    TAutoJingleSettings Settings;
    Settings.FileInterval = 4;
    // Set away from its cleared value of -1 so that Clear has something to reset.
    Settings.Work_LastFileIndex = 7;
    Settings.Clear();
    EXPECT_EQ(Settings.Work_LastFileIndex, -1);
    // The select mode is written even at its default; the other settings appear only when they
    // differ from theirs, so the interval of 4 leaves no line after Clear.
    EXPECT_EQ(WrittenJingles(Settings), QStringList{"AutoJinglesSelect=Random"});
}

TEST(AutoJingleTest, EveryKeyInOrderAndBack)
{
    TAutoJingleSettings Settings;
    Settings.SelectMode = TAutoJinSelectMode::ajsm_OneByOne;
    Settings.FileInterval = 3;
    Settings.TimeInterval = 600;
    Settings.DontNull = true;
    Settings.EnableMusic = true;
    Settings.EnableHot = true;
    Settings.DisableFile = true;
    Settings.DisableNews = true;
    Settings.DisableAfterAds = true;
    Settings.DisableAfterHot = true;
    const QStringList Expected = {
        "AutoJinglesSelect=OneByOne",      "AutoJinglesInsertCount=3",
        "AutoJinglesTimeInterval=600",     "AutoJinglesDontNull=True",
        "AutoJinglesMusic=True",           "AutoJinglesHot=True",
        "AutoJinglesDisableFile=True",     "AutoJinglesDisableNews=True",
        "AutoJinglesDisableAfterAds=True", "AutoJinglesDisableAfterHot=True"};
    EXPECT_EQ(WrittenJingles(Settings), Expected);
    // The type sets are derived from the flags. "Hot" stands for ptJingle here: DisableAfterHot
    // puts it in this set and EnableHot in the next one, while DisableAfterAds adds ptAdvertise.
    EXPECT_EQ(Settings.DisabledAfterTypes(),
              (TPlayTypeSet{TPlayType::ptAdvertise, TPlayType::ptJingle}));
    EXPECT_EQ(Settings.EnabledTypes(), (TPlayTypeSet{TPlayType::ptMusic, TPlayType::ptJingle}));
    EXPECT_EQ(Settings.DisabledTypes(), (TPlayTypeSet{TPlayType::ptFile, TPlayType::ptNews}));

    TAutoJingleSettings Again;
    for (const QString &Line : Expected) {
        const qsizetype At = Line.indexOf(u'=');
        // Lower-cased keys must be accepted, while the values are passed as written.
        EXPECT_TRUE(Again.Read(Line.left(At).toLower(), Line.mid(At + 1)));
    }
    EXPECT_EQ(Again, Settings);
}

TEST(AutoJingleTest, SelectValuesAreComparedExactly)
{
    TAutoJingleSettings Settings;
    EXPECT_TRUE(Settings.Read(QStringLiteral("AutoJinglesSelect"), QStringLiteral("OneByOne")));
    EXPECT_EQ(Settings.SelectMode, TAutoJinSelectMode::ajsm_OneByOne);
    // Select values that match no name exactly leave the mode as it was. Starting from OneByOne
    // shows that they don't fall back to Random, and the key itself still counts as read.
    for (const char *Value : {"random", "ONEBYONE", "", "2"}) {
        EXPECT_TRUE(Settings.Read(QStringLiteral("AutoJinglesSelect"), QLatin1String(Value)));
        EXPECT_EQ(Settings.SelectMode, TAutoJinSelectMode::ajsm_OneByOne) << Value;
    }
    EXPECT_FALSE(Settings.Read(QStringLiteral("AutoJinglesOther"), QStringLiteral("True")));
    // As with folder numbers, text that isn't a number is read as 0 and the key is still accepted.
    EXPECT_TRUE(Settings.Read(QStringLiteral("AutoJinglesInsertCount"), QStringLiteral("x")));
    EXPECT_EQ(Settings.FileInterval, 0);
}

// --- retransmission source ----------------------------------------------------------------

QStringList WrittenSource(TRetransmitSource &Source)
{
    QStringList Lines;
    Source.Write(Lines, false);
    return Lines;
}

// The fade list that the data registry would hand out, for one test.
class TFadeListHookTest : public ::testing::Test
{
protected:
    // Owned by the fixture, so each test starts with an empty list.
    TFadeIDList Fades;
    void SetUp() override
    {
        // The hook keeps a pointer to this fixture and looks at Fades when called, so presets
        // added later in a test are seen.
        FadeHooks::SetPresets([this] { return &Fades; });
    }
    // The hook must be emptied before the fixture is destroyed, or later tests would reach a dead
    // list. It also restores the "no registry" state that the plain TEST cases count on.
    void TearDown() override { FadeHooks::SetPresets({}); }
    void AddPreset(const QString &ID)
    {
        auto Fade = std::make_unique<TFade>();
        Fade->SetID(ID);
        // Ownership moves to the list.
        Fades.Add(std::move(Fade), false, -1);
    }
};

TEST(RetransmitSourceTest, ClearTakesTheDefaultPresetWithoutARegistry)
{
    TRetransmitSource Source;
    Source.FadeID = QStringLiteral("Other");
    // No hook is installed in this test, so Clear has no presets to search and falls back to
    // "Default". It also sets the type to relay, and the mixer line's type goes with it.
    Source.Clear();
    EXPECT_EQ(Source.FadeID, QStringLiteral("Default"));
    EXPECT_EQ(Source.RetransmitType(), TRetransmitSourceType::rsRelay);
    EXPECT_EQ(Source.MixerLine().LineType(), TMixerLineType::mltRelay);
}

TEST_F(TFadeListHookTest, ClearTakesTheRetransmissionPreset)
{
    TRetransmitSource Source;
    Source.Clear();
    // A registry that is present but empty gives the same fallback as none at all.
    EXPECT_EQ(Source.FadeID, QStringLiteral("Default"));
    AddPreset(QStringLiteral("Retransmitting"));
    Source.Clear();
    EXPECT_EQ(Source.FadeID, QStringLiteral("Retransmitting"));
    // Added after "Retransmitting" and still chosen over it, so the choice goes by name and not by
    // position in the list.
    AddPreset(QStringLiteral("Ретрансляционный"));
    Source.Clear();
    EXPECT_EQ(Source.FadeID, QStringLiteral("Ретрансляционный"));
}

TEST(RetransmitSourceTest, AStreamWritesItsAddressAndNoMixerKeys)
{
    TRetransmitSource Source;
    Source.Clear();
    // Changing the source type also changes the mixer line's type, here to mltNone.
    Source.SetRetransmitType(TRetransmitSourceType::rsStream);
    EXPECT_EQ(Source.MixerLine().LineType(), TMixerLineType::mltNone);
    Source.FadeID = QStringLiteral("Soft");
    Source.StreamURL = QStringLiteral("http://radio.example/live");
    // Filled in on purpose: a stream must leave it out of the written lines.
    Source.MixerLine().Capture().ID = QStringLiteral("alsa_input.0");
    EXPECT_EQ(WrittenSource(Source),
              (QStringList{"Type=Stream", "FadeID=Soft", "StreamURL=http://radio.example/live"}));
    EXPECT_EQ(Source.MediaName(), Source.StreamURL);
    EXPECT_EQ(Source.Caption(), Source.StreamURL);
}

TEST(RetransmitSourceTest, TypeNamesReadIgnoringCase)
{
    const std::vector<std::pair<QString, TRetransmitSourceType>> Cases = {
        {"STREAM", TRetransmitSourceType::rsStream},
        {"mixer", TRetransmitSourceType::rsMixer},
        {"Relay", TRetransmitSourceType::rsRelay},
        {"Satellite", TRetransmitSourceType::rsRelay},
        {"", TRetransmitSourceType::rsRelay}};
    for (const auto &[Text, Type] : Cases) {
        TRetransmitSource Source;
        Source.Clear();
        // Starts from mixer so that falling back to relay, for an unknown name or empty text, is a
        // visible change and not just the state left by Clear.
        Source.SetRetransmitType(TRetransmitSourceType::rsMixer);
        EXPECT_TRUE(Source.Read(QStringLiteral("type"), Text));
        EXPECT_EQ(Source.RetransmitType(), Type) << Text.toStdString();
    }
    // A value outside the enum gives empty text.
    EXPECT_EQ(TRetransmitSourceTypeHelper::ToString(TRetransmitSourceType(7)), QString());
}

TEST(RetransmitSourceTest, MixerSourcesRoundTripAndCompareByMediaName)
{
    TRetransmitSource Source;
    Source.Clear();
    Source.SetRetransmitType(TRetransmitSourceType::rsMixer);
    Source.MixerLine().Capture().ID = QStringLiteral("in.0");
    Source.MixerLine().Capture().Name = QStringLiteral("Line In");
    Source.MixerLine().Mixer().ID = QStringLiteral("out.0");
    Source.MixerLine().Mixer().Name = QStringLiteral("Speakers");
    Source.MixerLine().SetMixerVolumePercent(80);
    Source.MixerLine().SetMute(true);
    const QStringList Lines = WrittenSource(Source);
    // Guards the two at() calls below, which need at least two lines.
    ASSERT_GE(Lines.size(), 2);
    EXPECT_EQ(Lines.at(0), QStringLiteral("Type=Mixer"));
    EXPECT_EQ(Lines.at(1), QStringLiteral("FadeID=Default"));

    TRetransmitSource Again;
    Again.Clear();
    for (const QString &Line : Lines) {
        const qsizetype At = Line.indexOf(u'=');
        EXPECT_TRUE(Again.Read(Line.left(At), Line.mid(At + 1))) << Line.toStdString();
    }
    // The mixer keys aren't spelled out here; they are checked by reading them into a second
    // source and writing the same lines again.
    EXPECT_EQ(WrittenSource(Again), Lines);
    EXPECT_TRUE(Again.Same(Source));
    // For a mixer source the media name is the full ID of its mixer line, where a stream uses its
    // address.
    EXPECT_EQ(Again.MediaName(), Source.MixerLine().FullID());

    TRetransmitSource Copy;
    Copy.Assign(Source);
    EXPECT_EQ(WrittenSource(Copy), Lines);
    // Same tells mixer sources apart by volume: 50 against 80 is enough, with devices and names
    // unchanged.
    Copy.MixerLine().SetMixerVolumePercent(50);
    EXPECT_FALSE(Copy.Same(Source));
}

TEST(RetransmitSourceTest, SameComparesMediaNamesExactly)
{
    TRetransmitSource A, B;
    A.Clear();
    B.Clear();
    // Both sources are relays after Clear and get identical mixer lines, so the checks below
    // depend only on what is changed later.
    for (TRetransmitSource *Relay : {&A, &B}) {
        Relay->MixerLine().Capture().ID = QStringLiteral("in.0");
        Relay->MixerLine().Capture().Name = QStringLiteral("Line In");
        Relay->MixerLine().SetMixerVolumePercent(90);
    }
    // The fade preset isn't part of the comparison.
    B.FadeID = QStringLiteral("Other");
    EXPECT_TRUE(A.Same(B));
    A.SetRetransmitType(TRetransmitSourceType::rsStream);
    B.SetRetransmitType(TRetransmitSourceType::rsStream);
    A.StreamURL = QStringLiteral("http://radio.example/live");
    // Differs only in the case of the host name, and that already makes the streams different: the
    // addresses are compared as plain text.
    B.StreamURL = QStringLiteral("http://RADIO.example/live");
    EXPECT_FALSE(A.Same(B));
}

} // namespace
