/*
 * Turns a payment report's delete button into a refund-and-cancel action. A click checks the
 * operator's right and that a row is focused, then asks the database whether the row is
 * refundable. A refundable row is checked for anything that would refuse its cancel, confirmed and
 * given a remark. It is then refunded through the service's pay window, and its bill is cancelled
 * only after that. A row that is not refundable falls to CancelKeptBill, which cancels a bill
 * whose payment was already refunded. CancelBill writes the cancel and the operator log, then
 * refreshes the report.
 */
#include "services/forms/PaymentReport.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "core/shell/PayWindowHandover.h"
#include "platform/base/LogFile.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/CancelBillRemarkHandover.h"
#include "screens/ReportQuery.h"

#include <QToolButton>

TPaymentReport::TPaymentReport(const PaymentReport &report, QWidget *parent) : TfrmBaseReport(parent), report_(report)
{
    // Only reports with a refund caption relabel the delete button as a refund.
    if (!report.refundCaption)
        return;
    auto *button = findChild<QToolButton *>(QStringLiteral("btnDelete"));
    button->setText(QStringLiteral("退款[&C]"));
    button->setToolTip(QStringLiteral("退款[C]"));
}

// Whether the query ran; found tells whether it gave a row.
bool TPaymentReport::Query(const QString &sql, bool &found)
{
    QString error;
    if (!WorkDB->DBSQL(sql, error)) {
        LogDataError(QStringLiteral("交易记录查询失败：") + error);
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error), QStringLiteral("错误"));
        return false;
    }
    // found is set only when the query ran; on failure the caller's value stays as it was.
    found = !WorkDB->GetDS()->IsEmpty();
    return true;
}

void TPaymentReport::btnDeleteClick()
{
    if (!HasPrivilege(CurrentOperatorId(), DeletePrivilege(report_))) {
        ShowWarning(PaymentReportText::NoRight, QStringLiteral("提示"));
        return;
    }
    DataSet *rows = pData->GetDS();
    if (!rows->Active() || rows->IsEmpty())
        return;
    const QString rowId = FocusedText(QStringLiteral("ID"));
    bool refundable = false;
    if (!Query(RefundableQuery(report_, rowId), refundable))
        return;
    if (!refundable)
        return CancelKeptBill(rowId);
    if (!CancelWouldGoAhead(rowId)
        || !AskOkCancel(RefundQuestion(report_), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    // The remark is asked before the refund so the cancel right after it needs no further input.
    const QString remark = AskCancelRemark();
    // The bill is cancelled only when the pay window returns done; a failed refund leaves the bill
    // as it is.
    if (Refund())
        CancelBill(rowId, remark);
}

// What would refuse the bill's cancel is asked before the money goes back.
bool TPaymentReport::CancelWouldGoAhead(const QString &rowId)
{
    bool answered = false;
    if (!Query(CancelRefusalQuery(report_, rowId), answered))
        return false;
    const QString refusal = WorkDB->GetDS()->FieldAt(0).AsString();
    // An empty refusal text lets the cancel go ahead; any other text is shown and stops it.
    if (refusal.isEmpty())
        return true;
    ShowWarning(refusal, QStringLiteral("提示"));
    return false;
}

bool TPaymentReport::Refund()
{
    PayWindowRequest refund;
    refund.refund = true;
    refund.title = report_.refundTitle;
    refund.tradeNo = FocusedText(report_.tradeColumn);
    // The amount text is trimmed before parsing, so " 12.00 " reads as 12.00.
    Currency::Parse(FocusedText(report_.amountColumn).trimmed(), refund.amt);
    // The row id goes into Param under the report's rowKey, from which the pay window takes the
    // row to mark.
    Param.Insert(report_.rowKey, FocusedText(QStringLiteral("ID")));
    if (OpenPayWindow(report_.payWindow, refund).done)
        return true;
    // The pay window's reason is appended from LastErrMsg.
    ShowError(PaymentReportText::RefundFailed + LastErrMsg, QStringLiteral("错误"));
    return false;
}

// A payment refunded while its bill stayed: the cancel alone; otherwise the
// row is gone or done.
void TPaymentReport::CancelKeptBill(const QString &rowId)
{
    bool kept = false;
    if (!Query(KeptBillQuery(report_, rowId), kept))
        return;
    if (!kept) {
        ShowWarning(PaymentReportText::Gone, QStringLiteral("提示"));
        return;
    }
    if (!CancelWouldGoAhead(rowId)
        || !AskOkCancel(PaymentReportText::CancelKeptBill, QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    CancelBill(rowId, AskCancelRemark());
}

void TPaymentReport::CancelBill(const QString &rowId, const QString &remark)
{
    const QString billCode = FocusedText(QStringLiteral("BILLCODE"));
    QString error;
    if (WorkDB->doSQL(CancelBillStatement(report_.module, rowId, CurrentOperatorId(), remark), error)) {
        // The log entry is written only after the cancel statement succeeded.
        WriteOperLog(3, CancelLogText(report_, billCode, remark));
        ShowInfo(PaymentReportText::Cancelled, QStringLiteral("提示"));
    } else {
        LogDataError(QStringLiteral("单据撤销失败：") + error);
        ShowError(ServerProtocol::FailureText(PaymentReportText::CancelFailed, error), QStringLiteral("错误"));
    }
    // Refunded or not, the row shows what became of it.
    btnRefreshClick();
}
