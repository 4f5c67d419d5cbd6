#pragma once
#include "database/kit/Repeat.h"
#include "platform/dataset/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

class RoutineCall;
class SqlConnection;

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

// The checkout's rules: the change is never below 0; a coupon pays at most
// its type's value and the checkout amount; only cash (net of change) may be
// below 0; the tenders add up to the checkout amount; the change is never
// above the cash tender, except for a "CZCZ" refund top-up under CHARGEFUZHI;
// the points tender only under CANJFDX 1, at JFDXNUM points a yuan, rounded
// up. Scanned tenders: Alipay and WeChat Pay never together; a trade number
// is carried by the one scanned tender whose service holds its payment,
// which must cover it (PaymentRowRefusal) and belong to no other bill; any
// other scanned tender is a personal Alipay or WeChat Pay one (no trade
// number).
void CheckCheckout(RoutineCall &call, const Checkout &checkout, const QString &callType, const QString &billId);

// Whether the payment row of `tradeNo` in a payment table (T_L_ALIPAY,
// T_L_WXPAY, T_L_PAVLENPAY) covers a tender of `amount`: empty when it is
// there (the payment was made), not refunded and for at least the amount;
// else the refusal.
// WeChat Pay's sign text: the "name=value" lines with a value, sorted by
// name, joined by "&" (the engine signs requests with it, the till checks
// answers with it).
QString WxSignText(const QStringList &lines);

QString PaymentRowRefusal(SqlConnection &db, const QString &table, const QString &tradeNo, Currency amount);

// Paid equals due: the checkout amount is the bill's due, unless CHANGEAMT
// is 1 (the checkout's amount box is then the operator's to change).
void CheckDue(RoutineCall &call, const Checkout &checkout, Currency due, const QString &mismatch);

// One T_D_COSTCASH row per tender that is not 0, keyed by the bill and the kind.
void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const Checkout &checkout);
void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders);
// The till rows of a card operation or a registration: one "CASH" row per
// tender that is not 0, its ID the bill's and the tender's kind.
void SaveCashRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders);

}   // namespace Procedure
