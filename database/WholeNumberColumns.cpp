#include "database/WholeNumberColumns.h"

#include "platform/base/LogFile.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

struct WholeColumn {
    const char *table;
    const char *column;
};

constexpr WholeColumn kWholeColumns[] = {
    {"T_L_GOODS", "DHJF"}, {"T_L_CLIENTLEVEL", "JFGET"}, {"T_L_CLIENTLEVEL", "ENDQTY"}, {"T_L_GOODS_JS", "JF"}};

// The column's definition in its table's statement: its name and declared
// type with any size and collation, which a whole number does not keep.
QRegularExpression Definition(const WholeColumn &column)
{
    return QRegularExpression(QStringLiteral("([(,]\\s*)(\\[?\"?%1\"?\\]?)\\s+([A-Za-z]+)(\\s*\\(\\s*[0-9, ]+\\))?"
                                             "(\\s+COLLATE\\s+NOCASE)?")
                                  .arg(QLatin1String(column.column)),
                              QRegularExpression::CaseInsensitiveOption);
}

QString TableStatement(SqlConnection &db, const WholeColumn &column)
{
    const ResultSet found = db.query(QStringLiteral("select sql from sqlite_schema where type='table' and name=:t"),
                                     {{QStringLiteral("t"), QLatin1String(column.table)}});
    return found.rows.isEmpty() ? QString() : found.rows.first().value(0).toString();
}

bool KeptAsWhole(SqlConnection &db, const WholeColumn &column)
{
    const QRegularExpressionMatch match = Definition(column).match(TableStatement(db, column));
    return !match.hasMatch() || match.captured(3).compare(QLatin1String("INT"), Qt::CaseInsensitive) == 0;
}

bool LacksWholeColumns(SqlConnection &db)
{
    for (const WholeColumn &column : kWholeColumns)
        if (!KeptAsWhole(db, column))
            return true;
    return false;
}

// A stored value as a whole number: toward zero, 0 for what is no number or
// beyond an INT column.
qint64 WholeOf(const QVariant &stored)
{
    bool number = false;
    const double value = stored.toString().trimmed().toDouble(&number);
    const double whole = std::trunc(value);
    const bool fits = number && std::isfinite(value) && whole >= std::numeric_limits<qint32>::min()
                      && whole <= std::numeric_limits<qint32>::max();
    return fits ? qint64(whole) : 0;
}

// The rows' values as whole numbers, read while the column still has its old type.
QList<std::pair<QString, qint64>> WholeValues(SqlConnection &db, const WholeColumn &column)
{
    const QString name = QLatin1Char('[') + QLatin1String(column.column) + QLatin1Char(']');
    const ResultSet rows = db.query(QStringLiteral("select ID, cast(%1 as nvarchar(100)) from %2 where %1 is not null")
                                        .arg(name, QLatin1String(column.table)));
    QList<std::pair<QString, qint64>> values;
    for (const QVariantList &row : rows.rows) {
        const qint64 whole = WholeOf(row.value(1));
        bool exact = false;
        const double stored = row.value(1).toString().trimmed().toDouble(&exact);
        if (!exact || stored != double(whole))
            LogDataError(QStringLiteral("%1.%2 ID=%3：%4 改为整数 %5")
                             .arg(QLatin1String(column.table), QLatin1String(column.column), row.value(0).toString(),
                                  row.value(1).toString())
                             .arg(whole));
        values.append({row.value(0).toString(), whole});
    }
    return values;
}

// Declares the column INT in its table's statement; the file's schema
// version moves on so every open connection reads the table again.
void DeclareWhole(SqlConnection &db, const WholeColumn &column)
{
    QString statement = TableStatement(db, column);
    statement.replace(Definition(column), QStringLiteral("\\1\\2 INT"));
    const qint64 version = db.query(QStringLiteral("select schema_version from pragma_schema_version"))
                               .rows.value(0)
                               .value(0)
                               .toLongLong();
    QString quoted = statement;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    db.executeNative(QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql='%1' WHERE type='table' "
                                    "AND name='%2'; PRAGMA schema_version=%3; PRAGMA writable_schema=OFF;")
                         .arg(quoted, QLatin1String(column.table))
                         .arg(version + 1));
}

void MakeWholeColumns(SqlConnection &db)
{
    for (const WholeColumn &column : kWholeColumns) {
        if (KeptAsWhole(db, column))
            continue;
        const QList<std::pair<QString, qint64>> values = WholeValues(db, column);
        DeclareWhole(db, column);
        for (const auto &[id, whole] : values)
            db.execute(QStringLiteral("update %1 set [%2]=:v where ID=:id")
                           .arg(QLatin1String(column.table), QLatin1String(column.column)),
                       {{QStringLiteral("v"), whole}, {QStringLiteral("id"), id}});
        db.execute(
            QStringLiteral("update T_DD_COL_TABLE set TYPE='INT' where [MOD]=:t and COL=:c"),
            {{QStringLiteral("t"), QLatin1String(column.table)}, {QStringLiteral("c"), QLatin1String(column.column)}});
    }
}

}   // namespace

void RegisterWholeNumberColumns(RoutineSet &routines)
{
    routines.addOpeningStep({LacksWholeColumns, MakeWholeColumns});
}
