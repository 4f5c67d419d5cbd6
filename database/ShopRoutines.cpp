/*
 * Registers the shop database's routines into one catalog's routine set. It first adds the
 * FUN_GETSHOPPRI table function, backed by VisibleShops. It then calls each group's Register
 * function, sets the shipped added columns parsed from AddedColumnScripts::kLines, and marks as
 * read-only every declared procedure whose access is Read. The set's own FUN_GETSHOPPRI entry
 * shows whether it was already filled, so a second call for the same database name returns at
 * once.
 */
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
#include "database/kit/RoutineDeclarations.h"

#include "platform/sqlengine/SqlConnection.h"

namespace {

// Answers FUN_GETSHOPPRI with one single-column row per shop that VisibleShops gives for the
// @USERID argument, kept in VisibleShops' order.
QList<QVariantList> visibleShops(RoutineCall &call)
{
    QList<QVariantList> rows;
    for (const QString &shop : VisibleShops(call.connection(), call.arg(QStringLiteral("@USERID"))))
        rows << QVariantList{shop};
    return rows;
}

// Converts the UTF-8 statement lines of AddedColumnScripts::kLines to QStrings for AddedColumnsOf,
// which raises SqlError on any line that is not an ALTER TABLE ... ADD COLUMN statement.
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
    // FUN_GETSHOPPRI is added before every other routine, so finding it means this set was filled
    // before; returning keeps the groups from being registered twice.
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
    // A malformed shipped line raises SqlError here, so registration stops before any procedure is
    // marked read-only.
    routines.setAddedColumns(AddedColumnsOf(ShippedAddedColumnLines()));
    // The procedures declared as reads, whenever one of that name is
    // registered (a shop's own check among them); a function is never marked.
    for (const Procedure::Declaration &declaration : Procedure::Declared::kAll)
        if (declaration.access == Procedure::Access::Read)
            routines.declareReadOnly(QLatin1String(declaration.name));
}
