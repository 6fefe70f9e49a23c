/*
 * These tests pin down how TUText spells numbers, transliterates Cyrillic, and asks web services
 * for spelling and translation. The number and service fixtures install process-wide state (a
 * locale, a word lookup, endpoints) before each test and take it away afterwards, since other
 * tests here expect the bare defaults. The service tests queue canned answers on a local HTTP
 * server, make the call, then check both the returned text and the request the server recorded.
 * Answers go out in queue order, so they must be queued before the call that uses them.
 */
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Text_Functions.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

#include <limits>

namespace {

// The Russian number words as the language files give them.
const QHash<QString, QString> &RussianWords()
{
    static const QHash<QString, QString> words = {
        {"Number.Zero", "Ноль"},
        {"Number.One", "один"},
        {"Number.Two", "два"},
        {"Number.Three", "три"},
        {"Number.Four", "четыре"},
        {"Number.Five", "пять"},
        {"Number.Six", "шесть"},
        {"Number.Seven", "семь"},
        {"Number.Eight", "восемь"},
        {"Number.Nine", "девять"},
        {"Number.Ten", "десять"},
        {"Number.Eleven", "одиннадцать"},
        {"Number.Fifteen", "пятнадцать"},
        {"Number.Twenty", "двадцать"},
        {"Number.One.F", "одна"},
        {"Number.Two.F", "две"},
        {"Number.Ninety", "девяносто"},
        {"Number.Hundred", "сто"},
        {"Number.TwoHundred", "двести"},
        {"Number.TreeHundred", "триста"},
        {"Number.NineHundred", "девятьсот"},
        {"Number.Thouthand", "тысяча"},
        {"Number.Thouthand.Gen", "тысячи"},
        {"Number.Thouthand.Gen.Pl", "тысяч"},
        {"Number.Million", "миллион"},
        {"Number.Million.Gen", "миллиона"},
        {"Number.Million.Gen.Pl", "миллионов"},
    };
    return words;
}

QString RussianLookup(const QString &key)
{
    // An unknown key comes back as itself, so a word missing from the table shows up in the result
    // as its key instead of vanishing.
    return RussianWords().value(key, key);
}

class NumberToTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
        Hooks::SetTextLookup(&RussianLookup);
    }
    void TearDown() override
    {
        // Without this reset, a later test in the same process that expects bare keys would get
        // Russian words.
        Hooks::SetTextLookup(nullptr);
        ResetUserLocale();
    }
};

} // namespace

