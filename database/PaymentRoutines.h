#pragma once
#include <QString>

class RoutineSet;

// The payment routines of the shop database:
// FUN_PAYSEAL(value): the sealed form of a merchant key (the triggers of
// T_F_ACCOPT store APPKey, WXSecret, WXSecretS and PavlenKey through it);
// FUN_PAYSIGN(option, text): the signature of text with the sealed option
// (APPKey: RSA-SHA1 Base64; WXSecret, WXSecretS: the MD5 sign), refusing any
// other option, a missing key and a missing seal key file;
// PRO_MAKEPAYURL, PRO_MAKEPAYURL_RETURN, PRO_MAKEPAYURL_QUERY: one row PAYURL,
// a signed request URL under the option PavlenURL (see docs/payments.md).
void RegisterPaymentRoutines(RoutineSet &routines);

namespace PaymentText {
inline const QString NoPavlenUrl = QStringLiteral("未设置支付服务地址，请在系统设置中填写！");
inline const QString NoKey = QStringLiteral("未设置支付密钥，请在系统设置中填写！");
inline const QString SealMissing = QStringLiteral("支付密钥无法读取，请在系统设置中重新填写！");
inline const QString NotSigningOption = QStringLiteral("该选项不能用于签名！");
inline const QString BadAmount = QStringLiteral("金额不正确！");
}
