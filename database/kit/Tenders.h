#pragma once
#include "database/kit/Repeat.h"
#include "platform/dataset/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

class RoutineCall;

// The one tender reader and checker of the saving procedures.
namespace Procedure {

// The bill tables that carry a scanned trade number (TRADENO).
inline const QStringList kTradeNoBills{QStringLiteral("T_L_COST"), QStringLiteral("T_L_CHARGE")};

// One tender of a checkout and its T_D_COSTCASH row.
struct Tender {
    QString kind;   // PAYTYPE
    Currency amount;
    QString remark;
};

// A checkout as the caller sent it, by the common parameter names (a
// parameter the procedure lacks reads as 0 or blank).
struct Checkout {
    Currency amount;   // @ACTUALAMT, the amount the tenders pay
    Currency cash;   // @CASHCOST, before change
    Currency change;   // @ZHAOLING
    Currency bank;
    QString bankNo;
    Currency other;
    QString otherRemark;
    QString tradeNo;
    Currency alipay;
    Currency wxpay;
    Currency pavlen;
    Currency card;
    Currency pointsMoney;   // @JFCOST
    qint64 pointsSpent = 0;   // @COSTJF
    QString couponCode;
    Currency coupon;

    Currency NetCash() const { return cash - change; }
    // Every tender in row order: cash net of change, bank, other, Alipay,
    // WeChat Pay, Pavlen, card, points, coupon.
    QList<Tender> Tenders() const;
    // The tenders that are not 0, as their rows store them, for the repeat rule.
    StoredRows Rows() const;
};

Checkout ReadCheckout(const RoutineCall &call);

// The checkout's rules: only cash (net of change) may be below 0; the
// tenders add up to the checkout amount to the fen; the change is never above
// the cash tender, except for a "CZCZ" refund top-up under CHARGEFUZHI; the
// points tender takes JFDXNUM points a yuan, rounded up; a scanned tender
// only with a paid, unrefunded payment row of its trade number and amount
// that no other bill carries.
void CheckCheckout(RoutineCall &call, const Checkout &checkout, const QString &callType, const QString &billId);

// One T_D_COSTCASH row per tender that is not 0, keyed by the bill and the kind.
void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const Checkout &checkout);
void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders);

}   // namespace Procedure
