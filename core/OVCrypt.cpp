/*
 * Encryption packs the text into a block that starts with its length, runs the block through RC4
 * under a key made from salt and pass phrase, and puts the salt in front so that decryption can
 * derive the same key. Decryption takes these steps backwards and answers an empty text when one
 * of its checks fails. The two global functions at the end pass the pass phrase in effect, and for
 * encryption a new salt, to their namesakes in the namespace.
 */
#include "core/OVCrypt.h"

#include "core/Exception.h"
#include "core/Hooks.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Shorter passwords are filled up to this many characters, so that the stored
// length does not tell the password's length.
constexpr qsizetype kBlockChars = 32;
// The first character of the block holds the length; above this it would be a
// surrogate and no longer survive the UTF-8 step.
constexpr qsizetype kMaxTextChars = 0xD7FF;

#ifdef TALLYVOX_CRYPT_PASSPHRASE
constexpr char kBuildPassPhrase[] = TALLYVOX_CRYPT_PASSPHRASE;
#else
constexpr char kBuildPassPhrase[] = "";
#endif

// "abc" becomes the character U+0003, the three letters and 28 zero characters. A text of 31
// characters fills the block exactly; a longer one gets no filler.
QByteArray MakeBlock(const QString &Text)
{
    QString block = QChar(char16_t(Text.size())) + Text;
    if (block.size() < kBlockChars)
        block.resize(kBlockChars, QChar(0));
    return block.toUtf8();
}

// The password held by a decrypted block; empty when the bytes are no UTF-8.
QString ReadBlock(const QByteArray &Bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString block = decoder.decode(Bytes);
    if (decoder.hasError() || block.isEmpty())
        return QString();
    // The length cuts off the filler; mid() stops at the block's end if the length reaches beyond
    // it.
    return block.mid(1, block.at(0).unicode());
}

} // namespace

namespace OVCrypt {

QString PassPhrase()
{
    // Read anew on each call; a variable that is set but empty counts as not set.
    const QString fromEnvironment = qEnvironmentVariable(kPassPhraseVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (kBuildPassPhrase[0] != '\0')
        return QString::fromUtf8(kBuildPassPhrase);
    return QString::fromUtf8(kDefaultPassPhrase);
}

QByteArray MakeSalt()
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

// Key must not be empty, since its size is a divisor below; the 16 bytes of DeriveKey meet this.
QByteArray RC4(const QByteArray &Data, const QByteArray &Key)
{
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    // The 8-bit type does the modulo 256 of the index sums.
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[i] + std::uint8_t(Key.at(i % Key.size())));
        std::swap(s[i], s[j]);
    }
    QByteArray out(Data.size(), Qt::Uninitialized);
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (qsizetype n = 0; n < Data.size(); ++n) {
        a = std::uint8_t(a + 1);
        b = std::uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        out[n] = char(std::uint8_t(Data.at(n)) ^ s[std::uint8_t(s[a] + s[b])]);
    }
    return out;
}

QByteArray DeriveKey(const QByteArray &Salt, const QString &PassPhrase)
{
    return QCryptographicHash::hash(Salt + PassPhrase.toUtf8(), QCryptographicHash::Md5);
}

QString EncryptText(const QString &Text, const QString &PassPhrase, const QByteArray &Salt)
{
    if (Text.isEmpty())
        return QString();
    if (Text.size() > kMaxTextChars)
        throw Exception(
            Hooks::GetVarFormat(QStringLiteral("CryptTextTooLong"), {qlonglong(kMaxTextChars)}));
    const QByteArray crypted = RC4(MakeBlock(Text), DeriveKey(Salt, PassPhrase));
    return QString::fromLatin1((Salt + crypted).toBase64());
}

QString DecryptText(const QString &Text, const QString &PassPhrase)
{
    if (Text.isEmpty())
        return QString();
    const auto decoded =
        QByteArray::fromBase64Encoding(Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Four bytes or fewer could hold a salt but no block behind it.
    if (!decoded || decoded.decoded.size() <= kSaltSize)
        return QString();
    const QByteArray salt = decoded.decoded.left(kSaltSize);
    return ReadBlock(RC4(decoded.decoded.mid(kSaltSize), DeriveKey(salt, PassPhrase)));
}

} // namespace OVCrypt

QString EncryptText(const QString &Text)
{
    if (Text.isEmpty())
        return QString();
    return OVCrypt::EncryptText(Text, OVCrypt::PassPhrase(), OVCrypt::MakeSalt());
}

QString DecryptText(const QString &Text)
{
    return OVCrypt::DecryptText(Text, OVCrypt::PassPhrase());
}
