#include "database/ShopAdmission.h"

#include "database/BillReversalRoutines.h"
#include "database/StockBillRoutines.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <algorithm>

namespace {

bool Is(const QString &routine, const char *name)
{
    return routine.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The shops whose bills the call writes or cancels; nothing when it names
// no stored bill.
std::optional<QStringList> ShopsActedOn(const RoutineCall &call, const QString &routine)
{
    const QString table = call.text(QStringLiteral("@TABLE"));
    if (Is(routine, "PRO_SAVESTOCKBILL")) {
        const auto shops = StockBillTextShops(table, call.text(QStringLiteral("@TEXT")));
        return shops ? QStringList{shops->value(0)} : QStringList{};
    }
    if (Is(routine, "PRO_CANCELSTOCKBILL")) {
        const QStringList shops = SavedStockBillShops(call.connection(), table, call.text(QStringLiteral("@BILLID")));
        return shops.mid(0, 1);
    }
    return ShopsOfBillsCancelledBy(call.connection(), routine, call.text(QStringLiteral("@ID")));
}

}   // namespace

QStringList VisibleShops(SqlConnection &db, const QVariant &operatorId)
{
    const ResultSet rows = db.query(
        QStringLiteral("select T_L_SHOP_ID from T_L_EMPLOY where ID=:id and T_L_SHOP_ID is not null "
                       "union select T_L_SHOP_ID from T_L_SHOP_PRI where T_L_EMPLOY_ID=:id"),
        {{QStringLiteral("id"), operatorId}});
    QStringList shops;
    for (const QVariantList &row : rows.rows)
        shops << row.value(0).toString();
    return shops;
}

QString SessionShopRefusal(const RoutineCall &call, const QString &routine, const SessionShops &session)
{
    const Procedure::Declaration *declared = Procedure::DeclarationOf(routine);
    const Procedure::ShopBinding binding = declared ? declared->shop : Procedure::ShopBinding::None;
    if (binding == Procedure::ShopBinding::LoginShop)
        return call.text(QStringLiteral("@T_L_SHOP_ID")) == session.loginShop ? QString()
                                                                              : ShopAdmissionText::NotLoginShop;
    // Every shop is the shipped administrator's alone, as the desktop's shop lists are.
    if (binding != Procedure::ShopBinding::VisibleShops || IsShippedAdministrator(session.operatorId))
        return {};
    const std::optional<QStringList> shops = ShopsActedOn(call, routine);
    if (!shops)
        return {};
    const QStringList visible = VisibleShops(call.connection(), session.operatorId);
    const bool allSeen = std::all_of(shops->cbegin(), shops->cend(),
                                     [&](const QString &shop) { return visible.contains(shop, Qt::CaseInsensitive); });
    return allSeen ? QString() : ShopAdmissionText::NotVisibleShop;
}
