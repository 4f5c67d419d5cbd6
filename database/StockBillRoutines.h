#pragma once
#include <QString>

#include "platform/dataset/Currency.h"

class RoutineSet;

namespace StockBillText {
inline const QString BadText = QStringLiteral("单据内容格式不正确，未保存！");
inline const QString UnknownTable = QStringLiteral("单据类型不正确，未保存！");
inline const QString NoLines = QStringLiteral("明细不能为空！");
inline const QString QtyNotPositive = QStringLiteral("明细数量必须大于0！");
inline const QString QtyZero = QStringLiteral("明细数量不能为0！");
inline const QString SameShops = QStringLiteral("调入调出门店不能相同！");
inline const QString NoShop = QStringLiteral("门店不能为空！");
inline const QString CodeTaken = QStringLiteral("单据编号重复，请重新输入！");
inline const QString IdTaken = QStringLiteral("该单据已保存过且内容不同，不能再次保存！");
inline const QString CancelShort = QStringLiteral("撤销后库存不足，不能撤销单据！");
}

// PRO_SAVESTOCKBILL @TABLE, @BILLID, @TYPED, @TEXT: the editor's inserts of
// one stock bill (its master row, then its lines), read by a strict grammar
// and never executed; the bill is written with recomputed amounts under a
// free number, and the stock balances moved, all or nothing.
// PRO_CANCELSTOCKBILL @TABLE, @BILLID: moves the stock of a saved bill back
// and deletes it with its lines.
// PRO_GET_T_B_P_BILL_GOODS @T_L_SHOP_ID, @TEXT: the stock goods a bill of
// the shop may take, with the shop's balance as SUMQTY.
void RegisterStockBillRoutines(RoutineSet &routines);
