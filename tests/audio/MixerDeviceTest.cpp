/*
 * Checks the text form of mixer devices and the list that holds them: escaping and parsing of
 * identifiers, lookup with its fallbacks, sort order, translated captions and the combo box that
 * shows them. Several tests start from the small list built by FillSample and compare results
 * through Described, which turns a found pointer into text, so that a miss, the default entry and
 * a real device can't be confused. The list is sorted, so positions don't follow the order of Add.
 */
#include "audio/Audio_MixerDevice.h"
#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TMixerDevice *NewDevice(const QString &ID, const QString &Name, bool SystemDefault = false)
{
    auto *Device = new TMixerDevice();
    Device->ID = ID;
    Device->Name = Name;
    Device->SystemDefault = SystemDefault;
    return Device;
}

// The default entry, a name with a slash, two devices of the same name
// (the one added first sorts last) and an input.
void FillSample(TMixerDevices &List)
{
    // This has to come first, since AddDefault adds nothing to a list that already has entries.
    List.AddDefault();
    List.Add(NewDevice("X", "A/B"));
    List.Add(NewDevice("GUID9", "Speakers"));
    // GUID2 sorts ahead of GUID9, yet a lookup by the name Speakers gives GUID9, so the name key
    // belongs to the first device added.
    List.Add(NewDevice("GUID2", "Speakers"));
    List.Add(NewDevice("MIC", "Mic [Record]"));
}

QString Described(const TMixerDevice *Device)
{
    if (!Device)
        return QStringLiteral("<none>");
    return Device->IsReal() ? Device->ID : QStringLiteral("<default>");
}

} // namespace

TEST(MixerDevice, FullIDEscapesSlashesAndReadsBack)
{
    struct TCase
    {
        QString ID, Name, FullID;
    };
    // Only slashes inside an ID or a name get a backslash; the one between them stays bare, which
    // is how reading finds the split. Blanks at the edges survive, and an empty part still leaves
    // its slash.
    const TCase Cases[] = {
        {"X", "A/B", "X/A\\/B"},   {"", "Default", "/Default"}, {"a/b", "c/d/e", "a\\/b/c\\/d\\/e"},
        {" X ", " N ", " X / N "}, {"ID", "", "ID/"},
    };
    for (const TCase &Case : Cases) {
        // The constructor text is put before the key name, so Out makes the key OutID.
        TMixerDevice Device(QStringLiteral("Out"));
        Device.ID = Case.ID;
        Device.Name = Case.Name;
        EXPECT_EQ(Device.FullID(), Case.FullID);

        QStringList Lines;
        Device.Write(Lines, false);
        ASSERT_EQ(Lines, QStringList{"OutID=" + Case.FullID});

        TMixerDevice Read(QStringLiteral("Out"));
        // A key without the prefix is refused with false; the matching key is taken whatever its
        // letter case.
        EXPECT_FALSE(Read.Read("ID", Case.FullID));
        EXPECT_TRUE(Read.Read("outid", Case.FullID));
        EXPECT_EQ(Read.ID, Case.ID) << Case.FullID.toStdString();
        EXPECT_EQ(Read.Name, Case.Name) << Case.FullID.toStdString();
    }
    // Without an unescaped slash the whole text is the identifier.
    TMixerDevice Device;
    // The backslash stays in the ID here, unlike in a text that does split.
    Device.SetFullID("only\\/id");
    EXPECT_EQ(Device.ID, "only\\/id");
    EXPECT_EQ(Device.Name, "");
}

