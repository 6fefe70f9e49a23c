/*
 * Checks the text encryption in OVCrypt against known RC4 results, fixed stored values and round
 * trips. A stored value is the Base64 text of a salt followed by an RC4 ciphertext, whose key is
 * derived from that salt and a pass phrase. Some tests pass the salt and phrase in to get
 * repeatable bytes, others go through the short calls that take the phrase from the environment or
 * the default. StoredBlock takes a value apart by hand, so the layout of the block is checked
 * apart from DecryptText.
 */
#include "core/OVCrypt.h"
#include "core/Exception.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Takes unsigned char because values such as 0xFE would be a narrowing error in a braced list of
// signed char.
QByteArray Bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char c : list)
        out.append(char(c));
    return out;
}

// The block inside a stored value, decrypted without the code under test's
// own block reader, so its length can be checked.
QString StoredBlock(const QString &Stored, const QString &PassPhrase)
{
    const QByteArray raw = QByteArray::fromBase64(Stored.toLatin1());
    const QByteArray salt = raw.left(OVCrypt::kSaltSize);
    // RC4 is its own inverse, so the same call encrypts and decrypts. The key can be derived again
    // because the salt stands unencrypted in front.
    return QString::fromUtf8(
        OVCrypt::RC4(raw.mid(OVCrypt::kSaltSize), OVCrypt::DeriveKey(salt, PassPhrase)));
}

// Computed once with Python (hashlib MD5 of salt + UTF-8 pass phrase as the RC4
// key, a textbook RC4, the block filled with U+0000), not with this code.
struct Vector
{
    QByteArray Salt;
    QString PassPhrase;
    QString Password;
    QString Stored;
};

const Vector kVectors[] = {
    {Bytes({0x01, 0xA2, 0x5F, 0xFE}), "3.1416", QString::fromUtf8("Пароль-1"),
     "AaJf/sTdrzHysw1bTqGInG1ZiHWBd+fWQKb4pYdvumb2kqTnQbj/z57P"},
    {Bytes({0, 0, 0, 0}), "3.1416", "mysql", "AAAAAM7g7b35Dd+YjJ6UWGU0wSOOeHgDKaxITR2YjOp2CkbI"},
};

} // namespace

TEST(OVCrypt, Rc4MatchesTheTextbookVectors)
{
    EXPECT_EQ(OVCrypt::RC4("Plaintext", "Key").toHex().toUpper(), "BBF316E8D940AF0AD3");
    EXPECT_EQ(OVCrypt::RC4("pedia", "Wiki").toHex().toUpper(), "1021BF0420");
    EXPECT_EQ(OVCrypt::RC4("Attack at dawn", "Secret").toHex().toUpper(),
              "45A01F645FC35B383552544B9BF5");
}

TEST(OVCrypt, FixedVectorsDecryptAndEncryptByteForByte)
{
    for (const Vector &v : kVectors) {
        SCOPED_TRACE(v.Stored.toStdString());
        EXPECT_EQ(OVCrypt::DecryptText(v.Stored, v.PassPhrase), v.Password);
        // Passing the salt in makes the result repeatable, so the whole text can be compared.
        EXPECT_EQ(OVCrypt::EncryptText(v.Password, v.PassPhrase, v.Salt), v.Stored);
        EXPECT_NE(OVCrypt::DecryptText(v.Stored, "3.1415"), v.Password);
    }
}

TEST(OVCrypt, EnvironmentReplacesTheDefaultPassPhrase)
{
    EXPECT_TRUE(QRegularExpression(R"(^\d\.\d{4}$)")
                    .match(QString::fromLatin1(OVCrypt::kDefaultPassPhrase))
                    .hasMatch());
    {
        // The inner block ends this object's life before the next one sets the same variable.
        const testutil::ScopedEnv phrase(OVCrypt::kPassPhraseVariable, "3.1416");
        EXPECT_EQ(OVCrypt::PassPhrase(), "3.1416");
        EXPECT_EQ(DecryptText(kVectors[0].Stored), kVectors[0].Password);
    }
    const testutil::ScopedEnv none(OVCrypt::kPassPhraseVariable, "");
    EXPECT_NE(DecryptText(kVectors[0].Stored), kVectors[0].Password);
}

TEST(OVCrypt, SaltedRoundTrips)
{
    // The lengths 31 and 32 lie on either side of the point where filling stops. The emoji takes
    // two UTF-16 units, and the other non-ASCII texts need more UTF-8 bytes than characters.
    const QString passwords[] = {
        "x",
        "secret",
        QString::fromUtf8("Größe Ключ 密码"),
        QString::fromUtf8("emoji \U0001F600 in it"),
        QString(31, u'a'),
        QString(32, u'b'),
        QString(300, u'c'),
        "with = and | and [brackets]",
    };
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const QString first = EncryptText(password);
        const QString second = EncryptText(password);
        // Each call must use a new salt, or equal passwords would show as equal stored texts.
        EXPECT_NE(first, second);
        EXPECT_EQ(DecryptText(first), password);
        EXPECT_EQ(DecryptText(second), password);
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9+/]+=*$").match(first).hasMatch());
    }
}

TEST(OVCrypt, ShortPasswordsAreFilledToThirtyTwoCharacters)
{
    // The block is one length character plus the password, filled up to 32: 5 gives 6 and is
    // filled to 32, 31 gives exactly 32, and 40 gives 41 with no filler.
    const struct
    {
        qsizetype Length;
        qsizetype BlockChars;
    } cases[] = {{1, 32}, {5, 32}, {31, 32}, {32, 33}, {40, 41}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Length);
        const QString stored = EncryptText(QString(c.Length, u'p'));
        const QString block = StoredBlock(stored, OVCrypt::PassPhrase());
        EXPECT_EQ(block.size(), c.BlockChars);
        EXPECT_EQ(block.at(0).unicode(), c.Length);
        // Sizes in bytes and characters agree only because the length codes, the letter p and
        // U+0000 each take one UTF-8 byte.
        EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(),
                  OVCrypt::kSaltSize + c.BlockChars);
    }
}

TEST(OVCrypt, EmptyAndUnreadableTextsGiveTheEmptyText)
{
    EXPECT_EQ(EncryptText(""), "");
    // QByteArray::fromBase64 skips foreign characters by default, so refusing the embedded space
    // takes a stricter check. An empty password is also stored as the empty text, so a caller
    // can't tell it from a failed read.
    const QString unreadable[] = {
        "",
        "AAAAAA==", // a salt and nothing after it
        "AQID",     // three bytes
        "not base64!",
        "AAAA AAAA",
        QString::fromUtf8("Пароль"),
        "AAAAAM7g7b35Dd+YjJ6UWGU0wSOOeHgDKaxITR2YjOp2CkbI=", // bad padding
    };
    for (const QString &text : unreadable)
        EXPECT_EQ(DecryptText(text), "") << text.toStdString();
}

TEST(OVCrypt, TooLongTextIsRefused)
{
    // The length is kept in one UTF-16 unit, and 0xD800 is the first surrogate code, which can't
    // stand alone in UTF-8. That leaves 0xD7FF, or 55295, as the longest password.
    EXPECT_THROW(EncryptText(QString(0xD800, u'a')), Exception);
    EXPECT_EQ(DecryptText(EncryptText(QString(0xD7FF, u'a'))).size(), 0xD7FF);
}
