#pragma once
#include <QString>

class RoutineSet;

namespace NewMemberCashText {
inline const QString NotCreator = QStringLiteral("只能为本人登记的会员记录办卡收入！");
}

// PRO_SAVENEWCLIENTCASH (member, shop, operator): what the counter took for
// a member the operator has just registered, under the options of 系统参数设置:
// with YAJIN 1 the deposit YAJINAMT, kept on the card (T_L_CLIENT YAJIN) for
// the card return to pay back, with a "NEWCLIENT" cash row; with SALECARD 1
// the card's price SALECARDAMT as a "CARDSALE" cash row. The rows stand under
// the operator and the shop sent, with the member as their bill. Only the
// member's creator records it, and only once: a member with till rows
// already records nothing. The walk-in customer is refused.
void RegisterNewMemberCashRoutines(RoutineSet &routines);
