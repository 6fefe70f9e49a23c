// Adding audio files to the media database and synchronising a partition
// with its folder, on the test server over a temporary folder of short WAV
// files written here.
#include "DBTestServer.h"
#include "ServerRelay.h"

#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_ConnectionWidgets.h"
#include "framework/Form_ProcessDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <atomic>
#include <mutex>

using dbtest::TServerTest;
using I = TBasoranFileInfoType;

namespace {

// A quarter of a second of a quiet tone: mono, 8 kHz, 16 bits.
QByteArray ShortWav()
{
    // 2000 samples at 8000 a second last 250 ms; at two bytes each they make 4000 bytes of data.
    constexpr int Samples = 2000;
    QByteArray Data;
    for (int N = 0; N < Samples; ++N) {
        // Twenty samples up and twenty down give a square wave with a period of 40 samples, 200 Hz
        // at this rate.
        const qint16 Sample = qint16((N % 40 < 20) ? 800 : -800);
        // WAV stores samples with the low byte first: -800 is 0xFCE0 and is written as E0 FC.
        Data.append(char(Sample & 0xFF)).append(char((Sample >> 8) & 0xFF));
    }
    QByteArray Wav;
    // Writes the low byte first whatever the byte order of the machine: 4000, or 0x0FA0, becomes
    // A0 0F 00 00.
    const auto U32 = [&Wav](quint32 Value) {
        for (int Byte = 0; Byte < 4; ++Byte)
            Wav.append(char((Value >> (8 * Byte)) & 0xFF));
    };
    const auto U16 = [&Wav](quint16 Value) {
        Wav.append(char(Value & 0xFF)).append(char(Value >> 8));
    };
    Wav.append("RIFF");
    // The RIFF size counts all that follows this field: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples, so 4036.
    U32(36 + quint32(Data.size()));
    Wav.append("WAVEfmt ");
    // The format chunk has 16 bytes: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes per sample frame, 16 bits per sample. The rates depend on each other, so
    // change them together with the samples above.
    U32(16);
    U16(1);
    U16(1);
    U32(8000);
    U32(16000);
    U16(2);
    U16(16);
    Wav.append("data");
    U32(quint32(Data.size()));
    return Wav + Data;
}

// What the error reporting got, from any thread.
struct TReports
{
    std::mutex Lock;
    QStringList Details;
    int Errors = 0;
};
TReports &Reports()
{
    // A local static is built once on first use, even when several threads get here at the same
    // time.
    static TReports Instance;
    return Instance;
}
void RecordDetails(const QString &Detail)
{
    std::lock_guard Guard(Reports().Lock);
    Reports().Details << Detail;
}
void RecordThrow(std::exception_ptr)
{
    std::lock_guard Guard(Reports().Lock);
    ++Reports().Errors;
}

// Clicks Cancel in the open progress window; on the main thread, where the
// window lives.
void PressCancel()
{
    // The test holds no pointer to the window, so it is looked up among the top-level widgets;
    // windows that are not visible are passed over.
    TThreadUtil::Synchronize([] {
        for (QWidget *Widget : QApplication::topLevelWidgets())
            if (auto *Window = qobject_cast<TFormProcessDisplay *>(Widget);
                Window && Window->isVisible())
                Window->CancelButton()->click();
    });
}

// The program's progress window, with Cancel pressed by the user at the
// given poll of the cancel flag, counted over every window of one run.
class TCancelAt : public IBasoranProgress
{
public:
    // APolls is kept as a reference because a run may open several windows, each wrapped in its
    // own TCancelAt, and all of them count on the same counter. It must outlive every one of them.
    TCancelAt(std::unique_ptr<IBasoranProgress> AWindow, std::atomic<int> &APolls, int APressAt)
        : FWindow(std::move(AWindow)), FPolls(APolls), FPressAt(APressAt)
    {}
    void ProcessCancel() override { FWindow->ProcessCancel(); }
    void ProcessInc(int Step) override { FWindow->ProcessInc(Step); }
    bool ProcessIsCanceled() override
    {
        // The equality makes the press happen once, at that poll and not at later ones. It comes
        // before the window is asked, so the same poll can already report the cancel.
        if (++FPolls == FPressAt)
            PressCancel();
        return FWindow->ProcessIsCanceled();
    }
    bool ProcessIsFinished() override { return FWindow->ProcessIsFinished(); }
    void ProcessMax(int Max) override { FWindow->ProcessMax(Max); }
    void ProcessName(const QString &Text) override { FWindow->ProcessName(Text); }
    TProcessDisplayParams ProcessParams() override { return FWindow->ProcessParams(); }
    void ProcessPosition(int Pos) override { FWindow->ProcessPosition(Pos); }
    void ProcessStart() override { FWindow->ProcessStart(); }
    void ProcessStop() override { FWindow->ProcessStop(); }
    void ProcessUpdate() override { FWindow->ProcessUpdate(); }
    void ProcessTitle(const QString &Title) override { FWindow->ProcessTitle(Title); }

private:
    std::unique_ptr<IBasoranProgress> FWindow;
    std::atomic<int> &FPolls;
    int FPressAt;
};

} // namespace

