#pragma once
#include "platform/base/Pkg.h"
#include "platform/net/SmtpClient.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The mailed backup apart from its window: file names, the mail, the mail
// password kept sealed, and the run itself (backup, zip, send, clean up),
// which works on its own engine connection so that it can run off the GUI
// thread.

// Data/<yyyymmddhhmmss>.bak and the archive beside it with ".zip".
struct MailBackupFiles {
    QString backup;
    QString archive;
};
MailBackupFiles MailBackupFileNames(const QString &dataFolder, const QDateTime &start);

// The mail of the account options SENDMAIL and ACCEPT with the file attached.
MailMessage MailBackupMessage(const Pkg &accountOptions, const QString &attachment, const QDateTime &now);

// SMTP host, sender as user and the opened SENDPASSWORD; raises SmtpError
// when the password cannot be opened.
SmtpSettings MailServerSettings(const Pkg &accountOptions, const QString &caFile);

// The mail password as stored in the account option SENDPASSWORD: sealed
// (AES-256-GCM) with a key kept in the user's configuration folder, never
// in the program folder, so neither the database nor a mailed backup of it
// gives the password away. Raises SmtpError when the key cannot be made.
QString SealMailPassword(const QString &password);
// The password of a stored value; a value that is not sealed is taken as
// typed. Raises SmtpError for a sealed value this computer cannot open.
QString OpenMailPassword(const QString &stored);

// What a run has reached; the runner's label follows it.
enum class MailBackupStage { BackingUp, BackedUp, Zipping, Zipped, Sending, Sent, BackupFailed, SendFailed };

struct MailBackupJob {
    QString dataFolder;   // the engine's data folder, where the files are made
    QString database;   // the database backed up; empty outside standalone mode
    bool zip = true;
    Pkg accountOptions;
    QString caFile;
};

// Runs the backup on a connection of its own (first sealing a SENDPASSWORD
// stored in clear, so neither the database nor the backup keeps it so),
// zips when asked, sends and deletes both files after any send attempt; `report` is called from the
// calling thread with each stage (failures with their error text).
void RunMailBackup(const MailBackupJob &job, const QDateTime &start,
                   const std::function<void(MailBackupStage stage, const QString &detail)> &report);
