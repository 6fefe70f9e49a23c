/*
 * Takes report templates through their life on disk: loading, saving, listing, copying, checking,
 * deleting, renaming and packing. A template is a layout (.fr3), settings (.ini) and a preview
 * (.jpg) under one base name, and its layout may name a parent layout that is looked for in the
 * same folder. TReportProp handles one template and TReportPropList a folder of them. The fixture
 * gives each test a fresh temporary root, and its log supplies the dialog answers before a call
 * and holds the messages after it. Window tests put a recording form behind the factory, and
 * package tests need 7z.
 */
#include "ReportTestFixtures.h"

#include "core/File_Functions.h"
#include "core/Zip_Functions.h"
#include "reports/Class_ReportProp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

using reporttest::TTemplateTest;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

TEST(ReportFormType, NamesCaptionsAndReading)
{
    EXPECT_EQ(ReportFormTypeToString(TReportFormType::trtUnknown), "Unknown");
    EXPECT_EQ(ReportFormTypeToString(TReportFormType::trtPlayList), "PlayList");
    EXPECT_EQ(ReportFormTypeCaption(TReportFormType::trtUnknown), "?");
    EXPECT_EQ(ReportFormTypeCaption(TReportFormType::trtPlayList), "Report_PlayList");

    // Reading ignores case but not spaces inside the name, and text it does not recognise becomes
    // trtUnknown instead of an error. LoadFromFile can then turn such a template away by its kind.
    const struct
    {
        const char *Text;
        TReportFormType Expected;
    } Cases[] = {{"PlayList", TReportFormType::trtPlayList},
                 {"playlist", TReportFormType::trtPlayList},
                 {"UNKNOWN", TReportFormType::trtUnknown},
                 {"Play List", TReportFormType::trtUnknown},
                 {"", TReportFormType::trtUnknown}};
    for (const auto &Case : Cases)
        EXPECT_EQ(ReportFormTypeFromString(Case.Text), Case.Expected) << Case.Text;

    // A value with no enumerator, such as a wrong cast could produce. Both conversions must throw
    // and name the number, not return an empty text.
    const auto Outside = static_cast<TReportFormType>(7);
    try {
        ReportFormTypeToString(Outside);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "No ToString for TReportType = 7");
    }
    try {
        ReportFormTypeCaption(Outside);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "No Caption for TReportType = 7");
    }
}

TEST(ReportParentName, OnlyTheFileNamePartCounts)
{
    // Everything up to the last slash or backslash is cut, and spaces around the name are trimmed.
    // Both separators count on every platform, as the attribute may hold either. What is left
    // empty, as with ".." or "sub\", means no parent name.
    const struct
    {
        const char *Attribute;
        const char *Name;
    } Cases[] = {{"Letterhead.fr3", "Letterhead.fr3"},
                 {"..\\..\\evil.fr3", "evil.fr3"},
                 {"../../evil.fr3", "evil.fr3"},
                 {"C:\\Reports\\Blank.fr3", "Blank.fr3"},
                 {"/etc/passwd", "passwd"},
                 {"  Letterhead.fr3 ", "Letterhead.fr3"},
                 {"..", ""},
                 {"sub\\", ""},
                 {"", ""}};
    for (const auto &Case : Cases)
        EXPECT_EQ(TReportProp::ParentNameOf(Case.Attribute), Case.Name) << Case.Attribute;
}

} // namespace

