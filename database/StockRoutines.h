#pragma once
#include <QString>

#include "database/kit/StockLedger.h"
#include "database/kit/Texts.h"

class RoutineSet;

// PRO_CHECKSTOCK: counts every shop's stock of every goods again from the
// movement rows, lists where T_L_STOCK differs (T_L_SHOP_ID, T_L_GOODS_ID,
// STOCKQTY, MOVEQTY) and sets those balances to the counted quantity.
void RegisterStockRoutines(RoutineSet &routines);
