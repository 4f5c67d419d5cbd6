/*
 * Builds the shared payment report from the PavlenPayReport settings.
 */
#include "services/forms/F_RPT_PavlenPay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_RPT_PavlenPay);

TfrmF_RPT_PavlenPay::TfrmF_RPT_PavlenPay(QWidget *parent) : TPaymentReport(PavlenPayReport(), parent) { }
