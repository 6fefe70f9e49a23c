/*
 * Builds number and date-time format settings, either a fixed set or one drawn from a QLocale, and
 * uses them to turn TDateTime values into text and back. Formatting splits the value once into
 * calendar and clock parts, then walks a pattern and appends each field to one output string.
 * Reading runs the other way: a scanner moves one position through the text, and the numbers it
 * finds go through the range-checked encoders. The locale set by hand is shared between threads
 * under a mutex, while a generation counter tells each thread when its own kept copy of the
 * settings is out of date.
 */
#include "core/FormatSettings.h"
#include "core/FormatSettingsCache.h"

#include <QDate>

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// Julian day of 30 December 1899, day 0 of TDateTime.
constexpr qint64 JulianDayOfZero = 2415019;
// Beyond year 9999 in either direction: no calendar date.
constexpr double MaxDays = 2958466.0;

// Guards gUserLocale. The generation moves on while this lock is held, but it is atomic so that it
// can be read without the lock.
std::mutex gLocaleMutex;
// Empty means that the system locale applies.
std::optional<QLocale> gUserLocale;
std::atomic<int> gLocaleGeneration{0};
// How many TUserFormatSettingsHold this thread has alive.
thread_local int tFormatHolds = 0;

// The names are fixed English literals, so this result does not depend on any locale. TimeAMString
// and TimePMString stay empty, for which ScanDesignator falls back to "AM" and "PM".
TFormatSettings MakeStorageFormatSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = QChar(0);
    s.DateSeparator = u'.';
    s.TimeSeparator = u':';
    s.ListSeparator = u';';
    s.ShortDateFormat = s.LongDateFormat = QStringLiteral("dd.mm.yyyy");
    s.ShortTimeFormat = s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    static const char *const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const longMonths[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    // Sunday comes first because TDateTimeText indexes the day names with Sunday as 0.
    static const char *const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const longDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = QString::fromLatin1(shortMonths[i]);
        s.LongMonthNames[i] = QString::fromLatin1(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = QString::fromLatin1(shortDays[i]);
        s.LongDayNames[i] = QString::fromLatin1(longDays[i]);
    }
    s.CurrencyFormat = 1;
    s.NegCurrFormat = 5;
    s.CurrencyDecimals = 2;
    s.TwoDigitYearCenturyWindow = 0;
    return s;
}

// Splits a date-time into whole days (cut towards zero) and the milliseconds of
// its time of day, carrying a time that rounds up to midnight into the day.
bool SplitDateTime(TDateTime value, qint64 &days, qint64 &msec)
{
    // On failure days and msec are left untouched, so callers set them to zero beforehand.
    if (!std::isfinite(value) || std::fabs(value) > MaxDays)
        return false;
    // The sign belongs to the day only, and the fraction counts forward within that day. For -1.25
    // this gives day -1 and 21600000 ms, which is 06:00 on 29 December 1899.
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    msec = static_cast<qint64>(std::nearbyint(std::fabs(value - whole) * MSecsPerDay));
    // Rounding to whole milliseconds can reach a full day: 1.9999999999 gives 86400000, which
    // becomes day 2 with 0 ms. Without the carry DecodeTime would answer hour 24.
    if (msec >= MSecsPerDay) {
        msec -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return true;
}

// A Qt date/time pattern turned into the pattern letters of TFormatSettings.
QString ConvertQtPattern(const QString &qt)
{
    // Case carries meaning in Qt patterns but not in ours, so Qt's "M" becomes "m" and its "m"
    // becomes "n". For example "h:mm AP" turns into "h:nn ampm".
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        if (c == u'\'') {
            // An unclosed quote makes the rest of the pattern literal text.
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? qt.size() : end;
            out += u'"' + qt.mid(i + 1, stop - i - 1) + u'"';
            i = stop + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < qt.size() && qt.at(i + n) == c)
            ++n;
        if (c == u'M')
            out += QString(n, u'm');
        else if (c == u'm')
            out += QString(n, u'n');
        else if (c == u'H' || c == u'h')
            out += QString(qMin<qsizetype>(n, 2), u'h');
        else if (c == u'A' || c == u'a') {
            // "AP" and "ap" are one mark of two letters, so the "p" is consumed here; otherwise it
            // would be copied as text on the next round.
            const bool withP = i + n < qt.size() && qt.at(i + n).toLower() == u'p';
            out += QStringLiteral("ampm");
            if (withP)
                ++n;
        } else if (c == u't') {
            // Time zones do not exist in stored or shown times.
        } else
            out += QString(n, c);
        i += n;
    }
    // A dropped time zone leaves its blank behind: "HH:mm:ss t" would end as "hh:nn:ss ".
    return out.trimmed();
}

