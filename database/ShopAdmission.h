#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class RoutineCall;
class SqlConnection;

namespace ShopAdmissionText {
inline const QString NotLoginShop = QStringLiteral("单据店面与登录店面不符，不能保存！");
inline const QString NotVisibleShop = QStringLiteral("您无权操作该店面的单据！");
}

// The shops an operator sees (FUN_GETSHOPPRI's rows): his own and those
// T_L_SHOP_PRI grants him.
QStringList VisibleShops(SqlConnection &db, const QVariant &operatorId);

// The session a routine call comes from.
struct SessionShops {
    QString operatorId;
    QString loginShop;   // the operator's shop as his login read it
};

// What refuses a session's routine call for the shops it names, by the
// routine's declared binding (database/kit/RoutineDeclarations.h); empty
// when nothing does. A login-shop routine names exactly the session's login
// shop; a stock bill is of a shop the operator sees (a transfer's out shop;
// its in shop may be any), a cancel only of bills of shops he sees, and the
// shipped administrator (-1) alone sees every shop.
QString SessionShopRefusal(const RoutineCall &call, const QString &routine, const SessionShops &session);