TEST_F(TTemplateTest, LoadsOnlyCompleteTemplatesOfAKnownKind)
{
    const QString Good = MakeTemplate(Reports(), "Report_Good", "Air play", "..\\..\\evil.fr3");
    // Replaces the settings that MakeTemplate wrote, to show how loosely they are read: the type
    // in small letters and both "true" and "True" are accepted, and the negative counter is read
    // as 0.
    WriteBytes(Reports() + "Report_Good.ini",
               SettingsText("playlist", "Air play",
                            "[Settings]\r\nCounter=-5\r\nAutoCounter=true\r\nSplit=True\r\n"));
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(Good));
    EXPECT_EQ(Report.ReportType, TReportFormType::trtPlayList);
    EXPECT_EQ(Report.Title, "Air play");
    EXPECT_EQ(Report.Counter, 0);
    EXPECT_TRUE(Report.AutoCounter);
    EXPECT_EQ(Report.ParentFileName, "evil.fr3");
    // The parent's path is the template's own folder plus the bare file name, whatever folders the
    // attribute had.
    EXPECT_EQ(Report.GetParentReportFile(), Reports() + "evil.fr3");
    EXPECT_EQ(Report.DataFile.FileName(), Good);
    EXPECT_EQ(Report.GetReportFile(), Reports() + "Report_Good.fr3");
    EXPECT_EQ(Report.GetPreviewFile(), Reports() + "Report_Good.jpg");
    EXPECT_EQ(Report.SettingsIni->FileName(), Good);

    // Each broken template: what is wrong with it.
    MakeTemplate(Reports(), "Report_NoLayout", "x");
    // Each template starts out complete and gets one fault, so a refusal can have only that cause.
    QFile::remove(Reports() + "Report_NoLayout.fr3");
    MakeTemplate(Reports(), "Report_NoSettings", "x");
    QFile::remove(Reports() + "Report_NoSettings.ini");
    MakeTemplate(Reports(), "Report_Broken", "x");
    WriteBytes(Reports() + "Report_Broken.fr3", "<TfrxReport><unclosed>");
    MakeTemplate(Reports(), "Report_NotLayout", "x");
    WriteBytes(Reports() + "Report_NotLayout.fr3", "<Other/>");
    // The three files are in order here. Only the kind is not a known one, and that alone must be
    // enough to refuse the template.
    MakeTemplate(Reports(), "Report_Kind", "x", QString(), "Invoice");
    for (const char *Base : {"Report_NoLayout", "Report_NoSettings", "Report_Broken",
                             "Report_NotLayout", "Report_Kind"}) {
        TReportProp Broken;
        EXPECT_FALSE(Broken.LoadFromFile(Reports() + Base + ".ini")) << Base;
        // After a failed load the file name is either still empty or that of the template asked
        // for, depending on how far the load came. It never names another file.
        EXPECT_TRUE(Broken.DataFile.FileName().isEmpty() ||
                    Broken.DataFile.FileName() == Reports() + Base + ".ini")
            << Base;
    }
    TReportProp Kind;
    Kind.LoadFromFile(Reports() + "Report_Kind.ini");
    // For an unknown kind the stricter rule holds: the load leaves no file name behind.
    EXPECT_TRUE(Kind.DataFile.FileName().isEmpty());
}

TEST_F(TTemplateTest, SavingWritesTheTemplateKeysAndKeepsTheWindowsOnes)
{
    const QString File = MakeTemplate(Reports(), "Report_A", "Old");
    WriteBytes(File, SettingsText("PlayList", "Old", "[Settings]\r\nSplit=True\r\n"));
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(File));
    Report.Title = "New title";
    Report.Counter = 12;
    Report.AutoCounter = true;
    // The name given is ignored: a loaded template is saved to its own settings file, and no
    // second file may appear.
    Report.SaveToFile("ignored.ini");
    EXPECT_FALSE(QFile::exists("ignored.ini"));

    // A second object reads the file again, so the values below come from the disk and not from
    // the memory of the first.
    TReportProp Again;
    ASSERT_TRUE(Again.LoadFromFile(File));
    EXPECT_EQ(Again.Title, "New title");
    EXPECT_EQ(Again.Counter, 12);
    EXPECT_TRUE(Again.AutoCounter);
    // This key is not among the fields set above. It survives because saving changes single keys
    // in the existing file and does not write the file anew.
    EXPECT_TRUE(Again.SettingsIni->BooleanRead("Settings", "Split", false));
    EXPECT_EQ(ReadBytes(Reports() + "Report_A.fr3"), Layout());
}

