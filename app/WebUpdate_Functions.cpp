/*
 * Asks the program's web site for its newest version and decides whether to announce it.
 * CheckUpdates tests on the calling thread whether a check is due; a worker then fetches the
 * answer over https, parses it into Last and compares versions, and the outcome is queued back to
 * the main thread, where the callbacks run. FRunning spans that whole trip and keeps a second
 * check off the shared fields. Initialize must come first, since no check is due without an
 * address, and the stored time and version belong in place before the first automatic check.
 */
#include "app/WebUpdate_Functions.h"

#include "core/IniFiles32.h"
#include "core/Thread_Functions.h"
#include "framework/Language_Functions.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using AnswerField = QString TWebUpdateAnswer::*;

// Member pointers let ReadAnswer fill every field through one lookup. DateStr is the one field
// whose key, "Date", differs from its name.
const std::array<std::pair<QLatin1StringView, AnswerField>, 6> AnswerKeys{{
    {QLatin1StringView("Version"), &TWebUpdateAnswer::Version},
    {QLatin1StringView("AppName"), &TWebUpdateAnswer::AppName},
    {QLatin1StringView("URL"), &TWebUpdateAnswer::URL},
    {QLatin1StringView("DownloadURL"), &TWebUpdateAnswer::DownloadURL},
    {QLatin1StringView("UpdatesURL"), &TWebUpdateAnswer::UpdatesURL},
    {QLatin1StringView("Date"), &TWebUpdateAnswer::DateStr},
}};

AnswerField FieldOfKey(const QString &Key)
{
    for (const auto &[Name, Field] : AnswerKeys)
        if (Key.compare(Name, Qt::CaseInsensitive) == 0)
            return Field;
    // A null member pointer marks an unknown key; ReadAnswer tests for it before writing through
    // it.
    return nullptr;
}

QString WithoutQuotes(const QString &Value)
{
    // The length test keeps a lone quote, which both starts and ends with one, as it is. Just one
    // outer pair is removed, so ""a"" becomes "a".
    if (Value.size() >= 2 && Value.startsWith(QLatin1Char('"')) && Value.endsWith(QLatin1Char('"')))
        return Value.mid(1, Value.size() - 2);
    return Value;
}

// Missing positions count as 0, so 1.6.1 is newer than 1.6.
int CompareVersions(const QString &A, const QString &B)
{
    const QStringList PartsA = A.split(QLatin1Char('.')), PartsB = B.split(QLatin1Char('.'));
    for (qsizetype I = 0; I < std::max(PartsA.size(), PartsB.size()); ++I) {
        // Parts compare as numbers, so 1.10 is newer than 1.9, which a text comparison would
        // reverse. A part that is empty or not a whole number also reads as 0, so an empty version
        // equals 0.
        const qint64 NumberA = PartsA.value(I).trimmed().toLongLong();
        const qint64 NumberB = PartsB.value(I).trimmed().toLongLong();
        if (NumberA != NumberB)
            return NumberA < NumberB ? -1 : 1;
    }
    return 0;
}

const QString KeyLastCheckTime = QStringLiteral("WebUpdate_LastCheckTime");
const QString KeyLastVersion = QStringLiteral("WebUpdate_LastVersion");

} // namespace

TWebUpdateAnswer WebUpdate::ReadAnswer(const QString &Text)
{
    TWebUpdateAnswer Result;
    const QStringList Lines = Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &Line : Lines) {
        // Later "=" signs stay in the value, so an address with a query such as "?id=3" survives
        // whole. A key given twice keeps its last value.
        const qsizetype Pos = Line.indexOf(QLatin1Char('='));
        if (Pos < 0)
            continue;
        if (const AnswerField Field = FieldOfKey(Line.left(Pos).trimmed()))
            Result.*Field = WithoutQuotes(Line.mid(Pos + 1).trimmed());
    }
    return Result;
}

bool WebUpdate::IsSafeURL(const QString &URL)
{
    // Strict mode makes a malformed address invalid where the default mode would try to repair it.
    // The host test turns away texts such as "https:report", which have the scheme but name no
    // server.
    const QUrl Url(URL, QUrl::StrictMode);
    return Url.isValid() &&
           Url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !Url.host().isEmpty();
}

