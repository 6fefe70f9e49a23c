/*
 * Spells out integers in words, transliterates Cyrillic letters to Latin, and asks web services
 * for spelling corrections and translations. NumberToText works up from the lowest group of three
 * digits, putting the words of each higher group and its scale word in front. Both translation
 * calls run through TranslateLines, which sends one request a line through the function it is
 * given and then cleans up the answer. Requests block the caller in a local event loop. The
 * service endpoints are the one changeable state shared between calls; they are guarded by a
 * mutex, and an empty endpoint means no request is made.
 */
#include "core/Text_Functions.h"

#include "core/FormatSettings.h"
#include "core/Format_Functions.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

#include <array>
#include <mutex>

namespace {

// --- number words -------------------------------------------------------------------------

constexpr const char *UnitKeys[] = {
    "",         "One",     "Two",     "Three",     "Four",     "Five",     "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",   "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};
// Indexed by the tens digit. The first three stay empty because NumberWord takes everything up to
// 20 from UnitKeys.
constexpr const char *TenKeys[] = {"",      "",      "",        "Thirty", "Forty",
                                   "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
constexpr const char *HundredKeys[] = {
    "",           "Hundred",      "TwoHundred",   "TreeHundred", "FourHundred", "FiveHundred",
    "SixHundred", "SevenHundred", "EightHundred", "NineHundred"};
// The scale word of each group above the ones, from the thousands on.
constexpr const char *ScaleKeys[] = {"Thouthand",  "Million",     "Billion",
                                     "Trillion",   "Quadrillion", "Quintillion",
                                     "Sextillion", "Septillion",  "Octillion"};

QString Word(const char *key)
{
    return Hooks::GetVar(QStringLiteral("Number.") + QLatin1String(key));
}

// The word of one number of the tables (0 gives the empty word).
QString NumberWord(int n, bool feminine)
{
    if (n == 0)
        return QString();
    // Only 1 and 2 have a feminine form of their own; for other numbers the flag changes nothing.
    if (feminine && (n == 1 || n == 2))
        return Word(n == 1 ? "One.F" : "Two.F");
    if (n <= 20)
        return Word(UnitKeys[n]);
    // From here on n has to be a round ten or a round hundred: 42 would give the word for 40
    // alone. GroupWords splits numbers so that this holds.
    if (n < 100)
        return Word(TenKeys[n / 10]);
    return Word(HundredKeys[n / 100]);
}

// The words of a group 0 .. 999.
QString GroupWords(int n, bool feminine)
{
    // Numbers that are a single word. Zero lands here too and gives an empty string, which
    // NumberToText relies on.
    if (n <= 20 || (n < 100 && n % 10 == 0) || (n < 1000 && n % 100 == 0))
        return NumberWord(n, feminine);
    // 42 is split into 42 / 10 * 10 = 40 and 42 % 10 = 2. Only the last part takes the gender.
    if (n < 100)
        return NumberWord(n / 10 * 10, false) + u' ' + NumberWord(n % 10, feminine);
    // 342 gives the word for 300 and then the words of 42. The rest is never 0 here, as round
    // hundreds were answered above, so no trailing blank appears.
    return NumberWord(n / 100 * 100, false) + u' ' + GroupWords(n % 100, feminine);
}

// The form of a scale word that goes with the group's last two digits.
QString ScaleWord(int group, int n)
{
    const QString key = QLatin1String(ScaleKeys[group - 1]);
    // The teens have to be tested first: 112 has tens 1 and takes ".Gen.Pl" although its last
    // digit is 2, while 122 takes ".Gen" and 121 the plain form. A last digit of 0 or of 5 to 9
    // takes ".Gen.Pl".
    const int tens = n / 10 % 10, ones = n % 10;
    const char *suffix = tens == 1                ? ".Gen.Pl"
                         : ones == 1              ? ""
                         : ones >= 2 && ones <= 4 ? ".Gen"
                                                  : ".Gen.Pl";
    return Hooks::GetVar(QStringLiteral("Number.") + key + QLatin1String(suffix));
}

// --- transliteration ----------------------------------------------------------------------

struct TTranslitLetter
{
    char16_t Letter;
    const char *Latin;
};
// Capitals only; TranslitMap derives the small letters, so a new letter needs one entry.
constexpr TTranslitLetter TranslitTable[] = {
    {u'А', "A"},  {u'Б', "B"}, {u'В', "V"}, {u'Г', "G"},  {u'Д', "D"},  {u'Е', "E"},   {u'Ё', "E"},
    {u'Ж', "ZH"}, {u'З', "Z"}, {u'И', "I"}, {u'Й', "Y"},  {u'К', "K"},  {u'Л', "L"},   {u'М', "M"},
    {u'Н', "N"},  {u'О', "O"}, {u'П', "P"}, {u'Р', "R"},  {u'С', "S"},  {u'Т', "T"},   {u'У', "U"},
    {u'Ф', "F"},  {u'Х', "H"}, {u'Ц', "C"}, {u'Ч', "CH"}, {u'Ш', "SH"}, {u'Щ', "SH'"}, {u'Ь', "'"},
    {u'Ы', "I"},  {u'Ъ', "'"}, {u'Э', "E"}, {u'Ю', "YU"}, {u'Я', "YA"}};

// Both cases of every letter of the table.
const QHash<char16_t, QString> &TranslitMap()
{
    static const QHash<char16_t, QString> map = [] {
        QHash<char16_t, QString> m;
        for (const TTranslitLetter &l : TranslitTable) {
            const QString latin = QLatin1String(l.Latin);
            m.insert(l.Letter, latin);
            // The whole Latin text changes case with the letter: "Ж" gives "ZH" and "ж" gives
            // "zh".
            m.insert(QChar(l.Letter).toLower().unicode(), latin.toLower());
        }
        return m;
    }();
    return map;
}

// --- web services -------------------------------------------------------------------------

constexpr int RequestTimeoutMs = 30000;
constexpr char TranslateAPIUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:96.0) Gecko/20100101 Firefox/96.0";

// Guards gEndpoints, which is reached only through Endpoints() and SetEndpoints().
std::mutex gEndpointsMutex;
TTextServiceEndpoints gEndpoints;

// One GET asking for UTF-8; true with the body when the answer is status 200.
bool HttpGet(const QString &url, QByteArray &body, const QByteArray &userAgent = QByteArray())
{
    QNetworkAccessManager manager;
    // Strict parsing repairs nothing, so callers must percent-encode every variable part, as they
    // do with Encoded().
    QNetworkRequest request(QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode));
    request.setRawHeader("Accept-Charset", "utf-8");
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // A stalled transfer is aborted after this time, which also emits finished and so ends the
    // loop below.
    request.setTransferTimeout(RequestTimeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // quit. While it runs, user input is held back, but timers and other events are still
    // delivered, so other code of this thread can run before the call returns.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Without any HTTP answer the attribute is invalid and reads as 0, which counts as failure.
    // The body is filled in whatever the status is.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    body = reply->readAll();
    delete reply;
    return status == 200;
}

QByteArray Encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    // Takes off control characters as well as blanks, being everything up to U+0020. A no-break
    // space, which HtmlDecode can produce, stays.
    while (end > 0 && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.left(end);
}

// Character references and the named entities of XML and HTML 4's Latin-1 basics.
QString HtmlDecode(const QString &text)
{
    static const QHash<QString, QString> named = {{"amp", "&"},  {"lt", "<"},
                                                  {"gt", ">"},   {"quot", "\""},
                                                  {"apos", "'"}, {"nbsp", QString(QChar(0xA0))}};
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype semicolon = text.at(i) == u'&' ? text.indexOf(u';', i + 1) : -1;
        // Needs at least one character between "&" and ";" and at most nine, enough for
        // "#x10FFFF". A bare "&" far from any semicolon is thus left as text.
        if (semicolon > i + 1 && semicolon - i <= 10) {
            const QString name = text.mid(i + 1, semicolon - i - 1);
            bool ok = false;
            char32_t code = 0;
            // "#39" is read as decimal from its second character and "#x27" as hexadecimal from
            // its third; both give 39, the apostrophe.
            if (name.startsWith(u'#'))
                code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                           ? name.mid(2).toUInt(&ok, 16)
                           : name.mid(1).toUInt(&ok, 10);
            // Zero, values past the last code point and digits that don't parse fall through and
            // are copied as they stand.
            if (ok && code > 0 && code <= 0x10FFFF) {
                out += QString::fromUcs4(&code, 1);
                // Goes on behind the semicolon, so the result is not decoded again: "&amp;lt;"
                // becomes "&lt;" and not "<".
                i = semicolon + 1;
                continue;
            }
            if (named.contains(name)) {
                out += named.value(name);
                i = semicolon + 1;
                continue;
            }
        }
        out += text.at(i++);
    }
    return out;
}

// Undoes the protection of "!", "+" and "-" and the blanks that translation
// puts into format specifiers and before punctuation.
QString Repair(QString line)
{
    static const std::array<std::pair<const char *, const char *>, 8> replacements = {{
        {"(!)", "!"},
        {"(!!)", "+"},
        {"(!!!)", "-"},
        {"% d", " %d"},
        {"% s", " %s"},
        {" .", "."},
        {" !", "!"},
        {" ,", ","},
    }};
    // The order counts: "(!)" has to become "!" before the blank in front of "!" is removed, so
    // that "Stop (!)" ends as "Stop!".
    for (const auto &[from, to] : replacements)
        line.replace(QLatin1String(from), QLatin1String(to));
    return line;
}

QStringList Lines(const QString &text)
{
    QStringList lines;
    TStringsTypeHelper::SetText(lines, text);
    return lines;
}

// The name of the first member of a JSON object text (member order matters
// here, and QJsonObject does not keep it).
QString FirstMemberName(const QByteArray &json)
{
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < json.size() && QChar::isSpace(static_cast<uchar>(json.at(i))))
            ++i;
    };
    skipBlanks();
    // Each test also steps over the character it accepts. Text that is no object, or an empty
    // object, gives an empty name.
    if (i >= json.size() || json.at(i++) != '{')
        return QString();
    skipBlanks();
    if (i >= json.size() || json.at(i++) != '"')
        return QString();
    const qsizetype begin = i;
    // A backslash takes the next byte with it, so an escaped quote doesn't end the name. The step
    // of 2 can pass the end of cut-off text, hence the qMin below. Escapes are returned undecoded.
    while (i < json.size() && json.at(i) != '"')
        i += json.at(i) == '\\' ? 2 : 1;
    return QString::fromUtf8(json.mid(begin, qMin(i, json.size()) - begin));
}