TEST_F(TTemplateTest, FolderListHoldsValidTemplatesInOrderAndSavingDeletesNothing)
{
    MakeTemplate(Reports(), "Report_3", "beta");
    MakeTemplate(Reports(), "Report_2", "Beta");
    MakeTemplate(Reports(), "Report_1", "beta");
    MakeTemplate(Reports(), "Report_0", "alpha");
    // Its files are complete, but the kind "Unknown" keeps it out of the list.
    MakeTemplate(Reports(), "Report_Unknown", "Zzz", QString(), "Unknown");
    // Neither is a template, and both must survive the list's save.
    WriteBytes(Reports() + "Report_Orphan.ini", SettingsText("PlayList", "Orphan"));
    MakeTemplate(Reports(), "Report_Broken", "Broken");
    WriteBytes(Reports() + "Report_Broken.fr3", "not xml");
    WriteBytes(Reports() + "Other.fr3", Layout());

    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);
    // Title and file name are joined so that the order of the two templates titled "beta" can be
    // seen as well.
    QStringList Order;
    for (TReportProp *Item : List)
        Order << Item->Title + "/" + Item->DataFile.FileNameOnly;
    // Capitals first (ordinal), then by file name within one title.
    EXPECT_EQ(Order, QStringList({"Beta/Report_2.ini", "alpha/Report_0.ini", "beta/Report_1.ini",
                                  "beta/Report_3.ini"}));

    // The folder also holds files that the list left out. Saving must not take them for leftovers
    // and delete them, so the names in the folder must be the same before and after.
    const QStringList Before = Files(Reports());
    List.SaveToFolder(Reports());
    EXPECT_EQ(Files(Reports()), Before);
    EXPECT_TRUE(QFile::exists(Reports() + "Report_Orphan.ini"));
}

// CopyToDisk looks for one base name that is free for the layout, settings and preview together,
// so the three files of a copy stay paired. The parent is different: it keeps its name, because
// the layout refers to it by that name, and one already in the target folder is left as it is.
TEST_F(TTemplateTest, CopyTakesAFreeNameForAllThreeFilesAndAParentOnlyWhenMissing)
{
    const QString From = Root() + "Default/";
    MakeTemplate(From, "Report_Act", "Act", "Letterhead.fr3");
    WriteBytes(From + "Letterhead.fr3", Layout());
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(From + "Report_Act.ini"));

    // The settings name is free but a stray layout of that name is not.
    WriteBytes(Reports() + "Report_Act.fr3", "stray");
    WriteBytes(Reports() + "Letterhead.fr3", "the station's own letterhead");
    ASSERT_TRUE(Report.CopyToDisk(Reports()));
    // Report_Act.ini is free, but Report_Act.fr3 is taken, so all three files move on to "[1]".
    // The object now stands for the copy, and its file name and settings both point there.
    EXPECT_EQ(Report.DataFile.FileName(), Reports() + "Report_Act[1].ini");
    EXPECT_EQ(Report.SettingsIni->FileName(), Reports() + "Report_Act[1].ini");
    EXPECT_EQ(ReadBytes(Reports() + "Report_Act.fr3"), "stray");
    EXPECT_EQ(ReadBytes(Reports() + "Report_Act[1].fr3"), Layout("Letterhead.fr3"));
    EXPECT_EQ(ReadBytes(Reports() + "Report_Act[1].jpg"), "picture of Report_Act");
    EXPECT_EQ(ReadBytes(Reports() + "Letterhead.fr3"), "the station's own letterhead");

    // A copy of the copy counts on from the name without its number.
    ASSERT_TRUE(Report.CopyToDisk(Reports()));
    // The source is now "Report_Act[1]". Its number is dropped first, then Report_Act and [1] are
    // found taken, which gives [2] and not "Report_Act[1][1]".
    EXPECT_EQ(Report.DataFile.FileNameOnly, "Report_Act[2].ini");

    // This folder does not exist yet, so CopyToDisk has to make it. Nothing is taken there, and
    // the copy gets the plain name back although its source ends in [2].
    const QString Empty = Root() + "Empty/";
    ASSERT_TRUE(Report.CopyToDisk(Empty));
    EXPECT_EQ(Files(Empty), QStringList({"Letterhead.fr3", "Report_Act.fr3", "Report_Act.ini",
                                         "Report_Act.jpg"}));
    // The parent comes from beside the current source, which is the Reports folder since the first
    // copy, and not from the folder the template was first loaded from.
    EXPECT_EQ(ReadBytes(Empty + "Letterhead.fr3"), "the station's own letterhead");
}

