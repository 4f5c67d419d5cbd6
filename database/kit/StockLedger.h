#pragma once
#include "platform/dataset/Currency.h"

#include <QString>

class RoutineCall;

// The stock ledger: the only writer of T_L_STOCK.
namespace Procedure {

// A signed move of one shop's stock of one goods (a quantity to four
// decimals, kept in a Currency for its exact arithmetic).
struct StockMove {
    QString shop;
    QString goods;
    Currency qty;
};

// In the caller's transaction: the row made when missing, the change applied
// exactly, a fall below zero refused while the account option ZEROOUT is 1,
// and the write-back guarded against a change made since the read. Gives the
// new quantity.
Currency ChangeStock(RoutineCall &call, const StockMove &move);

// False for a service (T_L_GOODS.SERVICE = 1), which keeps no stock;
// refuses goods that do not exist.
bool KeepsStock(RoutineCall &call, const QString &goods);

}   // namespace Procedure
