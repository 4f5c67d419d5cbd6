/*
 * Sets up the shared pay window for the Pavlen service with its caption, waiting text, refund
 * message and the PavlenPayID key; TPayWindow does the work.
 */
#include "services/forms/F_PavlenPay.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_PavlenPay);

TfrmF_PavlenPay::TfrmF_PavlenPay(QWidget *parent)
    : TPayWindow(QStringLiteral("frmF_PavlenPay"),
                 {PayService::Pavlen, QStringLiteral("移动支付收银窗口"),
                  QStringLiteral("移动支付收银台正在为您进行收款操作，请稍后……"),
                  QStringLiteral("恭喜，移动支付申请退款成功！"), QStringLiteral("PavlenPayID")},
                 parent)
{
}