QString WebUpdate::ChangesURL(const QString &UpdatesURL, const QString &Locale)
{
    // "de_DE" gives "&l=de". The "&" continues a query, so UpdatesURL must already contain its
    // "?".
    return UpdatesURL + QStringLiteral("&l=") + Locale.left(2).toLower();
}

QList<WebUpdate::TAnnounceChoice> WebUpdate::AnnounceChoices(const TWebUpdateAnswer &Answer)
{
    QList<TAnnounceChoice> Result;
    if (IsSafeURL(Answer.DownloadURL))
        Result << TAnnounceChoice::acDownload;
    if (IsSafeURL(Answer.URL))
        Result << TAnnounceChoice::acOpen;
    if (IsSafeURL(Answer.UpdatesURL))
        Result << TAnnounceChoice::acShowLog;
    // Added whatever the addresses are, so the list is never empty.
    Result << TAnnounceChoice::acCancel;
    return Result;
}

QString WebUpdate::AnnounceChoiceKey(TAnnounceChoice Choice)
{
    // Indexed by the enum's value, so order and number must follow TAnnounceChoice. at() raises
    // for a value past the end instead of reading outside the array.
    static const std::array<const char *, 4> Keys{"ServerUpdateDownload", "ServerUpdateOpen",
                                                  "ServerUpdateShowLog", "Cancel"};
    return QString::fromLatin1(Keys.at(static_cast<size_t>(Choice)));
}

bool TWebUpdate::IsCheckDue(bool AutoUpdate, bool AutoChecked, TDateTime Now,
                            TDateTime StartTime) const
{
    // Initialize leaves the address empty when no web site is known; then even a check asked for
    // by the user does not start.
    if (VersionURL.isEmpty())
        return false;
    if (!AutoUpdate)
        return true;
    // TDateTime counts days, so 1 is a day and 30/86400 is thirty seconds. The day runs from the
    // last check of either kind, so one made by the user also postpones the automatic one.
    constexpr TDateTime OneDay = 1;
    constexpr TDateTime StartDelay = 30.0 / 86400.0;
    return AutoChecked && Now >= LastCheckTime + OneDay && Now >= StartTime + StartDelay;
}

void TWebUpdate::BeginCheck(bool AutoUpdate, TDateTime Now)
{
    // Set at the start and not on success, so a failed check also uses up the day and automatic
    // checks do not retry at once.
    LastCheckTime = Now;
    UseNoUpdateMessage = !AutoUpdate;
}

TWebUpdateOutcome TWebUpdate::TakeAnswer(const QString &Text, bool AutoUpdate)
{
    // An empty text still clears Last, so no field of an earlier answer remains, but it leaves
    // LastVersion alone.
    Last = WebUpdate::ReadAnswer(Text);
    if (Text.isEmpty())
        return TWebUpdateOutcome::woNothing;

    TWebUpdateOutcome Result =
        AutoUpdate ? TWebUpdateOutcome::woNothing : TWebUpdateOutcome::woNoUpdate;
    // The user hears of any version newer than the running one, an automatic check only of one
    // that is also newer than the last seen. Running 1.5 with LastVersion 1.6, an answer of 1.6
    // gives woAnnounce for the user and woNothing for the automatic check; 1.7 is announced to
    // both.
    const QString &Version = Last.Version;
    if (!Version.isEmpty() && CompareVersions(Version, CurrentVersion) > 0 &&
        (!AutoUpdate || CompareVersions(Version, LastVersion) > 0))
        Result = TWebUpdateOutcome::woAnnounce;
    // Stored after the comparison above; done earlier, the new version would be compared with
    // itself and no automatic check would announce it.
    if (!Version.isEmpty())
        LastVersion = Version;
    return Result;
}

void TWebUpdate::SettingsLoad(const TIniFile32Common &IniFile, const QString &Section)
{
    // With nothing stored the time is 0, so the first automatic check waits just for the start
    // delay.
    LastCheckTime = IniFile.DateTimeRead(Section, KeyLastCheckTime, 0);
    LastVersion = IniFile.StringRead(Section, KeyLastVersion, QString());
}