// First character of a Qt pattern that is no pattern letter, quote or blank.
QChar SeparatorOf(const QString &pattern, QChar fallback)
{
    // "yyyy-MM-dd" gives "-". A pattern parted only by blanks, such as "d MMM yyyy", gives the
    // fallback.
    for (QChar c : pattern)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", 2024 at width 2 stays
// "2024".
QString Pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// --- text scanning -------------------------------------------------------

struct TScanner
{
    // A view only, so the scanned string must outlive the scanner.
    QStringView Text;
    qsizetype Pos = 0;

    bool AtEnd() const { return Pos >= Text.size(); }
    // Only the plain space is skipped; a tab or a no-break space ends the run.
    void SkipBlanks()
    {
        while (!AtEnd() && Text.at(Pos) == u' ')
            ++Pos;
    }
    // Moves on only when the character matches, which lets callers try an optional separator
    // without having to step back.
    bool Skip(QChar c)
    {
        if (AtEnd() || Text.at(Pos) != c)
            return false;
        ++Pos;
        return true;
    }
    // A run of 1 to maxDigits ASCII digits; digits counts how many were read.
    bool Number(int &value, int &digits, int maxDigits = 9)
    {
        // The default limit of 9 digits keeps the value within int, as 999999999 is below
        // 2147483647. Further digits stay unread for the caller's next step to meet.
        value = 0;
        digits = 0;
        while (!AtEnd() && digits < maxDigits && Text.at(Pos) >= u'0' && Text.at(Pos) <= u'9') {
            value = value * 10 + (Text.at(Pos).unicode() - u'0');
            ++digits;
            ++Pos;
        }
        return digits > 0;
    }
    bool Number(int &value)
    {
        int digits;
        return Number(value, digits);
    }
    // Case-insensitive designator such as "AM".
    bool Word(const QString &word)
    {
        // An empty word must not match: it would succeed at every position without consuming
        // anything.
        if (word.isEmpty() || Text.size() - Pos < word.size())
            return false;
        if (Text.mid(Pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        Pos += word.size();
        return true;
    }
};

// The order of day, month and year in a date pattern: "DMY", "MDY" or "YMD".
QString DateOrder(const QString &pattern)
{
    // Only the first place of each letter counts, and -1 means it is absent. In "M/d/yyyy" the
    // month is at 0, the day at 2 and the year at 4, so the result is "MDY". A year ahead of both
    // others gives "YMD" whatever their order, and "DMY" is the fallback.
    const qsizetype d = pattern.indexOf(u'd', 0, Qt::CaseInsensitive);
    const qsizetype m = pattern.indexOf(u'm', 0, Qt::CaseInsensitive);
    const qsizetype y = pattern.indexOf(u'y', 0, Qt::CaseInsensitive);
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m))
        return QStringLiteral("YMD");
    if (m >= 0 && d >= 0 && m < d)
        return QStringLiteral("MDY");
    return QStringLiteral("DMY");
}

// Reads three numbers parted by the date separator, with blanks allowed around it. Text after the
// date is left for the caller to judge, and result is written only when the encoder accepts the
// date.
bool ScanDate(TScanner &s, TDateTime &result, const TFormatSettings &settings)
{
    const QString order = DateOrder(settings.ShortDateFormat);
    int values[3] = {0, 0, 0};
    int yearDigits = 0;
    s.SkipBlanks();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            s.SkipBlanks();
            if (!s.Skip(settings.DateSeparator))
                return false;
            s.SkipBlanks();
        }
        int digits = 0;
        // The digit limits make overlong fields fail: after "31" in "311.12.2024" the next
        // character is "1" and not the separator.
        if (!s.Number(values[i], digits, order.at(i) == u'Y' ? 4 : 2))
            return false;
        if (order.at(i) == u'Y')
            yearDigits = digits;
    }
    // Some locales end their dates with the separator ("2024.12.31.").
    if (!s.AtEnd() && s.Text.at(s.Pos) == settings.DateSeparator && settings.DateSeparator != u' ')
        ++s.Pos;
    // The numbers were read in pattern order; this sorts them back by their letter.
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar which = order.at(i);
        (which == u'D' ? day : which == u'M' ? month : year) = values[i];
    }
    // The count of digits typed decides, not the value. In the years 2000 to 2099 "24" becomes
    // 2024, while "0024" stays the year 24.
    if (yearDigits <= 2)
        year += QDate::currentDate().year() / 100 * 100;
    return TryEncodeDate(year, month, day, result);
}

