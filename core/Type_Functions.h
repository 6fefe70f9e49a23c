#pragma once
// Stored value texts. Every value the program keeps in a file is one
// "Key=Value" line in a fixed, locale-independent format; the groups below
// turn each value type into that text and back, and append or match lines.
//
// Each group is a namespace of free functions whose first argument is the
// variable, passed by reference. Parsing functions store the result in the
// variable and also return it. Readers (`ReadParam`) answer true when the key
// of the line is the wanted one, whether or not its value parsed; writers with
// a Default write nothing when the value equals the Default. Groups are open:
// further operations of a type join its namespace.
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "core/Sets.h"
#include "core/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

// ---------------------------------------------------------------------------
// Types

// A signed count of milliseconds; the largest value marks a missing duration.
using TDurationMs = qint64;

// A Windows COLORREF $00BBGGRR, or a system colour ($FF000000 + index).
using TColor = quint32;

enum class TDayType
{
    dtEvery,
    dtMonday,
    dtTuesday,
    dtWednesday,
    dtThursday,
    dtFriday,
    dtSaturday,
    dtSunday,
    dtUnknown
};
using TDayTypeSet = TSet<TDayType>;

enum class TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut
};
using TFontStyles = TSet<TFontStyle>;

enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
    alCustom
};

// Raised by the raw-byte decoders for a text that is not Base64 or bytes that
// are not one zlib stream.
TALLYVOX_DECLARE_EXCEPTION(EDecodingError, Exception)
TALLYVOX_DECLARE_EXCEPTION(EBase64Error, EDecodingError)
TALLYVOX_DECLARE_EXCEPTION(EZDecompressionError, EDecodingError)
// Raised when a text file cannot be created or written whole.
TALLYVOX_DECLARE_EXCEPTION(EFCreateError, Exception)
TALLYVOX_DECLARE_EXCEPTION(EWriteError, Exception)
// Raised when a stream ends before the bytes a reader needs, or when a text
// file cannot be read.
TALLYVOX_DECLARE_EXCEPTION(EReadError, Exception)

// ---------------------------------------------------------------------------
// Colour constants of the windowing platform

inline constexpr TColor clSystemColor = 0xFF000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = clSystemColor + 0;
inline constexpr TColor clBackground = clSystemColor + 1;
inline constexpr TColor clActiveCaption = clSystemColor + 2;
inline constexpr TColor clInactiveCaption = clSystemColor + 3;
inline constexpr TColor clMenu = clSystemColor + 4;
inline constexpr TColor clWindow = clSystemColor + 5;
inline constexpr TColor clWindowFrame = clSystemColor + 6;
inline constexpr TColor clMenuText = clSystemColor + 7;
inline constexpr TColor clWindowText = clSystemColor + 8;
inline constexpr TColor clCaptionText = clSystemColor + 9;
inline constexpr TColor clActiveBorder = clSystemColor + 10;
inline constexpr TColor clInactiveBorder = clSystemColor + 11;
inline constexpr TColor clAppWorkSpace = clSystemColor + 12;
inline constexpr TColor clHighlight = clSystemColor + 13;
inline constexpr TColor clHighlightText = clSystemColor + 14;
inline constexpr TColor clBtnFace = clSystemColor + 15;
inline constexpr TColor clBtnShadow = clSystemColor + 16;
inline constexpr TColor clGrayText = clSystemColor + 17;
inline constexpr TColor clBtnText = clSystemColor + 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor + 19;
inline constexpr TColor clBtnHighlight = clSystemColor + 20;
inline constexpr TColor cl3DDkShadow = clSystemColor + 21;
inline constexpr TColor cl3DLight = clSystemColor + 22;
inline constexpr TColor clInfoText = clSystemColor + 23;
inline constexpr TColor clInfoBk = clSystemColor + 24;
inline constexpr TColor clHotLight = clSystemColor + 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor + 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor + 28;
inline constexpr TColor clMenuHighlight = clSystemColor + 29;
inline constexpr TColor clMenuBar = clSystemColor + 30;

struct TColorConstant
{
    const char *Name;
    TColor Value;
};
// The named colours, as the colour texts write and read them.
std::span<const TColorConstant> ColorConstants();

// The colour as RGB: a system colour becomes its current value from the
// application palette; any other value is returned unchanged.
TColor ColorToRGB(TColor color);

// ---------------------------------------------------------------------------
// Captions of Booleans and weekday kinds (translated by the language manager)