TEST_F(NumberToTextTest, GroupsTakeTheGrammaticalFormsOfTheirScaleWord)
{
    // The last digits of a group choose the form of its scale word, and thousands take feminine
    // numerals. 21000 is the group 21: "двадцать", then "одна" from "Number.One.F", then the
    // singular "тысяча". 11000 also ends in 1 but takes the plural "тысяч". The sign is not
    // spoken, so -5 gives "пять".
    const struct
    {
        qint64 Number;
        bool Capitalize;
        const char *Expected;
    } cases[] = {
        {0, false, "Ноль"}, // the text of "Number.Zero" unchanged
        {0, true, "Ноль"},
        {1, false, "один"},
        {20, false, "двадцать"},
        {99, false, "девяносто девять"},
        {105, false, "сто пять"},
        {110, false, "сто десять"},
        {215, false, "двести пятнадцать"},
        {300, false, "триста"},
        {1000, false, "одна тысяча"},
        {2000, false, "две тысячи"},
        {5000, false, "пять тысяч"},
        {11000, false, "одиннадцать тысяч"},
        {21000, false, "двадцать одна тысяча"},
        {1000000, false, "один миллион"},
        {1000005, false, "один миллион пять"},
        {2001002, false, "два миллиона одна тысяча два"},
        {215, true, "Двести пятнадцать"},
        {-5, false, "пять"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUText::NumberToText(c.Number, c.Capitalize), QString::fromUtf8(c.Expected))
            << c.Number;
}

TEST_F(NumberToTextTest, TheLargestMagnitudesHaveWords)
{
    // The most negative number has no positive counterpart; its words are
    // those of its magnitude, with scale keys up to the quintillions.
    const QString text = TUText::NumberToText(std::numeric_limits<qint64>::min(), false);
    // The magnitude is 9223372036854775808: nine quintillions at the front, eight at the end. The
    // table has no quintillion word, so the lookup returns the key, which then appears in lower
    // case.
    EXPECT_TRUE(text.startsWith("девять number.quintillion.gen.pl")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("восемь")) << text.toStdString();
}

TEST(NumberToText, WithoutALanguageTheWordsAreTheLowerCasedKeys)
{
    EXPECT_EQ(TUText::NumberToText(21, false), "number.twenty number.one");
    EXPECT_EQ(TUText::NumberToText(3000, true), "Number.three number.thouthand.gen");
    // Zero skips the lower-casing that other words get: a lower-cased key with its first letter
    // raised would read "Number.zero".
    EXPECT_EQ(TUText::NumberToText(0, true), "Number.Zero");
}

TEST(Translit, CyrillicLettersBecomeLatinInTheirCase)
{
    // One capital letter may become several, all of them capitals: "Ю" gives "YU", so "Юлия"
    // starts with "YUl". The hard sign becomes an apostrophe, and letters outside Cyrillic, such
    // as "ä", pass through.
    const struct
    {
        const char *Text;
        const char *Expected;
    } cases[] = {
        {"Щука", "SH'uka"},         {"ЖЁЛТЫЙ", "ZHELTIY"},      {"объём", "ob'em"},
        {"Юлия Цой", "YUliya Coy"}, {"abc 123 ä", "abc 123 ä"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUText::Translit(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected))
            << c.Text;
}

namespace {

// A web server on 127.0.0.1 that answers each request with the next canned
// answer and keeps what was asked.
class TLocalServer : public QObject
{
public:
    struct TAnswer
    {
        int Status;
        QByteArray Body;
    };

    TLocalServer()
    {
        // With no port given, the system picks a free one, which is why Endpoint() has to ask the
        // server for it.
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained each
            // time.
            while (QTcpSocket *socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        });
    }

    QString Endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort());
    }

    QList<TAnswer> Answers;
    QList<QByteArray> Requests; // the request line and headers of each request

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        // A request may arrive in pieces, each with its own readyRead. Nothing is answered until
        // the blank line that ends the headers is in this socket's buffer.
        if (!buffer.contains("\r\n\r\n"))
            return;
        Requests << buffer;
        // A request beyond the queued answers gets an empty 404, so the caller sees a failure and
        // is not left waiting.
        const TAnswer answer = Answers.isEmpty() ? TAnswer{404, {}} : Answers.takeFirst();
        socket->write("HTTP/1.1 " + QByteArray::number(answer.Status) +
                      " X\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                      answer.Body);
        // Closing is deferred until the pending answer has been written out.
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffers;
};

class TextServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All three services share one server, so only the path of a request tells which was
        // called.
        TUText::SetEndpoints({Server.Endpoint(), Server.Endpoint(), Server.Endpoint()});
    }
    void TearDown() override { TUText::SetEndpoints({}); }

    // The request target of request i.
    QString Target(int i) const
    {
        // If request i was never made, value() yields empty bytes and the target is an empty
        // string, which fails the comparison without a crash.
        const QByteArray line = Server.Requests.value(i).split('\r').first();
        return QString::fromUtf8(line.split(' ').value(1));
    }

    TLocalServer Server;
};

} // namespace

TEST(TextServices, WithoutEndpointsNoRequestIsMade)
{
    TLocalServer server;
    // A call that fails must keep existing entries, whereas a successful one replaces them all.
    QHash<QString, QString> corrections{{"kept", "value"}};
    EXPECT_FALSE(TUText::Spell("тест", corrections));
    EXPECT_EQ(corrections.value("kept"), "value");
    EXPECT_EQ(TUText::Translate("line", "ru", "en", {}), "");
    EXPECT_EQ(TUText::TranslateAPI("line", "ru", "en", "key"), "");
    EXPECT_TRUE(server.Requests.isEmpty());
}

