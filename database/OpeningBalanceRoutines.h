#pragma once
#include "platform/dataset/Currency.h"

#include <QString>

class RoutineCall;
class RoutineSet;

// The refusals of the opening-balance resets.
namespace OpeningText {
inline const QString WalkIn = QStringLiteral("散客没有期初余额或积分！");
}

// PRO_RESETAMT (member) and PRO_RESETJF (member): the member's balance
// (points) moves by the opening in T_L_STARTAMT (T_L_STARTJF; 0 without a
// row) less the opening already counted in T_L_CLIENT.STARTAMT (STARTJF),
// which becomes the opening now; points write their ledger row. Every other
// change of the balance stays, and a second call changes nothing. The walk-in
// member, an unknown member and a lowering below zero are refused.
// PRO_SAVESTARTAMT (member, AMT) writes the member's opening amount (its row
// kept, or a new one) and PRO_CLEARSTARTAMT (member) removes the member's
// row, both refusing the walk-in member and an unknown member;
// PRO_DELETESTARTAMT (row ID) removes one row, whatever member it names.
// None resets: the callers follow them with PRO_RESETAMT where they want one.
// PRO_SAVESTARTJF (member, JF) and PRO_SAVESTARTJC (member, count goods,
// TIMES) write the opening points and counts the same way (an unknown count
// goods refused), PRO_CLEARSTARTJF (member) and PRO_CLEARSTARTJC (member,
// count goods) remove the member's row, PRO_DELETESTARTJF and
// PRO_DELETESTARTJC (row ID) one row; the editors follow the points' with
// PRO_RESETJF and the counts' with PRO_RESETJC (member, count goods), which
// moves the member's count balance of the goods (T_L_JC_LAST) by the opening
// less the one counted in it (T_L_JC_LAST.STARTTIMES), a lowering below zero
// refused. PRO_RESETJF (member, shop, operator) writes its ledger row under
// the shop and operator.
void RegisterOpeningBalanceRoutines(RoutineSet &routines);

// A new member's balances as the member's openings: the opening rows
// written and counted by the resets' own bodies, so the balance moves
// through the member ledger and the points with their ledger row under the
// shop and operator.
struct OpeningAuthor {
    QString member;
    QString shop;
    QString user;
};
void OpenImportedBalances(RoutineCall &call, const OpeningAuthor &author, Currency amount, qint64 points);
