/*
 * Keeps the mail password sealed with AES-256-GCM under a per-user key file, as the prefix
 * followed by base64 of nonce, ciphertext and tag, and runs the mailed backup. A run names its
 * files from the start time, reports each stage, seals a clear stored password in the database,
 * then backs up on its own connection, optionally zips, and sends the archive or the backup. It
 * deletes both files after any send attempt. Sending opens the password through
 * MailServerSettings, so a sealed value needs the same key file that sealed it.
 */
#include "admin/MailBackup.h"

#include "admin/DataMaintenance.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// A stored value without this prefix is taken as a password typed in clear.
const QString kSealPrefix = QStringLiteral("enc1:");
// A 32-byte key for AES-256, a 12-byte GCM nonce and a 16-byte tag; a sealed value is at least 28
// bytes before base64.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Authenticated but not encrypted, so a value sealed under any other associated text fails to
// open.
const QByteArray kAssociated = QByteArrayLiteral("SENDPASSWORD");

QString KeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tessvik/mail.key");
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw SmtpError(QStringLiteral("No random bytes for the mail password's key."));
    return bytes;
}

QByteArray ReadKey()
{
    QFile file(KeyFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.readAll();
    // A key file of any other size counts as missing, and KeyForSealing then writes a new key;
    // values sealed under the old file no longer open.
    return key.size() == kKeyBytes ? key : QByteArray();
}

// The user's key, made once and readable by the user alone.
QByteArray KeyForSealing()
{
    QByteArray key = ReadKey();
    if (!key.isEmpty())
        return key;
    key = RandomBytes(kKeyBytes);
    QDir().mkpath(QFileInfo(KeyFile()).absolutePath());
    QSaveFile file(KeyFile());
    // Owner-only permissions are set on the temporary file before the key is written, and commit
    // replaces any old file only after every step succeeded.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(key) != key.size() || !file.commit())
        throw SmtpError(QStringLiteral("The key for the mail password cannot be written to %1.").arg(KeyFile()));
    return key;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

unsigned char *Bytes(QByteArray &bytes)
{
    return reinterpret_cast<unsigned char *>(bytes.data());
}
const unsigned char *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

QByteArray Seal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    Cipher context(EVP_CIPHER_CTX_new());
    // GCM keeps the length, so the ciphertext is exactly as long as the plain text and the final
    // call adds no bytes.
    QByteArray out(plain.size(), Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    int length = 0;
    // The first update has no output buffer, which feeds the associated text into the tag without
    // encrypting it.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(kAssociated), int(kAssociated.size())) != 1
        || EVP_EncryptUpdate(context.get(), Bytes(out), &length, Bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), Bytes(out) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        throw SmtpError(QStringLiteral("The mail password cannot be sealed."));
    // An 8-byte password gives 12 + 8 + 16 = 36 bytes, 48 characters of base64.
    return nonce + out + tag;
}

// Empty with `opened` false when the key or the value does not fit.
QByteArray Open(const QByteArray &key, const QByteArray &sealed, bool &opened)
{
    opened = false;
    if (key.isEmpty() || sealed.size() < kNonceBytes + kTagBytes)
        return {};
    const QByteArray nonce = sealed.left(kNonceBytes);
    // The ciphertext is whatever lies between the 12-byte nonce and the 16-byte tag; it is empty
    // for a 28-byte value.
    const QByteArray cipher = sealed.mid(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray out(cipher.size(), Qt::Uninitialized);
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    opened = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) == 1
             && EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(kAssociated), int(kAssociated.size())) == 1
             && EVP_DecryptUpdate(context.get(), Bytes(out), &length, Bytes(cipher), int(cipher.size())) == 1
             && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1
             && EVP_DecryptFinal_ex(context.get(), Bytes(out) + length, &length) == 1;
    // Nothing is returned on failure, so plain text that was decrypted but not verified never
    // leaves this function.
    return opened ? out : QByteArray();
}

void Backup(const MailBackupJob &job, const QString &file)
{
    // Without a standalone database the run ends as BackupFailed with this text.
    if (job.database.isEmpty())
        throw SqlError(QStringLiteral("The mailed backup needs the standalone connection."));
    const std::unique_ptr<SqlConnection> connection = SqlServer(job.dataFolder).connect(job.database);
    connection->setMaintenanceAllowed(true);
    connection->execute(BackupStatement(file));
}

// A clear SENDPASSWORD (written by SQL or by an older program) is sealed in
// the database before the backup copies the options; this run still sends
// with the value it read. A failure leaves the value as it was, and usable.
void SealClearPassword(const MailBackupJob &job)
{
    const QString stored = job.accountOptions.GetString(QStringLiteral("SENDPASSWORD"));
    // Nothing to do without a database, with no stored password, or when it is already sealed.
    if (job.database.isEmpty() || stored.isEmpty() || stored.startsWith(kSealPrefix))
        return;
    try {
        const QString sealed = SealMailPassword(stored);
        // The update matches the clear value that was read, so a value changed in the meantime is
        // left untouched.
        SqlServer(job.dataFolder)
            .connect(job.database)
            ->execute(QStringLiteral("update T_F_ACCOPT set VALUE=:sealed where NAME='SENDPASSWORD' and VALUE=:clear"),
                      {{QStringLiteral("sealed"), sealed}, {QStringLiteral("clear"), stored}});
    } catch (const SmtpError &error) {
        // Failures are only logged and the run goes on with the clear value.
        LogError(error.text());
    } catch (const SqlError &error) {
        LogError(QStringLiteral("The mail password could not be sealed: ") + error.text());
    }
}

// Sends the archive when there is one, else the backup; the error text of
// a failure, empty after success.
QString Send(const MailBackupJob &job, const MailBackupFiles &files)
{
    try {
        // After a successful zip the archive is sent; without zipping the backup is attached as it
        // is.
        const QString attachment = QFile::exists(files.archive) ? files.archive : files.backup;
        // A sealed password that cannot be opened raises SmtpError here as well, and its text
        // becomes the failure.
        SendMail(MailServerSettings(job.accountOptions, job.caFile),
                 MailBackupMessage(job.accountOptions, attachment, QDateTime::currentDateTime()));
        return {};
    } catch (const SmtpError &error) {
        return error.text();
    }
}

}   // namespace