enum class TCaption
{
    Yes,
    No,
    EveryDay,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
    None,
    EveryDay_Short,
    Monday_Short,
    Tuesday_Short,
    Wednesday_Short,
    Thursday_Short,
    Friday_Short,
    Saturday_Short,
    Sunday_Short,
    Count
};

namespace Captions {
// The language key of a caption ("Yes", "EveryDay_Short", ...).
QString Key(TCaption caption);
// The current text: the English default until the language manager sets it.
QString Text(TCaption caption);
void SetText(TCaption caption, const QString &text);
// Sets every caption to the text of its key through Hooks::GetVar.
void Translate();
} // namespace Captions

// ---------------------------------------------------------------------------
// Strings and Key=Value lines

namespace TStringTypeHelper {
// Two texts of the same length equal ignoring the case of the ASCII letters.
bool SameTextOfSameSize(QStringView self, QStringView value);
// Equal ignoring the case of the ASCII letters only; two empty texts are equal.
// The length test is inline: readers hold every key line against a row of
// names, and most differ in length.
inline bool SameText(QStringView self, QStringView value)
{
    return self.size() == value.size() && SameTextOfSameSize(self, value);
}
// Exactly equal, for the short texts of keys and values: compared eight bytes
// at a time, in place of a call of the general comparison.
inline bool SameUnits(QStringView self, QStringView value)
{
    const qsizetype n = self.size();
    if (n != value.size())
        return false;
    const char16_t *a = self.utf16();
    const char16_t *b = value.utf16();
    if (n < 4) {
        for (qsizetype i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    const auto Load = [](const char16_t *p) {
        quint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (qsizetype i = 0; i + 4 < n; i += 4)
        if (Load(a + i) != Load(b + i))
            return false;
    return Load(a + n - 4) == Load(b + n - 4);
}
// Leading and trailing characters with codes up to 32 removed.
QString Trim(const QString &self);
// self := Text, in self's own buffer when it has one to itself that is large
// enough: readers cut millions of lines into the same key and value strings.
void AssignReusing(QString &self, QStringView Text);

// Appends the line ID=self to SL; with Default only when self differs from it.
void WriteParam(const QString &self, QStringList &SL, const QString &ID);
void WriteParam(const QString &self, QStringList &SL, const QString &ID, const QString &Default);
// When Param matches ID (or one of IDs), self := Value and the result is true.
bool ReadParam(QString &self, const QString &ID, const QString &Param, const QString &Value);
bool ReadParam(QString &self, const QStringList &IDs, const QString &Param, const QString &Value);

// Splits self at the first Delim into Left and Right; true when Left is not
// empty (before trimming). Escaped: a Delim after a backslash is no split point.
bool SplitAt(const QString &self, const QString &Delim, QString &Left, QString &Right,
             bool Trim = false, bool Escaped = false);
// self and Next as a dotted name prefix, each part ending with ".".
QString JoinKey(const QString &self, const QString &Next = QString());
// Removes the dotted Prefix from the name in self; false when it is not there.
bool RemoveKeyPrefix(QString &self, const QString &Prefix);
} // namespace TStringTypeHelper

// ---------------------------------------------------------------------------
// Lists of strings and text files

namespace TStringsTypeHelper {
// The items, each followed by CR LF.
QString Text(const QStringList &self);
// self := Text cut at CR LF, CR or LF (a final line break gives no empty item).
void SetText(QStringList &self, QStringView Text);

void AddKey(QStringList &self, const QString &Key, const QString &Prefix = QString());
void AddKeys(QStringList &self, const QStringList &Keys, const QString &Prefix = QString());

// Appends Value as an item when Param matches ID.
bool ReadParam(QStringList &self, const QString &ID, const QString &Param, const QString &Value);
// One line ID=item for every item, in order.
void WriteParam(const QStringList &self, QStringList &SL, const QString &ID);

// Reads strict UTF-8 first, then the ANSI code page (a byte-order mark choosing
// its Unicode encoding). False for a missing file or one without lines.
bool LoadFromFileUTF8(QStringList &self, const QString &FileName);
// LoadFromFileUTF8 of a file that must be read whole when it is there: one
// that cannot be opened or read raises EReadError naming the file and the
// system's reason.
bool LoadFromFileOrRaise(QStringList &self, const QString &FileName);
// Replaces the file atomically with the list text preceded by the byte-order
// mark. False when the folder cannot be created; write errors raise. With
// OwnerOnly the file gets mode 0600 whatever it had: it holds a secret.
bool SaveToFileUTF8(const QStringList &self, const QString &FileName,
                    TTextEncoding Encoding = TTextEncoding::UTF8, bool OwnerOnly = false);
// Gives an existing file mode 0600; false with the reason when it cannot be.
bool MakeOwnerOnly(const QString &FileName, QString &Reason);
// SaveToFileUTF8, or with Append the list text added to the end of the file
// without byte-order mark (a new file is saved whole); every failure raises
// EFCreateError or EWriteError naming the file and the system's reason.
void WriteToFileOrRaise(const QStringList &self, const QString &FileName, TTextEncoding Encoding,
                        bool Append, bool OwnerOnly = false);
// Adds the list text to the end of the file without byte-order mark; a new file
// is saved whole. False on any error.
bool AppendToFile(const QStringList &self, const QString &FileName,
                  TTextEncoding Encoding = TTextEncoding::UTF8);
} // namespace TStringsTypeHelper

// The text of the file as LoadFromFileUTF8 reads it; empty when that fails.
QString LoadTextFile(const QString &FileName);
// Text cut into lines and saved with SaveToFileUTF8: every line ends with CR LF.
bool SaveTextFile(const QString &FileName, const QString &Text,
                  TTextEncoding Encoding = TTextEncoding::UTF8);

// ---------------------------------------------------------------------------
// Typed values

namespace TDayTypeHelper {
QString ToString(const TDayType &self);
TDayType FromString(TDayType &self, const QString &Text);
QString ToCaption(const TDayType &self);
// Date <= 7: its whole part as an ordinal; a later date: its ISO weekday.
TDayType FromDate(TDayType &self, TDateTime Date);
// 0 when either is dtEvery, else -1, 0 or 1 by ordinal.
int Compare(const TDayType &self, TDayType Other);
bool ReadParam(TDayType &self, const QString &ID, const QString &Param, const QString &Value);
void WriteParam(const TDayType &self, QStringList &SL, const QString &ID);
} // namespace TDayTypeHelper

namespace TDayTypeSetHelper {
// dtEvery ... dtSunday, without dtUnknown.
TDayTypeSet All();
} // namespace TDayTypeSetHelper

namespace TBooleanTypeHelper {
QString ToString(const bool &self);
bool FromString(bool &self, const QString &Text);
bool FromString01(bool &self, const QString &Text);
QString ToCaption(const bool &self);
bool ReadParam(bool &self, const QString &ID, const QString &Param, const QString &Value);
bool ReadParam01(bool &self, const QString &ID, const QString &Param, const QString &Value);
void WriteParam(const bool &self, QStringList &SL, const QString &ID);
void WriteParam(const bool &self, QStringList &SL, const QString &ID, bool Default);
void WriteParam01(const bool &self, QStringList &SL, const QString &ID);
void WriteParam01(const bool &self, QStringList &SL, const QString &ID, bool Default);
} // namespace TBooleanTypeHelper

namespace TColorTypeHelper {
QString ToString(const TColor &self);
TColor FromString(TColor &self, const QString &Text);
TColor FromString(TColor &self, const QString &Text, TColor Default);
// "#RRGGBB" of the colour resolved to RGB.
QString ToHTML(const TColor &self);
bool ReadParam(TColor &self, const QString &ID, const QString &Param, const QString &Value);
bool ReadParam(TColor &self, const QStringList &IDs, const QString &Param, const QString &Value);
void WriteParam(const TColor &self, QStringList &SL, const QString &ID);
void WriteParam(const TColor &self, QStringList &SL, const QString &ID, TColor Default);
} // namespace TColorTypeHelper

namespace TDateTimeTypeHelper {
QString ToDateString(const TDateTime &self);
QString ToDateTimeString(const TDateTime &self);
// "hh:nn:ss", "[days] " in front for 1 to 1000 whole days, ".zzz" after it
// when the milliseconds are not zero.
QString ToTimeString(const TDateTime &self);
TDateTime FromDateString(TDateTime &self, const QString &Text, TDateTime Default);
TDateTime FromDateTimeString(TDateTime &self, const QString &Text, TDateTime Default);
TDateTime FromTimeString(TDateTime &self, const QString &Text, TDateTime Default);
bool InRange(const TDateTime &self, TDateTime Low, TDateTime High);
bool ReadParamDate(TDateTime &self, const QString &ID, const QString &Param, const QString &Value);
bool ReadParamDateTime(TDateTime &self, const QString &ID, const QString &Param,
                       const QString &Value);
bool ReadParamTime(TDateTime &self, const QString &ID, const QString &Param, const QString &Value);
void WriteParamDate(const TDateTime &self, QStringList &SL, const QString &ID);
void WriteParamDateTime(const TDateTime &self, QStringList &SL, const QString &ID);
void WriteParamDateTime(const TDateTime &self, QStringList &SL, const QString &ID,
                        TDateTime Default);
void WriteParamTime(const TDateTime &self, QStringList &SL, const QString &ID);
void WriteParamTime(const TDateTime &self, QStringList &SL, const QString &ID, TDateTime Default);
} // namespace TDateTimeTypeHelper

namespace TFontStylesTypeHelper {
// "[fsBold, fsItalic]"; "[]" for no style.
QString ToString(const TFontStyles &self);
TFontStyles FromString(TFontStyles &self, const QString &Text);
} // namespace TFontStylesTypeHelper

namespace TAlignTypeHelper {
QString ToString(const TAlign &self);
// The alignment named by Text ignoring case; alNone for any other text.
TAlign FromString(TAlign &self, const QString &Text);
} // namespace TAlignTypeHelper

namespace TDoubleTypeHelper {
// Up to 15 significant digits, "," as decimal separator ("1,5", "5E-6").
QString ToString(const double &self);
double FromString(double &self, const QString &Text, double Default);
// Every "." of Text becomes ",".
QString FixDecimalSeparator(const QString &Text);
// Keeps N decimals: a remainder of more than 0.45 of the last digit rounds away
// from zero, a negative value exactly as its positive mirror. N = 0 cuts and
// leaves self unchanged.
double RoundDigits(double &self, int N);
// Exactly N decimals (at most 10).
QString ToStringDigits(const double &self, int N);
bool ReadParam(double &self, const QString &ID, const QString &Param, const QString &Value,
               double Default);
// Rounds self to 6 decimals, then writes it.
void WriteParam(double &self, QStringList &SL, const QString &ID);
void WriteParam(double &self, QStringList &SL, const QString &ID, double Default);
} // namespace TDoubleTypeHelper

namespace TIntegerTypeHelper {
QString ToString(const qint32 &self);
// Decimal, or hexadecimal after "$" or "0x" (up to 8 digits, taken as the 32-bit
// pattern); leading blanks allowed; anything else gives Default.
qint32 FromString(qint32 &self, const QString &Text, qint32 Default);
bool ReadParam(qint32 &self, const QString &ID, const QString &Param, const QString &Value,
               qint32 Default);
void WriteParam(const qint32 &self, QStringList &SL, const QString &ID);
void WriteParam(const qint32 &self, QStringList &SL, const QString &ID, qint32 Default);
} // namespace TIntegerTypeHelper

namespace TInt64TypeHelper {
QString ToString(const qint64 &self);
qint64 FromString(qint64 &self, const QString &Text, qint64 Default);
bool ReadParam(qint64 &self, const QString &ID, const QString &Param, const QString &Value,
               qint64 Default);
void WriteParam(const qint64 &self, QStringList &SL, const QString &ID);
void WriteParam(const qint64 &self, QStringList &SL, const QString &ID, qint64 Default);
} // namespace TInt64TypeHelper

namespace TBytesTypeHelper {
QString ToBase64(const QByteArray &self);
// Raises EBase64Error for a text that is not Base64.
QByteArray FromBase64(QByteArray &self, const QString &Text);
// One zlib stream (RFC 1950, default level), then Base64.
QString ToBase64Compressed(const QByteArray &self);
// Raises EBase64Error or EZDecompressionError.
QByteArray FromBase64Compressed(QByteArray &self, const QString &Text);
} // namespace TBytesTypeHelper

namespace TDurationMsTypeHelper {
QString ToString(const TDurationMs &self);
// self := Seconds x 1000 rounded (ties to even), limited to the 64-bit range.
TDurationMs FromSec(TDurationMs &self, double Seconds);
// self := Ms rounded (ties to even), limited to the 64-bit range; 0 for NaN.
TDurationMs FromMs(TDurationMs &self, double Ms);
// Seconds rounded to 3 decimals; ToSec(Digits): to Digits decimals unless 0.
double ToSec(const TDurationMs &self);
double ToSec(const TDurationMs &self, int Digits);
bool IsUnknown(const TDurationMs &self);
TDurationMs Unknown();
// self := the largest of Values (unchanged for an empty list).
TDurationMs SetMax(TDurationMs &self, const QList<TDurationMs> &Values);
// self := Value - self unless self is Unknown.
TDurationMs SubtractFrom(TDurationMs &self, TDurationMs Value);
// self + Value and self - Value for positions and lengths: Unknown when either
// is Unknown (an end of an unknown start is unknown), otherwise limited to the
// 64-bit range instead of wrapping.
TDurationMs Plus(const TDurationMs &self, TDurationMs Value);
TDurationMs Minus(const TDurationMs &self, TDurationMs Value);
// Default is seconds.
bool ReadParamSec(TDurationMs &self, const QString &ID, const QString &Param, const QString &Value,
                  double Default);
// Default is milliseconds; the line holds seconds with up to 3 decimals.
void WriteParamSec(const TDurationMs &self, QStringList &SL, const QString &ID, double Default);
} // namespace TDurationMsTypeHelper

// ---------------------------------------------------------------------------
// Conversion helpers: cuts, comparisons, lists of texts, size texts, variants,
// the wave-format record and event adapters. Positions are 0-based unless said
// otherwise; no cut raises for an empty text or a position outside it.

// Raised by RegExReplace for a pattern that is no valid regular expression.
TALLYVOX_DECLARE_EXCEPTION(ERegularExpressionError, Exception)

namespace TStringTypeHelper {
qsizetype Length(const QString &self);
// The first, the last N characters (the whole text when shorter).
QString Left(const QString &self, qsizetype N);
QString Right(const QString &self, qsizetype N);
QString Substring(const QString &self, qsizetype Index, qsizetype Count);
QString CopyFrom(const QString &self, qsizetype Index);
// From the 1-based position From to the 1-based position To, both included.
QString CopyRange(const QString &self, qsizetype From, qsizetype To);
// -1 when Sub is absent or empty.
qsizetype IndexOf(const QString &self, const QString &Sub);
// Without CaseSensitive both texts are lower-cased by the user's locale first.
// An empty Sub is never contained.
bool Contains(const QString &self, const QString &Sub, bool CaseSensitive = false);
// Character by character, IgnoreCase folding the ASCII letters only; false
// when either text is empty.
bool StartsWith(const QString &self, const QString &Value, bool IgnoreCase = false);
// Locale-aware and case-sensitive; false for an empty Value.
bool EndsWith(const QString &self, const QString &Value);
// Locale-aware; with IgnoreCase an empty Value ends every text.
bool EndsWith(const QString &self, const QString &Value, bool IgnoreCase);
// SameText with one of Values.
bool InArray(const QString &self, const QStringList &Values);
// -1, 0 or 1 over the first min(lengths) characters, locale-aware; an empty
// text is before every other.
int CompareStart(const QString &self, const QString &Value, bool IgnoreCase = false);
// Dotted version texts compared number by number over the shorter one's
// positions: 1.10 > 1.9, and 1.2 equals 1.2.5.
int CompareVersion(const QString &self, const QString &Value);
// Cased by the user's locale.
QString ToLower(const QString &self);
QString ToUpper(const QString &self);
QString Capitalize(const QString &self);
// Every Old replaced by New, case-sensitive, left to right without rescanning.
QString Replace(const QString &self, const QString &Old, const QString &New);
// Every non-empty match of the Perl-compatible Pattern replaced by Replacement
// (taken literally). Raises ERegularExpressionError for an invalid pattern.
QString RegExReplace(const QString &self, const QString &Pattern, const QString &Replacement);
// Ch + the text unquoted + Ch, so a quoted text keeps one pair.
QString Quote(const QString &self, QChar Ch);
// Without a leading Ch, then without a trailing Ch.
QString Unquote(const QString &self, QChar Ch);
// The first and last MaxLength / 2 characters around "..." when longer than MaxLength.
QString Shorten(const QString &self, qsizetype MaxLength);
} // namespace TStringTypeHelper

// Length letters (A..X, some lower case when MixedCase) and digits, the first
// always a letter.
QString RandomText(int Length, bool MixedCase);
QString JoinStrings(const QStringList &Values, const QString &Delim, bool Escape = false);

namespace TStringsTypeHelper {
// self := the pieces of Text between the Delims; Escaped: a backslash before
// Delim keeps it inside the piece. Empty pieces only with KeepEmpty.
QStringList &SplitText(QStringList &self, const QString &Text, const QString &Delim,
                       bool Trim = false, bool KeepEmpty = false, bool Escaped = false);
// The items with Delim between them; Escape writes a Delim inside an item as
// backslash + Delim.
QString JoinText(const QStringList &self, const QString &Delim, bool Escape = false);
bool IsEmpty(const QStringList &self);
// Removes the items that are the empty text (blanks count as text).
void DeleteEmpty(QStringList &self);
void TrimAll(QStringList &self);
void LowerCaseAll(QStringList &self);
// Descending, locale-aware and case-sensitive.
void SortReverse(QStringList &self);
// Text without its final line break.
QString TextNoLastBreak(const QStringList &self);
} // namespace TStringsTypeHelper

namespace TInt64TypeHelper {
// Display texts in the user's locale: grouped whole number; kilobytes and
// megabytes grouped with two decimals.
QString ToStringGrouped(const qint64 &self);
QString ToKBString(const qint64 &self);
QString ToMBString(const qint64 &self);
} // namespace TInt64TypeHelper

// The sign orders A against B for sorting report values: numbers (and dates)
// by value, everything else as text ignoring ASCII case; never raises, a value
// that does not convert counts as equal.
int CompareVariants(const QVariant &A, const QVariant &B);
// True for the kinds CompareVariants compares as numbers (dates included).
bool IsNumericVariant(const QVariant &V);

// The result of comparing two variant values.
enum class TVariantRelationship
{
    vrEqual,
    vrLessThan,
    vrGreaterThan,
    vrNotEqual
};

namespace TVariantRelationshipTypeHelper {
// Less than and not equal -1, greater than 1, equal 0.
int ToCompareResult(const TVariantRelationship &self);
} // namespace TVariantRelationshipTypeHelper

// The audio format record of the wave-file header and the audio back ends.
#pragma pack(push, 1)
struct WAVEFORMATEX
{
    quint16 wFormatTag;
    quint16 nChannels;
    quint32 nSamplesPerSec;
    quint32 nAvgBytesPerSec;
    quint16 nBlockAlign;
    quint16 wBitsPerSample;
    quint16 cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

namespace TWaveFormatTypeHelper {
void Clear(WAVEFORMATEX &self);
// PCM with the given layout; the block size and byte rate follow.
void Init(WAVEFORMATEX &self, quint16 Channels, quint16 BitsPerSample, quint32 SampleRate);
void Update(WAVEFORMATEX &self);
// Same channels, sample rate and bits per sample.
bool SameFormat(const WAVEFORMATEX &self, const WAVEFORMATEX &Other);
// 0 without a byte rate.
double BytesToMs(const WAVEFORMATEX &self, qint64 Bytes);
qint64 BytesToMsInt(const WAVEFORMATEX &self, qint64 Bytes);
// Cut down to whole blocks; unchanged without a block size.
qint64 AlignBytes(const WAVEFORMATEX &self, qint64 Bytes);
// 0 without a block size.
qint64 MsToBytes(const WAVEFORMATEX &self, double Ms);
// Count bytes of silence: 128 for 8-bit samples, else 0.
void FillSilence(const WAVEFORMATEX &self, void *Buffer, qint64 Count);
// "Channels: 2, Bitrate: 16, SampleRate: 44100" (the middle number is the bits per sample).
QString ToString(const WAVEFORMATEX &self);
} // namespace TWaveFormatTypeHelper

// The handler type of notify events (the same alias as the worker threads use).
using TNotifyEvent = std::function<void(QObject *Sender)>;

// Holds a callable for a notify event; its owner frees it.
class TNotifyEventWrapper : public QObject
{
public:
    TNotifyEventWrapper(QObject *Owner, TNotifyEvent Proc);
    void Event(QObject *Sender);

private:
    TNotifyEvent FProc;
};

// A notify-event handler that calls Proc with the sender for as long as Owner
// lives (a call after that does nothing).
TNotifyEvent MakeNotifyEvent(QObject *Owner, TNotifyEvent Proc);

// Empties the variable first, then frees the object it held.
template <typename T> void FreeObject(T *&Obj)
{
    T *object = Obj;
    Obj = nullptr;
    delete object;
}

// One line for a developer watching the program: written to stderr.
void DebugOutput(const QString &Text);
