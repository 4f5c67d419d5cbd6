#pragma once
#include <QDateTime>
#include <QString>

#include "platform/dataset/Currency.h"

class RoutineSet;

// The pricing of a timed item (a T_L_GOODS_JS row).
struct TimedPricing {
    qint64 len1 = 0;
    QString unit1;   // "分钟", "小时" or "天"
    Currency cost1;
    qint64 len2 = 0;
    QString unit2;
    Currency cost2;
    Currency top;   // 0: no cap
};

// The amount due after elapsedSeconds: 0 at the moment of check-in (or
// before it), COST1 for any time up to LEN1 UNIT1, COST2 more for each
// further period of LEN2 UNIT2 begun (none when that period is 0 long), at
// most TOPAMT when it is above 0. Exact to the fen.
Currency TimedCost(const TimedPricing &pricing, qint64 elapsedSeconds);

// Whole seconds of wall-clock time from one moment to another (the clock's
// date and time, no time zone arithmetic).
qint64 ElapsedSeconds(const QDateTime &from, const QDateTime &to);

namespace TimedText {
inline const QString NoCheckIn = QStringLiteral("入场记录不存在，可能已被取消！");
inline const QString Settled = QStringLiteral("该入场记录已结算，不能重复结算！");
inline const QString WrongMember = QStringLiteral("会员与入场记录不符！");
inline const QString WrongKey = QStringLiteral("消费单号必须是入场记录编号！");
inline const QString BadMoment = QStringLiteral("结算时间必须在入场时间与当前时间之间！");
inline const QString AmountChanged = QStringLiteral("结算金额与计时金额不符，请刷新后重新结算！");
}

// FUN_JSCOST(LEN1, UNIT1, COST1, LEN2, UNIT2, COST2, TOPAMT, begin, now):
// TimedCost of the whole seconds from begin to now.
//
// PRO_SAVECOSTJS (sale ID, check-in ID, member, shop, operator, salesmen,
// amount, moment, checkout amount, card, points money, points, cash, bank,
// bank number, other, other remark, change; optionally trade number,
// Alipay, WeChat Pay, coupon code, coupon, Pavlen): settles one open
// check-in in one transaction: the row closed at the moment, the sale
// recorded as a quick consumption is (its kind "JSXF") with its timed line,
// and the item's points added. Refused: a check-in not open (settled
// meanwhile, or cancelled), a check-in of another shop than the call's,
// another member, a moment outside check-in to
// now, an amount other than the item's pricing gives for that moment.
void RegisterTimedCostRoutines(RoutineSet &routines);