MailBackupFiles MailBackupFileNames(const QString &dataFolder, const QDateTime &start)
{
    // Both names share one fourteen-digit stamp, so the archive lies beside the backup with only
    // ".zip" in place of ".bak".
    const QString base = dataFolder + QLatin1Char('/') + start.toString(QStringLiteral("yyyyMMddHHmmss"));
    return {base + QStringLiteral(".bak"), base + QStringLiteral(".zip")};
}

MailMessage MailBackupMessage(const Pkg &accountOptions, const QString &attachment, const QDateTime &now)
{
    return {accountOptions.GetString(QStringLiteral("SENDMAIL")), accountOptions.GetString(QStringLiteral("ACCEPT")),
            QStringLiteral("会员管理软件-自动备份，时间") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("来自自动备份数据库至邮箱，数据库见附件。"), attachment};
}

SmtpSettings MailServerSettings(const Pkg &accountOptions, const QString &caFile)
{
    SmtpSettings settings;
    settings.server = accountOptions.GetString(QStringLiteral("SMTP")).trimmed();
    settings.user = accountOptions.GetString(QStringLiteral("SENDMAIL")).trimmed();
    // Host and user are trimmed, but the opened password is kept exactly as it is.
    settings.password = OpenMailPassword(accountOptions.GetString(QStringLiteral("SENDPASSWORD")));
    settings.caFile = caFile;
    return settings;
}

QString SealMailPassword(const QString &password)
{
    // Each seal draws a fresh nonce, so sealing one password twice gives two different stored
    // values, and the key is made on the first seal.
    const QByteArray sealed = Seal(KeyForSealing(), RandomBytes(kNonceBytes), password.toUtf8());
    return kSealPrefix + QString::fromLatin1(sealed.toBase64());
}

QString OpenMailPassword(const QString &stored)
{
    if (!stored.startsWith(kSealPrefix))
        return stored;
    bool opened = false;
    // ReadKey rather than KeyForSealing: opening never makes a key, so a missing key file ends in
    // the SmtpError below.
    const QByteArray plain = Open(ReadKey(), QByteArray::fromBase64(stored.mid(kSealPrefix.size()).toLatin1()), opened);
    if (!opened)
        throw SmtpError(QStringLiteral(
            "The saved mail password cannot be opened on this computer; enter it again in the mail settings."));
    return QString::fromUtf8(plain);
}

void RunMailBackup(const MailBackupJob &job, const QDateTime &start,
                   const std::function<void(MailBackupStage stage, const QString &detail)> &report)
{
    const MailBackupFiles files = MailBackupFileNames(job.dataFolder, start);
    report(MailBackupStage::BackingUp, {});
    // Sealing comes before the backup so the backup copies the sealed value, while
    // job.accountOptions still holds the value read for sending.
    SealClearPassword(job);
    try {
        Backup(job, files.backup);
    } catch (const SqlError &error) {
        report(MailBackupStage::BackupFailed, error.text());
        return;
    }
    report(MailBackupStage::BackedUp, {});
    QString failure;
    // A failed zip skips sending, and the run ends as SendFailed with the zip error.
    if (job.zip) {
        report(MailBackupStage::Zipping, {});
        try {
            ZipBackupFile(files.backup, files.archive);
            report(MailBackupStage::Zipped, {});
        } catch (const ZipError &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure.isEmpty()) {
        report(MailBackupStage::Sending, {});
        failure = Send(job, files);
    }
    // Both files are removed after any send attempt or zip failure; removing one that does not
    // exist does nothing.
    QFile::remove(files.backup);
    QFile::remove(files.archive);
    report(failure.isEmpty() ? MailBackupStage::Sent : MailBackupStage::SendFailed, failure);
}