// Gives each test its own schema, a temporary folder with three WAV files, and two partitions:
// Music, with a folder and synchronising on, and Other, with neither. Tests act through Basoran
// but check through Scalar and Exec of the base fixture, which do not go through Basoran, so they
// see what the server stored and not what the connection remembers.
class BasoranAddOnServer : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        UseEnglish();
        Name = dbtest::UniqueName("add");
        Track(Name);
        Basoran.DBLogin = dbtest::RootLogin();
        Basoran.CreateSchema(nullptr, Name);
        ASSERT_TRUE(FDir.isValid());
        for (const char *File : {"music/a.wav", "music/b.wav", "music/sub/c.wav"})
            testutil::WriteBytes(Path(File), ShortWav());
        Music = StorePartition("Music", Path("music/"), true);
        Other = StorePartition("Other", QString(), false);
        {
            // The reports are shared by the whole process, so what an earlier test left is cleared
            // before the sinks are installed.
            std::lock_guard Guard(Reports().Lock);
            Reports().Details.clear();
            Reports().Errors = 0;
        }
        Hooks::SetErrorSink(&RecordDetails, &RecordThrow);
    }
    void TearDown() override
    {
        // The sinks go first, so nothing from the base fixture's teardown is recorded.
        Hooks::SetErrorSink(nullptr, nullptr);
        TServerTest::TearDown();
    }

    QString Path(const QString &Relative) const { return FDir.path() + u'/' + Relative; }
    // Statements write "$db" for the schema's name. The copy is needed because QString::replace
    // changes the string it is called on.
    QVariant Value(const QString &Sql) { return Scalar(QString(Sql).replace("$db", Name)); }
    int Count(const QString &Table, const QString &Where = "1")
    {
        // The form of arg with two arguments fills both places in one pass, so a "%1" inside Where
        // would not be taken for a place to fill. The default Where of 1 is true for every row.
        return Value(QString("SELECT COUNT(*) FROM `$db`.`%1` WHERE %2").arg(Table, Where)).toInt();
    }
    void Run(const QString &Sql) { Exec(QString(Sql).replace("$db", Name)); }
    // Every row of the tables a run may change, as one text.
    std::string Snapshot()
    {
        QString Result;
        for (const char *Table : {"File", "Partition", "Fade", "Artist"}) {
            // EXTENDED makes the server read every row for the checksum, which is the second
            // column of the answer. A change in any column therefore shows, while the placement
            // text added at the end tells a reader what moved.
            Exec(QString("CHECKSUM TABLE `%1`.`%2` EXTENDED").arg(Name, Table));
            Result += Admin.Query().Fields(1).AsString() + u' ';
        }
        return (Result + Placement()).toStdString();
    }
    // Where every file lies, and the partitions.
    QString Placement()
    {
        // CONCAT_WS skips NULL arguments, so without the inner IFNULL an archived file would lose
        // a field instead of showing "archive". The outer IFNULL is for an empty File table:
        // GROUP_CONCAT then gives NULL, which would turn the whole CONCAT into NULL.
        return Value("SELECT CONCAT(IFNULL((SELECT GROUP_CONCAT(CONCAT_WS(':', `File_Id`, "
                     "IFNULL(`Partition_Id`, 'archive'), `File_Path`, `File_Name`) ORDER BY "
                     "`File_Id`) FROM `$db`.`File`), ''), ' / ', (SELECT "
                     "GROUP_CONCAT(CONCAT_WS(':', `Partition_Id`, IFNULL(`Partition_FId`, '-'), "
                     "`Partition_Name`, IFNULL(`Partition_Folder`, '-')) ORDER BY `Partition_Id`) "
                     "FROM `$db`.`Partition`))")
            .toString();
    }
    int StorePartition(const QString &PartName, const QString &Folder, bool Synch)
    {
        TBasoranPartition Row;
        Row.Name = PartName;
        // The partition with the lowest key serves as the parent, so both test partitions become
        // its children.
        Row.ParentID = Value("SELECT MIN(`Partition_Id`) FROM `$db`.`Partition`").toInt();
        // Without a folder the field stays unassigned, which is not the same as storing an empty
        // text.
        if (!Folder.isEmpty())
            Row.Folder = Folder;
        Row.Synch = Synch;
        Basoran.SaveBasoranData(Row);
        // The key can be read only now, since saving is what gives the new row its DBID.
        return Row.DBID.AsInteger();
    }
    // The partition row as the connection reads it, with its children.
    TBasoranPartition &Partition(int Key)
    {
        // The list is loaded again at each call and the returned reference points into it, so
        // fetch the partition anew for each run and do not keep it across another call.
        Basoran.LoadBasoranDataList(Partitions);
        TBasoranPartition *Row = Partitions.FindByDBID(Key);
        EXPECT_NE(Row, nullptr);
        // The archive partition only gives the reference something to refer to once the
        // expectation above has failed.
        return Row ? *Row : Basoran.ArchivePartition;
    }
    QVariant PartitionOf(const QString &FileName)
    {
        // The result stays a variant because a file in the archive has a NULL partition, which
        // toInt() would turn into 0.
        return Value(QString("SELECT `Partition_Id` FROM `$db`.`File` WHERE `File_Name` = '%1'")
                         .arg(FileName));
    }
    QStringList ReportedDetails()
    {
        std::lock_guard Guard(Reports().Lock);
        return Reports().Details;
    }

    TBasoranConnection Basoran;
    TBasoranPartitions Partitions;
    QString Name;
    int Music = 0;
    int Other = 0;

