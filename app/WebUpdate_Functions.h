#pragma once

#include "core/FormatSettings.h"
#include "core/TextEncoding.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class TIniFile32Common;

// The fields of one answer of the update service.
struct TWebUpdateAnswer
{
    QString AppName;
    QString Version;
    QString URL;
    QString DateStr;
    QString DownloadURL;
    QString UpdatesURL;
};

namespace WebUpdate {

// Largest answers read; a longer transfer is cut off at these sizes.
inline constexpr qint64 MaxVersionAnswer = 64 * 1024;
inline constexpr qint64 MaxChangesAnswer = 1024 * 1024;

// Reads "key=value" lines (split at the first "="; keys without regard to
// case; a value in double quotes loses them). Lines without "=" and unknown
// keys are skipped.
TWebUpdateAnswer ReadAnswer(const QString &Text);
// Only https addresses are fetched or handed to the desktop: an answer from
// the network must not make the program open arbitrary schemes.
bool IsSafeURL(const QString &URL);
// The address of the list of changes in the interface language (two
// lower-case letters of it).
QString ChangesURL(const QString &UpdatesURL, const QString &Locale);

// The buttons of an announcement, in their order. An address that is not
// https gets no button at all.
enum class TAnnounceChoice
{
    acDownload,
    acOpen,
    acShowLog,
    acCancel
};
QList<TAnnounceChoice> AnnounceChoices(const TWebUpdateAnswer &Answer);
// The language key of a button's caption.
QString AnnounceChoiceKey(TAnnounceChoice Choice);

} // namespace WebUpdate

// The small HTTP client of the update check. Each call makes its own network
// access manager and event loop on the calling thread, so it runs on a worker.
// Certificates are verified with Qt's default secure protocols; only https
// addresses are fetched and followed.
class TUHTTP
{
public:
    struct TResult
    {
        QString Text;
        // Empty on success.
        QString Error;
    };

    // The program version (with build) that ends every user agent.
    static QString &AgentVersion();
    // Shows an error for LoadFromURL's ShowError; set by the windows' layer.
    static std::function<void(const QString &ErrorText)> &ShowErrorHook();

    // The body of a 200 answer read as UTF-8, cut at MaxBytes (the transfer
    // is aborted there), or the error text.
    static TResult Fetch(const QString &URL, const QString &UserAgent, qint64 MaxBytes);
    // Fetch, with the error handed to the hook when ShowError; empty on error.
    static QString LoadFromURL(const QString &URL, const QString &UserAgent, bool ShowError,
                               qint64 MaxBytes = WebUpdate::MaxChangesAnswer);
    // The text in Encoding, percent-encoded for a query: letters, digits and
    // "-._~" stay, a blank becomes "+", every other byte "%XX".
    static QString ParamsEncode(const QString &ASrc, TTextEncoding Encoding = TTextEncoding::UTF8);
};

enum class TWebUpdateOutcome
{
    woNothing,
    woAnnounce,
    woNoUpdate
};

// The state of the update checker; the network and the windows sit on top.
class TWebUpdate
{
public:
    QString ErrorText;
    QString VersionURL;
    QString CurrentVersion;
    bool UseNoUpdateMessage = false;
    // The fields of the last answer.
    TWebUpdateAnswer Last;
    TDateTime LastCheckTime = 0;
    QString LastVersion;
    // The user agent of the checks: the full program name.
    QString AgentName;
    // The state of the settings window's automatic-check box.
    std::function<bool()> IsAutoUpdates;
    // Run on the main thread after a check.
    std::function<void(const TWebUpdateAnswer &Answer)> OnAnnounce;
    std::function<void()> OnNoUpdate;

    // The service is the web site's "/version/" (one slash between them).
    void Initialize(const QString &WebSite, const QString &Version, const QString &FullProgramName);

    // Starts a check on a worker when one is due and none runs; answers
    // whether it started. A second request while one runs is ignored, as both
    // would share the answer fields.
    bool CheckUpdates(bool AutoUpdate, TDateTime Now, TDateTime StartTime);
    bool IsRunning() const { return FRunning; }

    // Whether a check starts now; AutoChecked is the state of the settings
    // window's box.
    bool IsCheckDue(bool AutoUpdate, bool AutoChecked, TDateTime Now, TDateTime StartTime) const;
    // Marks the start of a check that IsCheckDue allowed.
    void BeginCheck(bool AutoUpdate, TDateTime Now);
    // Takes an answer (empty when the fetch failed) and says what to show.
    TWebUpdateOutcome TakeAnswer(const QString &Text, bool AutoUpdate);

    void SettingsLoad(const TIniFile32Common &IniFile, const QString &Section);
    void SettingsSave(TIniFile32Common &IniFile, const QString &Section) const;

private:
    std::atomic<bool> FRunning = false;
};