TEST_F(TTemplateTest, ParentNamedWithFoldersIsReadAndCopiedOnlyBesideTheTemplate)
{
    const QString Station = Root() + "Station/Reports/";
    MakeTemplate(Station, "Report_Evil", "Evil", "..\\..\\evil.fr3");
    // What the attribute points at, outside the reports folders.
    WriteBytes(Root() + "evil.fr3", "outside");
    WriteBytes(Root() + "Station/evil.fr3", "outside too");
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(Station + "Report_Evil.ini"));
    // The parent is looked for as evil.fr3 beside the template and then in the default folder, and
    // it is in neither. The files that the relative path would lead to do not count, and the
    // message gives the bare name.
    EXPECT_FALSE(Report.CheckReport());
    EXPECT_EQ(Log.Errors, QStringList({"WarningParentReportNoFound:evil.fr3"}));
    EXPECT_FALSE(QFile::exists(Station + "evil.fr3"));

    WriteBytes(Station + "evil.fr3", "beside");
    // Now a file of that name lies beside the template, and this is the one that is copied. The
    // copied layout keeps its attribute as written, which does no harm to the lookup because only
    // the name part of it is used.
    ASSERT_TRUE(Report.CopyToDisk(Reports()));
    EXPECT_EQ(ReadBytes(Reports() + "evil.fr3"), "beside");
    EXPECT_EQ(ReadBytes(Root() + "evil.fr3"), "outside");
    EXPECT_EQ(ReadBytes(Root() + "Station/evil.fr3"), "outside too");
    // The layout itself is not rewritten.
    EXPECT_EQ(ReadBytes(Reports() + "Report_Evil.fr3"), Layout("..\\..\\evil.fr3"));
}

TEST_F(TTemplateTest, CheckReportFetchesAMissingParentFromTheDefaultFolder)
{
    MakeTemplate(Reports(), "Report_A", "A", "Letterhead.fr3");
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(Reports() + "Report_A.ini"));
    // The parent is neither beside the template nor in the default folder, so the check fails and
    // reports one error.
    EXPECT_FALSE(Report.CheckReport());
    EXPECT_EQ(Log.Errors.size(), 1);

    WriteBytes(Settings.Folder_Default_Reports + "Letterhead.fr3", Layout());
    // The parent is now copied from the default folder to the template's folder. That repairs the
    // template without a word, so the count of errors stays at 1.
    EXPECT_TRUE(Report.CheckReport());
    EXPECT_EQ(ReadBytes(Reports() + "Letterhead.fr3"), Layout());
    EXPECT_EQ(Log.Errors.size(), 1);

    TReportProp NoParent;
    ASSERT_TRUE(NoParent.LoadFromFile(MakeTemplate(Reports(), "Report_B", "B")));
    // With no parent named there is nothing to look for, and the check passes.
    EXPECT_TRUE(NoParent.CheckReport());
}

TEST_F(TTemplateTest, DeleteRemovesTheTemplateFilesButNotItsParent)
{
    MakeTemplate(Reports(), "Report_A", "A", "Letterhead.fr3");
    WriteBytes(Reports() + "Letterhead.fr3", Layout());
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(Reports() + "Report_A.ini"));
    // The parent stays, since other templates in the folder may name the same one. The test
    // settings turn the recycle bin off, so the files are deleted outright.
    Report.DeleteFromDisk();
    EXPECT_EQ(Files(Reports()), QStringList({"Letterhead.fr3"}));
    // Without a file name the settings object no longer points at the deleted file.
    EXPECT_TRUE(Report.SettingsIni->FileName().isEmpty());
}