private:
    QTemporaryDir FDir;
};

TEST_F(BasoranAddOnServer, AddingAFolderTwiceChangesNothingTheSecondTime)
{
    const TBasoranFileInfoTypes Infos{I::bfiInfo, I::bfiRecurse};
    // With bfiRecurse but without bfiSubPartitions, the file in "sub" goes into Music as well and
    // keeps its own folder as its path.
    Basoran.AddFolder(Infos, Path("music/"), Partition(Music), false);
    EXPECT_EQ(Basoran.LastAddedFiles, 3);
    EXPECT_EQ(Basoran.LastIgnoredFiles, 0);
    EXPECT_EQ(Count("File", QString("`Partition_Id` = %1 and `File_Duration` > 0").arg(Music)), 3);
    EXPECT_EQ(Count("File", QString("`File_Path` = '%1'").arg(Path("music/sub/"))), 1);
    const std::string Before = Snapshot();

    Basoran.AddFolder(Infos, Path("music/"), Partition(Music), false);
    EXPECT_EQ(Basoran.LastAddedFiles, 0);
    // Files already in the target partition count neither as added nor as ignored.
    EXPECT_EQ(Basoran.LastIgnoredFiles, 0);
    EXPECT_EQ(Snapshot(), Before);
    EXPECT_EQ(Reports().Errors, 0);
}