// Leaves both pm and the scan position as they were when neither text matches, so it can be tried
// at places where a designator is optional.
bool ScanDesignator(TScanner &s, const TFormatSettings &settings, int &pm)
{
    const QString am =
        settings.TimeAMString.isEmpty() ? QStringLiteral("AM") : settings.TimeAMString;
    const QString pmText =
        settings.TimePMString.isEmpty() ? QStringLiteral("PM") : settings.TimePMString;
    if (s.Word(am))
        pm = 0;
    else if (s.Word(pmText))
        pm = 1;
    else
        return false;
    return true;
}

// The designator may stand before the hour or after the time. Hours and minutes are required, and
// no blanks are accepted around the separators between the numbers.
bool ScanTime(TScanner &s, TDateTime &result, const TFormatSettings &settings)
{
    int pm = -1; // -1: 24-hour clock
    s.SkipBlanks();
    if (ScanDesignator(s, settings, pm))
        s.SkipBlanks();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!s.Number(hour) || !s.Skip(settings.TimeSeparator) || !s.Number(minute))
        return false;
    if (s.Skip(settings.TimeSeparator)) {
        if (!s.Number(second))
            return false;
        // The digits are a decimal fraction of a second, so they are scaled up to three places:
        // "5" gives 500 and "05" gives 50. A fourth digit stays unread and makes the callers'
        // end-of-text test fail.
        if (s.Skip(settings.DecimalSeparator)) {
            int digits = 0;
            if (!s.Number(msec, digits, 3))
                return false;
            for (; digits < 3; ++digits)
                msec *= 10;
        }
    }
    s.SkipBlanks();
    // Tried only if no designator was found in front, so a text carrying two of them leaves the
    // second unread and is refused.
    if (pm < 0 && ScanDesignator(s, settings, pm))
        s.SkipBlanks();
    if (pm >= 0) {
        // With a designator hour 12 is the start of its half day: 12 AM gives 0, 12 PM gives 12
        // and 3 PM gives 15. Hours 0 and 13 are refused rather than adjusted.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, msec, result);
}

} // namespace

const TFormatSettings &StorageFormatSettings()
{
    // Built by the first call; other threads arriving meanwhile wait until it is complete.
    static const TFormatSettings settings = MakeStorageFormatSettings();
    return settings;
}

QLocale UserLocale()
{
    // The caller gets a copy made under the lock, never a reference to the shared locale.
    std::lock_guard lock(gLocaleMutex);
    return gUserLocale ? *gUserLocale : QLocale::system();
}

void SetUserLocale(const QLocale &locale)
{
    std::lock_guard lock(gLocaleMutex);
    gUserLocale = locale;
    // Moves on even when the same locale is set again, so each thread builds its settings anew at
    // its next unkept look-up.
    ++gLocaleGeneration;
}

void ResetUserLocale()
{
    std::lock_guard lock(gLocaleMutex);
    gUserLocale.reset();
    // Without this step, threads that kept settings of a locale set by hand would go on using
    // them.
    ++gLocaleGeneration;
}

