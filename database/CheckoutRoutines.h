#pragma once
#include <QString>

#include "platform/dataset/Currency.h"

class RoutineCall;
class RoutineSet;

// The refusals of FUN_CHECKCOUPON.
namespace CouponCheckText {
inline const QString Unknown = QStringLiteral("电子券信息不存在！");
inline const QString Used = QStringLiteral("该电子券已使用！");
inline const QString Stopped = QStringLiteral("该电子券已停用！");
inline const QString OutOfDate = QStringLiteral("该电子券不在有效期内！");
inline const QString BelowLimit = QStringLiteral("消费金额未达到该电子券的使用条件！");
inline const QString OtherMember = QStringLiteral("该电子券不属于当前会员！");
inline const QString DayLimit = QStringLiteral("该会员今日使用此类电子券已达上限！");
}

// The goods price rows (VIW_SELGOODS's columns): FUN_VIW_SELGOODS(shop) with
// the shop's own price where it is in force, FUN_VIW_SELGOODS_ALL(member,
// shop) also with the member's rate and member price; FUN_GETDISCRATE(member,
// shop); FUN_F_GETHZPY(text), the pinyin initials; FUN_CHECKCOUPON(code,
// member, amount), empty when the coupon may pay, else the refusal.
void RegisterCheckoutRoutines(RoutineSet &routines);

// FUN_CHECKCOUPON as a call: the refusal for the coupon, member and amount
// (empty when the coupon may pay).
QString CouponRefusal(RoutineCall &call, const QString &code, const QString &member, Currency amount);

// FUN_GETDISCRATE as a call: the member's rate in the shop, exact to four
// decimals (1 for the walk-in customer and a member without a level).
Currency MemberRate(RoutineCall &call, const QString &member, const QString &shop);