TEST_F(BasoranAddOnServer, AFileInTheArchiveIsTakenBackWithItsStoredData)
{
    const QStringList A{Path("music/a.wav")};
    Basoran.AddFiles({I::bfiInfo}, A, Partition(Music), false, QString());
    const int Key = Value("SELECT `File_Id` FROM `$db`.`File`").toInt();
    // A NULL partition puts the file into the archive. The changed title shows whether stored data
    // is kept, and the emptied duration whether a missing value is read from the file again.
    Run("UPDATE `$db`.`File` SET `Partition_Id` = NULL, `File_Title` = 'Kept', `File_Duration` = "
        "NULL");

    Basoran.AddFiles({I::bfiInfo}, A, Partition(Music), false, QString());
    EXPECT_EQ(Basoran.LastAddedFiles, 1);
    EXPECT_EQ(Count("File"), 1);
    // The unchanged key shows that the old row was reused. The range fits the 250 ms that ShortWav
    // writes.
    EXPECT_EQ(Count("File", QString("`File_Id` = %1 and `Partition_Id` = %2 and `File_Title` = "
                                    "'Kept' and `File_Duration` between 200 and 300")
                                .arg(Key)
                                .arg(Music)),
              1);
}

TEST_F(BasoranAddOnServer, AFileOfAnotherPartitionIsIgnoredOrTakenOverWithDuplicates)
{
    const QStringList A{Path("music/a.wav")};
    Basoran.AddFiles({I::bfiInfo}, A, Partition(Music), false, QString());
    const std::string Before = Snapshot();

    // Without bfiDuplicates a file that belongs to Music stays there and is only counted as
    // ignored.
    Basoran.AddFiles({I::bfiInfo}, A, Partition(Other), false, QString());
    EXPECT_EQ(Basoran.LastAddedFiles, 0);
    EXPECT_EQ(Basoran.LastIgnoredFiles, 1);
    EXPECT_EQ(Snapshot(), Before);

    Basoran.AddFiles({I::bfiInfo, I::bfiDuplicates}, A, Partition(Other), false, QString());
    // The file is moved this time, yet still counts as ignored, so this counter does not tell that
    // a row was left alone.
    EXPECT_EQ(Basoran.LastIgnoredFiles, 1);
    EXPECT_EQ(Count("File"), 1);
    EXPECT_EQ(PartitionOf("a.wav").toInt(), Other);
}

TEST_F(BasoranAddOnServer, AFileThatCannotBeReadIsReportedAndTheRunGoesOn)
{
    const QString Missing = Path("music/gone.wav");
    // The missing file comes first, so the stored b.wav shows that the run went on after the
    // error.
    Basoran.AddFiles({I::bfiInfo}, QStringList{Missing, Path("music/b.wav")}, Partition(Music),
                     false, QString());
    EXPECT_EQ(Basoran.LastAddedFiles, 1);
    EXPECT_EQ(Count("File"), 1);
    EXPECT_EQ(PartitionOf("b.wav").toInt(), Music);
    EXPECT_EQ(Reports().Errors, 1);
    EXPECT_TRUE(ReportedDetails().contains("File: " + Missing))
        << ReportedDetails().join('\n').toStdString();
}

