/*
 * Keeps the member ledger in T_L_CLIENT, T_L_JF and T_L_JC_LAST on the caller's connection.
 * Balance, cost total and points all go through GuardedChange. It reads the column as text, adds
 * the change, checks range and sign, and updates with the old text in the where clause, so a
 * change made in between makes the update miss and the call is refused. A points change adds its
 * T_L_JF row after the guarded write. Count balances use a read-then-write pair (StoredCounts,
 * then WriteCounts) or single conditional updates for taking and taking back.
 */
#include "database/kit/MemberLedger.h"
#include "database/kit/Kit.h"
#include "database/kit/Texts.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace Procedure {

namespace {

// Read as its exact text, written back only while that text is unchanged.
// Only a lowering can be refused: a raise of a value already below zero
// (an overdraft, a refunded bill's points) brings it nearer to zero.
Currency GuardedChange(RoutineCall &call, const QString &member, const QString &column, Currency change,
                       bool mayGoNegative, const QString &belowZero)
{
    SqlConnection &db = call.connection();
    const QString stored = StoredNumber(column);
    const ResultSet rows = db.query(QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(stored),
                                    {{QStringLiteral("id"), member}});
    // A member with no T_L_CLIENT row is refused with UnknownMember.
    if (rows.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const QVariant old = rows.rows.first().value(0);
    // The new value is the exact stored value plus the change: stored "10.50" plus -3.25 gives
    // 7.25. It must lie within ±kMostAmount.
    const Currency value = FitsMoney(call, StoredOrZero(old) + change);
    // Only a negative change that ends below zero is refused. From -5, a change of +2 gives -3 and
    // passes; from 3, a change of -5 gives -2 and is refused with belowZero unless mayGoNegative.
    if (change < Currency() && value < Currency() && !mayGoNegative)
        call.refuse(belowZero);
    // The where clause compares the column's text form with the text read. If another writer
    // changed it since the read, no row matches, rowsAffected is 0 and the call is refused with
    // MemberChanged.
    const qint64 written =
        db.execute(
              QStringLiteral("update T_L_CLIENT set %1=:value where ID=:id and %2=:old").arg(column, stored),
              {{QStringLiteral("value"), value.ToText()}, {QStringLiteral("id"), member}, {QStringLiteral("old"), old}})
            .rowsAffected;
    if (written != 1)
        call.refuse(ConsumptionText::MemberChanged);
    return value;
}

}   // namespace

Currency ChangeMemberBalance(RoutineCall &call, const QString &member, Currency change, bool mayOverdraw)
{
    return GuardedChange(call, member, QStringLiteral("AMT"), change, mayOverdraw, ConsumptionText::BalanceTooSmall);
}

void ChangeMemberCostTotal(RoutineCall &call, const QString &member, Currency change)
{
    // COSTAMT may go below zero, so no belowZero text is passed.
    GuardedChange(call, member, QStringLiteral("COSTAMT"), change, true, {});
}

void RecordPoints(RoutineCall &call, const PointsChange &change)
{
    // The points go through WholeMoney here only for its range refusal; the amount it returns is
    // not used.
    WholeMoney(call, change.points);
    call.connection().execute(
        QStringLiteral(
            "insert into T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, SOURCEID, JFTYPE, JF, CREATEDATE, CREATEUSER) "
            "values(:id, :member, :shop, :source, :type, :change, getdate(), :user)"),
        {{QStringLiteral("id"), change.ledgerId},
         {QStringLiteral("member"), change.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("source"), change.sourceId.isEmpty() ? QVariant() : QVariant(change.sourceId)},
         {QStringLiteral("type"), change.type},
         {QStringLiteral("change"), change.points},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

qint64 ChangeMemberPoints(RoutineCall &call, const PointsChange &change)
{
    // A zero change writes nothing and adds no T_L_JF row; it just gives the current points.
    if (change.points == 0)
        return MemberPoints(call, change.member);
    // Whole points become a MONEY amount, and this change may not leave the member below zero.
    const Currency points = GuardedChange(call, change.member, QStringLiteral("JF"), WholeMoney(call, change.points),
                                          false, ConsumptionText::PointsTooFew);
    // The ledger row follows the guarded update.
    RecordPoints(call, change);
    // Rounding down drops any fraction a stored value may carry, so the caller always gets whole
    // points.
    return points.ToWhole(Rounding::Down);
}

qint64 MemberPoints(RoutineCall &call, const QString &member)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(StoredNumber(QStringLiteral("JF"))),
        {{QStringLiteral("id"), member}});
    if (rows.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    return StoredOrZero(rows.rows.first().value(0)).ToWhole(Rounding::Down);
}

void TakeBackMemberPoints(RoutineCall &call, const QString &member, qint64 points)
{
    // Negating the points undoes what the bill booked; zero points skip the update.
    if (points != 0)
        GuardedChange(call, member, QStringLiteral("JF"), WholeMoney(call, -points), true, {});
}

CountBalance StoredCounts(RoutineCall &call, const QString &member, const QString &goods)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select ID, isnull(TIMES,0), ENDDATE from T_L_JC_LAST where T_L_CLIENT_ID=:member and "
                       "T_L_GOODS_JC_ID=:goods order by ID"),
        {{QStringLiteral("member"), member}, {QStringLiteral("goods"), goods}});
    // With no row the result has a null rowId and 0 times, which WriteCounts treats as a row to
    // insert.
    if (rows.rows.isEmpty())
        return {};
    // With several rows for the same member and goods, the one with the lowest ID is read.
    const QVariantList &row = rows.rows.first();
    return {row.value(0), row.value(1).toLongLong(), row.value(2)};
}

