// Media-database lookups of an archive load: a server that cannot be
// reached costs one connection attempt per load, not one per item, and a
// query that fails loses only its own item.
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "core/Class_ProcessDisplay.h"
#include "database/Class_Basoran_File.h"
#include "media/Class_Media.h"
#include "reports/Class_TallyvoxLoader.h"

#include "common/TestUtil.h"
#include "database/DBTestServer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <memory>
#include <vector>

namespace {

// Accepts every connection and never says a word, as a hung server does.
class TSilentServer
{
public:
    TSilentServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *Socket = FServer.nextPendingConnection()) {
                FSockets.emplace_back(Socket);
                ++Accepted;
            }
        });
    }
    quint16 Port() const { return FServer.serverPort(); }
    // The connections made so far.
    int Connections()
    {
        // A connection the client has given up on still reaches the queue.
        QTest::qWait(200);
        return Accepted;
    }

    // Counted on the main thread, which serves events while a load runs.
    std::atomic<int> Accepted{0};

private:
    QTcpServer FServer;
    std::vector<std::unique_ptr<QTcpSocket>> FSockets;
};

// The progress of a load, cancelled as soon as a second connection comes,
// so that a load that connects per item fails fast instead of waiting out
// a time-out per item.
class TStopOnSecondConnection : public TProcessDisplayBase
{
public:
    explicit TStopOnSecondConnection(TSilentServer &AServer) : FServer(AServer) {}
    bool ProcessIsCanceled() override
    {
        return FServer.Accepted > FAllowed || TProcessDisplayBase::ProcessIsCanceled();
    }
    void Allow(int Connections) { FAllowed = Connections; }

private:
    TSilentServer &FServer;
    std::atomic<int> FAllowed{1};
};

class TQuietHost : public ITallyvoxLoaderHost
{
public:
    explicit TQuietHost(IProcessDisplay &ADisplay) : FDisplay(ADisplay) {}
    IProcessDisplay *InitProgress(const QString &) override
    {
        FDisplay.ProcessStart();
        return &FDisplay;
    }
    void ClearProgress() override {}
    void UpdateMediaView() override {}
    void UpdateFadeList() override {}
    void SortMedias() override {}
    bool UseMixTime() const override { return false; }

private:
    IProcessDisplay &FDisplay;
};

QByteArray PlayLog(int Count)
{
    QByteArray Text = "\xEF\xBB\xBF[Files]\r\n";
    for (int I = 0; I < Count; ++I) {
        const QByteArray Clock = QTime(0, 0).addSecs(I * 60).toString("hh:mm:ss").toLatin1();
        Text += "Path=/music/song " + QByteArray::number(I) + ".mp3\r\nStartTime=05.03.2024 " +
                Clock + "\r\nStopTime=05.03.2024 " + Clock + "\r\nPlayListType=Mus\r\n\r\n";
    }
    return Text;
}

class BasoranLookupTest : public ::testing::Test
{
protected:
    TSilentServer Server;
    TSettings OwnSettings{QStringList()};
    TData OwnData;

    void SetUp() override
    {
        OwnSettings.IsExitWithoutSaving = true;
        TMediaReadMode &Mode = OwnSettings.Mode_MediaLoad;
        // Only the database lookup: the files do not exist.
        Mode.Info_ReadInfo = false;
        Mode.Info_ReadTag = false;
        Mode.Basoran_Pro = true;
        Mode.Basoran_Name = QStringLiteral("media");
        Mode.Basoran_Title = true;
        SetMediaSettings(&OwnSettings);
        OwnData.SetSettings(&OwnSettings);
        OwnData.DBLogin.Host = QStringLiteral("127.0.0.1");
        OwnData.DBLogin.Port = Server.Port();
        OwnData.BasoranDB()->SetConnectionTimeout(1);
    }
    void TearDown() override
    {
        OwnData.SetSettings(nullptr);
        SetMediaSettings(nullptr);
    }
};