TEST_F(TextServicesTest, SpellReadsTheFirstSuggestionOfEachWord)
{
    // "превет" comes twice and its first suggestion, "привет", wins over both "пребыл" and the
    // later "другое". "мир" has no suggestion and so gets no entry.
    Server.Answers << TLocalServer::TAnswer{
        200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><ArrayOfSpellError>"
             "<SpellError code=\"1\"><word>превет</word><s>привет</s><s>пребыл</s></SpellError>"
             "<SpellError code=\"1\"><word>мир</word></SpellError>"
             "<SpellError code=\"1\"><word>превет</word><s>другое</s></SpellError>"
             "</ArrayOfSpellError>"};
    QHash<QString, QString> corrections{{"old", "entry"}};
    ASSERT_TRUE(TUText::Spell("превет мир", corrections));
    EXPECT_EQ(corrections, (QHash<QString, QString>{{"превет", "привет"}}));
    EXPECT_EQ(Target(0), "/services/spellservice/checkText?text=%D0%BF%D1%80%D0%B5%D0%B2%D0%B5%D1"
                         "%82%20%D0%BC%D0%B8%D1%80");
    EXPECT_TRUE(Server.Requests.value(0).contains("Accept-Charset: utf-8"));

    // Any other status leaves the corrections alone.
    Server.Answers << TLocalServer::TAnswer{500, "<x/>"};
    EXPECT_FALSE(TUText::Spell("x", corrections));
    EXPECT_EQ(corrections.size(), 1);
}

TEST_F(TextServicesTest, TranslateAsksLineByLineAndRepairsTheAnswers)
{
    // Three lines make three requests. The one answered with 500 is left out, so two lines return.
    // Spaces before punctuation and at the end go, and "&amp;" is decoded. "% d" becomes " %d"
    // with a space in front, hence the two spaces after "Value".
    Server.Answers << TLocalServer::TAnswer{200,
                                            R"([[["Hello , world !  ","Привет, мир!"]],null,"ru"])"}
                   << TLocalServer::TAnswer{500, "{}"}
                   << TLocalServer::TAnswer{200, R"([[["Value % d &amp; % s .","x"]]])"};
    EXPECT_EQ(TUText::Translate("Привет, мир!\nпропал\nзначение", "ru", "en", {}),
              "Hello, world!\nValue  %d &  %s.");
    ASSERT_EQ(Server.Requests.size(), 3);
    EXPECT_EQ(Target(0), "/translate_a/single?ie=UTF-8&oe=UTF-8&client=gtx&sl=ru&tl=en&dt=t&q="
                         "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%2C%20%D0%BC%D0%B8%D1%80%21");
}

TEST_F(TextServicesTest, TheKeyedApiProtectsSignsAndReportsItsErrors)
{
    // A non-empty key selects the other service. Before sending, "!" becomes "(!)", "+" becomes
    // "(!!)" and "-" becomes "(!!!)"; the answer is turned back. The brackets keep the marks
    // distinct, as "(!)" does not occur inside "(!!)".
    Server.Answers << TLocalServer::TAnswer{
        200, R"({"data":{"translations":[{"translatedText":"a(!!)b(!!!)c(!) &lt;ok&gt;"}]}})"};
    EXPECT_EQ(TUText::Translate("a+b-c!", "ru", "en", "K&Y"), "a+b-c! <ok>");
    EXPECT_EQ(Target(0), "/language/translate/v2?key=K%26Y&source=ru&target=en&q=a%28%21%21%29b%28"
                         "%21%21%21%29c%28%21%29");
    EXPECT_TRUE(Server.Requests.value(0).contains(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:96.0) Gecko/20100101 Firefox/96.0"));

    // The HTTP status is 200 here, so the error is found in the body. Its text is returned in
    // place of a translation.
    Server.Answers << TLocalServer::TAnswer{
        200, R"({"error":{"code":400,"message":"API key not valid"},"data":{}})"};
    EXPECT_EQ(TUText::TranslateAPI("x", "ru", "en", "bad"),
              "Error Code 400 message API key not valid");
}
