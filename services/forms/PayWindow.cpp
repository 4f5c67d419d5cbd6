/*
 * Sets up the pay window from the PayWindowRequest in Param. On first show it loads the wait
 * animation, reconciles open trades and runs tmrCallTimer after kStartMs. For a payment whose
 * request names a last trade number known to the journal, that earlier attempt is settled first
 * and resumed if still open. It is either taken as this payment or needs the operator's yes before
 * a new one. Otherwise StartFlow runs a PayFlow for the order built from Param. Finish hands back
 * the trade number, shows the outcome, then after kOutcomeMs clears the refund and closes with
 * mrOk or mrCancel.
 */
#include "services/forms/PayWindow.h"

#include "core/data/Globals.h"
#include "core/shell/PayWindowHandover.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "services/PayReconcile.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {

// Delay in milliseconds between the first show and the first pay step.
constexpr int kStartMs = 500;
// How long, in milliseconds, the outcome stays on screen before the window closes itself.
constexpr int kOutcomeMs = 2000;

// A centred label in place of an image; the success and failure marks are text glyphs.
QLabel *Picture(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}   // namespace

TPayWindow::TPayWindow(const QString &componentName, const Look &look, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), look_(look)
{
    // Customized hints with only a title hint leave the window without system buttons such as
    // close, so the operator waits for the outcome.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(look.caption);
    SetBusy(true);
    FormCreate();
}

void TPayWindow::FormCreate()
{
    ApplyFormLook(this);
    const PayWindowRequest request = PayWindowRequest::FromParam(Param);
    refund_ = request.refund;
    // A request without a title shows an empty one.
    Title = request.title.value_or(QString());
    TradeNo = request.tradeNo;
    UserKey = request.userKey;
    Amt = request.amt;
    lastTradeNo_ = request.lastTradeNo;
    auto *layout = new QVBoxLayout(this);
    lbl1 = Picture(this, QStringLiteral("lbl1"), look_.banner);
    layout->addWidget(lbl1);
    auto *grid = new QGridLayout;
    lblTitle = AddRow(grid, QStringLiteral("支付项目："), QStringLiteral("lblTitle"), Title);
    lblTradeNo = AddRow(grid, QStringLiteral("商家交易号："), QStringLiteral("lblTradeNo"), TradeNo);
    lblAMT = AddRow(grid, QStringLiteral("支付金额："), QStringLiteral("lblAMT"),
                    QString::number(Amt.ToDouble(), 'f', 2));
    lblInfo = AddRow(grid, QStringLiteral("支付状态："), QStringLiteral("lblInfo"), QString());
    // Failure texts run over two lines.
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three text lines keeps the layout from jumping when a long failure text appears.
    lblInfo->setMinimumHeight(fontMetrics().height() * 3);
    layout->addLayout(grid);
    auto *pictures = new QHBoxLayout;
    imgWait = Picture(this, QStringLiteral("imgWait"), QString());
    imgR = Picture(this, QStringLiteral("imgR"), QStringLiteral("✔"));
    imgW = Picture(this, QStringLiteral("imgW"), QStringLiteral("✘"));
    imgR->hide();
    imgW->hide();
    // The failure picture takes the place of the success picture.
    pictures->addWidget(imgR);
    pictures->addWidget(imgW);
    pictures->addWidget(imgWait);
    layout->addLayout(pictures);
    setMinimumWidth(460);
}

QLabel *TPayWindow::AddRow(QGridLayout *grid, const QString &caption, const QString &name, const QString &text)
{
    // rowCount gives the row after the last one used, so each call appends a caption and value
    // pair below the previous one.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight | Qt::AlignTop);
    auto *value = new QLabel(text, this);
    value->setObjectName(name);
    grid->addWidget(value, row, 1);
    return value;
}

void TPayWindow::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The setup runs on the first show only, so a window hidden and shown again doesn't start a
    // second payment.
    if (shown_)
        return;
    shown_ = true;
    LoadGif();
    // Trades of this workstation left in doubt are asked again meanwhile.
    ReconcileOpenTrades(this);
    CurrentPayClock().After(kStartMs, this, [this] { tmrCallTimer(); });
}

void TPayWindow::LoadGif()
{
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("wait01.gif"));
    // Without the file the wait label stays empty; Finish checks movie_ for null before stopping
    // it.
    if (!QFile::exists(path))
        return;
    movie_ = new QMovie(path, QByteArray(), this);
    imgWait->setMovie(movie_);
    movie_->start();
}