QString TranslateFree(const QString &endpoint, const QString &line, const QString &FromLang,
                      const QString &ToLang, bool &answered)
{
    QByteArray body;
    const QString url = endpoint +
                        QStringLiteral("/translate_a/single?ie=UTF-8&oe=UTF-8&client=gtx&sl=") +
                        QString::fromLatin1(Encoded(FromLang)) + QStringLiteral("&tl=") +
                        QString::fromLatin1(Encoded(ToLang)) + QStringLiteral("&dt=t&q=") +
                        QString::fromLatin1(Encoded(line));
    answered = HttpGet(url, body);
    if (!answered)
        return QString();
    // The translation is the first element of the first element of the first array. An answer of
    // another shape gives an empty string with answered still true, so the line stays in the
    // result as a blank one.
    const QJsonValue first = QJsonDocument::fromJson(body).array().at(0).toArray().at(0);
    return first.toArray().at(0).toString();
}

QString TranslateKeyed(const QString &endpoint, const QString &source, const QString &FromLang,
                       const QString &ToLang, const QString &APIKey, bool &answered)
{
    QString line = source;
    // "!" has to go first, because the marks for "+" and "-" contain it themselves: "a+b!" becomes
    // "a+b(!)" and then "a(!!)b(!)". Repair turns the marks back.
    line.replace(u'!', QLatin1String("(!)"));
    line.replace(u'+', QLatin1String("(!!)"));
    line.replace(u'-', QLatin1String("(!!!)"));
    QByteArray body;
    const QString url = endpoint + QStringLiteral("/language/translate/v2?key=") +
                        QString::fromLatin1(Encoded(APIKey)) + QStringLiteral("&source=") +
                        QString::fromLatin1(Encoded(FromLang)) + QStringLiteral("&target=") +
                        QString::fromLatin1(Encoded(ToLang)) + QStringLiteral("&q=") +
                        QString::fromLatin1(Encoded(line));
    answered = HttpGet(url, body, TranslateAPIUserAgent);
    if (!answered)
        return QString();
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // An error that arrives with status 200 is returned as if it were the translation, so the
    // caller sees its text in place of the line.
    if (FirstMemberName(body) == QLatin1String("error")) {
        const QJsonObject error = answer.value(QLatin1String("error")).toObject();
        // The code goes through QVariant because toString() of a JSON number would be empty.
        return Format(QStringLiteral("Error Code %s message %s"),
                      {error.value(QLatin1String("code")).toVariant().toString(),
                       error.value(QLatin1String("message")).toString()});
    }
    return answer.value(QLatin1String("data"))
        .toObject()
        .value(QLatin1String("translations"))
        .toArray()
        .at(0)
        .toObject()
        .value(QLatin1String("translatedText"))
        .toString();
}

