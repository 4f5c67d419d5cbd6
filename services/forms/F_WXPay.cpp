/*
 * Sets up the shared pay window for WeChat Pay with its caption, waiting text, refund message and
 * key name; TPayWindow does the paying and refunding.
 */
#include "services/forms/F_WXPay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_WXPay);

TfrmF_WXPay::TfrmF_WXPay(QWidget *parent)
    : TPayWindow(QStringLiteral("frmF_WXPay"),
                 {PayService::WXPay, QStringLiteral("微信收银台"),
                  QStringLiteral("微信收银台正在为您进行收款操作，请稍后……"),
                  QStringLiteral("恭喜，微信申请退款成功！"), QStringLiteral("AlipayID")},
                 parent)
{
}