void WriteCounts(RoutineCall &call, const QString &member, const QString &goods, const CountBalance &read, qint64 times,
                 const QVariant &endDate, const QString &changed)
{
    // times must fit the INT column before either the insert or the update.
    FitsInt(call, times);
    SqlConnection &db = call.connection();
    if (read.rowId.isNull()) {
        db.execute(QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) "
                                  "values(newid(), :member, :goods, :times, :end)"),
                   {{QStringLiteral("member"), member},
                    {QStringLiteral("goods"), goods},
                    {QStringLiteral("times"), times},
                    {QStringLiteral("end"), endDate}});
        return;
    }
    // The update succeeds only while TIMES still equals the count read, with NULL compared as 0.
    // Otherwise no row is affected and the call is refused with changed.
    const qint64 written = db.execute(QStringLiteral("update T_L_JC_LAST set TIMES=:times, ENDDATE=:end where "
                                                     "ID=:id and isnull(TIMES,0)=:old"),
                                      {{QStringLiteral("times"), times},
                                       {QStringLiteral("end"), endDate},
                                       {QStringLiteral("id"), read.rowId},
                                       {QStringLiteral("old"), read.times}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(changed);
}

void WriteCounts(RoutineCall &call, const QString &member, const QString &goods, const CountBalance &read, qint64 times,
                 const QString &changed)
{
    // Passes the end date read, so only TIMES changes.
    WriteCounts(call, member, goods, read, times, read.endDate, changed);
}

void TakeCounts(RoutineCall &call, const QString &member, const QString &goods, qint64 counts)
{
    // The subquery picks the lowest-ID row of VIW_T_L_JC_LAST_USE holding at least counts, and the
    // outer TIMES>=:counts repeats the check at write time. With balances of 2 and 5 and 3 taken,
    // the 5 is used even if its ID is higher.
    const qint64 taken = call.connection()
                             .execute(
                                 QStringLiteral(
                                     "update T_L_JC_LAST set TIMES=TIMES-:counts where ID=(select min(ID) from "
                                     "VIW_T_L_JC_LAST_USE where T_L_CLIENT_ID=:member and T_L_GOODS_JC_ID=:goods and "
                                     "TIMES>=:counts) and TIMES>=:counts"),
                                 {{QStringLiteral("counts"), counts},
                                  {QStringLiteral("member"), member},
                                  {QStringLiteral("goods"), goods}})
                             .rowsAffected;
    // When no row holds enough, rowsAffected stays 0 and the call is refused with CountsShort.
    if (taken != 1)
        call.refuse(ConsumptionText::CountsShort);
}

bool TakeBackCounts(RoutineCall &call, const QVariant &balanceId, qint64 counts, bool restoreEnd,
                    const QVariant &endDate)
{
    SqlParameters values{{QStringLiteral("counts"), counts}, {QStringLiteral("balance"), balanceId}};
    // The set clause and the parameter list gain the end date together, only when restoreEnd.
    QString set = QStringLiteral("TIMES=TIMES-:counts");
    if (restoreEnd) {
        set += QStringLiteral(", ENDDATE=:end");
        values.insert(QStringLiteral("end"), endDate);
    }
    // Gives false instead of refusing when the row is gone or holds fewer than counts, so TIMES
    // never goes below 0 here.
    return call.connection()
               .execute(QStringLiteral("update T_L_JC_LAST set %1 where ID=:balance and TIMES>=:counts").arg(set),
                        values)
               .rowsAffected
           == 1;
}

}   // namespace Procedure
