/*
 * Registers TfrmF_CostCash1 and builds TCostCashDialog under its own form name with the flag
 * false.
 */
#include "cashier/forms/F_CostCash1.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_CostCash1);

TfrmF_CostCash1::TfrmF_CostCash1(QWidget *parent) : TCostCashDialog(QStringLiteral("frmF_CostCash1"), false, parent) { }
