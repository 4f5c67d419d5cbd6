#pragma once
#include <QString>

#include "platform/dataset/Currency.h"

class RoutineCall;
class RoutineSet;
class SqlConnection;

namespace StockText {
inline const QString Short = QStringLiteral("库存不足，不允许出库！");
inline const QString Changed = QStringLiteral("库存已被其他操作修改，请重试！");
inline const QString NoGoods = QStringLiteral("商品不存在！");
}

// A signed move of one shop's stock of one goods (a quantity to four
// decimals, kept in a Currency for its exact arithmetic).
struct StockMove {
    QString shop;
    QString goods;
    Currency qty;
};

// The one way a procedure moves stock, in the caller's transaction: the row
// is made when missing, the change applied exactly, a fall below zero
// refused while the account option ZEROOUT is 1, and the write-back guarded
// against a change made since the read. Gives the new quantity.
Currency ChangeStock(RoutineCall &call, const StockMove &move);

// False for a service (T_L_GOODS.SERVICE = 1), which keeps no stock;
// refuses goods that do not exist.
bool KeepsStock(RoutineCall &call, const QString &goods);

// True when the account option is "1".
bool AccountOptionIsOn(SqlConnection &db, const QString &name);

// PRO_CHECKSTOCK: counts every shop's stock of every goods again from the
// movement rows, lists where T_L_STOCK differs (T_L_SHOP_ID, T_L_GOODS_ID,
// STOCKQTY, MOVEQTY) and sets those balances to the counted quantity.
void RegisterStockRoutines(RoutineSet &routines);
