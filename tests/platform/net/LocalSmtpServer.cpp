/*
 * Drives Python helpers as child processes, every wait bounded by kProcessWaitMs. LocalSmtpServer
 * runs the test SMTP server script and learns its port from the first line the script prints.
 * ParseMailFile runs an inline email-package script that prints one JSON object describing a mail
 * file.
 */
#include "LocalSmtpServer.h"
#include "support/Waits.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

const char *const kPython = "/usr/bin/python3";

}   // namespace

LocalSmtpServer::LocalSmtpServer(const QString &outFolder, const QString &user, const QString &password,
                                 const QString &certificateFile, const QString &keyFile)
{
    QStringList args{QStringLiteral(TESSVIK_SOURCE_DIR "/tests/platform/net/smtp_server.py"),
                     QStringLiteral("--out"),
                     outFolder,
                     QStringLiteral("--user"),
                     user,
                     QStringLiteral("--password"),
                     password};
    // The certificate and key flags are passed only together, and only when a certificate is
    // given.
    if (!certificateFile.isEmpty())
        args << QStringLiteral("--cert") << certificateFile << QStringLiteral("--key") << keyFile;
    process_.start(QString::fromLatin1(kPython), args);
    // If nothing is printed within the wait, port_ stays 0, which callers check as the sign the
    // server did not start.
    if (process_.waitForReadyRead(kProcessWaitMs))
        port_ = process_.readLine().trimmed().toInt();
}

LocalSmtpServer::~LocalSmtpServer()
{
    // Closing stdin is the first request for the child to end; a child still running after the
    // wait is killed and then waited for once more, so it has ended before QProcess goes.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kProcessWaitMs))
        process_.kill();
    process_.waitForFinished(kProcessWaitMs);
}

QJsonObject ParseMailFile(const QString &emlFile, const QString &attachmentFolder)
{
    QProcess python;
    // sys.argv[1] is the mail file and sys.argv[2] the attachment folder; an empty folder argument
    // skips writing attachments.
    python.start(
        QString::fromLatin1(kPython),
        {QStringLiteral("-c"),
         QStringLiteral("import email, email.policy, hashlib, json, sys\n"
                        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
                        "parts = [p for p in m.iter_attachments()]\n"
                        "if sys.argv[2]:\n"
                        "    for p in parts: open(sys.argv[2] + '/' + p.get_filename(), 'wb').write(p.get_content())\n"
                        "print(json.dumps({'subject': str(m['subject']), 'from': str(m['from']), 'to': str(m['to']),\n"
                        " 'date': m['date'] is not None, 'id': m['message-id'] is not None,\n"
                        " 'body': m.get_body(('plain',)).get_content(),\n"
                        " 'charset': m.get_body(('plain',)).get_content_charset(),\n"
                        " 'names': [p.get_filename() for p in parts],\n"
                        " 'md5': [hashlib.md5(p.get_content()).hexdigest() for p in parts]}))"),
         emlFile, attachmentFolder});
    python.waitForFinished(kProcessWaitMs);
    // Output that is not a JSON object, for example when Python fails, gives an empty QJsonObject.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
