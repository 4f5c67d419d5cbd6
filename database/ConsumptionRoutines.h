#pragma once
#include "database/kit/MemberLedger.h"
#include "database/kit/Repeat.h"
#include "database/kit/Tenders.h"
#include "database/kit/Texts.h"
#include "platform/dataset/Currency.h"

#include <QList>
#include <QString>

#include <functional>

class RoutineCall;
class RoutineSet;

// PRO_SAVECHARGEAMT (bill ID, member, shop, operator, total, gift, paid,
// remark, checkout amount, cash, bank, bank number, other, other remark,
// change, trade number, Alipay, WeChat Pay, salesmen, Pavlen): in one
// transaction the top-up bill in T_L_CHARGE, one T_D_COSTCASH row per tender
// (cash net of change) and the member's balance raised by the total.
//
// PRO_SAVECOSTAMT (bill ID, member or "-1", shop, operator, salesmen, amount,
// remark, checkout amount, card, points money, points, cash, bank, bank
// number, other, other remark, change, trade number, Alipay, WeChat Pay,
// coupon code, coupon, Pavlen): the quick consumption in T_L_COST, its
// tender rows, the card tender off the balance, the points spent and earned
// with their ledger rows, the coupon marked used by the bill and the member's
// LASTCOST, COSTTIMES and COSTAMT.
//
// With ZERONOCOST on, goods and quick consumption refuse a named member whose
// balance is not above 0 ("会员卡余额为0不允许消费！").
//
// Both answer a repeated call by the kit's repeat rule.
void RegisterConsumptionRoutines(RoutineSet &routines);

// A consumption bill in T_L_COST as PRO_SAVECOSTAMT saves it, under its own
// business code (T_L_COST.COSTTYPE and the tender rows' CALLTYPE) and member
// check. `lines`, when set, gives the bill's own rows as the call would store
// them (for the repeat rule; it may refuse the call); `saveLines` writes them
// right after the bill row.
struct ConsumptionKind {
    QString callType;
    QString businessCode;
    std::function<Procedure::StoredRows(RoutineCall &, const QString &billId, Currency amount)> lines;
    std::function<void(RoutineCall &, const QString &billId, Currency amount)> saveLines;
};
void SaveConsumption(RoutineCall &call, const ConsumptionKind &kind);

// PRO_CHECKCARDID's refusal for the member and business code, repeated in
// the caller's transaction.
void CheckMember(RoutineCall &call, const QString &member, const QString &businessCode);

// The coupon checked again and marked used by the bill while still unused
// (nothing for a 0 coupon).
void UseCouponOnce(RoutineCall &call, const Procedure::Checkout &checkout, const QString &member,
                   const QString &billId);
// The points the member's level gives for an amount paid.
qint64 PointsEarnedOn(RoutineCall &call, const QString &member, Currency paid);
// The member's balance and points after the bill, into its AFTERAMT and AFTERJF.
void RecordBalanceAfter(RoutineCall &call, const char *table, const QString &billId, const QString &member);