void TWebUpdate::SettingsSave(TIniFile32Common &IniFile, const QString &Section) const
{
    // Unset values are not written, so an entry already in the file stays as it is.
    if (LastCheckTime > 0)
        IniFile.DateTimeWrite(Section, KeyLastCheckTime, LastCheckTime);
    if (!LastVersion.isEmpty())
        IniFile.StringWrite(Section, KeyLastVersion, LastVersion);
}

QString &TUHTTP::AgentVersion()
{
    static QString Version;
    return Version;
}

std::function<void(const QString &ErrorText)> &TUHTTP::ShowErrorHook()
{
    static std::function<void(const QString &)> Hook;
    return Hook;
}

namespace {

// Qt aborts the transfer when no data moves for this long; a slow download that keeps moving goes
// on.
constexpr int TransferTimeoutMs = 30000;

// Reads the body as it arrives and aborts the transfer once it passes the cap.
class TCappedReader
{
public:
    TCappedReader(QNetworkReply *Reply, qint64 MaxBytes) : FReply(Reply), FMaxBytes(MaxBytes) {}

    void Read()
    {
        if (!FReply->isOpen())
            return;
        // Asks for no more than the room left, so the body cannot pass FMaxBytes: with a cap of
        // 65536 and 60000 bytes held, at most 5536 are taken.
        FBody += FReply->read(FMaxBytes - FBody.size());
        // A full body counts as cut when more bytes wait or the transfer is still open. One that
        // ends exactly at the cap, with the reply finished, is whole.
        if (FBody.size() >= FMaxBytes &&
            FReply->bytesAvailable() + (FReply->isFinished() ? 0 : 1) > 0) {
            FCut = true;
            FReply->abort();
        }
    }
    const QByteArray &Body() const { return FBody; }
    bool Cut() const { return FCut; }

private:
    QNetworkReply *FReply;
    qint64 FMaxBytes;
    QByteArray FBody;
    bool FCut = false;
};

QString ExceptionText(const QString &Message)
{
    return GetVar(QStringLiteral("ServerError")) + QLatin1Char('\n') +
           GetVar(QStringLiteral("Error")) + QStringLiteral(": ") + Message;
}

} // namespace

TUHTTP::TResult TUHTTP::Fetch(const QString &URL, const QString &UserAgent, qint64 MaxBytes)
{
    const QString Address = WithoutQuotes(URL.trimmed());
    if (!WebUpdate::IsSafeURL(Address))
        return {{},
                ExceptionText(GetVar(QStringLiteral("ServerAddressNotSecure")) + QLatin1Char(' ') +
                              Address)};

    QNetworkAccessManager Manager;
    QNetworkRequest Request(QUrl(Address, QUrl::StrictMode));
    Request.setHeader(QNetworkRequest::UserAgentHeader,
                      (UserAgent.isEmpty() ? QStringLiteral("Quorvane HttpClient") : UserAgent) +
                          QLatin1Char('/') + AgentVersion());
    Request.setTransferTimeout(TransferTimeoutMs);
    // Under this policy Qt holds a redirect until redirectAllowed is emitted, so the handler below
    // judges the target before it is contacted.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *Reply = Manager.get(Request);
    TCappedReader Reader(Reply, MaxBytes);
    QObject::connect(Reply, &QNetworkReply::redirected, Reply, [Reply](const QUrl &Target) {
        if (WebUpdate::IsSafeURL(Target.toString()))
            emit Reply->redirectAllowed();
        else
            Reply->abort();
    });
    QEventLoop Loop;
    QObject::connect(Reply, &QNetworkReply::readyRead, &Loop, [&Reader] { Reader.Read(); });
    QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    // The reply may have finished already. A quit that comes before exec is lost, and the loop
    // would then wait for ever.
    if (!Reply->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Takes bytes that arrived after the last readyRead. After a cut the body is already full.
    if (!Reader.Cut())
        Reader.Read();

    TResult Result;
    // Without an HTTP answer the status is 0 and Qt's own error text tells why. Otherwise the
    // status decides, so a missing page gives "Wrong status code 404". A cut body with status 200
    // is a success, although abort() leaves an error on the reply.
    const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Reader.Cut() && Status == 200)
        Result.Text = QString::fromUtf8(Reader.Body());
    else if (Reply->error() != QNetworkReply::NoError && Status == 0)
        Result.Error = ExceptionText(Reply->errorString());
    else if (Status != 200)
        Result.Error = QStringLiteral("Wrong status code ") + QString::number(Status);
    else
        Result.Text = QString::fromUtf8(Reader.Body());
    delete Reply;
    return Result;
}

