// The update check's HTTP client against a local HTTPS server with a
// certificate made for the run.
#include "app/Form_AboutWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/WebUpdate_FunctionsWidgets.h"
#include "framework/Dialog_Message.h"
#include "framework/VCL_FunctionsWidgets.h"

#include "AppTestUtil.h"

#include "common/TestUtil.h"
#include "core/Thread_Functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One server and one certificate serve the whole suite, while each test begins with a TLS
// configuration that does not know the certificate. A test that needs an answer calls TrustServer
// first; leaving that call out is how the failing connections are made.
class UpdateServerTest : public ::testing::Test
{
protected:
    static inline std::unique_ptr<QTemporaryDir> Folder;
    static inline std::unique_ptr<QProcess> Server;
    // Scheme, address and port without a closing slash, so the paths added to it begin with one.
    static inline QString Base;
    // The process-wide TLS defaults as they were before the test, put back by TearDown.
    QSslConfiguration Saved;

    static void SetUpTestSuite()
    {
        Folder = std::make_unique<QTemporaryDir>();
        const QString Cert = Folder->filePath(QStringLiteral("cert.pem"));
        const QString Key = Folder->filePath(QStringLiteral("key.pem"));
        QProcess OpenSsl;
        OpenSsl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                       "-addext", "basicConstraints=critical,CA:TRUE", "-keyout", Key, "-out",
                       Cert});
        // Also false when openssl cannot be started at all, so a machine without it fails here.
        ASSERT_TRUE(OpenSsl.waitForFinished(60000));
        ASSERT_EQ(OpenSsl.exitCode(), 0) << OpenSsl.readAllStandardError().toStdString();

        Server = std::make_unique<QProcess>();
        Server->start(QStringLiteral("python3"),
                      {testutil::Fixture(QStringLiteral("web/https_server.py")), Cert, Key});
        ASSERT_TRUE(Server->waitForStarted(30000));
        // The first line the server prints is its port. Waiting for output therefore also waits
        // until the address can be put together.
        ASSERT_TRUE(Server->waitForReadyRead(30000))
            << Server->readAllStandardError().toStdString();
        Base = QStringLiteral("https://127.0.0.1:") +
               QString::fromLatin1(Server->readLine().trimmed());
    }

    static void TearDownTestSuite()
    {
        // Null when the set-up stopped before the server was made, for instance because openssl
        // failed.
        if (Server) {
            // The server gets ten seconds to end after its input closes and is killed if it does
            // not.
            Server->closeWriteChannel();
            if (!Server->waitForFinished(10000))
                Server->kill();
            // Returns at once if the server has already ended. After a kill it waits for the
            // process to be gone, so the QProcess is not destroyed while it runs.
            Server->waitForFinished(10000);
        }
        // The process goes before the folder that holds its certificate and key.
        Server.reset();
        Folder.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Server && Server->state() == QProcess::Running);
        Saved = QSslConfiguration::defaultConfiguration();
        // A fixed version lets the user agent test compare the whole string.
        TUHTTP::AgentVersion() = QStringLiteral("1.2.3.4");
    }

    void TearDown() override
    {
        // These settings belong to the process, not to the test. A certificate left trusted would
        // let the test of the untrusted server connect.
        QSslConfiguration::setDefaultConfiguration(Saved);
        TUHTTP::AgentVersion().clear();
        // A test's hook may hold references to its local variables, which are gone by now.
        TUHTTP::ShowErrorHook() = nullptr;
    }

    static void TrustServer()
    {
        QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
        // Adds to the known authorities instead of replacing them. This changes a copy, so the
        // configuration has to be set again below to have an effect on later requests.
        Config.addCaCertificates(
            QSslCertificate::fromPath(Folder->filePath(QStringLiteral("cert.pem"))));
        QSslConfiguration::setDefaultConfiguration(Config);
    }
};

TEST_F(UpdateServerTest, ReadsTheAnswerAndNeverOffersAPlainDownload)
{
    TrustServer();
    const QString Text =
        TUHTTP::LoadFromURL(Base + QStringLiteral("/version/"), QStringLiteral("Tallyvox Pro"),
                            true, WebUpdate::MaxVersionAnswer);
    TWebUpdate Update;
    Update.CurrentVersion = QStringLiteral("9.0");
    // The server offers 9.0.1, which is newer than the 9.0 set above, so the answer is one to
    // announce.
    EXPECT_EQ(Update.TakeAnswer(Text, false), TWebUpdateOutcome::woAnnounce);
    EXPECT_EQ(Update.Last.Version, QStringLiteral("9.0.1"));
    // The plain http link is kept just as it was sent. It is IsSafeURL that tells the two links
    // apart: false for the download, true for the page.
    EXPECT_EQ(Update.Last.DownloadURL, QStringLiteral("http://example.org/setup"));
    EXPECT_FALSE(WebUpdate::IsSafeURL(Update.Last.DownloadURL));
    EXPECT_TRUE(WebUpdate::IsSafeURL(Update.Last.URL));
}

