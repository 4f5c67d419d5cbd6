/*
 * Reaches the cloud directory over HTTP. The constructor builds the client options and the
 * directory address once. Both calls check that address before using it. AccountRow posts the
 * account and database type as two packed fields and expects two fields back: an error text and a
 * compressed data packet. The packet is decompressed and loaded into the caller's data set.
 */
#include "core/data/CloudDirectoryClient.h"

#include "core/data/LinkErrors.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"

namespace {

HttpOptions DirectoryOptions(const QString &caFile)
{
    HttpOptions options;
    // Redirects are refused, so requests only ever go to the address built here.
    options.followRedirects = false;
    options.connectTimeout = std::chrono::seconds(5);
    options.timeout = std::chrono::seconds(30);
    // 1 << 20 is 1,048,576 bytes.
    options.maxBodyBytes = qsizetype(1) << 20;   // one row
    options.caFile = caFile.trimmed();
    return options;
}

QString DirectoryUrl(const QString &host, const QString &port, const QString &caFile)
{
    try {
        return ServerBaseUrl(host, port, caFile, true) + QLatin1String(ServerProtocol::kDirectoryPath);
    } catch (const ConnectionError &) {
        // An address that ServerBaseUrl rejects becomes an empty URL, which Reach and AccountRow
        // test for.
        return QString();
    }
}

}   // namespace

CloudDirectoryClient::CloudDirectoryClient(const QString &host, const QString &port, const QString &caFile)
    : client_(DirectoryOptions(caFile)), url_(DirectoryUrl(host, port, caFile))
{
}

bool CloudDirectoryClient::Reach() const
{
    return !url_.isEmpty() && client_.Get(url_).Ok();
}

bool CloudDirectoryClient::AccountRow(const QString &account, const QString &dbType, DataSet &row, QString &error) const
{
    if (url_.isEmpty()) {
        error = QStringLiteral("No valid directory address");
        return false;
    }
    const HttpResponse response = client_.Post(url_, ServerProtocol::PackFields({account.toUtf8(), dbType.toUtf8()}),
                                               QByteArray(ServerProtocol::kContentType));
    QList<QByteArray> answer;
    if (!response.Ok() || !ServerProtocol::UnpackFields(response.body, 2, answer)) {
        error = QStringLiteral("The directory did not answer: ") + response.errorText;
        return false;
    }
    // A non-empty first field is the directory's own error message; an empty one means the packet
    // follows in the second.
    if (!answer[0].isEmpty()) {
        error = QString::fromUtf8(answer[0]);
        return false;
    }
    QByteArray packet;
    if (!DecompressPacket(answer[1], packet)) {
        error = QStringLiteral("The directory's data packet is corrupt");
        return false;
    }
    return LoadDataPacket(packet, row, error);
}