TEST_F(BasoranLookupTest, AServerThatNeverAnswersCostsOneConnectionPerLoad)
{
    QTemporaryDir Archive;
    testutil::WriteBytes(Archive.filePath("2024/03/2024_03_05.log"), PlayLog(1000));
    TTallyvoxSettings Setting;
    Setting.SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    Setting.SourceFolder = Archive.path();
    Setting.PlayTypes = AllPlayTypes;
    Setting.StartDate = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5));
    Setting.StopDate = Setting.StartDate;

    TStopOnSecondConnection Display(Server);
    TQuietHost Host(Display);
    TTallyvoxLoader Loader(Host);
    Loader.LoadReport(&Setting);
    ASSERT_EQ(Loader.Medias.Count(), 1000);
    EXPECT_EQ(Server.Connections(), 1);
    EXPECT_FALSE(Display.ProcessIsCanceled());
    for (TMedia *Item : Loader.Medias)
        ASSERT_EQ(Item->BasoranID, 0) << Item->FileName().toStdString();

    // The next load tries the server again, once.
    Display.Allow(2);
    Loader.LoadReport(&Setting);
    EXPECT_EQ(Server.Connections(), 2);
    EXPECT_FALSE(Display.ProcessIsCanceled());
}

TEST_F(BasoranLookupTest, NothingIsAskedUnlessTheMediaDatabaseIsOnAndNamed)
{
    TMediaReadMode &Mode = OwnSettings.Mode_MediaLoad;
    TMedia Media;
    Mode.Basoran_Pro = false;
    EXPECT_FALSE(OwnData.GetBasoranMedia("/music/a.mp3", Media));
    Mode.Basoran_Pro = true;
    Mode.Basoran_Name.clear();
    EXPECT_FALSE(OwnData.GetBasoranMedia("/music/a.mp3", Media));
    Mode.Basoran_Name = QStringLiteral("media");
    OwnData.DBLogin.User.clear();
    EXPECT_FALSE(OwnData.GetBasoranMedia("/music/a.mp3", Media));
    EXPECT_EQ(Server.Connections(), 0);
}

} // namespace

// ---- against the media database of the test server ------------------------------

namespace {

class BasoranLookupServerTest : public dbtest::TServerTest
{
protected:
    TSettings OwnSettings{QStringList()};
    TData OwnData;
    TBasoranConnection Basoran;
    QString Name;

    void SetUp() override
    {
        TServerTest::SetUp();
        Name = dbtest::UniqueName("lookup");
        Track(Name);
        Basoran.DBLogin = dbtest::RootLogin();
        Basoran.CreateSchema(nullptr, Name);
        OwnSettings.IsExitWithoutSaving = true;
        TMediaReadMode &Mode = OwnSettings.Mode_MediaLoad;
        Mode.Basoran_Pro = true;
        Mode.Basoran_Name = Name;
        Mode.Basoran_Title = true;
        Mode.Basoran_FullPathOnly = true;
        SetMediaSettings(&OwnSettings);
        OwnData.SetSettings(&OwnSettings);
        OwnData.DBLogin = dbtest::RootLogin();
    }
    void TearDown() override
    {
        OwnData.SetSettings(nullptr);
        SetMediaSettings(nullptr);
        Basoran.Disconnect();
        TServerTest::TearDown();
    }

    void Store(const QString &FileName, const QString &Title)
    {
        TBasoranFile Row;
        Row.Folder = QStringLiteral("D:\\Music\\");
        Row.Name = FileName;
        Row.Title = Title;
        Basoran.SaveBasoranData(Row);
    }
    void Rename(const QString &From, const QString &To)
    {
        Exec(QStringLiteral("RENAME TABLE `%1`.`%2` TO `%1`.`%3`").arg(Name, From, To));
    }
    bool Lookup(const QString &FileName, QString &Title)
    {
        TMedia Media;
        const bool Found = OwnData.GetBasoranMedia("D:/Music/" + FileName, Media);
        Title = Media.Title();
        return Found;
    }
};

} // namespace

TEST_F(BasoranLookupServerTest, AFailedQueryLosesOnlyItsItem)
{
    Store("a.mp3", "First");
    Store("c.mp3", "Third");
    const TBasoranLookups Load;
    QString Title;
    ASSERT_TRUE(Lookup("a.mp3", Title));
    EXPECT_EQ(Title, "First");
    // The table is away while the second item is looked up.
    Rename("File", "File_Away");
    EXPECT_FALSE(Lookup("b.mp3", Title));
    Rename("File_Away", "File");
    ASSERT_TRUE(Lookup("c.mp3", Title));
    EXPECT_EQ(Title, "Third");
}
