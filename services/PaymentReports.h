#pragma once
#include <QString>

// The three payment reports as one table: what each refunds through, and
// the statements and texts of its refund button.
struct PaymentReport {
    QString module;   // the report module; its cancel routine is PRO_DELETE_ + module
    QString table;   // the payment rows
    QString view;   // the rows with their bills
    QString payWindow;
    QString refundTitle;
    QString service;   // in the confirmation and the log line
    QString account;   // the account line of the confirmation
    QString tradeColumn;   // the trade number handed to the pay window
    QString amountColumn;
    QString rowKey;   // the Param key of the row the pay window marks
    bool refundCaption;   // the button reads "退款[&C]"
};
const PaymentReport &AlipayReport();
const PaymentReport &WXPayReport();
const PaymentReport &PavlenPayReport();

namespace PaymentReportText {
inline const QString NoRight = QStringLiteral("您无权限执行此操作！");
inline const QString Gone = QStringLiteral("该笔交易不存在或者已被退款！");
inline const QString RefundFailed = QStringLiteral("操作失败，原因：");
inline const QString Cancelled = QStringLiteral("单据撤销成功！");
inline const QString CancelFailed = QStringLiteral("单据撤销失败，请联系管理员！");
inline const QString CancelKeptBill = QStringLiteral("该笔交易已退款，但单据尚未撤销。\r\n是否撤销单据？");
}

QString DeletePrivilege(const PaymentReport &report);
// One row while the payment row exists and is not refunded.
QString RefundableQuery(const PaymentReport &report, const QString &rowId);
// One row while the payment is refunded and a bill still carries it.
QString KeptBillQuery(const PaymentReport &report, const QString &rowId);
// What would refuse the bill's cancel once the money is back (an empty text: nothing).
QString CancelRefusalQuery(const PaymentReport &report, const QString &rowId);
QString RefundQuestion(const PaymentReport &report);
QString CancelLogText(const PaymentReport &report, const QString &billCode, const QString &remark);
