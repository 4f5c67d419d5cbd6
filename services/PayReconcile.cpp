/*
 * Walks this workstation's open journal rows one at a time. Start loads the orders and Next runs
 * one PayFlow per order, starting the next only after the previous flow reports Finished.
 * ReconcileOpenTrades ties the reconciler to an owner and deletes it after the done callback. The
 * after-login task then shows a single warning for whatever is still unsettled.
 */
#include "services/PayReconcile.h"

#include "core/shell/AfterLogin.h"
#include "platform/ui/MessageBoxes.h"
#include "services/PayJournal.h"

#include <QWidget>

PayReconciler::PayReconciler(PayClock &clock, QObject *parent) : QObject(parent), clock_(clock) { }

void PayReconciler::Start()
{
    orders_ = PayJournal::OpenOrders();
    Next();
}

void PayReconciler::Next()
{
    // The previous flow is handed to deleteLater rather than deleted directly, and QPointer clears
    // flow_ if it is destroyed meanwhile.
    if (flow_)
        flow_->deleteLater();
    // An empty list, whether at the start or after the last order, ends the run at once.
    if (orders_.isEmpty()) {
        emit Finished();
        return;
    }
    flow_ = new PayFlow(orders_.takeFirst(), clock_, this);
    connect(
        flow_, &PayFlow::Finished, this, [this] { Next(); }, Qt::QueuedConnection);
    flow_->Start();
}

void ReconcileOpenTrades(QObject *owner, std::function<void()> done)
{
    auto *reconciler = new PayReconciler(CurrentPayClock(), owner);
    QObject::connect(reconciler, &PayReconciler::Finished, reconciler, [reconciler, done] {
        if (done)
            done();
        reconciler->deleteLater();
    });
    reconciler->Start();
}

QString UnsettledWarning()
{
    const QStringList lines = PayJournal::Unsettled();
    if (lines.isEmpty())
        return {};
    return QStringLiteral("本机有以下扫码支付交易尚未核对完毕，请在支付记录中核对：\r\n")
           + lines.join(QStringLiteral("\r\n"));
}

namespace {

// After login: the open trades asked again, then one warning for what is left.
const bool kRegistered = [] {
    RegisterAfterLoginTask([](QWidget *mainWindow) {
        ReconcileOpenTrades(mainWindow, [] {
            const QString warning = UnsettledWarning();
            if (!warning.isEmpty())
                ShowWarning(warning);
        });
    });
    return true;
}();

}   // namespace
