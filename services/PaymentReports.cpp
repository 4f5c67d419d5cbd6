/*
 * Holds the fixed settings of the three payment reports and builds the statements and texts their
 * refund button uses. Each report is a function-local static, built once on first use and returned
 * by reference. The query builders take the table, view or module from the report and quote the
 * row id with QuotedStr. The texts fill in the report's service name and account line.
 */
#include "services/PaymentReports.h"

#include "platform/base/SqlLiteral.h"

#include <QStringList>

const PaymentReport &AlipayReport()
{
    // Fields in PaymentReport order: module, table, view, pay window, refund title, service,
    // account line, trade column, amount column, row key, refund caption.
    static const PaymentReport report{QStringLiteral("RPT_ALIPAY_DETAIL"),
                                      QStringLiteral("T_L_ALIPAY"),
                                      QStringLiteral("VIW_RPT_ALIPAY_DETAIL"),
                                      QStringLiteral("TfrmF_Alipay"),
                                      QStringLiteral("支付宝申请交易退款"),
                                      QStringLiteral("支付宝"),
                                      QStringLiteral("6.支付宝收款账户余额发生变化。"),
                                      QStringLiteral("trade_no"),
                                      QStringLiteral("total_amount"),
                                      QStringLiteral("AlipayID"),
                                      true};
    return report;
}

const PaymentReport &WXPayReport()
{
    static const PaymentReport report{QStringLiteral("RPT_WXPAY_DETAIL"),
                                      QStringLiteral("T_L_WXPAY"),
                                      QStringLiteral("VIW_RPT_WXPAY_DETAIL"),
                                      QStringLiteral("TfrmF_WXPay"),
                                      QStringLiteral("微信申请交易退款"),
                                      QStringLiteral("微信"),
                                      QStringLiteral("6.微信收款账户余额发生变化。"),
                                      QStringLiteral("transaction_id"),
                                      QStringLiteral("total_fee"),
                                      QStringLiteral("AlipayID"),
                                      true};
    return report;
}

const PaymentReport &PavlenPayReport()
{
    // Here the trade column is out_trade_no and refundCaption is false, unlike the other two
    // reports.
    static const PaymentReport report{QStringLiteral("RPT_PAVLENPAY_DETAIL"),
                                      QStringLiteral("T_L_PAVLENPAY"),
                                      QStringLiteral("VIW_RPT_PAVLENPAY_DETAIL"),
                                      QStringLiteral("TfrmF_PavlenPay"),
                                      QStringLiteral("移动支付申请交易退款"),
                                      QStringLiteral("移动支付"),
                                      QStringLiteral("6.支付宝收款账户余额发生变化。"),
                                      QStringLiteral("out_trade_no"),
                                      QStringLiteral("amt"),
                                      QStringLiteral("PavlenPayID"),
                                      false};
    return report;
}

QString DeletePrivilege(const PaymentReport &report)
{
    // For AlipayReport this gives RPT_ALIPAY_DETAIL_DELETE.
    return report.module + QStringLiteral("_DELETE");
}

QString RefundableQuery(const PaymentReport &report, const QString &rowId)
{
    // isnull counts a null IsReturn as not refunded, so both a missing row and a refunded row give
    // no result.
    return QStringLiteral("select 1 from %1 where ID=%2 and isnull(IsReturn,0)=0").arg(report.table, QuotedStr(rowId));
}

QString KeptBillQuery(const PaymentReport &report, const QString &rowId)
{
    // Reads the view rather than the table, because only the view carries BILLID. A refunded row
    // whose bill is already gone gives no result.
    return QStringLiteral("select 1 from %1 where ID=%2 and isnull(IsReturn,0)<>0 and BILLID is not null")
        .arg(report.view, QuotedStr(rowId));
}

QString CancelRefusalQuery(const PaymentReport &report, const QString &rowId)
{
    // Both the report module and the row id are passed as quoted literals.
    return QStringLiteral("select dbo.FUN_PAYBILL_REFUSAL(%1, %2)").arg(QuotedStr(report.module), QuotedStr(rowId));
}

QString RefundQuestion(const PaymentReport &report)
{
    // Joined with CR LF; the empty entries make blank lines, and report.account supplies item 6 so
    // each service names its own account.
    return QStringList{QStringLiteral("确定要执行%1退款及单据删除操作？").arg(report.service),
                       QString(),
                       QStringLiteral("此操作会撤销单据生成之时的所有操作，可能带来的影响包括："),
                       QString(),
                       QStringLiteral("1.会员余额变化，甚至可能为负值。"),
                       QStringLiteral("2.交易金额发生变化，现金收款之类的。"),
                       QStringLiteral("3.会员积分变化，甚至可能变为负值。"),
                       QStringLiteral("4.交班数据变化。"),
                       QStringLiteral("5.充值或消费类单据消失。"),
                       report.account,
                       QStringLiteral("7.其它未提及的影响……")}
        .join(QStringLiteral("\r\n"));
}

QString CancelLogText(const PaymentReport &report, const QString &billCode, const QString &remark)
{
    // arg with three arguments fills all placeholders in one pass, so a % sign in the bill code or
    // remark is not substituted again.
    return QStringLiteral("用户申请%1退款并撤销了单据，单据编号为【%2】，原因是【%3】")
        .arg(report.service, billCode, remark);
}
