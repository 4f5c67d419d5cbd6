#pragma once
#include <QString>

class RoutineSet;

// The payment routines of the shop database:
// FUN_PAYSEAL(value): the sealed form of a merchant key (the triggers of
// T_F_ACCOPT store APPKey, WXSecret, WXSecretS and PavlenKey through it);
// FUN_PAYSIGN_MATCHES(text, sign): 1 when sign is the WeChat Pay MD5 sign of
// text with the key of the merchant mode (WXSecret, or WXSecretS when
// SpecialShop is 1), else 0; refused without a key or the seal key file;
// PRO_PAYREQUEST_ALIPAY, PRO_PAYREQUEST_WXPAY (pay or query of an open payment
// journal row) and PRO_REFUNDREQUEST_ALIPAY, PRO_REFUNDREQUEST_WXPAY (the
// refund of an open claim): rows LINE, the request's "name=value" lines in
// sending order with its sign last, made from the journal row of a shop the
// operator @USERID sees and signed with the sealed key;
// PRO_MAKEPAYURL, PRO_MAKEPAYURL_RETURN, PRO_MAKEPAYURL_QUERY: one row PAYURL,
// a signed request URL under the option PavlenURL (see docs/payments.md).
void RegisterPaymentRoutines(RoutineSet &routines);

namespace PaymentText {
inline const QString NoPavlenUrl = QStringLiteral("未设置支付服务地址，请在系统设置中填写！");
inline const QString NoKey = QStringLiteral("未设置支付密钥，请在系统设置中填写！");
inline const QString SealMissing = QStringLiteral("支付密钥无法读取，请在系统设置中重新填写！");
inline const QString NoJournal = QStringLiteral("交易日志中没有这笔交易，不能发起请求！");
inline const QString JournalSettled = QStringLiteral("交易日志中这笔交易已处理完毕，不能再次发起请求！");
inline const QString UnknownStep = QStringLiteral("未知的支付请求！");
inline const QString BadUserKey = QStringLiteral("付款码不正确，请顾客刷新付款码后重新收款！");
inline const QString BadClientIp = QStringLiteral("本机地址不正确！");
inline const QString NoAlipayAppId = QStringLiteral("未设置支付宝APPID，请在系统设置中填写！");
inline const QString NoWxMerchant = QStringLiteral("未设置微信支付AppId或商户号，请在系统设置中填写！");
inline const QString BadAmount = QStringLiteral("金额不正确！");
}
