#pragma once
#include <QString>

#include <optional>

class RoutineCall;
class RoutineSet;

// The refusals of the member checks.
namespace MemberCheckText {
inline const QString Ambiguous = QStringLiteral("该号码对应多个会员，请选择会员后再操作！");
inline const QString Stopped = QStringLiteral("该会员已停用！");
inline const QString Returned = QStringLiteral("该会员卡已退卡！");
inline const QString Expired = QStringLiteral("该会员卡已过期！");
inline const QString NoCharge = QStringLiteral("该会员级别不允许充值！");
inline const QString WalkIn = QStringLiteral("散客不能进行此操作！");
}

// PRO_CHECKCARD (by card number, then card face number, then mobile),
// PRO_CHECKCARDID (by member) and PRO_CHECKCLIENTPASS (a member's password
// against its stored hash, by member: MATCHED and MSG as PRO_CHECKEMPLOYPASS
// answers, slowed per member row found).
void RegisterMemberRoutines(RoutineSet &routines);

// PRO_CHECKCARDID's answer as a call: none for an unknown member, else the
// refusal for the business code (empty accepts).
std::optional<QString> MemberRefusal(RoutineCall &call, const QString &member, const QString &businessCode);