// The reference points into this thread's kept entry, and a later call on the same thread may
// replace that entry; a caller that needs the settings for longer has to copy them. Serial may be
// null. Otherwise it receives a number that grows with each rebuild on this thread, so a caller
// can tell whether anything it derived from the settings is still current.
const TFormatSettings &UserFormatSettingsRef(unsigned *Serial)
{
    // Building the settings reads every name of the locale; list views ask for
    // them for each time text they draw, sort or fit, so each thread keeps the last.
    // A locale set by hand counts as new even when it equals the system's by
    // name (the system's may carry the user's own formats). Every change of the
    // set locale moves the generation on; the system's is compared.
    struct TLast
    {
        int Generation;
        bool SetByHand;
        QLocale Locale;
        TFormatSettings Settings;
        unsigned Serial;
    };
    thread_local std::optional<TLast> last;
    thread_local unsigned serial = 0;
    // Must be read before the locale is copied. If SetUserLocale runs in between, the new locale
    // is stored under the old number and the next call rebuilds it. In the other order an old
    // locale could be stored under the new number and be kept.
    const int generation = gLocaleGeneration.load();
    // A hold only spares the comparison with the system locale. A changed generation still forces
    // a rebuild while a hold is alive.
    const bool current = last && last->Generation == generation &&
                         (last->SetByHand || tFormatHolds > 0 || last->Locale == QLocale::system());
    if (!current) {
        std::optional<QLocale> byHand;
        {
            // The lock covers just the copy, so building the settings does not keep other threads
            // waiting.
            std::lock_guard lock(gLocaleMutex);
            byHand = gUserLocale;
        }
        const QLocale locale = byHand ? *byHand : QLocale::system();
        // The names are read again only if the generation or the locale differs. Otherwise the
        // settings and their serial stay as they are, and just the origin of the locale is noted.
        if (!last || last->Generation != generation || last->Locale != locale)
            last.emplace(
                TLast{generation, byHand.has_value(), locale, FormatSettingsOf(locale), ++serial});
        else
            last->SetByHand = byHand.has_value();
    }
    if (Serial)
        *Serial = last->Serial;
    return last->Settings;
}

// While at least one hold is alive on this thread, UserFormatSettingsRef stops asking for the
// system locale. The counter lets holds nest, and because it is per thread a hold must be
// destroyed on the thread that created it.
TUserFormatSettingsHold::TUserFormatSettingsHold()
{
    // Brought up to date before it is held.
    UserFormatSettingsRef();
    ++tFormatHolds;
}

TUserFormatSettingsHold::~TUserFormatSettingsHold()
{
    --tFormatHolds;
}

TFormatSettings UserFormatSettings()
{
    // Returned by value, so the result stays unchanged when the thread's kept entry is replaced.
    return UserFormatSettingsRef();
}

TFormatSettings FormatSettingsOf(const QLocale &locale)
{
    TFormatSettings s;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // A separator is a single QChar here, so only the first character of the locale's text is
    // used.
    s.DecimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.at(0);
    s.ThousandSeparator = group.isEmpty() ? QChar(0) : group.at(0);
    // Keeps list items apart from decimals: with a decimal comma a list reads "1,5;2,5".
    s.ListSeparator = s.DecimalSeparator == u',' ? QChar(u';') : QChar(u',');
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    // Taken from the Qt pattern, not the converted one: conversion puts literal text in double
    // quotes, and SeparatorOf would take such a quote for the separator.
    s.DateSeparator = SeparatorOf(shortDate, u'/');
    s.TimeSeparator = SeparatorOf(shortTime, u':');
    s.ShortDateFormat = ConvertQtPattern(shortDate);
    s.LongDateFormat = ConvertQtPattern(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = ConvertQtPattern(shortTime);
    s.LongTimeFormat = ConvertQtPattern(locale.timeFormat(QLocale::LongFormat));
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        s.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt counts from Monday
        s.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    // CurrencyFormat, NegCurrFormat and CurrencyDecimals keep the defaults of the struct, whatever
    // the locale.
    s.CurrencyString = locale.currencySymbol();
    return s;
}

// Leaves result untouched on failure, as with 29 February 2023. For 1 January 1900 the Julian day
// is 2415021, which gives 2.
bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = static_cast<double>(QDate(year, month, day).toJulianDay() - JulianDayOfZero);
    return true;
}