TEST_F(BasoranAddOnServer, SynchronisingFollowsTheFolderOnDisk)
{
    // Unlike AddFolder with bfiRecurse alone, synchronising mirrors the folders: "sub" becomes a
    // child partition of Music and takes c.wav.
    Basoran.SynchPartition({I::bfiInfo}, Partition(Music), false);
    ASSERT_EQ(Count("Partition", QString("`Partition_FId` = %1").arg(Music)), 1);
    const int Sub = Value(QString("SELECT `Partition_Id` FROM `$db`.`Partition` WHERE "
                                  "`Partition_FId` = %1 and `Partition_Name` = 'sub' and "
                                  "`Partition_Folder` = '%2'")
                              .arg(Music)
                              .arg(Path("music/sub/")))
                        .toInt();
    EXPECT_EQ(PartitionOf("a.wav").toInt(), Music);
    EXPECT_EQ(PartitionOf("b.wav").toInt(), Music);
    EXPECT_EQ(PartitionOf("c.wav").toInt(), Sub);
    EXPECT_EQ(Basoran.LastAddedFiles, 3);

    // Again: the rows are read anew from their files, and stay where they are.
    const QString Synchronised = Placement();
    // Only the placement is compared, not the full snapshot, since the other columns are read from
    // the files again.
    Basoran.SynchPartition({I::bfiInfo}, Partition(Music), false);
    EXPECT_EQ(Placement(), Synchronised);

    // The disk now lacks b.wav and the folder "sub" with c.wav, and has a new folder with d.wav.
    ASSERT_TRUE(QFile::remove(Path("music/b.wav")));
    ASSERT_TRUE(QDir(Path("music/sub")).removeRecursively());
    testutil::WriteBytes(Path("music/new/d.wav"), ShortWav());
    Basoran.SynchPartition({I::bfiInfo}, Partition(Music), false);
    EXPECT_FALSE(Basoran.InTransaction());
    EXPECT_EQ(PartitionOf("a.wav").toInt(), Music);
    EXPECT_TRUE(PartitionOf("b.wav").isNull()) << "a lost file stays in the archive";
    EXPECT_TRUE(PartitionOf("c.wav").isNull());
    EXPECT_EQ(Count("Partition", QString("`Partition_Id` = %1").arg(Sub)), 0);
    EXPECT_EQ(Count("Partition", "`Partition_Name` = 'new'"), 1);
    // One row each for a, b, c and d: the two lost files keep their rows, without a partition.
    EXPECT_EQ(Count("File"), 4);
    EXPECT_EQ(Reports().Errors, 0);
}

TEST_F(BasoranAddOnServer, SynchronisingNeedsAnExistingFolder)
{
    // One file is placed in Other first, so a synchronisation that ran without a folder would have
    // something to send to the archive and would be noticed.
    Basoran.AddFiles({I::bfiInfo}, QStringList{Path("music/a.wav")}, Partition(Other), false,
                     QString());
    for (const QString &Folder : {QString(), Path("nowhere/")}) {
        // The first round leaves the partition without a folder; the second gives it one that does
        // not exist on disk.
        if (!Folder.isEmpty())
            Run(QString("UPDATE `$db`.`Partition` SET `Partition_Folder` = '%1' WHERE "
                        "`Partition_Id` = %2")
                    .arg(Folder)
                    .arg(Other));
        // Taken after the UPDATE above, so that the test's own change does not count as a
        // difference.
        const std::string Before = Snapshot();
        Basoran.SynchPartition({I::bfiInfo}, Partition(Other), false);
        EXPECT_EQ(Snapshot(), Before) << Folder.toStdString();
        EXPECT_FALSE(Basoran.InTransaction());
    }
    EXPECT_EQ(PartitionOf("a.wav").toInt(), Other);
}

