#include "database/AddedColumnScripts.h"
#include "database/BillReversalRoutines.h"
#include "database/CardOperationRoutines.h"
#include "database/CheckoutRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/CountRoutines.h"
#include "database/CouponCountRoutines.h"
#include "database/CouponRoutines.h"
#include "database/FiguresRoutines.h"
#include "database/GoodsCostRoutines.h"
#include "database/MainWindowRoutines.h"
#include "database/MaintenanceRoutines.h"
#include "database/MemberImportRoutines.h"
#include "database/MemberRoutines.h"
#include "database/OpeningBalanceRoutines.h"
#include "database/OperatorRoutines.h"
#include "database/PayRowRoutines.h"
#include "database/PaymentRoutines.h"
#include "database/PointsClearing.h"
#include "database/PointsExchangeRoutines.h"
#include "database/ScreenRoutines.h"
#include "database/ShopDatabase.h"
#include "database/SqlScripts.h"
#include "database/StockBillRoutines.h"
#include "database/StockRoutines.h"
#include "database/TimedCostRoutines.h"

#include "platform/sqlengine/SqlConnection.h"

namespace {

// The shops an operator may see: the operator's own shop and every shop
// granted in T_L_SHOP_PRI.
QList<QVariantList> visibleShops(RoutineCall &call)
{
    const ResultSet shops = call.connection().query(
        QStringLiteral("select T_L_SHOP_ID from T_L_EMPLOY where ID=:id and T_L_SHOP_ID is not null "
                       "union select T_L_SHOP_ID from T_L_SHOP_PRI where T_L_EMPLOY_ID=:id"),
        {{QStringLiteral("id"), call.arg(QStringLiteral("@USERID"))}});
    return shops.rows;
}

QStringList ShippedAddedColumnLines()
{
    QStringList lines;
    for (const char *line : AddedColumnScripts::kLines)
        lines << QString::fromUtf8(line);
    return lines;
}

}   // namespace

void ShopDatabase::RegisterRoutines(RoutineCatalog &catalog, const QString &databaseName)
{
    RoutineSet &routines = catalog.database(databaseName);
    if (routines.find(QStringLiteral("FUN_GETSHOPPRI")))
        return;
    routines.addTableFunction(
        QStringLiteral("FUN_GETSHOPPRI"), {{QStringLiteral("@USERID"), QStringLiteral("NVARCHAR(50)")}},
        {{QStringLiteral("T_L_SHOP_ID"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text}}, visibleShops);
    RegisterMainWindowRoutines(routines);
    RegisterScreenRoutines(routines);
    RegisterMemberRoutines(routines);
    RegisterPointsClearingRoutines(routines);
    RegisterMaintenanceRoutines(routines);
    RegisterPaymentRoutines(routines);
    RegisterPayRowRoutines(routines);
    RegisterCheckoutRoutines(routines);
    RegisterConsumptionRoutines(routines);
    RegisterOpeningBalanceRoutines(routines);
    RegisterCardOperationRoutines(routines);
    RegisterCountRoutines(routines);
    RegisterStockRoutines(routines);
    RegisterTimedCostRoutines(routines);
    RegisterPointsExchangeRoutines(routines);
    RegisterCouponRoutines(routines);
    RegisterGoodsCostRoutines(routines);
    RegisterStockBillRoutines(routines);
    RegisterFiguresRoutines(routines);
    RegisterBillReversalRoutines(routines);
    RegisterMemberImportRoutines(routines);
    RegisterOperatorRoutines(routines);
    RegisterCouponCountRoutines(routines);
    routines.setAddedColumns(AddedColumnsOf(ShippedAddedColumnLines()));
    // Lookups and figures: no write lock taken, and any write they tried would fail.
    for (const char *name :
         {"PRO_CHECKCARD", "PRO_CHECKCARDID", "PRO_CHECKCLIENTPASS", "PRO_CHECKEMPLOYPASS", "PRO_GETCALCSUM",
          "PRO_GETCALCSUM_BYALL", "PRO_JXC_QTYWARN", "PRO_HINT_GETBIRTHDAY", "PRO_HINT_GETENDDATE",
          "PRO_HINT_GETJCENDDATE", "PRO_HINT_GETSELFDEF4", "PRO_GETMAINCHART", "PRO_GETMAINCHART1"})
        routines.markReadOnly(QLatin1String(name));
}
