#pragma once
// The scanned tenders' refusals and the bill tables that carry a trade
// number; the check itself is the procedure kit's tender checker.
#include "database/kit/Tenders.h"
#include "database/kit/Texts.h"

using Procedure::kTradeNoBills;
