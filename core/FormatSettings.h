#pragma once
// Number and date-time format settings: the fixed storage format every stored
// text uses, the user's format settings taken from the user's locale, and the
// calendar arithmetic and date-time texts built on them.
#include <QChar>
#include <QLocale>
#include <QString>

#include <array>

// Days since midnight of 30 December 1899; the time of day is the fraction.
// Local wall-clock time, civil calendar, no time zones.
using TDateTime = double;

struct TFormatSettings
{
    QChar DecimalSeparator;
    QChar ThousandSeparator; // null: no grouping
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    // Patterns: "d"/"dd" day, "m"/"mm" month ("mmm"/"mmmm" its names), "yy"/"yyyy"
    // year, "ddd"/"dddd" day names, "ddddd" the short date, "dddddd" the long
    // date, "h"/"hh" hour 0..23, "n"/"nn" minutes ("m" right after an hour
    // too), "s"/"ss" seconds, "z"/"zzz" milliseconds, "t" the short time,
    // "tt" the long time, "c" the short date and, unless it is midnight, the
    // long time; "ampm" the designator, "am/pm" and "a/p" the letters as
    // written, each making hours 1..12; "/" the date separator, ":" the time
    // separator. Letters are matched without regard to case; text in quotes
    // and every other character is copied unchanged.
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;  // Sunday first
    QString CurrencyString;
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    // 0: a two-digit year is taken in the current century.
    int TwoDigitYearCenturyWindow = 0;
};

// The fixed storage format: filled once, never changed, safe on any thread.
const TFormatSettings &StorageFormatSettings();

// The user's locale: QLocale::system() unless a locale was set (tests fix it).
QLocale UserLocale();
void SetUserLocale(const QLocale &locale);
void ResetUserLocale();

// The user's format settings, built from UserLocale() at the time of the call.
TFormatSettings UserFormatSettings();
TFormatSettings FormatSettingsOf(const QLocale &locale);

// Calendar arithmetic on TDateTime. Years 1..9999.
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
// The time of day of value, taken to the nearest millisecond (at most 23:59:59.999).
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
// ISO weekday of the date: Monday 1 ... Sunday 7.
int DayOfTheWeek(TDateTime value);

// value formatted by pattern (see TFormatSettings for the pattern letters).
QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings);

// Readers of date and time texts in the order and separators of settings.
// A date is day, month and year numbers in the order of ShortDateFormat (a
// two-digit year taken in the current century); a time is hours, minutes and
// optional seconds and milliseconds, with an optional AM/PM designator.
bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &settings);
// A date, optionally followed by blanks and a time.
bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &settings);
