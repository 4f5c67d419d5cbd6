/*
 * Sets up the shared pay window for Alipay with its caption, waiting text, refund message and the
 * AlipayID key; TPayWindow does the paying and refunding.
 */
#include "services/forms/F_Alipay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_Alipay);

TfrmF_Alipay::TfrmF_Alipay(QWidget *parent)
    : TPayWindow(QStringLiteral("frmF_Alipay"),
                 {PayService::Alipay, QStringLiteral("支付宝收银台"),
                  QStringLiteral("支付宝收银台正在为您进行收款操作，请稍后……"),
                  QStringLiteral("恭喜，支付宝申请退款成功！"), QStringLiteral("AlipayID")},
                 parent)
{
}
