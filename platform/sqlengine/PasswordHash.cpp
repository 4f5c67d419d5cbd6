/*
 * Creates and checks salted PBKDF2-HMAC-SHA256 password hashes. MakePasswordHash draws a 16-byte
 * random salt, derives a 32-byte key at kIterations rounds and joins scheme, round count, Base64
 * salt and Base64 key with '$'. CheckPassword takes such a value apart, rejects anything malformed
 * or asking too many rounds, then derives again with the stored salt and count and compares the
 * keys. FoldedPassword is a separate normalisation of the password text.
 */
#include "platform/sqlengine/PasswordHash.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value asking more iterations than the server's own fails at
// once: its check would hold a worker as long as many checks.
constexpr int kMostIterations = kIterations;
const QLatin1String kScheme("pbkdf2-sha256");

// Uses the password's UTF-8 bytes as the secret; OpenSSL returns 1 on success, and any other
// result raises SqlError instead of returning a key of uninitialised bytes.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), iterations,
                                     EVP_sha256(), key.size(), reinterpret_cast<unsigned char *>(key.data()));
    if (ok != 1)
        throw SqlError(QStringLiteral("The password hash could not be computed"));
    return key;
}

}   // namespace

QString MakePasswordHash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1)
        throw SqlError(QStringLiteral("No random bytes for a password salt"));
    const QByteArray key = derive(password, salt, kIterations);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(QLatin1Char('$'));
}

bool CheckPassword(const QString &password, const QString &storedHash)
{
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    // A value made by MakePasswordHash splits into exactly four parts; clear text without '$'
    // gives one part, and a salt or hash holding '$' would give more, so either fails here.
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a number (ok false), zero, negative or above kMostIterations is refused
    // before any derivation is run.
    if (!ok || iterations < 1 || iterations > kMostIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The expected hash must decode to exactly kHashBytes, so the comparison below never reads
    // past either buffer.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes first differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

QString FoldedPassword(const QString &password)
{
    // Only spaces are cut, not tabs: "abc  " gives end 3 and "ABC"; a password of blanks only
    // folds to an empty string.
    qsizetype end = password.size();
    while (end > 0 && password.at(end - 1) == QLatin1Char(' '))
        --end;
    return password.left(end).toUpper();
}
