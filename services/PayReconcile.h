#pragma once
#include "services/PayFlow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// Asks this workstation's open journal rows again, one after another: a
// trade found paid gets its payment row once (and "paid"), a refused one
// "failed", a refund asked again is marked; a doubt stays open.
class PayReconciler : public QObject {
    Q_OBJECT
public:
    explicit PayReconciler(PayClock &clock, QObject *parent = nullptr);

    void Start();

signals:
    void Finished();

private:
    void Next();

    PayClock &clock_;
    QList<PayOrder> orders_;
    QPointer<PayFlow> flow_;
};

// Reconciles on the current pay clock; the reconciler deletes itself when
// done, after calling done.
void ReconcileOpenTrades(QObject *owner, std::function<void()> done = {});

// The warning after login: this workstation's trades in doubt and its paid
// trades that no bill carries; empty when there are none.
QString UnsettledWarning();