TEST_F(BasoranAddOnServer, ACancelDuringSynchronisingLeavesEveryRowAsItWas)
{
    Basoran.SynchPartition({I::bfiInfo}, Partition(Music), false);
    // Leaves work of several kinds: a lost file, a lost folder, a new folder with two files, and a
    // new file beside a.wav.
    ASSERT_TRUE(QFile::remove(Path("music/b.wav")));
    ASSERT_TRUE(QDir(Path("music/sub")).removeRecursively());
    for (const char *File : {"music/new/d.wav", "music/new/e.wav", "music/f.wav"})
        testutil::WriteBytes(Path(File), ShortWav());
    const std::string Before = Snapshot();

    // The polls of the cancel flag: the first phase's, the one after it, the
    // folders of the partition walk, then one before each file.
    for (int PressAt : {1, 2, 3, 5, 7}) {
        // Each round counts from zero with a new counter and installs a factory that refers to it.
        std::atomic<int> Polls{0};
        Basoran.ProgressFactory = [&Polls, PressAt](const QString &ProcessName, bool Bar) {
            return std::make_unique<TCancelAt>(NewBasoranProgressWindow(ProcessName, Bar), Polls,
                                               PressAt);
        };
        Basoran.SynchPartition({I::bfiInfo}, Partition(Music), true);
        EXPECT_TRUE(Basoran.OperationCanceled) << "pressed at poll " << PressAt;
        EXPECT_FALSE(Basoran.InTransaction());
        EXPECT_EQ(Basoran.ProcDisplay, nullptr);
        // The later presses come after part of the work is done, so an equal snapshot means that
        // this part was undone and not merely that the run stopped.
        EXPECT_EQ(Snapshot(), Before) << "pressed at poll " << PressAt;
    }

    // Without a Cancel the same run goes through.
    Basoran.ProgressFactory = NewBasoranProgressWindow;
    // The factory had to be replaced first, because the last one refers to a counter that ended
    // with the loop.
    Basoran.SynchPartition({I::bfiInfo}, Partition(Music), true);
    EXPECT_FALSE(Basoran.OperationCanceled);
    EXPECT_TRUE(PartitionOf("b.wav").isNull());
    // Three rows from the first synchronising plus d, e and f; the rows of b and c are still among
    // them.
    EXPECT_EQ(Count("File"), 6);
}

TEST_F(BasoranAddOnServer, ACancelDuringThePartitionWalkLeavesTheRestUndone)
{
    // This folder is the one the walk has yet to reach when the cancel comes at "sub".
    testutil::WriteBytes(Path("music/zz/d.wav"), ShortWav());
    std::atomic<int> Polls{0};
    // The root is the first poll, "sub" the second.
    Basoran.ProgressFactory = [&Polls](const QString &ProcessName, bool Bar) {
        return std::make_unique<TCancelAt>(NewBasoranProgressWindow(ProcessName, Bar), Polls, 2);
    };
    Basoran.AddFolder({I::bfiInfo, I::bfiRecurse, I::bfiSubPartitions}, Path("music/"),
                      Partition(Music), true);
    EXPECT_TRUE(Basoran.OperationCanceled);
    // The partition made before the cancel stays, whereas a cancelled SynchPartition puts
    // everything back. The files would have been added only after the walk, so none is stored.
    EXPECT_EQ(Count("Partition", "`Partition_Name` = 'sub'"), 1);
    EXPECT_EQ(Count("Partition", "`Partition_Name` = 'zz'"), 0);
    EXPECT_EQ(Count("File"), 0);
    EXPECT_EQ(Basoran.LastAddedFiles, 0);
}

TEST_F(BasoranAddOnServer, MatchingByNameAndSizeTakesOverAMovedFilesRow)
{
    // The size is taken from the real file, so the row inserted below agrees in name and size and
    // differs only in its path.
    const qint64 Size = QFileInfo(Path("music/a.wav")).size();
    Run(QString("INSERT INTO `$db`.`File` (`File_Name`, `File_Path`, `File_Size`, `File_Title`, "
                "`Fade_Id`) VALUES ('a.wav', '/moved/away/', %1, 'Stored', NULL)")
            .arg(Size));
    Basoran.SynchByNameSize = true;
    Basoran.AddFiles({I::bfiInfo}, QStringList{Path("music/a.wav")}, Partition(Music), false,
                     QString());
    // A row taken over through its name and size is counted twice, once as added and once as
    // ignored.
    EXPECT_EQ(Basoran.LastAddedFiles, 1);
    EXPECT_EQ(Basoran.LastIgnoredFiles, 1);
    EXPECT_EQ(Count("File"), 1);
    EXPECT_EQ(Count("File", QString("`File_Title` = 'Stored' and `Partition_Id` = %1 and "
                                    "`File_Path` = '%2'")
                                .arg(Music)
                                .arg(Path("music/"))),
              1);
}