TEST_F(TTemplateTest, RenameKeepsThePrefixAndRefusesAnyTakenTargetFile)
{
    const QString File = MakeTemplate(Reports(), "Report_A", "A");
    WriteBytes(File, SettingsText("PlayList", "A", "[Settings]\r\nSplit=True\r\n"));
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(File));

    // The target is built from the bare name: folders and extension are dropped, "Report_" is put
    // in front unless it is there in any case, and .fr3 is added. So "report_x" keeps its small
    // letter and gets no second prefix.
    EXPECT_EQ(ReportRenameTarget("Invoice.fr3", Reports()), Reports() + "Report_Invoice.fr3");
    EXPECT_EQ(ReportRenameTarget("/elsewhere/report_x", Reports()), Reports() + "report_x.fr3");
    EXPECT_EQ(ReportRenameTarget("..\\Report_B.txt", Reports()), Reports() + "Report_B.fr3");

    // A target equal to the present name has to be recognised before the search for taken files,
    // or the template would be blocked by its own files.
    EXPECT_EQ(RenameReport(Report, Reports() + "Report_A.fr3", Reports()),
              TReportRenameResult::rrUnchanged);
    // One taken file out of the three is enough to refuse, as a rename that went on would
    // overwrite it or split the template. A refusal leaves the template's name and the file in the
    // way as they were.
    for (const char *Taken : {"Report_B.fr3", "Report_B.ini", "Report_B.jpg"}) {
        WriteBytes(Reports() + Taken, "taken");
        EXPECT_EQ(RenameReport(Report, "B", Reports()), TReportRenameResult::rrExists) << Taken;
        EXPECT_EQ(Report.DataFile.FileNameOnly, "Report_A.ini");
        EXPECT_EQ(ReadBytes(Reports() + Taken), "taken");
        // Removed so that the next pass meets just one taken file, of another extension.
        QFile::remove(Reports() + Taken);
    }

    EXPECT_EQ(RenameReport(Report, "Invoice", Reports()), TReportRenameResult::rrRenamed);
    EXPECT_EQ(Files(Reports()),
              QStringList({"Report_Invoice.fr3", "Report_Invoice.ini", "Report_Invoice.jpg"}));
    EXPECT_EQ(Report.DataFile.FileName(), Reports() + "Report_Invoice.ini");
    EXPECT_TRUE(Report.SettingsIni->BooleanRead("Settings", "Split", false));
    // Reading the folder afresh shows that the renamed files still make one valid template. Its
    // title is unchanged, because renaming concerns only the files.
    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List[0]->Title, "A");
}

// --- windows ------------------------------------------------------------------

namespace {

// Stands in for a report window and writes each call to a list, so tests can compare both the
// calls and their order. The list belongs to the test and is held by reference, and since the
// destructor writes to it too, it must outlive the form.
class TFakeForm : public IReportForm
{
public:
    explicit TFakeForm(QStringList &ALog) : Log(ALog) {}
    ~TFakeForm() override { Log << "Destroy"; }
    void EmbedIn(QWidget *AParent) override { Log << "EmbedIn " + AParent->objectName(); }
    void SetReport(TReportProp *AReport) override { Log << "SetReport " + AReport->Title; }
    void SettingsLoad() override { Log << "SettingsLoad"; }
    void SettingsSave() override { Log << "SettingsSave"; }
    void Show() override { Log << "Show"; }
    void Hide() override { Log << "Hide"; }
    void UpdateData() override { Log << "UpdateData"; }
    void CreateReport() override { Log << "CreateReport"; }
    void CreateReportScreenShot() override { Log << "CreateReportScreenShot"; }
    void DesignReport() override { Log << "DesignReport"; }
    void DesignParentReport() override { Log << "DesignParentReport"; }

private:
    QStringList &Log;
};

class ReportWindows : public TTemplateTest
{
protected:
    void TearDown() override
    {
        // The factories set by these tests capture local variables of the test body by reference.
        // Those are gone by now, so the factory must not stay installed for a later test.
        ReportFormFactory::Set({});
        TTemplateTest::TearDown();
    }
};

} // namespace