TEST_F(UpdateServerTest, UserAgentEndsWithTheVersion)
{
    TrustServer();
    // The server answers with the user agent it received: the given name, a slash and the version.
    // The empty name in the second request falls back to the client's own.
    EXPECT_EQ(
        TUHTTP::Fetch(Base + QStringLiteral("/agent"), QStringLiteral("Tallyvox Pro"), 1024).Text,
        QStringLiteral("Tallyvox Pro/1.2.3.4"));
    EXPECT_EQ(TUHTTP::Fetch(Base + QStringLiteral("/agent"), QString(), 1024).Text,
              QStringLiteral("Quorvane HttpClient/1.2.3.4"));
}

TEST_F(UpdateServerTest, AnUntrustedServerIsAnErrorShownOnlyWhenAsked)
{
    QStringList Shown;
    TUHTTP::ShowErrorHook() = [&Shown](const QString &Text) { Shown << Text; };
    const QString URL = Base + QStringLiteral("/version/");
    // Both calls fail in the same way and return an empty text. Only the last argument differs,
    // and it decides whether the error reaches the hook.
    EXPECT_TRUE(TUHTTP::LoadFromURL(URL, QString(), false).isEmpty());
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_TRUE(TUHTTP::LoadFromURL(URL, QString(), true).isEmpty());
    // Stops the test before the first entry is read from an empty list.
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("ServerError\nError: ")))
        << Shown[0].toStdString();
}

TEST_F(UpdateServerTest, StatusesAndRedirects)
{
    TrustServer();
    // A redirect to plain http is not followed, so its own status 302 becomes the error. The
    // redirect to https is followed and ends with a text and no error.
    const struct
    {
        const char *Path;
        const char *Error;
        bool HasText;
    } Cases[] = {
        {"/missing", "Wrong status code 404", false},
        {"/to-http", "Wrong status code 302", false},
        {"/to-https", "", true},
    };
    for (const auto &Case : Cases) {
        const TUHTTP::TResult Result = TUHTTP::Fetch(Base + QString::fromUtf8(Case.Path), QString(),
                                                     WebUpdate::MaxVersionAnswer);
        EXPECT_EQ(Result.Error, QString::fromUtf8(Case.Error)) << Case.Path;
        EXPECT_EQ(!Result.Text.isEmpty(), Case.HasText) << Case.Path;
    }
    // A plain address is not even asked for.
    const TUHTTP::TResult Plain =
        TUHTTP::Fetch(QStringLiteral("\"http://127.0.0.1:9/version/\""), QString(), 1024);
    // The quote marks are part of the address passed in. The error names the address, not a status
    // code, so no answer was involved.
    EXPECT_TRUE(Plain.Text.isEmpty());
    EXPECT_TRUE(Plain.Error.contains(QStringLiteral("ServerAddressNotSecure")))
        << Plain.Error.toStdString();
}

TEST_F(UpdateServerTest, AHugeAnswerStopsAtTheCap)
{
    TrustServer();
    const TUHTTP::TResult Result =
        TUHTTP::Fetch(Base + QStringLiteral("/big"), QString(), WebUpdate::MaxVersionAnswer);
    // Reaching the cap is no failure: the caller gets the first part of the text, exactly as long
    // as the cap, and no error.
    EXPECT_TRUE(Result.Error.isEmpty()) << Result.Error.toStdString();
    EXPECT_EQ(Result.Text.size(), WebUpdate::MaxVersionAnswer);
}