using TLineTranslator = QString (*)(const QString &endpoint, const QString &line,
                                    const QString &FromLang, const QString &ToLang,
                                    const QString &APIKey, bool &answered);

QString TranslateLines(const QString &endpoint, const QString &Text, const QString &FromLang,
                       const QString &ToLang, const QString &APIKey, TLineTranslator translator)
{
    if (endpoint.isEmpty())
        return QString();
    QStringList result;
    for (const QString &line : Lines(Text)) {
        // Set by the translator. A line whose request fails adds nothing, so the result can have
        // fewer lines than Text.
        bool answered = false;
        const QString translated = translator(endpoint, line, FromLang, ToLang, APIKey, answered);
        // References are decoded before Repair runs, so that marks and blanks written as
        // references are found too; trimming comes last, as the steps before it can leave blanks
        // at the end.
        if (answered)
            result << TrimRight(Repair(HtmlDecode(translated)));
    }
    return TrimRight(result.join(u'\n'));
}

} // namespace

QString TUText::NumberToText(qint64 ANumber, bool ACapitalize)
{
    // Needs its own word, since a zero group adds none and the text would come out empty.
    if (ANumber == 0)
        return Hooks::GetVar(QStringLiteral("Number.Zero"));
    // Subtracting as unsigned also works for the smallest qint64, whose magnitude of 2^63 does not
    // fit the signed type.
    quint64 magnitude = ANumber < 0 ? quint64(0) - quint64(ANumber) : quint64(ANumber);
    // Empty when the last three digits are 0, so 5000 ends with its scale word and no blank after
    // it.
    QString text = GroupWords(static_cast<int>(magnitude % 1000), false);
    magnitude /= 1000;
    // A 64-bit magnitude has at most six groups above the ones, which keeps group within
    // ScaleKeys.
    for (int group = 1; magnitude > 0; ++group, magnitude /= 1000) {
        const int n = static_cast<int>(magnitude % 1000);
        // An empty group gets no scale word either: 1000005 is the words for one million and for
        // five.
        if (n == 0)
            continue;
        // Only the thousands are feminine: in 2002000 the lower group takes "Two.F" and the
        // millions take "Two".
        QString words = GroupWords(n, group == 1) + u' ' + ScaleWord(group, n);
        if (!text.isEmpty())
            words += u' ' + text;
        text = words;
    }
    const QLocale locale = UserLocale();
    // All of it is lowered first, so the case of the stored words doesn't matter and at most the
    // first letter ends up a capital.
    text = locale.toLower(text);
    if (ACapitalize && !text.isEmpty())
        text = locale.toUpper(text.left(1)) + text.mid(1);
    return text;
}

