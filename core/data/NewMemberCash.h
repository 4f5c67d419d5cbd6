#pragma once
#include <QString>

// What the counter takes when a member is registered (the deposit and the
// card's price that 系统参数设置 asks for), recorded by the database under
// the operator and his login shop, once per member. Called after a new
// member's save by every screen that registers one; an import records none.
// A failure is logged and shown to the operator (the member stays saved).
bool RecordNewMemberCash(const QString &memberId);

// What the counter is to collect from a new member by those options, told
// before the save ("应收：押金 20.00 元，售卡金额 10.00 元，合计 30.00 元"); empty
// when neither option takes a positive amount.
QString NewMemberCashToCollect();

// For 系统参数设置 while 押金金额 holds fen (kept from before the setting took
// whole yuan only): the registration takes its whole yuan, so the setting is
// to be corrected. Empty for any other setting.
QString DepositWithFenNotice();
