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
#include "database/NewMemberCashRoutines.h"
#include "database/OpeningBalanceRoutines.h"
#include "database/OperatorRoutines.h"
#include "database/PayRowRoutines.h"
#include "database/PaymentRoutines.h"
#include "database/PointsClearing.h"
#include "database/PointsExchangeRoutines.h"
#include "database/ScreenRoutines.h"
#include "database/ShopAdmission.h"
#include "database/ShopDatabase.h"
#include "database/SqlScripts.h"
#include "database/StockBillRoutines.h"
#include "database/StockRoutines.h"
#include "database/TimedCostRoutines.h"
#include "database/WholeNumberColumns.h"

#include "platform/sqlengine/SqlConnection.h"

namespace {

QList<QVariantList> visibleShops(RoutineCall &call)
{
    QList<QVariantList> rows;
    for (const QString &shop : VisibleShops(call.connection(), call.arg(QStringLiteral("@USERID"))))
        rows << QVariantList{shop};
    return rows;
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
    RegisterNewMemberCashRoutines(routines);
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
    RegisterWholeNumberColumns(routines);
    routines.setAddedColumns(AddedColumnsOf(ShippedAddedColumnLines()));
    // The reads: every procedure the desktop sends as a query (its checks,
    // lookups, figures, hints and pay addresses). No write lock taken, any
    // write they tried would fail, and only these run in a server's query.
    for (const char *name : {"PRO_CHECKCARD", "PRO_CHECKCARDID", "PRO_CHECKCLIENTPASS", "PRO_CHECKEMPLOYPASS",
                             "PRO_CHECK_DEL", "PRO_GETCALCSUM", "PRO_GETCALCSUM_BYALL", "PRO_GETGOODSJCTIMES",
                             "PRO_GET_T_B_P_BILL_GOODS", "PRO_JXC_QTYWARN", "PRO_HINT_GETBIRTHDAY",
                             "PRO_HINT_GETENDDATE", "PRO_HINT_GETJCENDDATE", "PRO_HINT_GETSELFDEF4", "PRO_GETMAINCHART",
                             "PRO_GETMAINCHART1", "PRO_MAKEPAYURL", "PRO_MAKEPAYURL_RETURN", "PRO_MAKEPAYURL_QUERY"})
        routines.markReadOnly(QLatin1String(name));
    // Not shipped: a shop's own rule for count consumption, which the form sends as a query.
    routines.declareReadOnly(QStringLiteral("PRO_CHECK_JCCOST"));
}