QString TUText::Translit(const QString &Text)
{
    const QHash<char16_t, QString> &map = TranslitMap();
    QString out;
    // Only a lower estimate, as some letters become two or three characters.
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const auto it = map.constFind(c.unicode());
        if (it != map.constEnd())
            out += *it;
        else
            out += c;
    }
    return out;
}

// Fills Corrections with the first suggestion for each word. False means no endpoint, a failed
// request or nothing to correct; in the first two cases Corrections keeps its old content.
bool TUText::Spell(const QString &Text, QHash<QString, QString> &Corrections)
{
    const QString endpoint = Endpoints().Spell;
    if (endpoint.isEmpty())
        return false;
    QByteArray body;
    if (!HttpGet(endpoint + QStringLiteral("/services/spellservice/checkText?text=") +
                     QString::fromLatin1(Encoded(Text)),
                 body))
        return false;
    Corrections.clear();
    QXmlStreamReader xml(body);
    // Depth 1 is the document element, 2 its children, 3 their "word" and "s".
    int depth = 0;
    QString word, suggestion;
    bool hasSuggestion = false;
    // Malformed XML ends the loop as well, and the corrections found up to there are kept.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                word.clear();
                hasSuggestion = false;
            } else if (depth == 3 && xml.name() == QLatin1String("word")) {
                word = xml.readElementText();
                // readElementText() has consumed the end tag, so the EndElement branch won't see
                // it and the depth is put back here.
                --depth;
            } else if (depth == 3 && xml.name() == QLatin1String("s")) {
                const QString s = xml.readElementText();
                --depth;
                // The first "s" wins: a word followed by "b" and "c" is corrected to "b".
                if (!hasSuggestion)
                    suggestion = s;
                hasSuggestion = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Stored when the entry closes, when both word and suggestion are known. An entry
            // without a suggestion is passed over, and a repeated word keeps its first correction.
            if (depth == 2 && hasSuggestion && !Corrections.contains(word))
                Corrections.insert(word, suggestion);
            --depth;
        }
    }
    return !Corrections.isEmpty();
}