PayOrder TPayWindow::OrderFromParam() const
{
    PayOrder order;
    order.service = look_.service;
    order.refund = refund_;
    order.tradeNo = TradeNo;
    order.amount = Amt;
    order.userKey = UserKey;
    order.title = Title;
    // Only a refund carries the id of the payment row, read from Param under the look's rowKey.
    if (refund_)
        order.payRowId = Param.GetString(look_.rowKey);
    return order;
}

void TPayWindow::tmrCallTimer()
{
    // Refunds never look at an earlier attempt; a payment does so only when the request carried a
    // last trade number that the journal knows.
    const QString last = refund_ ? QString() : lastTradeNo_;
    const auto earlier = last.isEmpty() ? std::nullopt : PayJournal::PaymentOf(last);
    if (earlier)
        SettleEarlier(*earlier);
    else
        StartFlow();
}

// The checkout's earlier attempt left in doubt is asked again first.
void TPayWindow::SettleEarlier(const PayJournal::Payment &earlier)
{
    if (earlier.state != QLatin1String("open"))
        return Decide(earlier);
    auto *resume = new PayFlow(earlier.order, CurrentPayClock(), this);
    connect(resume, &PayFlow::Progress, lblInfo, &QLabel::setText);
    connect(resume, &PayFlow::Finished, this, [this, resume, earlier] {
        resume->deleteLater();
        // The journal row is read again because the resumed flow may have changed it; if it is
        // gone, the earlier payment as passed in is used.
        Decide(PayJournal::PaymentOf(earlier.order.tradeNo).value_or(earlier));
    });
    resume->Start();
}

// Paid by this service for this amount: that is the payment. Paid otherwise
// or still unknown: the operator confirms before a new trade.
void TPayWindow::Decide(const PayJournal::Payment &earlier)
{
    const bool paid = earlier.state == QLatin1String("paid");
    // For example, an earlier payment of 20.00, paid by this service, against an Amt of 20.00
    // finishes at once under the earlier trade number.
    if (paid && earlier.order.service == look_.service && earlier.order.amount == Amt)
        return Finish(true, {}, earlier.order.tradeNo);
    // Any state that is neither paid nor open goes straight to a new trade without asking.
    if (paid || earlier.state == QLatin1String("open")) {
        const QString question =
            paid ? QStringLiteral(
                "上一笔交易（交易号：%1）已收款%2元，与本次收款不符，请核对后处理。\r\n是否继续发起新的收款？")
                 : QStringLiteral("上一笔交易（交易号：%1，金额%"
                                  "2元）的支付状态仍未知，继续收款可能重复扣款。\r\n是否继续发起新的收款？");
        if (!AskYesNo(question.arg(earlier.order.tradeNo, earlier.order.amount.ToText())))
            return Finish(false, paid ? QStringLiteral("上一笔交易已收款，请核对后处理！") : PayTexts::Unknown, {});
    }
    StartFlow();
}

void TPayWindow::StartFlow()
{
    flow_ = new PayFlow(OrderFromParam(), CurrentPayClock(), this);
    connect(flow_, &PayFlow::Progress, lblInfo, &QLabel::setText);
    connect(flow_, &PayFlow::Finished, this,
            [this](bool done) { Finish(done, flow_->Text(), flow_->Order().tradeNo); });
    flow_->Start();
    // After Start the order may carry a new trade number; the field and its label follow it.
    if (flow_->Order().tradeNo != TradeNo) {
        TradeNo = flow_->Order().tradeNo;
        lblTradeNo->setText(TradeNo);
    }
}

void TPayWindow::Finish(bool done, const QString &text, const QString &tradeNo)
{
    // The number the payment went out under, paid or not, so an opener asks about the right one.
    if (!refund_ && !tradeNo.isEmpty())
        HandBackTradeNo(Param, tradeNo);
    LastErrMsg = text;   // the opener shows a failure's text again from there
    (done ? imgR : imgW)->show();
    imgWait->hide();
    if (movie_)
        movie_->stop();
    // A failure shows its own text, a successful refund the look's refunded text, and a payment
    // the fixed success text.
    lblInfo->setText(!done ? text : refund_ ? look_.refunded : QStringLiteral("恭喜，支付成功！"));
    CurrentPayClock().After(kOutcomeMs, this, [this, done] {
        // The refund flag is cleared just before closing, whatever the outcome.
        ClearPayRefund(Param);
        SetBusy(false);
        SetModalResult(done ? mrOk : mrCancel);
    });
}
