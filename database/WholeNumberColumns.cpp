#include "database/WholeNumberColumns.h"

#include "platform/base/LogFile.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include "platform/dataset/Currency.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// How a stored fraction becomes whole: a price or a rate in points never
// goes down (an item priced 0.5 points is not given away for 0); a period
// count goes toward zero; a level's points rate keeps its ratio.
enum class WholeRule { TowardZero, Up, LevelRate };

struct WholeColumn {
    const char *table;
    const char *column;
    WholeRule rule;
};

constexpr WholeColumn kWholeColumns[] = {{"T_L_GOODS", "DHJF", WholeRule::Up},
                                         {"T_L_CLIENTLEVEL", "JFGET", WholeRule::LevelRate},
                                         {"T_L_CLIENTLEVEL", "ENDQTY", WholeRule::TowardZero},
                                         {"T_L_GOODS_JS", "JF", WholeRule::Up}};

// A level's new step in money may be at most this many times its old one;
// beyond, its points per step are rounded up instead.
constexpr qint64 kMostStepGrowth = 100;

// The option row that keeps what the conversion changed until the
// administrator has seen it.
const QString kNoteOption = QStringLiteral("WholeNumberNote");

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

// A stored value as a whole number by the rule (a level's rate rounds up
// here), 0 for what is no number or beyond an INT column.
qint64 WholeOf(const QVariant &stored, WholeRule rule)
{
    bool number = false;
    const double value = stored.toString().trimmed().toDouble(&number);
    const double whole = rule == WholeRule::TowardZero ? std::trunc(value) : std::ceil(value);
    const bool fits = number && std::isfinite(value) && whole >= std::numeric_limits<qint32>::min()
                      && whole <= std::numeric_limits<qint32>::max();
    return fits ? qint64(whole) : 0;
}

bool IsWhole(const QVariant &stored, qint64 whole)
{
    bool number = false;
    const double value = stored.toString().trimmed().toDouble(&number);
    return number && value == double(whole);
}

// One row's change: its new values by column, and the line that tells it.
struct WholeChange {
    QString id;
    QList<std::pair<const char *, QVariant>> values;
    QString note;
};

// A level's points JFGET per JFCOST of money with a fraction in JFGET: the
// smallest whole pair of the same ratio (0.5 per 1 becomes 1 per 2), or,
// when none fits, JFGET rounded up with JFCOST as it was.
std::optional<std::pair<Currency, qint64>> WholeRate(const QString &cost, const QString &points)
{
    Currency money;
    Currency rate;
    if (!Currency::Parse(cost, money) || !Currency::Parse(points, rate) || money <= Currency() || rate <= Currency())
        return std::nullopt;
    const qint64 common = std::gcd(money.Units(), rate.Units());
    const qint64 wholePoints = rate.Units() / common;
    const Currency step = Currency::Yuan * (money.Units() / common);
    if (wholePoints > std::numeric_limits<qint32>::max() || step > money * kMostStepGrowth)
        return std::nullopt;
    return std::make_pair(step, wholePoints);
}

QString ChangeNote(const WholeColumn &column, const QString &id, const QString &before, const QString &after)
{
    return QStringLiteral("%1.%2 ID=%3：%4 改为整数 %5")
        .arg(QLatin1String(column.table), QLatin1String(column.column), id, before, after);
}

// The rows' new values, read while the column still has its old type.
QList<WholeChange> WholeValues(SqlConnection &db, const WholeColumn &column)
{
    const QString name = QLatin1Char('[') + QLatin1String(column.column) + QLatin1Char(']');
    const QString cost = column.rule == WholeRule::LevelRate ? QStringLiteral("cast(JFCOST as nvarchar(100))")
                                                             : QStringLiteral("NULL");
    const ResultSet rows = db.query(
        QStringLiteral("select ID, cast(%1 as nvarchar(100)), %3 from %2 where %1 is not null")
            .arg(name, QLatin1String(column.table), cost));
    QList<WholeChange> changes;
    for (const QVariantList &row : rows.rows) {
        const QString id = row.value(0).toString();
        const QString stored = row.value(1).toString();
        const qint64 whole = WholeOf(row.value(1), column.rule);
        WholeChange change{id, {{column.column, whole}}, {}};
        const auto rate = column.rule == WholeRule::LevelRate && !IsWhole(row.value(1), whole)
                              ? WholeRate(row.value(2).toString(), stored)
                              : std::nullopt;
        if (rate) {
            change.values = {{"JFCOST", rate->first.ToText()}, {column.column, rate->second}};
            Currency cost;
            Currency::Parse(row.value(2).toString(), cost);
            change.note = QStringLiteral("%1.JFCOST/%2 ID=%3：%4/%5 改为整数 %6/%7")
                              .arg(QLatin1String(column.table), QLatin1String(column.column), id, cost.ToText(), stored,
                                   rate->first.ToText())
                              .arg(rate->second);
        } else if (!IsWhole(row.value(1), whole)) {
            change.note = ChangeNote(column, id, stored, QString::number(whole));
        }
        changes.append(change);
    }
    return changes;
}

// Adds the lines to what the administrator is shown after his next login.
void KeepNotes(SqlConnection &db, const QStringList &notes)
{
    if (notes.isEmpty())
        return;
    const ResultSet kept = db.query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:n"),
                                    {{QStringLiteral("n"), kNoteOption}});
    QStringList lines = notes;
    if (!kept.rows.isEmpty() && !kept.rows.first().value(0).toString().isEmpty())
        lines.prepend(kept.rows.first().value(0).toString());
    db.execute(QStringLiteral("delete from T_F_ACCOPT where NAME=:n"), {{QStringLiteral("n"), kNoteOption}});
    db.execute(QStringLiteral("insert into T_F_ACCOPT(NAME, VALUE) values(:n, :v)"),
               {{QStringLiteral("n"), kNoteOption}, {QStringLiteral("v"), lines.join(QLatin1Char('\n'))}});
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
    QStringList notes;
    for (const WholeColumn &column : kWholeColumns) {
        if (KeptAsWhole(db, column))
            continue;
        const QList<WholeChange> changes = WholeValues(db, column);
        DeclareWhole(db, column);
        for (const WholeChange &change : changes) {
            for (const auto &[changed, value] : change.values)
                db.execute(QStringLiteral("update %1 set [%2]=:v where ID=:id")
                               .arg(QLatin1String(column.table), QLatin1String(changed)),
                           {{QStringLiteral("v"), value}, {QStringLiteral("id"), change.id}});
            if (!change.note.isEmpty()) {
                LogDataError(change.note);
                notes << change.note;
            }
        }
        db.execute(
            QStringLiteral("update T_DD_COL_TABLE set TYPE='INT' where [MOD]=:t and COL=:c"),
            {{QStringLiteral("t"), QLatin1String(column.table)}, {QStringLiteral("c"), QLatin1String(column.column)}});
    }
    KeepNotes(db, notes);
}

// The administrator has seen what the conversion changed.
void ClearWholeNumberNote(RoutineCall &call)
{
    call.connection().execute(QStringLiteral("delete from T_F_ACCOPT where NAME=:n"),
                              {{QStringLiteral("n"), kNoteOption}});
}

}   // namespace

void RegisterWholeNumberColumns(RoutineSet &routines)
{
    routines.addOpeningStep({LacksWholeColumns, MakeWholeColumns});
    routines.addProcedure(QStringLiteral("PRO_CLEARWHOLENUMBERNOTE"), QList<RoutineParameter>{}, ClearWholeNumberNote);
}
