/*
 * Builds the shared payment report from the AlipayReport settings.
 */
#include "services/forms/F_RPT_Alipay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_RPT_Alipay);

TfrmF_RPT_Alipay::TfrmF_RPT_Alipay(QWidget *parent) : TPaymentReport(AlipayReport(), parent) { }