// The result is a fraction from 0 up to but not including 1: 06:00 is 21600000 ms, giving 0.25.
// The count is at most 86399999 and so fits an int; it is cast before the division, which would
// otherwise cut it to 0.
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    result = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days = 0, msec = 0;
    // The zeros remain when value is not finite or out of range, so callers must be ready for
    // month 0.
    year = month = day = 0;
    if (!SplitDateTime(value, days, msec))
        return;
    QDate(QDate::fromJulianDay(days + JulianDayOfZero)).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days = 0, ms = 0;
    // The answer can be ignored, as ms stays 0 on failure and the time reads as midnight. For
    // 45296789 ms the divisions below give 12, 34, 56 and 789.
    SplitDateTime(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfTheWeek(TDateTime value)
{
    // Adding 7 keeps the sum positive for days before day 0, whose remainder is negative. Day 0
    // gives 5 + 1 = 6, Saturday; day 2 gives 14 % 7 + 1 = 1, Monday; day -1 gives 11 % 7 + 1 = 5,
    // Friday.
    qint64 days = 0, msec = 0;
    SplitDateTime(value, days, msec);
    // Day 0 was a Saturday.
    return static_cast<int>(((days % 7) + 7 + 5) % 7) + 1;
}

namespace {

// The 12-hour marks a pattern may hold, matched without regard to case.
bool StartsAt(const QString &pattern, qsizetype i, QLatin1StringView word)
{
    // Near the end of the pattern the slice is shorter than the word and simply compares unequal.
    return QStringView(pattern).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Whether the pattern, outside its quoted texts, shows hours on the 12-hour clock.
bool HasTwelveHourMark(const QString &pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            // An unclosed quote runs to the end, as in Append, so no mark can follow it.
            if (end < 0)
                return false;
            i = end;
        } else if (StartsAt(pattern, i, QLatin1StringView("am/pm")) ||
                   StartsAt(pattern, i, QLatin1StringView("a/p")) ||
                   StartsAt(pattern, i, QLatin1StringView("ampm"))) {
            return true;
        }
    }
    return false;
}

// Holds one value already split into its parts and collects the text in Out. Patterns nested
// inside others go through the same Append and share both. The settings are kept by reference and
// must outlive the object.
class TDateTimeText
{
public:
    TDateTimeText(TDateTime value, const TFormatSettings &settings) : S(settings)
    {
        DecodeDate(value, Year, Month, Day);
        DecodeTime(value, Hour, Minute, Second, MSec);
        DayOfWeek = DayOfTheWeek(value) % 7; // Sunday 0
    }

    // Depth keeps a locale pattern that names another ("c" inside the short
    // date) from expanding without end.
    void Append(const QString &pattern, int depth = 0)
    {
        // Settled before the first letter is handled, because the mark usually follows the hour it
        // affects, as in "h:nn ampm". A nested pattern decides this for itself.
        const bool twelveHour = HasTwelveHourMark(pattern);
        bool afterHour = false; // "m" right after an hour means minutes
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern.at(i);
            if (c == u'"' || c == u'\'') {
                const qsizetype end = pattern.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? pattern.size() : end;
                Out += pattern.mid(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            // Handled ahead of the run count below, since the marks mix different letters and are
            // not runs of one.
            if (c.toLower() == u'a') {
                i += AppendMark(pattern, i);
                continue;
            }
            const QChar lower = c.toLower();
            qsizetype n = 1;
            while (i + n < pattern.size() && pattern.at(i + n).toLower() == lower)
                ++n;
            i += n;
            const int width = n >= 2 ? 2 : 1;
            // In "dd.mm hh:mm" the first "mm" is the month and the second the minutes. The flag is
            // cleared once used, so a further "m" means the month again.
            if (lower == u'm' && afterHour) {
                Out += Pad(Minute, width);
                afterHour = false;
                continue;
            }
            switch (lower.unicode()) {
            case u'd':
                AppendDay(n, depth);
                break;
            case u'm':
                // Month is 0 for a value without a date; qMax then picks the first name instead of
                // index -1.
                Out += n >= 4   ? S.LongMonthNames[qMax(Month, 1) - 1]
                       : n == 3 ? S.ShortMonthNames[qMax(Month, 1) - 1]
                                : Pad(Month, width);
                break;
            case u'y':
                Out += n <= 2 ? Pad(Year % 100, 2) : Pad(Year, 4);
                break;
            case u'h':
                // On the 12-hour clock hour 0 shows as 12 and hour 13 as 1.
                Out += Pad(twelveHour ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour, width);
                afterHour = true;
                continue;
            case u'n':
                Out += Pad(Minute, width);
                break;
            case u's':
                Out += Pad(Second, width);
                break;
            case u'z':
                // Only three or more letters pad: 7 ms gives "007" for "zzz" but "7" for "z" and
                // "zz".
                Out += Pad(MSec, n >= 3 ? 3 : 1);
                break;
            case u'c':
                AppendLocale(S.ShortDateFormat, depth);
                if (Hour != 0 || Minute != 0 || Second != 0 || MSec != 0) {
                    Out += u' ';
                    AppendLocale(S.LongTimeFormat, depth);
                }
                break;
            case u't':
                AppendLocale(n >= 2 ? S.LongTimeFormat : S.ShortTimeFormat, depth);
                break;
            case u'/':
                Out += QString(n, S.DateSeparator);
                continue;
            case u':':
                Out += QString(n, S.TimeSeparator);
                continue;
            default:
                Out += QString(n, c);
                continue; // separators keep "m" after an hour meaning minutes
            }
            // Reached through break only, so a field such as a day or a second ends the reach of
            // the hour before it: in "h d m" the "m" is the month.
            afterHour = false;
        }
    }

    QString Out;

private:
    const TFormatSettings &S;
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
    int DayOfWeek = 0;

    void AppendLocale(const QString &pattern, int depth)
    {
        // The caller's pattern has depth 0 and nested ones 1 and 2. At depth 2 a letter that names
        // another pattern adds nothing, which ends the recursion even if ShortDateFormat contains
        // "c".
        if (depth < 2)
            Append(pattern, depth + 1);
    }

    void AppendDay(qsizetype n, int depth)
    {
        if (n >= 6)
            AppendLocale(S.LongDateFormat, depth);
        else if (n == 5)
            AppendLocale(S.ShortDateFormat, depth);
        else if (n == 4)
            Out += S.LongDayNames[DayOfWeek];
        else if (n == 3)
            Out += S.ShortDayNames[DayOfWeek];
        else
            Out += Pad(Day, n >= 2 ? 2 : 1);
    }

    // "am/pm" and "a/p" give the letters as written for the half of the day,
    // "ampm" the locale's texts; any other "a" is text. Answers the length used.
    qsizetype AppendMark(const QString &pattern, qsizetype i)
    {
        const bool afternoon = Hour >= 12;
        if (StartsAt(pattern, i, QLatin1StringView("am/pm"))) {
            // Offset 3 skips "am/", so the letters keep the case of the pattern: "AM/PM" at 15:00
            // gives "PM".
            Out += pattern.mid(i + (afternoon ? 3 : 0), 2);
            return 5;
        }
        if (StartsAt(pattern, i, QLatin1StringView("a/p"))) {
            Out += pattern.at(i + (afternoon ? 2 : 0));
            return 3;
        }
        if (StartsAt(pattern, i, QLatin1StringView("ampm"))) {
            Out += afternoon ? S.TimePMString : S.TimeAMString;
            return 4;
        }
        Out += pattern.at(i);
        return 1;
    }
};

} // namespace

// A value without a calendar date still yields text: NaN with "dd.mm.yyyy" gives "00.00.0000".
QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings)
{
    TDateTimeText text(value, settings);
    text.Append(pattern);
    return text.Out;
}

bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    // The scan fills a local, so the caller's result changes only when the whole text has been
    // accepted. Blanks at either end are allowed, anything else left over is a failure.
    TScanner s{text};
    TDateTime date = 0;
    if (!ScanDate(s, date, settings))
        return false;
    s.SkipBlanks();
    if (!s.AtEnd())
        return false;
    result = date;
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    TScanner s{text};
    TDateTime time = 0;
    if (!ScanTime(s, time, settings))
        return false;
    s.SkipBlanks();
    if (!s.AtEnd())
        return false;
    result = time;
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &settings)
{
    TScanner s{text};
    TDateTime date = 0, time = 0;
    if (!ScanDate(s, date, settings))
        return false;
    const qsizetype dateEnd = s.Pos;
    s.SkipBlanks();
    if (!s.AtEnd()) {
        // At least one blank has to part the date from the time; an unmoved position means other
        // text follows the date directly.
        if (s.Pos == dateEnd || !ScanTime(s, time, settings))
            return false;
        s.SkipBlanks();
        if (!s.AtEnd())
            return false;
    }
    // Before 1899 the time of day counts away from the date, as the format keeps it.
    result = date < 0 ? date - time : date + time;
    return true;
}
