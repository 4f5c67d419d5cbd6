/*
 * Packs and unpacks the length-prefixed fields of the server's request and answer bodies, and
 * reduces a call's result text to what staff may read.
 */
#include "core/data/ServerProtocol.h"

#include <QtEndian>

namespace ServerProtocol {

QString FailureText(const QString &failure, const QString &error)
{
    const QString reason = StaffText(error);
    // The reason is added on its own line only when it says something the failure text does not;
    // with an engine error, StaffText is empty and the failure text stands alone.
    return reason.isEmpty() || reason == failure ? failure : failure + QLatin1Char('\n') + reason;
}

QString StaffText(const QString &resultText)
{
    // Refusals are checked first, so their code is replaced by words; only otherwise does a
    // procedure's message lose its prefix.
    if (const RefusalKind refusal = RefusalOf(resultText); refusal != RefusalKind::None)
        return RefusalWordsIn(resultText);
    if (KindOfErrorText(resultText) == ErrorKind::ProcedureRefusal)
        return StripServerErrorPrefix(resultText).trimmed();
    return QString();
}

QByteArray PackFields(const QList<QByteArray> &fields)
{
    qsizetype total = 0;
    for (const QByteArray &field : fields)
        total += qsizetype(sizeof(quint32)) + field.size();
    QByteArray body;
    // The exact total is 4 bytes per field plus its data, so the buffer never regrows; fields "ab"
    // and "" give 10 bytes.
    body.reserve(total);
    for (const QByteArray &field : fields) {
        const quint32 size = qToLittleEndian(quint32(field.size()));
        body.append(reinterpret_cast<const char *>(&size), sizeof size);
        body.append(field);
    }
    return body;
}

bool UnpackFields(QByteArray body, qsizetype count, QList<QByteArray> &fields)
{
    QList<QByteArray> read;
    qsizetype at = 0;
    while (at < body.size()) {
        // Bytes left over after count fields, or fewer than 4 bytes left for a size, make the body
        // invalid.
        if (read.size() == count || body.size() - at < qsizetype(sizeof(quint32)))
            return false;
        const qsizetype size = qFromLittleEndian<quint32>(body.constData() + at);
        at += sizeof(quint32);
        if (size > body.size() - at)
            return false;
        if (at + size == body.size()) {
            // The last field (a result's packet) keeps the body's bytes: a
            // body of its own loses its front without a copy.
            body.remove(0, at);
            read.append(std::move(body));
            break;
        }
        read.append(body.mid(at, size));
        at += size;
    }
    // An empty body yields zero fields, which fits only a count of 0.
    if (read.size() != count)
        return false;
    fields = std::move(read);
    return true;
}

}
