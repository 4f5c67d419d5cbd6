#pragma once
#include "report/ReportModel.h"

#include <QString>

#include <vector>

// The formula builder's check and its translation between what the user
// sees (field Displays, "求和(...)") and what a calculation cell stores
// (field Names). Positions in messages count GBK bytes, as the layout reads
// formulas in the ANSI code page.

struct FormulaCheckResult {
    bool Passed = false;
    QString Message;   // the refusal; empty when passed or the formula is empty
    QString Stored;   // the formula for the cell; empty unless passed
};

FormulaCheckResult CheckFormula(const QString &formula, const std::vector<TFieldVarItem> &fields);

// The stored formula as the builder shows it: each Name of a field as its
// Display; numbers and operators unchanged.
QString FormulaDisplay(const QString &stored, const std::vector<TFieldVarItem> &fields);
