/*
 * Signs payment-service requests and seals stored merchant keys with AES-256-GCM under a key file
 * in the data folder. Seal and Unseal get the key through SealKey, which reads the file or, when
 * sealing, creates it with MakeKeyFile. Encrypt and Decrypt work on the raw nonce, cipher text and
 * tag bytes, and the public functions add or strip the prefix and the Base64 layer. RsaSha1Sign
 * loads a PEM key through a memory BIO and passes its signature to Base64EncodeAnsi. Failures give
 * an empty string or nothing rather than an error.
 */
#include "database/PaySigning.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The AES-256 key length; ReadKeyFile accepts a key file only when it has exactly this many bytes.
constexpr int kSealKeyBytes = 32;
// The GCM nonce and tag sizes; a sealed value is 12 nonce bytes, then the cipher text, then 16 tag
// bytes.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kLineLength = 76;

// Lets unique_ptr free an OpenSSL object through its own free function, which is fixed at compile
// time.
template <typename T, void (*Free)(T *)> struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

// BIO_free returns int, so it cannot be the void deleter directly; this wrapper drops the result.
void FreeBio(BIO *bio)
{
    BIO_free(bio);
}
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;

KeyPtr ReadPrivateKey(const QByteArray &pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    // An empty passphrase is passed as the callback data, so a PEM key encrypted under any other
    // passphrase does not load and gives a null key.
    return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char *>("")));
}

QByteArray ReadKeyFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte past the key size catches longer files: 31, 33 or more bytes all give an
    // empty key.
    const QByteArray key = in.read(kSealKeyBytes + 1);
    return key.size() == kSealKeyBytes ? key : QByteArray();
}

// A new key written aside and linked into place, so two first uses at once
// agree on one key and nobody reads a half-written file.
QByteArray MakeKeyFile(const QString &file)
{
    QByteArray key(kSealKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kSealKeyBytes) != 1)
        return {};
    // The temporary name carries the process id, so processes running at the same time do not
    // write the same aside file.
    const QByteArray aside = QFile::encodeName(file + QStringLiteral(".new%1").arg(getpid()));
    const int fd = ::open(aside.constData(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return {};
    const bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the target already exists, so only the first process to get here installs
    // its key; the aside name is removed either way.
    const bool linked = written && ::link(aside.constData(), QFile::encodeName(file).constData()) == 0;
    ::unlink(aside.constData());
    // A process that loses the race reads back the key that won instead of its own, so both seal
    // under one key.
    return linked ? key : ReadKeyFile(file);
}

QByteArray SealKey(const QString &dataFolder, bool makeWhenMissing)
{
    const QString file = PaySigning::SealKeyFile(dataFolder);
    // An existing file is always read and never replaced; a missing one is created only when the
    // caller allows it.
    if (QFileInfo::exists(file) || !makeWhenMissing)
        return ReadKeyFile(file);
    return MakeKeyFile(file);
}

QByteArray Encrypt(const QByteArray &key, const QByteArray &clear)
{
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return {};
    CipherContext ctx(EVP_CIPHER_CTX_new());
    // GCM adds no padding, so the 16 extra bytes are only slack; the buffer is cut to the bytes
    // actually written.
    QByteArray out(clear.size() + 16, '\0');
    int length = 0;
    int last = 0;
    auto *cipher = reinterpret_cast<unsigned char *>(out.data());
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &length, reinterpret_cast<const unsigned char *>(clear.constData()),
                             int(clear.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + length, &last) != 1)
        return {};
    out.resize(length + last);
    QByteArray tag(kTagBytes, '\0');
    // The tag can be fetched only after EncryptFinal. Example: 5 clear bytes give 12 + 5 + 16 = 33
    // sealed bytes.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    return nonce + out + tag;
}

std::optional<QByteArray> Decrypt(const QByteArray &key, const QByteArray &sealed)
{
    // Input shorter than a nonce plus a tag cannot be a sealed value; input of exactly 28 bytes
    // decrypts to an empty array.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray nonce = sealed.left(kNonceBytes);
    const QByteArray cipher = sealed.mid(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    QByteArray out(cipher.size() + 16, '\0');
    int length = 0;
    int last = 0;
    auto *clear = reinterpret_cast<unsigned char *>(out.data());
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               != 1
        || EVP_DecryptUpdate(ctx.get(), clear, &length, reinterpret_cast<const unsigned char *>(cipher.constData()),
                             int(cipher.size()))
               != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), clear + length, &last) != 1)
        return std::nullopt;
    out.resize(length + last);
    return out;
}

}   // namespace

QByteArray PaySigning::Base64EncodeAnsi(const QByteArray &bytes)
{
    const QByteArray plain = bytes.toBase64();
    QByteArray text;
    text.reserve(plain.size() + plain.size() / kLineLength * 2 + 2);
    for (qsizetype at = 0; at < plain.size(); at += kLineLength) {
        const QByteArray line = plain.mid(at, kLineLength);
        text += line;
        // Only full 76-character lines are followed by CR LF. 57 bytes give 76 characters ending
        // in CR LF; 60 bytes give 80 characters, split as one line, CR LF and a 4-character tail.
        if (line.size() == kLineLength)
            text += "\r\n";
    }
    return text;
}

QString PaySigning::RsaSha1Sign(const QByteArray &pemKey, const QByteArray &text)
{
    const KeyPtr key = ReadPrivateKey(pemKey);
    DigestContext ctx(EVP_MD_CTX_new());
    // Only RSA keys are used; a readable key of another type gives an empty result.
    if (!key || !ctx || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return {};
    EVP_PKEY_CTX *keyContext = nullptr;
    size_t length = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(text.constData());
    if (EVP_DigestSignInit(ctx.get(), &keyContext, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, data, size_t(text.size())) != 1)
        return {};
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, data,
                       size_t(text.size()))
        != 1)
        return {};
    signature.resize(qsizetype(length));
    return QString::fromLatin1(Base64EncodeAnsi(signature));
}

QString PaySigning::Md5Sign(const QString &text, const QString &key)
{
    // Example: text "a=1" and key "k" hash the UTF-8 bytes of "a=1&key=k".
    const QString signedText = text + QStringLiteral("&key=") + key;
    return QString::fromLatin1(
        QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

bool PaySigning::IsSealed(const QString &value)
{
    return value.startsWith(QLatin1String(kSealPrefix));
}

QString PaySigning::SealKeyFile(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QLatin1String(kSealKeyFileName));
}

QString PaySigning::Seal(const QString &dataFolder, const QString &clear)
{
    const QByteArray key = SealKey(dataFolder, true);
    if (key.isEmpty())
        return {};
    const QByteArray sealed = Encrypt(key, clear.toUtf8());
    // Five clear bytes give 33 sealed bytes, which are 44 Base64 characters, or 54 characters with
    // the prefix.
    return sealed.isEmpty() ? QString() : QLatin1String(kSealPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> PaySigning::Unseal(const QString &dataFolder, const QString &sealed)
{
    // Clear or unprefixed values are never decrypted here; they give nothing, not themselves.
    if (!IsSealed(sealed))
        return std::nullopt;
    const QByteArray key = SealKey(dataFolder, false);
    if (key.isEmpty())
        return std::nullopt;
    // Decoding is strict: any non-Base64 character after the prefix gives nothing rather than a
    // partial array.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(int(strlen(kSealPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return Decrypt(key, *decoded);
}
