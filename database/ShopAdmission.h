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
// shop. A visible-shops routine is admitted when the row it names does not
// exist (its own answer stands), else only when every shop it acts on was
// read and is one the operator sees: a stock bill's (a transfer's out shop;
// its in shop may be any), a cancelled bill's, a payment's and its bills', a
// pay-journal row's, a count balance's member's. The shipped administrator
// (-1) alone sees every shop.
QString SessionShopRefusal(const RoutineCall &call, const QString &routine, const SessionShops &session);

// Whether the server reads the shops a routine acts on; a visible-shops
// routine it cannot read is refused.
bool ReadsShopsOf(const QString &routine);
