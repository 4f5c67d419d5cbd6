/*
 * Builds the shared payment report from the WXPayReport settings.
 */
#include "services/forms/F_RPT_WXpay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_RPT_WXpay);

TfrmF_RPT_WXpay::TfrmF_RPT_WXpay(QWidget *parent) : TPaymentReport(WXPayReport(), parent) { }
