#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// Request signing of the payment services and the sealing of the merchant
// keys kept in T_F_ACCOPT. The keys never leave the engine in clear: the
// routines of PaymentRoutines sign with them.
namespace PaySigning {

// Base64 (RFC 4648, "=" padding) with CR LF after every 76 output
// characters counted over the whole output, also at the very end.
QByteArray Base64EncodeAnsi(const QByteArray &bytes);

// The PKCS #1 v1.5 RSA signature of the SHA-1 digest of the text, as
// Base64EncodeAnsi text; empty when the PEM key cannot be read or signing fails.
QString RsaSha1Sign(const QByteArray &pemKey, const QByteArray &text);

// WeChat Pay's MD5 rule: upper-case hex MD5 of the UTF-8 of text + "&key=" + key.
QString Md5Sign(const QString &text, const QString &key);

// Sealed values: "sealed:v1:" + Base64 of nonce, AES-256-GCM cipher text and tag,
// under the key file PaySeal.key of the data folder (mode 0600, made on first use).
inline constexpr const char *kSealPrefix = "sealed:v1:";
inline constexpr const char *kSealKeyFileName = "PaySeal.key";
bool IsSealed(const QString &value);
QString SealKeyFile(const QString &dataFolder);
// Empty when the key file cannot be made or read.
QString Seal(const QString &dataFolder, const QString &clear);
// Never makes the key file; nothing when it is missing or the value does not open.
std::optional<QByteArray> Unseal(const QString &dataFolder, const QString &sealed);

}   // namespace PaySigning