TEST_F(ReportWindows, OperationsGoThroughTheFactoryAndDoNothingWithoutAWindow)
{
    // Declared first: the windows report into it until the template goes.
    QStringList Calls;
    QWidget Frame;
    QWidget Panel;
    Panel.setObjectName("Panel_Report");
    TReportProp Report;
    ASSERT_TRUE(Report.LoadFromFile(MakeTemplate(Reports(), "Report_A", "A")));
    // No factory yet: every operation is a no-op.
    Report.ShowForm(&Frame, &Panel);
    Report.CreateReport();
    Report.DesignParentReport();
    Report.HideForm();
    // Without a factory ShowForm has nothing to make a window with, so Form stays null and the
    // other operations have to cope with that.
    EXPECT_EQ(Report.Form, nullptr);

    QWidget *Owner = nullptr;
    ReportFormFactory::Set([&](TReportFormType Type, QWidget *AOwner) {
        EXPECT_EQ(Type, TReportFormType::trtPlayList);
        Owner = AOwner;
        return std::make_unique<TFakeForm>(Calls);
    });
    Report.ShowForm(&Frame, &Panel);
    // The second call finds the window already made. Embedding, handing over the report and
    // loading settings happen once, while Show and UpdateData run on each call.
    Report.ShowForm(&Frame, &Panel);
    EXPECT_EQ(Owner, &Frame);
    EXPECT_EQ(Calls, QStringList({"EmbedIn Panel_Report", "SetReport A", "SettingsLoad", "Show",
                                  "UpdateData", "Show", "UpdateData"}));
    Calls.clear();
    Report.CreateReport();
    Report.CreateReportScreenShot();
    Report.DesignReport();
    Report.DesignParentReport();
    // Saving the template also lets an open window save its settings, which is the last entry
    // expected below.
    Report.SaveToFile(QString());
    EXPECT_EQ(Calls, QStringList({"CreateReport", "CreateReportScreenShot", "DesignReport",
                                  "DesignParentReport", "SettingsSave"}));

    TReportProp Unknown;
    Unknown.ShowForm(&Frame, &Panel);
    // The factory is still set and would have returned a form, so a null Form means that it was
    // not asked for a template that has loaded nothing.
    EXPECT_EQ(Unknown.Form, nullptr);
}

TEST_F(ReportWindows, ListHidesEveryWindowButTheGivenOne)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);
    ASSERT_EQ(List.Count(), 2);
    QStringList Calls;
    ReportFormFactory::Set(
        [&](TReportFormType, QWidget *) { return std::make_unique<TFakeForm>(Calls); });
    QWidget Panel;
    List[0]->ShowForm(&Panel, &Panel);
    List[1]->ShowForm(&Panel, &Panel);
    Calls.clear();
    // Only the window that is not the given one is hidden, hence a single "Hide" for two open
    // windows. SettingsLoad then goes to both.
    List.HideForms(List[1]);
    List.SettingsLoad();
    EXPECT_EQ(Calls, QStringList({"Hide", "SettingsLoad", "SettingsLoad"}));
    // Destroys the windows while Calls still exists. Calls is declared after List and would die
    // first at the end of the test, leaving the windows to write into a dead list.
    List.Clear();
    EXPECT_EQ(Calls.count("Destroy"), 2);
}

// --- packages -----------------------------------------------------------------

