#pragma once
#include "platform/dataset/Currency.h"

#include <QString>
#include <QVariant>

class RoutineCall;

// The member ledger: the only writer of a member's balance (AMT), points (JF),
// consumption total (COSTAMT) and count balances (T_L_JC_LAST). Each change reads the value inside the
// caller's transaction, applies the signed change exactly, refuses a
// lowering that leaves it below zero unless the caller allows it (a raise
// never), and writes back only where the value is still the one read (the
// row count checked).
namespace Procedure {

// Gives the new balance.
Currency ChangeMemberBalance(RoutineCall &call, const QString &member, Currency change, bool mayOverdraw);

// The member's running consumption total (COSTAMT), as exact as the balance.
void ChangeMemberCostTotal(RoutineCall &call, const QString &member, Currency change);

// A signed whole-points change with its T_L_JF row (none for 0).
struct PointsChange {
    QString member;
    qint64 points = 0;
    QString type;   // JFTYPE
    QString ledgerId;   // the T_L_JF row's ID
    QString sourceId;   // the bill
};
// Gives the new points.
qint64 ChangeMemberPoints(RoutineCall &call, const PointsChange &change);
// The T_L_JF row alone, for a record that moves no points.
void RecordPoints(RoutineCall &call, const PointsChange &change);
// The member's stored points; refuses an unknown member.
qint64 MemberPoints(RoutineCall &call, const QString &member);
// The points a cancelled bill booked taken back (its ledger rows go with the
// bill): the same guarded change, without a ledger row, below zero allowed.
void TakeBackMemberPoints(RoutineCall &call, const QString &member, qint64 points);

// A member's count balance of one count goods; none (no row) reads as 0.
struct CountBalance {
    QVariant rowId;   // null: no row yet
    qint64 times = 0;
    QVariant endDate;
};
CountBalance StoredCounts(RoutineCall &call, const QString &member, const QString &goods);
// Sets the balance read to `times` (a row made when there was none), with
// `endDate` when `setEndDate`; refuses with `changed` when it moved since.
void WriteCounts(RoutineCall &call, const QString &member, const QString &goods, const CountBalance &read, qint64 times,
                 const QString &changed);
void WriteCounts(RoutineCall &call, const QString &member, const QString &goods, const CountBalance &read, qint64 times,
                 const QVariant &endDate, const QString &changed);
// Takes the counts from one usable (unexpired) balance that holds enough.
void TakeCounts(RoutineCall &call, const QString &member, const QString &goods, qint64 counts);
// A cancelled top-up's counts off the balance it credited, never below 0,
// with that balance's end date put back when `restoreEnd`.
bool TakeBackCounts(RoutineCall &call, const QVariant &balanceId, qint64 counts, bool restoreEnd,
                    const QVariant &endDate);

}   // namespace Procedure
