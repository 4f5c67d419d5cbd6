#include "database/BillCodeRoutines.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QSet>

namespace {

struct CodeFormat {
    QString head;
    QString buttom;
    bool monthly = false;
    bool dash = false;
    int digits = 0;
};

CodeFormat ReadFormat(SqlConnection &db, const QString &table)
{
    const ResultSet rows = db.query(
        QStringLiteral("select HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM from T_F_BILLCODE where [MOD]=:mod"),
        {{QStringLiteral("mod"), table}});
    if (rows.rows.isEmpty())
        return {};
    const QVariantList &row = rows.rows.first();
    // More digits than a 64-bit counter holds would never be reached.
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toInt() != 0, row.value(3).toInt() == 1,
            qBound(0, row.value(4).toInt(), 18)};
}

// The codes of the period only: a range on the indexed column instead of
// every code of the table.
QSet<QString> CodesOfPeriod(SqlConnection &db, const QString &table, const QString &prefix)
{
    const ResultSet rows = db.query(
        QStringLiteral("select BILLCODE from %1 where BILLCODE>=:low and BILLCODE<:high").arg(table),
        {{QStringLiteral("low"), prefix}, {QStringLiteral("high"), prefix + QChar(0xFFFF)}});
    QSet<QString> codes;
    for (const QVariantList &row : rows.rows)
        codes.insert(row.value(0).toString().toCaseFolded());
    return codes;
}

}   // namespace

QString NextBillCode(SqlConnection &db, const QString &table, const QDate &date, const QString &settings)
{
    const CodeFormat format = ReadFormat(db, settings.isEmpty() ? table : settings);
    QString prefix = format.head
                     + date.toString(format.monthly ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
    if (format.dash)
        prefix += QLatin1Char('-');
    const QSet<QString> taken = CodesOfPeriod(db, table, prefix);
    // A free number lies within the first taken.size() + 1.
    for (qint64 n = 1;; ++n) {
        const QString code = prefix + QStringLiteral("%1").arg(n, format.digits, 10, QLatin1Char('0')) + format.buttom;
        if (!taken.contains(code.toCaseFolded()))
            return code;
    }
}