namespace {

class ReportPackages : public TTemplateTest
{
protected:
    void SetUp() override
    {
        TTemplateTest::SetUp();
        // The base SetUp has already run at this point, because TearDown is run even for a skipped
        // test and undoes what that SetUp installed.
        if (TZipUtil::GetZipExePath(false).isEmpty())
            GTEST_SKIP() << "7z is not installed";
    }
    // The entry names of an archive, unpacked whole into a fresh folder.
    QStringList Entries(const QString &Zip)
    {
        // A new number for each look, so that files unpacked earlier cannot pass for entries of
        // this archive.
        const QString Folder = Root() + "Look" + QString::number(++FLooks) + "/";
        EXPECT_TRUE(TZipUtil::UnpackFiles(Folder, Zip, "*", true));
        return Files(Folder);
    }

private:
    int FLooks = 0;
};

} // namespace

TEST_F(ReportPackages, TemplateWithLetterheadExportsAndImportsIntoAnEmptyFolder)
{
    const QString Station = Root() + "Station/";
    MakeTemplate(Station, "Report_Act", "Certificate", "Letterhead.fr3");
    WriteBytes(Station + "Letterhead.fr3", Layout());
    TReportPropList Source;
    Source.LoadFromFolder(Station, false, false);
    ASSERT_EQ(Source.Count(), 1);

    // An older package of the name holds a template that is gone since.
    const QString Zip = Root() + "Out/Report_Act.zip";
    ASSERT_TRUE(TZipUtil::PackFiles(Station, {Station + "Report_Act.ini"}, Zip));
    WriteBytes(Station + "Report_Stale.ini", "stale");
    // The archive now holds an entry that the export does not write. If the export only added to
    // an existing archive, this entry would show up in the list of names below.
    ASSERT_TRUE(TZipUtil::PackFiles(Station, {Station + "Report_Stale.ini"}, Zip, true));
    QFile::remove(Station + "Report_Stale.ini");

    Log.SaveAnswer = Zip;
    // The dialog answers with the path of the existing archive. The export must replace it as a
    // whole and pack the parent along with the three files of the template.
    ASSERT_TRUE(Source.ExportReport(Source[0]));
    EXPECT_EQ(Log.SaveProposal, "Report_Act.zip");
    // The dialog opens in the folder of the last export and proposes the template's base name with
    // .zip.
    EXPECT_EQ(Log.SaveFolder, Root() + "Out/");
    EXPECT_EQ(Settings.Folder_Report_LastExport, Root() + "Out/");
    EXPECT_EQ(Log.Infos, QStringList({"Export_Report_Success:" + Zip}));
    EXPECT_EQ(Entries(Zip), QStringList({"Letterhead.fr3", "Report_Act.fr3", "Report_Act.ini",
                                         "Report_Act.jpg"}));

    TReportPropList Reports_;
    QDir().mkpath(Root() + "In/");
    Log.OpenAnswer = Zip;
    // Unpacks into a Reports folder that is still empty, so the names stay as packed and the
    // parent comes in too, which lets CheckReport pass below.
    TReportProp *Imported = Reports_.ImportReport();
    ASSERT_NE(Imported, nullptr);
    EXPECT_EQ(Log.OpenFolder, Root() + "In/");
    // The last import folder moved from In to Out, the folder of the archive that was picked.
    EXPECT_EQ(Settings.Folder_Report_LastImport, Root() + "Out/");
    EXPECT_EQ(Imported->Title, "Certificate");
    EXPECT_EQ(Imported->DataFile.FileName(), Reports() + "Report_Act.ini");
    EXPECT_EQ(Reports_.Count(), 1);
    EXPECT_EQ(Files(Reports()), QStringList({"Letterhead.fr3", "Report_Act.fr3", "Report_Act.ini",
                                             "Report_Act.jpg"}));
    EXPECT_TRUE(Imported->CheckReport());
    EXPECT_EQ(Log.Infos.last(), "Import_Report_Success");

    // Imported again: a second template under a free name, the parent kept.
    ASSERT_NE(Reports_.ImportReportFrom(Zip), nullptr);
    // Report_Act is taken by the first import, so the second becomes Report_Act[1]. The parent is
    // already there and is not duplicated.
    EXPECT_EQ(Reports_.Count(), 2);
    EXPECT_TRUE(QFile::exists(Reports() + "Report_Act[1].ini"));
    EXPECT_TRUE(Log.Errors.isEmpty());
}

