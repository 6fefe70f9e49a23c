#pragma once
// Scrambling of the passwords kept in settings files. The stored form is
// Base64 of four random salt bytes followed by the RC4 encryption of the UTF-8
// bytes of a block (one character holding the password's length, the password,
// filled up to 32 characters). The RC4 key is the MD5 digest of the salt and
// the pass phrase, as the original Windows build derived it, so values stored
// there stay readable.
#include <QByteArray>
#include <QString>

// The scrambled form of Text; the empty text stays empty. Raises Exception for
// a text too long to carry its length in the block.
QString EncryptText(const QString &Text);
// The password of a scrambled text; the empty text for the empty text and for
// anything that cannot be unscrambled. Never raises.
QString DecryptText(const QString &Text);

namespace OVCrypt {

// The pass phrase used when neither the build (TALLYVOX_CRYPT_PASSPHRASE in
// CMake) nor the environment (variable TALLYVOX_CRYPT_PASSPHRASE) names another.
// Values stored with one pass phrase can only be read back with the same one.
inline constexpr char kDefaultPassPhrase[] = "7.2519";
inline constexpr char kPassPhraseVariable[] = "TALLYVOX_CRYPT_PASSPHRASE";
inline constexpr int kSaltSize = 4;

// The pass phrase in effect: the environment's, else the build's, else the default.
QString PassPhrase();

// Four bytes from the system's cryptographic random source.
QByteArray MakeSalt();

// Plain RC4 with the given key; the same call decrypts.
QByteArray RC4(const QByteArray &Data, const QByteArray &Key);
// The RC4 key for a salt and pass phrase: MD5 of the salt + UTF-8 pass phrase.
QByteArray DeriveKey(const QByteArray &Salt, const QString &PassPhrase);

// The two steps behind EncryptText and DecryptText with the salt and pass
// phrase given, so that a known stored value can be reproduced.
QString EncryptText(const QString &Text, const QString &PassPhrase, const QByteArray &Salt);
QString DecryptText(const QString &Text, const QString &PassPhrase);

} // namespace OVCrypt