QString TUText::Translate(const QString &Text, const QString &FromLang, const QString &ToLang,
                          const QString &APIKey)
{
    if (!APIKey.isEmpty())
        return TranslateAPI(Text, FromLang, ToLang, APIKey);
    // The lambda drops the unused key so that TranslateFree fits TLineTranslator; it captures
    // nothing, as it has to convert to a plain function pointer.
    return TranslateLines(Endpoints().Translate, Text, FromLang, ToLang, APIKey,
                          [](const QString &endpoint, const QString &line, const QString &from,
                             const QString &to, const QString &, bool &answered) {
                              return TranslateFree(endpoint, line, from, to, answered);
                          });
}

QString TUText::TranslateAPI(const QString &Text, const QString &FromLang, const QString &ToLang,
                             const QString &APIKey)
{
    return TranslateLines(Endpoints().TranslateAPI, Text, FromLang, ToLang, APIKey,
                          &TranslateKeyed);
}

TTextServiceEndpoints TUText::Endpoints()
{
    std::lock_guard lock(gEndpointsMutex);
    // Returns a copy made under the lock, so that no request runs while the mutex is held.
    return gEndpoints;
}

void TUText::SetEndpoints(const TTextServiceEndpoints &Value)
{
    std::lock_guard lock(gEndpointsMutex);
    // Applies from the next call on; a translation already running keeps the endpoint it started
    // with for its remaining lines.
    gEndpoints = Value;
}
