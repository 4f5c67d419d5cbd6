#pragma once
#include "database/kit/Texts.h"

#include "platform/dataset/Currency.h"

#include <QStringList>

#include <optional>

class RoutineCall;
class RoutineSet;
class SqlConnection;

// PRO_SAVESTOCKBILL @TABLE, @BILLID, @TYPED, @TEXT: the editor's inserts of
// one stock bill (its master row, then its lines), read by a strict grammar
// and never executed; the bill is written with recomputed amounts under a
// free number, and the stock balances moved, all or nothing.
// PRO_CANCELSTOCKBILL @TABLE, @BILLID, @USERID, @REMARK (may be left out):
// moves the stock of a saved bill back, leaves its cancel record and deletes
// it with its lines, and every line left without a bill.
// PRO_GET_T_B_P_BILL_GOODS @T_L_SHOP_ID, @TEXT: the stock goods a bill of
// the shop may take, with the shop's balance as SUMQTY.
void RegisterStockBillRoutines(RoutineSet &routines);

// The stock bill modules (T_B_P_BILL, ...), as the privileges spell them.
const QStringList &StockBillModules();
// The module an @TABLE names (any letter case, blanks around), as
// StockBillModules() spells it; empty when it names none.
QString StockBillModuleOf(const QString &table);
// A bill's master row as PRO_SAVESTOCKBILL reads it out of its call (the
// procedure's own reader, which refuses a text the procedure refuses): the
// creator as written and its shops, its own (a transfer's out shop) first.
struct StockBillHead {
    QString creator;
    QStringList shops;
};
StockBillHead ReadStockBillHead(const RoutineCall &call);
// The shops of a saved bill in the same order; nothing when there is no such bill.
std::optional<QStringList> SavedStockBillShops(SqlConnection &db, const QString &table, const QString &billId);
