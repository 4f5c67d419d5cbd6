/*
 * Keeps member opening balances of amount, points and counts goods. The save, clear and delete
 * routines edit the opening rows in T_L_STARTAMT, T_L_STARTJF and T_L_STARTJC. The reset routines
 * then move the live balance by the current opening less the opening already counted, and store
 * the new counted value. The counted value sits in STARTAMT or STARTJF on T_L_CLIENT, or in
 * STARTTIMES on T_L_JC_LAST. Each write-back applies only while the stored values still equal
 * those read. OpenImportedBalances chains a save and a reset for an imported member.
 */
#include "database/OpeningBalanceRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "database/CountRoutines.h"
#include "database/kit/Kit.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QUuid>

using namespace Procedure;

namespace {

// This is the type given to the points ledger row that ResetJF writes.
const QString kOpeningPointsType = QStringLiteral("期初积分");

QString MemberArg(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    // Only the walk-in member is refused here. Whether the member exists is checked by ReadOpening
    // or KnownMemberArg.
    if (member == kWalkInMemberId)
        call.refuse(OpeningText::WalkIn);
    return member;
}

// The opening now (0 without a row) and the opening counted as stored.
struct Opening {
    QVariant now;
    QVariant counted;
};

Opening ReadOpening(RoutineCall &call, const QString &member, const char *table, const char *column,
                    const char *countedColumn)
{
    SqlConnection &db = call.connection();
    const QVariantMap id{{QStringLiteral("id"), member}};
    // The counted value is read first, so an unknown member is refused before the opening table is
    // touched.
    const ResultSet counted = db.query(
        QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(StoredNumber(QLatin1String(countedColumn))), id);
    if (counted.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const ResultSet now = db.query(QStringLiteral("select %1 from %2 where T_L_CLIENT_ID=:id")
                                       .arg(StoredNumber(QLatin1String(column)), QLatin1String(table)),
                                   id);
    // With no opening row, now is an invalid QVariant, which the callers pass through
    // StoredOrZero. With several opening rows, the first one returned is used.
    return {now.rows.value(0).value(0), counted.rows.first().value(0)};
}

// The counted opening written back only while it is still the one read, so
// two resets at once cannot both count the same difference.
void RecordCounted(RoutineCall &call, const QString &member, const char *column, const QVariant &old,
                   const QVariant &now)
{
    // The old value is compared through the same StoredNumber expression that ReadOpening read it
    // with, so an unchanged row matches. A concurrent reset that already wrote the column makes
    // the count 0, and the call is refused.
    const qint64 written = call.connection()
                               .execute(QStringLiteral("update T_L_CLIENT set %1=:now where ID=:id and %2=:old")
                                            .arg(QLatin1String(column), StoredNumber(QLatin1String(column))),
                                        {{QStringLiteral("now"), now},
                                         {QStringLiteral("id"), member},
                                         {QStringLiteral("old"), old}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(ConsumptionText::MemberChanged);
}

void ResetAmt(RoutineCall &call)
{
    // Example: an opening of 150.00 with 100.00 counted gives a change of 50.00 to the member
    // balance, and 150.00 is stored as counted. After the opening row is cleared, now is 0 and the
    // change is -100.00.
    const QString member = MemberArg(call);
    const Opening opening = ReadOpening(call, member, "T_L_STARTAMT", "AMT", "STARTAMT");
    const Currency now = StoredOrZero(opening.now);
    const Currency change = now - StoredOrZero(opening.counted);
    if (change == Currency())
        return;
    ChangeMemberBalance(call, member, change, false);
    RecordCounted(call, member, "STARTAMT", opening.counted, now.ToText());
}

QString KnownMemberArg(RoutineCall &call)
{
    // This adds an existence check to MemberArg's walk-in check.
    const QString member = MemberArg(call);
    if (call.connection()
            .query(QStringLiteral("select 1 from T_L_CLIENT where ID=:id"), {{QStringLiteral("id"), member}})
            .rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    return member;
}

// The opening amount is written by these two alone: a session's statements
// may not write T_L_STARTAMT on the application server.
void SaveStartAmt(RoutineCall &call)
{
    const QString member = KnownMemberArg(call);
    const QVariantMap values{{QStringLiteral("id"), member}, {QStringLiteral("amt"), MoneyArg(call, "@AMT").ToText()}};
    SqlConnection &db = call.connection();
    // The member's row keeps its ID when it exists.
    if (db.execute(QStringLiteral("update T_L_STARTAMT set AMT=:amt where T_L_CLIENT_ID=:id"), values).rowsAffected
        == 0)
        db.execute(QStringLiteral("insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(), :id, :amt)"),
                   values);
}

// The editor's 0: the member has no opening amount.
void ClearStartAmt(RoutineCall &call)
{
    // All of the member's amount rows go, and a member without a row is no error.
    call.connection().execute(QStringLiteral("delete from T_L_STARTAMT where T_L_CLIENT_ID=:id"),
                              {{QStringLiteral("id"), KnownMemberArg(call)}});
}

// The list's delete: the row whatever member it names, one long gone too.
void DeleteOpeningRow(RoutineCall &call, const char *table)
{
    // Only the row ID is matched: no member, walk-in or existence check is made.
    call.connection().execute(QStringLiteral("delete from %1 where ID=:id").arg(QLatin1String(table)),
                              {{QStringLiteral("id"), call.text(QStringLiteral("@ID"))}});
}

void DeleteStartAmt(RoutineCall &call)
{
    DeleteOpeningRow(call, "T_L_STARTAMT");
}

void ResetJF(RoutineCall &call)
{
    const QString member = MemberArg(call);
    const Opening opening = ReadOpening(call, member, "T_L_STARTJF", "JF", "STARTJF");
    // Points are rounded half-even to whole numbers before subtracting: a stored 10.5 counts as 10
    // and 11.5 as 12.
    const qint64 now = StoredOrZero(opening.now).ToWhole(Rounding::HalfEven);
    const qint64 change = now - StoredOrZero(opening.counted).ToWhole(Rounding::HalfEven);
    if (change == 0)
        return;
    ChangeMemberPoints(
        call, {member, change, kOpeningPointsType, QUuid::createUuid().toString(QUuid::WithoutBraces), member});
    // The rounded opening is stored as the new counted points, while the old value is compared as
    // it was read.
    RecordCounted(call, member, "STARTJF", opening.counted, now);
}

// A member's opening row of points, or of counts of one count goods (one by
// the table's unique index), by its key columns.
struct OpeningRow {
    const char *table;
    const char *column;
    QList<std::pair<QString, QString>> keys;   // column, value

    QString Where() const
    {
        QStringList clauses;
        for (qsizetype i = 0; i < keys.size(); ++i)
            clauses << QStringLiteral("%1=:k%2").arg(keys[i].first).arg(i);
        return clauses.join(QStringLiteral(" and "));
    }
    QVariantMap Values() const
    {
        QVariantMap values;
        for (qsizetype i = 0; i < keys.size(); ++i)
            values.insert(QStringLiteral("k%1").arg(i), keys[i].second);
        return values;
    }
};

OpeningRow PointsRow(RoutineCall &call)
{
    return {"T_L_STARTJF", "JF", {{QStringLiteral("T_L_CLIENT_ID"), KnownMemberArg(call)}}};
}

OpeningRow CountRow(RoutineCall &call)
{
    // The member comes first as k0 and the goods second as k1. SaveStartJc and ResetJC rely on
    // that order.
    return {"T_L_STARTJC",
            "TIMES",
            {{QStringLiteral("T_L_CLIENT_ID"), KnownMemberArg(call)},
             {QStringLiteral("T_L_GOODS_JC_ID"), call.text(QStringLiteral("@T_L_GOODS_JC_ID"))}}};
}

// The value replaces the row's (its ID kept) or goes into a new row.
void WriteOpening(RoutineCall &call, const OpeningRow &row, qint64 value)
{
    SqlConnection &db = call.connection();
    QVariantMap values = row.Values();
    values.insert(QStringLiteral("value"), value);
    // Every matching row is updated, and the insert runs only when none was.
    if (db.execute(QStringLiteral("update %1 set %2=:value where %3")
                       .arg(QLatin1String(row.table), QLatin1String(row.column), row.Where()),
                   values)
            .rowsAffected
        > 0)
        return;
    QStringList columns{QStringLiteral("ID")};
    QStringList placeholders{QStringLiteral("newid()")};
    for (qsizetype i = 0; i < row.keys.size(); ++i) {
        columns << row.keys[i].first;
        placeholders << QStringLiteral(":k%1").arg(i);
    }
    // For a count row, this gives "insert into T_L_STARTJC(ID,T_L_CLIENT_ID,T_L_GOODS_JC_ID,
    // TIMES) values(newid(),:k0,:k1, :value)", which reuses the update's bindings.
    db.execute(QStringLiteral("insert into %1(%2, %3) values(%4, :value)")
                   .arg(QLatin1String(row.table), columns.join(QLatin1Char(',')), QLatin1String(row.column),
                        placeholders.join(QLatin1Char(','))),
               values);
}

void RemoveOpening(RoutineCall &call, const OpeningRow &row)
{
    call.connection().execute(QStringLiteral("delete from %1 where %2").arg(QLatin1String(row.table), row.Where()),
                              row.Values());
}

// The opening points and counts are written by these alone, as the amount.
void SaveStartJf(RoutineCall &call)
{
    WriteOpening(call, PointsRow(call), WholeArg(call, "@JF"));
}

// The editor's 0.
void ClearStartJf(RoutineCall &call)
{
    RemoveOpening(call, PointsRow(call));
}

void DeleteStartJf(RoutineCall &call)
{
    DeleteOpeningRow(call, "T_L_STARTJF");
}

void SaveStartJc(RoutineCall &call)
{
    // The member is checked while the row is built, and the goods after that.
    const OpeningRow row = CountRow(call);
    // Only T_L_GOODS_JC is checked, so saving an opening count for a goods ID that does not exist
    // is refused.
    if (call.connection()
            .query(QStringLiteral("select 1 from T_L_GOODS_JC where ID=:id"),
                   {{QStringLiteral("id"), row.keys[1].second}})
            .rows.isEmpty())
        call.refuse(CountText::UnknownGoods);
    WriteOpening(call, row, WholeArg(call, "@TIMES"));
}

void ClearStartJc(RoutineCall &call)
{
    RemoveOpening(call, CountRow(call));
}

void DeleteStartJc(RoutineCall &call)
{
    DeleteOpeningRow(call, "T_L_STARTJC");
}

// The member's balance of the goods and the opening counted in it.
struct CountedBalance {
    // A null rowId means the member has no balance row for the goods, and times and counted then
    // stay 0.
    QVariant rowId;   // null: no row yet
    qint64 times = 0;
    qint64 counted = 0;
};

CountedBalance ReadCountedBalance(RoutineCall &call, const OpeningRow &row)
{
    // Ordering by ID picks the same row each time when there are several.
    const ResultSet rows = call.connection().query(
        QStringLiteral("select ID, isnull(TIMES,0), isnull(STARTTIMES,0) from T_L_JC_LAST where %1 order by ID")
            .arg(row.Where()),
        row.Values());
    if (rows.rows.isEmpty())
        return {};
    const QVariantList &first = rows.rows.first();
    return {first.value(0), first.value(1).toLongLong(), first.value(2).toLongLong()};
}

qint64 OpeningTimesNow(RoutineCall &call, const OpeningRow &row)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select isnull(TIMES,0) from T_L_STARTJC where %1").arg(row.Where()), row.Values());
    // A missing opening row counts as 0, so a cleared opening is reset back out of the balance.
    return rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toLongLong();
}

// The count balance of the goods moves by the opening now less the one
// counted in it (kept on the balance's row), written only while both are
// still the values read.
void ResetJC(RoutineCall &call)
{
    // Example: an opening of 10 with 4 counted and a balance of 7 gives a change of 6, a balance
    // of 13 and STARTTIMES of 10. An opening lowered to 0 with 4 counted and a balance of 3 would
    // give -1 and is refused.
    const OpeningRow row = CountRow(call);
    const qint64 now = OpeningTimesNow(call, row);
    const CountedBalance balance = ReadCountedBalance(call, row);
    const qint64 change = now - balance.counted;
    if (change == 0)
        return;
    const qint64 times = balance.times + change;
    if (times < 0)
        call.refuse(CountText::NotEnough);
    QVariantMap values = row.Values();
    values.insert(QStringLiteral("times"), times);
    values.insert(QStringLiteral("now"), now);
    SqlConnection &db = call.connection();
    if (balance.rowId.isNull()) {
        // With no balance row, times equals the change, which equals now, and the row starts with
        // now counted. The keys bind in CountRow's order.
        db.execute(QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, STARTTIMES) "
                                  "values(newid(), :k0, :k1, :times, :now)"),
                   values);
        return;
    }
    values.insert(QStringLiteral("id"), balance.rowId);
    values.insert(QStringLiteral("old"), balance.times);
    values.insert(QStringLiteral("counted"), balance.counted);
    // The update is refused unless both TIMES and STARTTIMES still hold the values read, so two
    // resets cannot both apply the same change.
    if (db.execute(QStringLiteral("update T_L_JC_LAST set TIMES=:times, STARTTIMES=:now where ID=:id and "
                                  "isnull(TIMES,0)=:old and isnull(STARTTIMES,0)=:counted"),
                   values)
            .rowsAffected
        != 1)
        call.refuse(CountText::BalanceChanged);
}

}   // namespace

void OpenImportedBalances(RoutineCall &call, const OpeningAuthor &author, Currency amount, qint64 points)
{
    const QString &member = author.member;
    // The shop and operator go only to the resets, which write the ledger rows.
    const QVariantMap arguments{{QStringLiteral("@T_L_CLIENT_ID"), member},
                                {QStringLiteral("@T_L_SHOP_ID"), author.shop},
                                {QStringLiteral("@USERID"), author.user}};
    // A zero amount or zero points skips that balance entirely.
    if (amount != Currency()) {
        // The amount is saved through SaveStartAmt, which updates any existing row or inserts one,
        // and ResetAmt then counts it.
        CallNested(call, kSaveStartAmt,
                   {{QStringLiteral("@T_L_CLIENT_ID"), member}, {QStringLiteral("@AMT"), amount.ToText()}},
                   SaveStartAmt);
        CallNested(call, kResetAmt, arguments, ResetAmt);
    }
    if (points != 0) {
        // The points row is inserted directly rather than through SaveStartJf, and ResetJF then
        // counts it.
        call.connection().execute(
            QStringLiteral("insert into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values(newid(), :id, :jf)"),
            {{QStringLiteral("id"), member}, {QStringLiteral("jf"), points}});
        CallNested(call, kResetJf, arguments, ResetJF);
    }
}

void RegisterOpeningBalanceRoutines(RoutineSet &routines)
{
    // Each routine is registered under the same name that OpenImportedBalances calls nested.
    Register(routines, kResetAmt, ResetAmt);
    Register(routines, kResetJf, ResetJF);
    Register(routines, kSaveStartAmt, SaveStartAmt);
    Register(routines, kClearStartAmt, ClearStartAmt);
    Register(routines, kDeleteStartAmt, DeleteStartAmt);
    Register(routines, kSaveStartJf, SaveStartJf);
    Register(routines, kClearStartJf, ClearStartJf);
    Register(routines, kDeleteStartJf, DeleteStartJf);
    Register(routines, kSaveStartJc, SaveStartJc);
    Register(routines, kClearStartJc, ClearStartJc);
    Register(routines, kDeleteStartJc, DeleteStartJc);
    Register(routines, kResetJc, ResetJC);
}
