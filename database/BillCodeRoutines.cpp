#include "database/BillCodeRoutines.h"

#include "platform/sqlengine/SqlConnection.h"

#include <QSet>

#include <optional>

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

// A table's codes with those its cancelled bills held: a cancel record keeps
// its number taken.
QString HeldCodes(const QString &table)
{
    return QStringLiteral("(select BILLCODE from %1 union select BILLCODE from T_L_CANCELBILL)").arg(table);
}

// The codes of the period only: a range on the indexed column instead of
// every code of the table.
QSet<QString> CodesOfPeriod(SqlConnection &db, const QString &table, const QString &prefix)
{
    const ResultSet rows = db.query(
        QStringLiteral("select BILLCODE from %1 C where BILLCODE>=:low and BILLCODE<:high").arg(HeldCodes(table)),
        {{QStringLiteral("low"), prefix}, {QStringLiteral("high"), prefix + QChar(0xFFFF)}});
    QSet<QString> codes;
    for (const QVariantList &row : rows.rows)
        codes.insert(row.value(0).toString().toCaseFolded());
    return codes;
}

QString CodeOf(const QString &prefix, qint64 n, const CodeFormat &format)
{
    return prefix + QStringLiteral("%1").arg(n, format.digits, 10, QLatin1Char('0')) + format.buttom;
}

QString LikeLiteral(QString text)
{
    for (const char *special : {"\\", "%", "_"})
        text.replace(QLatin1String(special), QStringLiteral("\\") + QLatin1String(special));
    return text;
}

// The period's codes of the format's own shape (the prefix, digits where the
// counter goes, the suffix) sort by their counter: when there are as many as
// the highest counter, 1 to that counter are all taken and the next is the
// lowest free one. Counted in the database, so a day of thousands of bills
// is not read row by row; none when a gap may lie below the highest.
std::optional<QString> NextAfterUnbrokenRun(SqlConnection &db, const QString &table, const QString &prefix,
                                            const CodeFormat &format)
{
    if (format.digits == 0)
        return {};
    qint64 highest = 1;
    for (int i = 0; i < format.digits; ++i)
        highest *= 10;
    --highest;
    const QString first = CodeOf(prefix, 1, format);
    const ResultSet rows = db.query(
        QStringLiteral("select count(*), max(BILLCODE) from %1 C where BILLCODE>=:first and BILLCODE<=:last and "
                       "BILLCODE like :shape escape '\\' and LTRIM(SUBSTRING(BILLCODE, :at, :digits), '0123456789')=''")
            .arg(HeldCodes(table)),
        {{QStringLiteral("first"), first},
         {QStringLiteral("last"), CodeOf(prefix, highest, format)},
         {QStringLiteral("shape"),
          LikeLiteral(prefix) + QString(format.digits, QLatin1Char('_')) + LikeLiteral(format.buttom)},
         {QStringLiteral("at"), prefix.length() + 1},
         {QStringLiteral("digits"), format.digits}});
    const qint64 count = rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toLongLong();
    if (count == 0)
        return first;
    const qint64 last = rows.rows.first().value(1).toString().mid(prefix.length(), format.digits).toLongLong();
    if (count != last || last >= highest)
        return {};
    return CodeOf(prefix, last + 1, format);
}

bool IsTaken(SqlConnection &db, const QString &table, const QString &code)
{
    return !db.query(QStringLiteral("select 1 from %1 where BILLCODE=:code union all select 1 from T_L_CANCELBILL "
                                    "where BILLCODE=:code")
                         .arg(table),
                     {{QStringLiteral("code"), code}})
                .rows.isEmpty();
}

QString LowestFreeTheLongWay(SqlConnection &db, const QString &table, const QString &prefix, const CodeFormat &format)
{
    if (const std::optional<QString> next = NextAfterUnbrokenRun(db, table, prefix, format))
        return *next;
    const QSet<QString> taken = CodesOfPeriod(db, table, prefix);
    // A free number lies within the first taken.size() + 1.
    for (qint64 n = 1;; ++n) {
        const QString code = CodeOf(prefix, n, format);
        if (!taken.contains(code.toCaseFolded()))
            return code;
    }
}

// The run's key: the table and everything that shapes its numbers.
SqlParameters RunKey(const QString &table, const QString &prefix, const CodeFormat &format)
{
    return {{QStringLiteral("tablename"), table},
            {QStringLiteral("prefix"), prefix},
            {QStringLiteral("digits"), format.digits},
            {QStringLiteral("buttom"), format.buttom}};
}

const QString kRunWhere = QStringLiteral(
    "TABLENAME=:tablename and PREFIX=:prefix and DIGITS=:digits and BUTTOM=isnull(:buttom,'')");

// 1 to the returned number are all taken; 0 when no run is known.
std::optional<qint64> KnownRun(SqlConnection &db, const SqlParameters &key)
{
    const ResultSet rows = db.query(QStringLiteral("select TAKEN from T_F_BILLCODE_RUN where ") + kRunWhere, key);
    if (rows.rows.isEmpty())
        return {};
    return rows.rows.first().value(0).toLongLong();
}

void RememberRun(SqlConnection &db, SqlParameters key, qint64 taken)
{
    key.insert(QStringLiteral("taken"), taken);
    if (db.execute(QStringLiteral("update T_F_BILLCODE_RUN set TAKEN=:taken where ") + kRunWhere, key).rowsAffected
        == 0)
        db.execute(QStringLiteral("insert into T_F_BILLCODE_RUN(TABLENAME, PREFIX, DIGITS, BUTTOM, TAKEN) "
                                  "values(:tablename, :prefix, :digits, isnull(:buttom,''), :taken)"),
                   key);
}

qint64 CounterOf(const QString &code, const QString &prefix, const CodeFormat &format)
{
    return code.mid(prefix.length(), code.length() - prefix.length() - format.buttom.length()).toLongLong();
}

}   // namespace

QString NextBillCode(SqlConnection &db, const QString &table, const QDate &date, const QString &settings)
{
    const CodeFormat format = ReadFormat(db, settings.isEmpty() ? table : settings);
    QString prefix = format.head
                     + date.toString(format.monthly ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
    if (format.dash)
        prefix += QLatin1Char('-');
    const SqlParameters key = RunKey(table, prefix, format);
    QString code;
    qint64 counter = 0;
    if (const std::optional<qint64> run = KnownRun(db, key)) {
        // Numbers past the run may have been taken since: each probe is one
        // index lookup.
        counter = *run + 1;
        while (IsTaken(db, table, code = CodeOf(prefix, counter, format)))
            ++counter;
    } else {
        code = LowestFreeTheLongWay(db, table, prefix, format);
        counter = CounterOf(code, prefix, format);
    }
    RememberRun(db, key, counter - 1);
    return code;
}
