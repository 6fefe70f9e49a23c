// The update checker's reading of the service's answer and its decisions
// about when to check and what to announce.
#include "app/WebUpdate_Functions.h"

#include "core/IniFiles32.h"

#include <gtest/gtest.h>

namespace {

// Times are counted in days, so the half is noon and adding 1 moves a whole day on. A fixed moment
// keeps the tests independent of the clock.
constexpr TDateTime Start = 46000.5;
constexpr TDateTime Second = 1.0 / 86400.0;

// Fills the two fields directly instead of going through Initialize. The address matters even
// though nothing is fetched: with an empty one no check is ever due. The version is what
// TakeAnswer compares an answer with.
void Prepare(TWebUpdate &Result, const QString &Current = QStringLiteral("1.5.9"))
{
    Result.VersionURL = QStringLiteral("https://updates.example.org/version/");
    Result.CurrentVersion = Current;
}

TEST(WebUpdateAnswer, ReadsKnownKeysAndSkipsTheRest)
{
    // One answer mixes the forms the reader must cope with: quoted and bare values, both kinds of
    // line end, keys in other letter case, an unknown key, a line without an equals sign and a
    // value without a key. None of the odd lines may stop the reading of those after them.
    const TWebUpdateAnswer Answer =
        WebUpdate::ReadAnswer(QStringLiteral("version=\"1.5.10\"\r\n"
                                             "AppName=Tallyvox Pro\n"
                                             "garbage line without equals\n"
                                             "Colour=blue\n"
                                             "URL=https://example.org/p?a=b\n"
                                             "DOWNLOADURL=https://example.org/setup\n"
                                             "Date=2026-12-01\n"
                                             "=orphan value\n"
                                             "UpdatesURL=\"\"\n"));
    EXPECT_EQ(Answer.Version, QStringLiteral("1.5.10"));
    EXPECT_EQ(Answer.AppName, QStringLiteral("Tallyvox Pro"));
    // Split at the first "=": the query of the address stays whole.
    EXPECT_EQ(Answer.URL, QStringLiteral("https://example.org/p?a=b"));
    // The answer spells this key in capitals, so key names are matched without regard to case.
    EXPECT_EQ(Answer.DownloadURL, QStringLiteral("https://example.org/setup"));
    EXPECT_EQ(Answer.DateStr, QStringLiteral("2026-12-01"));
    EXPECT_TRUE(Answer.UpdatesURL.isEmpty());
}

TEST(WebUpdateAnswer, OnlyHttpsAddressesAreSafe)
{
    const struct
    {
        const char *URL;
        bool Safe;
    } Cases[] = {
        {"https://example.org/setup.exe", true},
        {"HTTPS://example.org/", true},
        {"http://example.org/setup.exe", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"ftp://example.org/x", false},
        {"", false},
        {"/usr/bin/xterm", false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(WebUpdate::IsSafeURL(QString::fromUtf8(Case.URL)), Case.Safe) << Case.URL;
}

TEST(WebUpdateAnswer, ChangesAddressCarriesTheLanguage)
{
    // The three-letter language code becomes the two-letter "ru", joined with "&" because the
    // address already has a query.
    EXPECT_EQ(WebUpdate::ChangesURL(QStringLiteral("https://e.org/log?p=1"), QStringLiteral("RUS")),
              QStringLiteral("https://e.org/log?p=1&l=ru"));
}

// Each address decides on its own button only, so a refused download still leaves the page on
// offer. Cancel remains in every row, which means that an announcement without one usable address
// can still be closed.
TEST(WebUpdateAnswer, AnAnnouncementOffersOnlySecureAddresses)
{
    using WebUpdate::TAnnounceChoice;
    const auto Answer = [](const char *Download, const char *Page, const char *Changes) {
        TWebUpdateAnswer Result;
        Result.DownloadURL = QString::fromUtf8(Download);
        Result.URL = QString::fromUtf8(Page);
        Result.UpdatesURL = QString::fromUtf8(Changes);
        return Result;
    };
    const struct
    {
        TWebUpdateAnswer Answer;
        // The lists are compared element by element, so the order of the choices is tested too:
        // download, page, changes, cancel.
        QList<TAnnounceChoice> Choices;
    } Cases[] = {
        {Answer("https://e.org/setup", "https://e.org/", "https://e.org/log?p=1"),
         {TAnnounceChoice::acDownload, TAnnounceChoice::acOpen, TAnnounceChoice::acShowLog,
          TAnnounceChoice::acCancel}},
        {Answer("http://e.org/setup", "https://e.org/", ""),
         {TAnnounceChoice::acOpen, TAnnounceChoice::acCancel}},
        {Answer("file:///usr/bin/xterm", "javascript:alert(1)", "http://e.org/log"),
         {TAnnounceChoice::acCancel}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(WebUpdate::AnnounceChoices(Case.Answer), Case.Choices)
            << Case.Answer.DownloadURL.toStdString();
    EXPECT_EQ(WebUpdate::AnnounceChoiceKey(TAnnounceChoice::acShowLog),
              QStringLiteral("ServerUpdateShowLog"));
    EXPECT_EQ(WebUpdate::AnnounceChoiceKey(TAnnounceChoice::acCancel), QStringLiteral("Cancel"));
}

// A space becomes "+", so a real plus must become %2B or the receiver could not tell them apart.
// Letters outside ASCII are turned into bytes first: "Э" is the two bytes D0 AD in UTF-8 but the
// single byte DD in the ANSI encoding, which here has to be the Cyrillic code page.
TEST(WebUpdateAnswer, ParamsEncodeInTheGivenEncoding)
{
    const struct
    {
        QString Source;
        TTextEncoding Encoding;
        const char *Encoded;
    } Cases[] = {
        {QStringLiteral("Tallyvox Pro 1.5"), TTextEncoding::UTF8, "Tallyvox+Pro+1.5"},
        {QStringLiteral("a&b=c/d?e#f+g%"), TTextEncoding::UTF8, "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25"},
        {QStringLiteral("-._~"), TTextEncoding::UTF8, "-._~"},
        {QStringLiteral("Эфир"), TTextEncoding::UTF8, "%D0%AD%D1%84%D0%B8%D1%80"},
        {QStringLiteral("Эфир"), TTextEncoding::ANSI, "%DD%F4%E8%F0"},
        {QString(), TTextEncoding::UTF8, ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TUHTTP::ParamsEncode(Case.Source, Case.Encoding),
                  QString::fromLatin1(Case.Encoded))
            << Case.Source.toStdString();
}

TEST(WebUpdateCheck, ServiceAddressFollowsTheWebSite)
{
    // A missing slash is added before "version/", and an existing one is not doubled. An empty
    // site must stay empty instead of turning into a bare "version/", since the empty address is
    // what switches checks off.
    const struct
    {
        const char *Site, *Service;
    } Cases[] = {
        {"https://example.org/", "https://example.org/version/"},
        {"https://example.org", "https://example.org/version/"},
        {"", ""},
    };
    for (const auto &Case : Cases) {
        TWebUpdate Update;
        Update.Initialize(QString::fromUtf8(Case.Site), QStringLiteral("1.0.0"),
                          QStringLiteral("Tallyvox Pro"));
        EXPECT_EQ(Update.VersionURL, QString::fromUtf8(Case.Service)) << Case.Site;
    }
}

TEST(WebUpdateCheck, WhenAChecksStarts)
{
    // In the IsCheckDue calls the first argument tells an automatic check from a requested one,
    // the second is the box, then come the present time and the program's start.
    TWebUpdate Update;
    Prepare(Update);
    // Not before 30 seconds after start, and only with the box checked.
    EXPECT_FALSE(Update.IsCheckDue(true, true, Start + 29 * Second, Start));
    EXPECT_FALSE(Update.IsCheckDue(true, false, Start + 60 * Second, Start));
    // The limit is inclusive: at exactly 30 seconds the check is due.
    EXPECT_TRUE(Update.IsCheckDue(true, true, Start + 30 * Second, Start));
    // A requested check ignores both.
    EXPECT_TRUE(Update.IsCheckDue(false, false, Start, Start));

    // Two automatic checks within one day: the second does nothing.
    Update.BeginCheck(true, Start + 60 * Second);
    // BeginCheck notes the time and whether the user asked. An automatic check must not report
    // that there is nothing new, while the requested one below must.
    EXPECT_FALSE(Update.UseNoUpdateMessage);
    // Twelve hours after the start is less than a day after the check made at 60 seconds. The next
    // line is exactly one day after it, and that is already enough.
    EXPECT_FALSE(Update.IsCheckDue(true, true, Start + 0.5, Start));
    EXPECT_TRUE(Update.IsCheckDue(true, true, Start + 1 + 60 * Second, Start));
    Update.BeginCheck(false, Start + 2);
    EXPECT_TRUE(Update.UseNoUpdateMessage);

    // No address, no check of any kind.
    Update.VersionURL.clear();
    // Ten days after the start, eight after the last check, both other conditions are met, so only
    // the missing address can hold the checks back.
    EXPECT_FALSE(Update.IsCheckDue(false, true, Start + 10, Start));
    EXPECT_FALSE(Update.IsCheckDue(true, true, Start + 10, Start));
}

TEST(WebUpdateCheck, VersionsCompareAsNumbers)
{
    // Compared as text "1.5.10" would sort before "1.5.9", and "10.0" before "2.0". The row with
    // 1.6.0 and 1.6 shows that a missing part counts as zero, so the two are equal and nothing is
    // announced.
    TWebUpdate Update;
    Prepare(Update, QStringLiteral("1.5.9"));
    EXPECT_EQ(Update.TakeAnswer(QStringLiteral("Version=1.5.10"), true),
              TWebUpdateOutcome::woAnnounce);
    const struct
    {
        const char *Current, *Answered;
        TWebUpdateOutcome Outcome;
    } Cases[] = {
        {"1.5.10", "1.5.9", TWebUpdateOutcome::woNoUpdate},
        {"1.6", "1.6.1", TWebUpdateOutcome::woAnnounce},
        {"1.6.0", "1.6", TWebUpdateOutcome::woNoUpdate},
        {"2.0.0.100", "2.0.0.99", TWebUpdateOutcome::woNoUpdate},
        {"2.0", "10.0", TWebUpdateOutcome::woAnnounce},
    };
    for (const auto &Case : Cases) {
        // A new object for each row, as TakeAnswer remembers the version it saw and that could
        // influence the next row.
        TWebUpdate Update;
        Prepare(Update, QString::fromUtf8(Case.Current));
        EXPECT_EQ(
            Update.TakeAnswer(QStringLiteral("Version=") + QString::fromUtf8(Case.Answered), false),
            Case.Outcome)
            << Case.Current << " " << Case.Answered;
    }
}

TEST(WebUpdateCheck, AutomaticChecksAnnounceEachVersionOnce)
{
    // The first answer leaves 1.6 in LastVersion, and an automatic check stays silent while the
    // answer brings nothing newer than that. Only the automatic path looks at it: the requested
    // check announces 1.6 again.
    TWebUpdate Update;
    Prepare(Update);
    const QString Answer = QStringLiteral("Version=\"1.6\"\nAppName=Tallyvox Pro");
    EXPECT_EQ(Update.TakeAnswer(Answer, true), TWebUpdateOutcome::woAnnounce);
    EXPECT_EQ(Update.LastVersion, QStringLiteral("1.6"));
    EXPECT_EQ(Update.TakeAnswer(Answer, true), TWebUpdateOutcome::woNothing);
    // The user asking gets it again.
    EXPECT_EQ(Update.TakeAnswer(Answer, false), TWebUpdateOutcome::woAnnounce);
    // A yet newer one is announced automatically again.
    EXPECT_EQ(Update.TakeAnswer(QStringLiteral("Version=1.6.1"), true),
              TWebUpdateOutcome::woAnnounce);
}

TEST(WebUpdateCheck, EmptyOrUnreadableAnswers)
{
    // An empty text yields woNothing even for a requested check. A text without a version counts
    // as an answer with nothing new, which is reported only if the user asked.
    const struct
    {
        const char *Text;
        bool AutoUpdate;
        TWebUpdateOutcome Outcome;
    } Cases[] = {
        {"", false, TWebUpdateOutcome::woNothing},
        {"", true, TWebUpdateOutcome::woNothing},
        {"<html>not an answer</html>", false, TWebUpdateOutcome::woNoUpdate},
        {"<html>not an answer</html>", true, TWebUpdateOutcome::woNothing},
        {"Version=", false, TWebUpdateOutcome::woNoUpdate},
    };
    for (const auto &Case : Cases) {
        TWebUpdate Update;
        Prepare(Update);
        // Set beforehand so that an answer overwriting it with an empty version would be noticed.
        Update.LastVersion = QStringLiteral("1.5.9");
        EXPECT_EQ(Update.TakeAnswer(QString::fromUtf8(Case.Text), Case.AutoUpdate), Case.Outcome)
            << Case.Text;
        // An answer without a version keeps the newest version seen.
        EXPECT_EQ(Update.LastVersion, QStringLiteral("1.5.9")) << Case.Text;
    }
}

TEST(WebUpdateCheck, StoredStateIsWrittenOnlyWhenSet)
{
    TIniFile32 Ini;
    TWebUpdate Update;
    Prepare(Update);
    // Prepare has filled the address and the current version by now, so the empty section also
    // shows that those two are not stored.
    Update.SettingsSave(Ini, QStringLiteral("Settings"));
    QStringList Keys;
    Ini.ReadSectionNames(QStringLiteral("Settings"), Keys);
    EXPECT_TRUE(Keys.isEmpty());

    Update.LastCheckTime = Start;
    Update.LastVersion = QStringLiteral("1.6");
    Update.SettingsSave(Ini, QStringLiteral("Settings"));
    // A second object does the loading, so the values checked can only have come through the
    // settings.
    TWebUpdate Loaded;
    Prepare(Loaded);
    Loaded.SettingsLoad(Ini, QStringLiteral("Settings"));
    // The stored time need only be right to the second, which is fine for intervals of a day.
    EXPECT_NEAR(Loaded.LastCheckTime, Start, Second);
    EXPECT_EQ(Loaded.LastVersion, QStringLiteral("1.6"));
}

} // namespace