TEST(MixerDevices, LookupCases)
{
    TMixerDevices List;
    FillSample(List);
    TMixerDevices OnlyDefault;
    OnlyDefault.AddDefault();
    TMixerDevices RealDefault;
    RealDefault.AddDefault();
    RealDefault.Add(NewDevice("HDMI", "Aardvark", true));
    RealDefault.Add(NewDevice("USB", "Zebra"));

    struct TCase
    {
        const char *What;
        const TMixerDevices &Devices;
        QString SaveID;
        // NeedRealDevice rules out the default entry, and NonEmpty lets it back in as a last
        // resort instead of null. NONE/None in the sample gives the default entry for false/false,
        // null for true/false and the default entry again for true/true.
        bool NeedRealDevice, NonEmpty;
        QString Expected;
    };
    const TCase Cases[] = {
        {"full identifier", List, "X/A\\/B", false, false, "X"},
        {"unmatched full identifier, known name", List, "OLD/Speakers", false, false, "GUID9"},
        {"identifier ignoring case", List, "guid2/Renamed", false, false, "GUID2"},
        {"name ignoring case", List, "/SPEAKERS", true, false, "GUID9"},
        {"nothing matches", List, "NONE/None", false, false, "<default>"},
        {"nothing real matches", List, "NONE/None", true, false, "<none>"},
        {"nothing real matches, non-empty", List, "NONE/None", true, true, "<default>"},
        {"the default entry is not real", List, "/Default", true, false, "<none>"},
        {"the default entry", List, "/Default", false, false, "<default>"},
        {"only the default entry", OnlyDefault, "X/Y", true, false, "<none>"},
        {"only the default entry, non-empty", OnlyDefault, "X/Y", true, true, "<default>"},
        {"a real system default stands in", RealDefault, "X/Y", true, false, "HDMI"},
        {"the default entry before a real default", RealDefault, "/Default", false, false,
         "<default>"},
        {"a real default for the default entry", RealDefault, "/Default", true, false, "HDMI"},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(
            Described(Case.Devices.FindDevice(Case.SaveID, Case.NeedRealDevice, Case.NonEmpty)),
            Case.Expected)
            << Case.What;
}

TEST(MixerDevices, SortsSystemDefaultsFirstThenByNameAndID)
{
    TMixerDevices List;
    // The default entry counts as a system default and takes its place among them by name, between
    // Aardvark and Zebra and ahead of both Speakers devices.
    List.AddDefault();
    List.Add(NewDevice("b", "speakers"));
    List.Add(NewDevice("a", "Speakers"));
    List.Add(NewDevice("HDMI", "Aardvark", true));
    List.Add(NewDevice("USB", "Zebra", true));
    QStringList Order;
    for (TMixerDevice *Device : List)
        Order << Device->Name + "|" + Device->ID;
    EXPECT_EQ(Order,
              QStringList({"Aardvark|HDMI", "Default|", "Zebra|USB", "Speakers|a", "speakers|b"}));
    // Only an empty list gets a default entry.
    List.AddDefault();
    EXPECT_EQ(List.Count(), 5);
    EXPECT_TRUE(List.HasReal());
}

TEST(MixerDevices, MapsDevicesOfOtherListsAndKeepsItsDictionariesWithTheItems)
{
    TMixerDevices List;
    FillSample(List);
    TMixerDevices Copy;
    // Assign gives the copy its own device objects, so a pointer from List has to be matched by
    // identity, not by address.
    Copy.Assign(List, true);
    TMixerDevice *Original = List.FindDevice("X/A\\/B", false, false);
    TMixerDevice *Mapped = Copy.FindDevice(Original, true, false);
    ASSERT_NE(Mapped, nullptr);
    EXPECT_NE(Mapped, Original);
    EXPECT_TRUE(Mapped->SameMixer(*Original));
    // Its own object comes back as it is; a foreign default entry maps to
    // this list's one, or to nothing real.
    EXPECT_EQ(Copy.FindDevice(Mapped, true, false), Mapped);
    TMixerDevice *ForeignDefault = List.FindDevice(QString(), false, false);
    EXPECT_EQ(Copy.IndexOfDevice(ForeignDefault, false),
              Copy.IndexOf(Copy.FindDefault(false, false)));
    EXPECT_EQ(Copy.IndexOfDevice(ForeignDefault, true), -1);
    EXPECT_EQ(Copy.IndexOfDevice(nullptr, true), -1);
    EXPECT_EQ(Copy.IndexOfID("MIC/Mic [Record]", true),
              Copy.IndexOf(Copy.FindDevice("MIC/x", true, false)));

    // A removed device is no longer found under any of its keys.
    Copy.Remove(Mapped);
    // NeedRealDevice is true so that a miss shows as null; with false the default entry would come
    // back.
    EXPECT_EQ(Described(Copy.FindDevice("X/A\\/B", true, false)), "<none>");
    EXPECT_EQ(Described(Copy.FindDevice("/A/B", true, false)), "<none>");
    Copy.Clear();
    // A cleared list has no default entry either, so even NonEmpty can't avoid null.
    EXPECT_EQ(Copy.FindDevice("GUID9/Speakers", false, true), nullptr);
}

TEST(MixerDevice, CaptionsInEnglishAndRussian)
{
    TMixerDevices List;
    FillSample(List);
    List.Add(NewDevice("OUT", "Line [Playback] [Playback]"));
    // The same list serves both languages: captions are worked out on each GetCaption call, not
    // stored when a device is added.
    for (const char *Locale : {"ENG", "RUS"}) {
        QTemporaryDir Data;
        langtest::TLanguageFolder::WriteChoice(Data.path(), Locale);
        TLanguageManager Manager;
        Manager.SetArguments({});
        Manager.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                             "Tallyvox", Data.path(), nullptr);
        const QString Default = Manager.GetVar("Device.Default");
        const QString Playback = Manager.GetVar("Playback");
        const QString Record = Manager.GetVar("Record");
        if (QLatin1String(Locale) == QLatin1String("ENG")) {
            EXPECT_EQ(Default, "Default device");
        } else {
            // If a lookup gave back its own key, the caption checks below would pass without any
            // translation, so that is ruled out first.
            EXPECT_NE(Default, "Device.Default");
            EXPECT_NE(Playback, "Playback");
            EXPECT_NE(Record, "Record");
        }
        EXPECT_EQ(List.FindDevice("/Default", false, false)->GetCaption(), Default);
        EXPECT_EQ(List.FindDevice("MIC/", true, false)->GetCaption(), "Mic " + Record);
        // Only the first marker is replaced.
        EXPECT_EQ(List.FindDevice("OUT/", true, false)->GetCaption(),
                  "Line " + Playback + " [Playback]");
        // The exact word only.
        TMixerDevice Lower;
        Lower.Name = "default";
        EXPECT_EQ(Lower.GetCaption(), "default");

        QStringList Lines;
        List.FillStrings(Lines);
        EXPECT_EQ(Lines.first(), Default);
    }
}

