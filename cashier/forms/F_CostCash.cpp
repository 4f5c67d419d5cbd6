/*
 * Registers TfrmF_CostCash and builds TCostCashDialog under its own form name with the flag true.
 */
#include "cashier/forms/F_CostCash.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_CostCash);

TfrmF_CostCash::TfrmF_CostCash(QWidget *parent) : TCostCashDialog(QStringLiteral("frmF_CostCash"), true, parent) { }