TEST_F(ReportPackages, BadPackagesImportNothingAndSaySo)
{
    const QString Pack = Root() + "Pack/";
    MakeTemplate(Pack, "Report_Upper", "Upper");
    // With its extension in capitals the settings file is not taken for a template, so this
    // package counts as having none.
    QFile::rename(Pack + "Report_Upper.ini", Pack + "Report_Upper.INI");
    const QString Upper = Root() + "upper.zip";
    ASSERT_TRUE(TZipUtil::PackFolder(Pack, Upper, false));
    const QString NotArchive = Root() + "text.zip";
    WriteBytes(NotArchive, "this is no archive");
    const QString Broken = Root() + "broken.zip";
    MakeTemplate(Root() + "BrokenPack/", "Report_B", "B");
    // This archive is sound and unpacks, but its layout is cut off in the middle of a tag. The
    // import fails only when the template inside is loaded.
    WriteBytes(Root() + "BrokenPack/Report_B.fr3", "<TfrxReport");
    ASSERT_TRUE(TZipUtil::PackFolder(Root() + "BrokenPack/", Broken, false));

    for (const QString &Zip :
         {Upper, NotArchive, Broken, testutil::Fixture("archives/parent-entry.zip")}) {
        // Cleared on each pass, so the comparison below sees exactly one message, with the name of
        // this archive.
        Log.Errors.clear();
        TReportPropList List;
        EXPECT_EQ(List.ImportReportFrom(Zip), nullptr) << qPrintable(Zip);
        EXPECT_EQ(List.Count(), 0);
        EXPECT_EQ(Log.Errors, QStringList({"Import_Report_Fail:" + Zip}));
        // No file may remain in the Reports folder, not even from an archive that could be
        // unpacked.
        EXPECT_TRUE(Files(Reports()).isEmpty()) << qPrintable(Zip);
    }

    TReportPropList List;
    Log.Errors.clear();
    // A file that does not exist gets its own message instead of the general import failure, and
    // the last import folder keeps its value.
    Log.OpenAnswer = Root() + "missing.zip";
    EXPECT_EQ(List.ImportReport(), nullptr);
    EXPECT_EQ(Log.Errors, QStringList({"FileNotFound:" + Root() + "missing.zip"}));
    EXPECT_EQ(Settings.Folder_Report_LastImport, Root() + "In/");
    // An empty answer means that the user cancelled, which is no error and must give no message.
    Log.OpenAnswer.clear();
    Log.Errors.clear();
    EXPECT_EQ(List.ImportReport(), nullptr);
    EXPECT_TRUE(Log.Errors.isEmpty());
}

TEST_F(ReportPackages, FailedExportSaysSoAndCancelDoesNothing)
{
    MakeTemplate(Reports(), "Report_A", "A");
    TReportPropList List;
    List.LoadFromFolder(Reports(), false, false);
    ASSERT_EQ(List.Count(), 1);
    // SaveAnswer was never set, and an empty answer is Cancel: the export returns false without a
    // message and the last export folder stays.
    EXPECT_FALSE(List.ExportReport(List[0]));
    EXPECT_TRUE(Log.Infos.isEmpty());
    EXPECT_TRUE(Log.Errors.isEmpty());
    EXPECT_EQ(Settings.Folder_Report_LastExport, Root() + "Out/");

    // The archive's folder cannot be made: a file stands in its way.
    WriteBytes(Root() + "blocked", "file");
    const QString Zip = Root() + "blocked/Report_A.zip";
    // Goes straight to the given path without a dialog. A failure here is a real one, so unlike
    // Cancel it must report an error with the archive's name.
    EXPECT_FALSE(List.ExportReportTo(List[0], Zip));
    EXPECT_EQ(Log.Errors, QStringList({"Export_Report_Fail:" + Zip}));
    EXPECT_TRUE(Log.Infos.isEmpty());
}
