#pragma once
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QString>

class Pkg;

// The calls of the stored-value top-up, the quick consumption and the timed
// check-out: one "exec" text each, texts quoted, amounts as exact decimals
// with "." (a blank box is 0), and the optional trailing groups only where
// the database declares them.

// Which optional groups the saving procedure takes.
struct CallGroups {
    bool tradeNo = false;   // @TRADENO: trade number, Alipay, WeChat Pay
    bool salesmen = false;   // @T_L_YEWUYUAN_ID (top-up only)
    bool coupon = false;   // the table T_L_COUPON (quick consumption only)
    bool pavlen = false;   // @PAVLENCOST
};
CallGroups ProbeChargeGroups();
CallGroups ProbeFastCostGroups();

// Who saves what: the bill ID, member, shop and operator.
struct CallHead {
    QString billId;
    QString clientId;
    QString shopId;
    QString userId;
};

struct ChargeCall {
    CallHead head;
    Currency total;
    Currency gift;
    Currency paid;
    QString remark;
    QString salesmen;
};
// "exec PRO_SAVECHARGEAMT ..." with the checkout's tenders from Param.
QString ChargeCallSql(const ChargeCall &call, const Pkg &checkout, const CallGroups &groups);

struct FastCostCall {
    CallHead head;
    QString salesmen;
    Currency amount;   // as typed, before the member's rate
    QString remark;
};
// "exec PRO_SAVECOSTAMT ..." with the checkout's tenders from Param.
QString FastCostCallSql(const FastCostCall &call, const Pkg &checkout, const CallGroups &groups);

CallGroups ProbeTimedCostGroups();

// The check-out of one timed check-in, as the desk's list row showed it:
// the row's ID is the sale's, amount and moment are the row's.
struct TimedCostCall {
    CallHead head;   // billId: the check-in row's ID
    QString salesmen;
    Currency cost;
    QDateTime nowDate;
};
// "exec PRO_SAVECOSTJS ..." with the checkout's tenders from Param; the
// optional groups by name ("@TRADENO=..."), so a missing one shifts none.
QString TimedCostCallSql(const TimedCostCall &call, const Pkg &checkout, const CallGroups &groups);

// The amount a quick consumption checks out: the amount, or with FastZK the
// amount times the member's rate rounded half-even to the fen.
Currency FastCostDue(Currency amount, Currency rate, bool fastZk);

// 会员卡余额为0不允许消费 (AccOpt ZERONOCOST) before any checkout of goods or
// quick consumption: the option's words for a named member whose balance
// (the member row's text) is not above 0, else empty. The saving procedure
// checks it again.
QString ZeroBalanceRefusal(const QString &memberId, const QString &balance);