TEST_F(UpdateServerTest, ARequestedCheckAnnouncesOnTheMainThreadAndIgnoresASecondRequest)
{
    TrustServer();
    TWebUpdate Update;
    Update.VersionURL = Base + QStringLiteral("/version/");
    Update.CurrentVersion = QStringLiteral("9.0");
    Update.AgentName = QStringLiteral("Tallyvox Pro");
    QList<TWebUpdateAnswer> Announced;
    bool OnMainThread = false;
    Update.OnAnnounce = [&](const TWebUpdateAnswer &Answer) {
        Announced << Answer;
        // The thread can only be asked for inside the callback, so the answer is stored for the
        // check below.
        OnMainThread = TThreadUtil::IsMainThread();
    };
    // A time counted in days with the time of day as the fraction, so adding 1.5 below moves it on
    // by a day and a half.
    constexpr TDateTime Now = 46000.5;
    ASSERT_TRUE(Update.CheckUpdates(false, Now, Now));
    // Asked again before the event loop has had a turn, so the first check is still under way. The
    // refusal is why only one answer is announced below.
    EXPECT_FALSE(Update.CheckUpdates(false, Now, Now));
    // Waiting this way keeps the event loop running, which a callback on the main thread needs in
    // order to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Update.IsRunning(); }, 30000));
    ASSERT_EQ(Announced.size(), 1);
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(Announced[0].Version, QStringLiteral("9.0.1"));
    EXPECT_EQ(Update.LastVersion, QStringLiteral("9.0.1"));

    // The automatic check of the next day stays silent: that version was seen.
    Update.IsAutoUpdates = [] { return true; };
    ASSERT_TRUE(Update.CheckUpdates(true, Now + 1.5, Now));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Update.IsRunning(); }, 30000));
    // Still the one entry from the requested check, although the server gave the same answer
    // again.
    EXPECT_EQ(Announced.size(), 1);
}

TEST_F(UpdateServerTest, TheMainWindowsCheckShowsErrorsAndTheTimersCheckStaysSilent)
{
    QWidget Main;
    // The application now points to a local widget, so it has to be reset before the test ends.
    SetApplicationMainForm(&Main);
    QCheckBox AutoBox;
    AutoBox.setChecked(true);
    TAboutForm About(nullptr);
    // Leaves only the checks this test starts itself; one started by the timer would disturb the
    // message counts.
    About.Timer_Updates->stop();
    // Every message box that shows: its text and buttons, then its last button.
    QStringList Messages;
    QTimer Closer;
    // A message box holds up its caller until it is closed, so a timer reads and closes it from
    // inside the box's own event loop.
    QObject::connect(&Closer, &QTimer::timeout, [&Messages] {
        // Null when no modal window is open or when it is of another kind; such a tick does
        // nothing.
        auto *Box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible())
            return;
        QStringList Buttons;
        for (QPushButton *Button : Box->ButtonList())
            Buttons << Button->text();
        Messages << apptest::MessageText(*Box) + " | " + Buttons.join(", ");
        // Clicked last, because the click closes the box that was just read.
        Box->ButtonList().last()->click();
    });
    Closer.start(5);
    TWebUpdate Update;
    {
        // Lives in its own block so that its end can be checked: afterwards both window hooks must
        // be empty.
        TWebUpdateBinding Binding(Update, &Main, &AutoBox, About);
        EXPECT_TRUE(About.IsUpdatesEnabled());
        Update.VersionURL = Base + QStringLiteral("/version/");
        Update.CurrentVersion = QStringLiteral("9.0");
        // The extra 50 ms cover a box that opens just after the check has ended, about ten ticks
        // of the closing timer. They also give an unwanted box time to appear before the list is
        // found empty.
        const auto Finish = [&Update] {
            EXPECT_TRUE(QTest::qWaitFor([&Update] { return !Update.IsRunning(); }, 30000));
            QTest::qWait(50);
        };

        // The server is not trusted yet: the timer's check says nothing.
        Binding.Check(true);
        Finish();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

        // The menu's check says what went wrong.
        ASSERT_TRUE(TallyvoxFormHooks().Update);
        TallyvoxFormHooks().Update();
        Finish();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("ServerError\nError: ")))
            << Messages[0].toStdString();

        // Trusted, it announces the new version without the plain download.
        TrustServer();
        TallyvoxFormHooks().Update();
        Finish();
        ASSERT_EQ(Messages.size(), 2);
        // A plain http download gets no button, so only the one for opening the page is left
        // beside Cancel. Cancel is last and is what the timer clicks, so no page is opened.
        EXPECT_EQ(Messages[1], QStringLiteral("ServerUpdateAvailable | ServerUpdateOpen, Cancel"));
    }
    EXPECT_FALSE(TallyvoxFormHooks().Update);
    EXPECT_FALSE(TallyvoxFormHooks().About);
    // Main is about to go, and the application must not keep its address.
    SetApplicationMainForm(nullptr);
}

} // namespace