QString TUHTTP::LoadFromURL(const QString &URL, const QString &UserAgent, bool ShowError,
                            qint64 MaxBytes)
{
    const TResult Result = Fetch(URL, UserAgent, MaxBytes);
    // The hook runs on the calling thread, so it must itself pass the message on to the thread of
    // the windows.
    if (!Result.Error.isEmpty() && ShowError && ShowErrorHook())
        ShowErrorHook()(Result.Error);
    return Result.Text;
}

QString TUHTTP::ParamsEncode(const QString &ASrc, TTextEncoding Encoding)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto IsUnreserved = [](unsigned char C) {
        return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
               C == '-' || C == '.' || C == '_' || C == '~';
    };
    QString Result;
    for (const char Byte : EncodeText(ASrc, Encoding)) {
        // Unsigned, because a negative char shifted right would index outside Hex. In UTF-8 "a
        // b&ü" becomes "a+b%26%C3%BC", as the two bytes of "ü" are encoded one by one.
        const auto C = static_cast<unsigned char>(Byte);
        if (IsUnreserved(C))
            Result += QLatin1Char(Byte);
        else if (C == ' ')
            Result += QLatin1Char('+');
        else
            Result.append(QLatin1Char('%'))
                .append(QLatin1Char(Hex[C >> 4]))
                .append(QLatin1Char(Hex[C & 15]));
    }
    return Result;
}

void TWebUpdate::Initialize(const QString &WebSite, const QString &Version,
                            const QString &FullProgramName)
{
    QString Site = WebSite.trimmed();
    // Strips all trailing slashes, so "host//" and "host" both give "host/version/". A site of
    // slashes alone ends up empty, which turns checks off.
    while (Site.endsWith(QLatin1Char('/')))
        Site.chop(1);
    VersionURL = Site.isEmpty() ? QString() : Site + QStringLiteral("/version/");
    CurrentVersion = Version;
    AgentName = FullProgramName;
}

bool TWebUpdate::CheckUpdates(bool AutoUpdate, TDateTime Now, TDateTime StartTime)
{
    // The box is read here, before the worker starts, because widgets belong to the main thread.
    const bool Checked = IsAutoUpdates && IsAutoUpdates();
    if (FRunning || !IsCheckDue(AutoUpdate, Checked, Now, StartTime))
        return false;
    BeginCheck(AutoUpdate, Now);
    FRunning = true;
    TThreadUtil::Run([this, AutoUpdate] {
        TWebUpdateOutcome Outcome = TWebUpdateOutcome::woNothing;
        try {
            const QString Text = TUHTTP::LoadFromURL(VersionURL, AgentName, !AutoUpdate,
                                                     WebUpdate::MaxVersionAnswer);
            Outcome = TakeAnswer(Text, AutoUpdate);
        } catch (...) {
            // Nothing is queued on this path, so without the reset FRunning would stay true and
            // block further checks.
            FRunning = false;
            throw;
        }
        // A copy, because FRunning falls before the callback runs: while an announcement is open,
        // a new check may start and overwrite Last.
        const TWebUpdateAnswer Found = Last;
        TThreadUtil::Queue([this, Outcome, Found] {
            FRunning = false;
            // The callbacks are tested when the queued call runs, so one that was cleared during
            // the check is skipped.
            if (Outcome == TWebUpdateOutcome::woAnnounce && OnAnnounce)
                OnAnnounce(Found);
            else if (Outcome == TWebUpdateOutcome::woNoUpdate && OnNoUpdate)
                OnNoUpdate();
        });
    });
    return true;
}