TEST(MixerDevicesWidgets, ComboShowsCaptionsAndGivesBackDevices)
{
    TMixerDevices List;
    FillSample(List);
    QComboBox Combo;
    // The old item must vanish: FillCombo without its second argument replaces the contents.
    Combo.addItem("stale");
    List.FillCombo(&Combo);
    ASSERT_EQ(Combo.count(), List.Count());
    EXPECT_EQ(Combo.currentIndex(), 0);
    EXPECT_EQ(Combo.itemText(1), List[1]->GetCaption());

    List.ToCombo(&Combo, "MIC/Mic [Record]");
    EXPECT_EQ(List.FromCombo(&Combo)->ID, "MIC");
    // A stored device that is gone selects the default entry.
    List.ToCombo(&Combo, "GONE/Gone");
    EXPECT_FALSE(List.FromCombo(&Combo)->IsReal());

    // With true the rows are appended, which gives 10 rows for the 5 devices.
    List.FillCombo(&Combo, true);
    EXPECT_EQ(Combo.count(), 2 * List.Count());

    Combo.setCurrentIndex(-1);
    EXPECT_THROW(List.FromCombo(&Combo), EArgumentOutOfRangeException);
    // Row 5 exists in the doubled combo box but lies past the last list index, 4, so FromCombo
    // throws instead of wrapping round.
    Combo.setCurrentIndex(List.Count());
    EXPECT_THROW(List.FromCombo(&Combo), EArgumentOutOfRangeException);
}