namespace {

// A progress that does nothing but run Act as the file of that number (from
// 1) begins.
class TActAtFile : public IBasoranProgress
{
public:
    TActAtFile(int AAt, std::function<void()> AAct) : FAt(AAt), FAct(std::move(AAct)) {}
    void ProcessCancel() override {}
    void ProcessInc(int) override
    {
        // Counts the calls and not their step, so the number is that of a file only while the run
        // calls this once as each file begins. The equality makes FAct run a single time.
        if (++FFiles == FAt)
            FAct();
    }
    // Reports no cancel, so that only the lost server can end the run.
    bool ProcessIsCanceled() override { return false; }
    bool ProcessIsFinished() override { return false; }
    void ProcessMax(int) override {}
    void ProcessName(const QString &) override {}
    TProcessDisplayParams ProcessParams() override { return {}; }
    void ProcessPosition(int) override {}
    void ProcessStart() override {}
    void ProcessStop() override {}
    void ProcessUpdate() override {}
    void ProcessTitle(const QString &) override {}

private:
    int FAt;
    std::function<void()> FAct;
    int FFiles = 0;
};

} // namespace

// The server dies part way through "add folder" (killed as the eleventh of
// thirty files begins): one error ends the run and says how many files were
// stored; no file is reported on its own.
TEST_F(BasoranAddOnServer, AServerLostPartWayEndsTheRunWithOneErrorAndTheCount)
{
    // With the three files from SetUp these 27 make thirty. The number is padded to two digits, so
    // 3 becomes "03.wav".
    for (int N = 0; N < 27; ++N)
        testutil::WriteBytes(Path(QString("music/more/%1.wav").arg(N, 2, 10, QChar('0'))),
                             ShortWav());
    // Loaded while the server can still be reached directly; Partition() is not called again, so
    // the reference holds for the run.
    TBasoranPartition &Target = Partition(Music);
    // Basoran reaches the server through this relay, so killing it cuts only that link, and the
    // counts at the end can still be queried.
    dbtest::TServerRelay Server(dbtest::ServerPort());
    ASSERT_NE(Server.Port(), 0);
    // The connection has to be closed and opened again, since the changed port takes effect only
    // with a new Connect.
    Basoran.Disconnect();
    Basoran.DBLogin.Port = Server.Port();
    Basoran.Connect(Name);
    Basoran.ProgressFactory = [&Server](const QString &, bool) {
        // The kill comes as file 11 begins, when ten files are complete, which gives the 10 in the
        // message and in the counts below.
        return std::make_unique<TActAtFile>(11, [&Server] { Server.Kill(); });
    };
    try {
        Basoran.AddFolder({I::bfiInfo, I::bfiRecurse}, Path("music/"), Target, true);
        ADD_FAILURE() << "the run went on without its server";
    } catch (const EMyError &Error) {
        EXPECT_TRUE(MariaDB::IsLinkFailure(unsigned(Error.ErrorCode()))) << Error.ErrorCode();
        // Only the beginning is compared, since more text may follow after the line break.
        EXPECT_TRUE(Error.Message().startsWith(
            "The connection to the media database was lost while adding files: 10 of 30 files "
            "were stored, the others were not added.\r\n"))
            << Error.Message().toStdString();
    }
    // The sinks stay silent because the exception itself carries the error, unlike an unreadable
    // file, which is reported to them while the run goes on.
    EXPECT_EQ(Reports().Errors, 0) << ReportedDetails().join('\n').toStdString();
    // Read through the other connection, so the ten files stored before the loss were really kept
    // by the server.
    EXPECT_EQ(Count("File"), 10);
    EXPECT_EQ(Basoran.LastAddedFiles, 10);
    EXPECT_EQ(Basoran.ProcDisplay, nullptr);
}
