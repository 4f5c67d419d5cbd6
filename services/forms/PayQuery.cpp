/*
 * Shows the trade number and a busy state, then, once the window is first shown, looks up the
 * payment in the pay journal by trade number. A missing payment, or one from a different service
 * than the request's, ends as never sent. A settled payment is judged at once. An open one is run
 * through a PayFlow, whose progress texts show in lblInfo, and is judged again from the journal
 * when the flow finishes. Finish stores the reason in LastErrMsg and closes with mrOk or mrCancel.
 */
#include "services/forms/PayQuery.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_PayQuery);

namespace {

const QString kNeverSent = QStringLiteral("该订单号没有发起过支付！");

// The last thing the service said about the trade, as the journal keeps it.
QString JournalText(const QString &journalId)
{
    const auto text = WorkDBFirstValue(QStringLiteral("select LASTERROR from T_L_PAYJOURNAL where ID=")
                                       + QuotedStr(journalId));
    // A missing row gives an empty text, which Settle treats as no reason recorded.
    return text ? text->toString().trimmed() : QString();
}

}   // namespace

TfrmF_PayQuery::TfrmF_PayQuery(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_PayQuery"), parent), request_(PayQueryRequest::FromParam(Param))
{
    setWindowTitle(QStringLiteral("查询支付结果"));
    lblInfo = new QLabel(PayTexts::Querying, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("订单号:") + request_.tradeNo, this));
    layout->addWidget(lblInfo);
    ApplyFormLook(this);
    setMinimumWidth(360);
    SetBusy(true);
}

void TfrmF_PayQuery::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // Run is queued with a zero delay so the window paints before the lookup starts; shown_ keeps
    // later show events from starting it again.
    QTimer::singleShot(0, this, &TfrmF_PayQuery::Run);
}

void TfrmF_PayQuery::Run()
{
    const std::optional<PayJournal::Payment> payment = PayJournal::PaymentOf(request_.tradeNo);
    if (!payment || PayJournal::ServiceName(payment->order.service) != request_.service)
        return Finish(false, kNeverSent);
    if (payment->state != QLatin1String("open"))
        return Settle(*payment);
    auto *flow = new PayFlow(payment->order, CurrentPayClock(), this);
    connect(flow, &PayFlow::Progress, lblInfo, &QLabel::setText);
    connect(flow, &PayFlow::Finished, this, [this, flow, payment] {
        flow->deleteLater();
        // The journal row is read again because the flow may have changed its state; if it is
        // gone, the payment as first read is used.
        Settle(PayJournal::PaymentOf(request_.tradeNo).value_or(*payment));
    });
    flow->Start();
}

void TfrmF_PayQuery::Settle(const PayJournal::Payment &payment)
{
    // Paid counts only for the requested amount: paid 50.00 against a request of 30.00 fails with
    // the paid amount in the text.
    if (payment.state == QLatin1String("paid") && payment.order.amount == request_.amt)
        return Finish(true, {});
    if (payment.state == QLatin1String("paid"))
        return Finish(
            false,
            QStringLiteral("该订单已收款%1元，与本次收款不符，请核对后处理！").arg(payment.order.amount.ToText()));
    const QString text = JournalText(payment.order.journalId);
    if (!text.isEmpty())
        return Finish(false, text);
    // With no journal text, an open state gives the unknown text and any other state reads as not
    // paid.
    Finish(false, payment.state == QLatin1String("open") ? PayTexts::Unknown : QStringLiteral("该笔交易未支付！"));
}

void TfrmF_PayQuery::Finish(bool paid, const QString &text)
{
    LastErrMsg = text;   // the opener shows the reason from there, as after a pay window
    SetBusy(false);
    SetModalResult(paid ? mrOk : mrCancel);
}
