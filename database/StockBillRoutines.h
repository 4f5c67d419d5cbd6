#pragma once
#include "database/kit/Texts.h"

#include "platform/dataset/Currency.h"

#include <QStringList>

#include <optional>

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
// The creator a bill text names (its master row's CREATEUSER as written,
// empty when not given); nothing when the text is no batch of inserts.
std::optional<QString> StockBillCreator(const QString &text);
// The shops a bill text of the table names, the bill's own (a transfer's out
// shop) first; nothing when the table or the text names no bill.
std::optional<QStringList> StockBillTextShops(const QString &table, const QString &text);
// The shops of a saved bill in the same order; none when there is no such bill.
QStringList SavedStockBillShops(SqlConnection &db, const QString &table, const QString &billId);
