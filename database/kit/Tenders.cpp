/*
 * Reads a checkout from a saving procedure's parameters, checks it against the tender rules and
 * writes one T_D_COSTCASH row per tender that is not 0. ReadCheckout fills a Checkout;
 * CheckCheckout then runs the sign and sum checks, the coupon, points and scanned-tender checks in
 * turn, refusing through the call at the first broken rule; SaveTenderRows or SaveCashRows store
 * the rows. Scanned tenders are driven by the kScanTenders table, which ties each payment table to
 * its Checkout member, so TradeCarrier, CheckScannedTenders and PaymentRowRefusal walk the same
 * three entries. CheckDue, the repeat-rule Rows and WxSignText stand apart from that path.
 */
#include "database/kit/Tenders.h"
#include "database/kit/Kit.h"
#include "database/kit/Texts.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <algorithm>
#include <optional>

namespace Procedure {

namespace {

// The call type under which the change may exceed the cash tender, when the account option
// CHARGEFUZHI is on.
const QString kRefundTopUp = QStringLiteral("CZCZ");

// The payment table of each scanned tender. Alipay and WeChat Pay may be
// taken in personal mode, into the shop's own account outside the program,
// and then come without a trade number; Pavlen always has its payment row.
struct ScanTender {
    // Payment table whose out_trade_no rows hold the service's payments; it is matched
    // case-insensitively by PaymentRowRefusal.
    const char *table;
    // Column of that table holding the paid amount, read through StoredNumber.
    const char *amountColumn;
    // Member pointer to the Checkout field paying this tender, so one loop can read every scanned
    // amount.
    Currency Checkout::*amount;
    // True where the tender may be paid without a trade number; only non-carrier tenders with this
    // flag pass CheckScannedTenders.
    bool personalMode;
};
// The order matters: TradeCarrier returns the first paid entry whose table holds the number, so
// Alipay is tried before WeChat Pay and Pavlen.
constexpr ScanTender kScanTenders[] = {
    {"T_L_ALIPAY", "total_amount", &Checkout::alipay, true},
    {"T_L_WXPAY", "total_fee", &Checkout::wxpay, true},
    {"T_L_PAVLENPAY", "total_fee", &Checkout::pavlen, false},
};

// True when T_L_COST or T_L_CHARGE holds the trade number under another ID, so saving the same
// bill again is not counted as reuse.
bool CarriedByAnotherBill(RoutineCall &call, const QString &billId, const QString &tradeNo)
{
    for (const QString &table : kTradeNoBills)
        if (!call.connection()
                 .query(QStringLiteral("select 1 from %1 where TRADENO=:trade and ID<>:bill").arg(table),
                        {{QStringLiteral("trade"), tradeNo}, {QStringLiteral("bill"), billId}})
                 .rows.isEmpty())
            return true;
    return false;
}

// Any row with the number counts, whatever its amount or refund state; those are
// PaymentRowRefusal's to judge.
bool HoldsTrade(SqlConnection &db, const ScanTender &scan, const QString &tradeNo)
{
    return !db.query(QStringLiteral("select 1 from %1 where out_trade_no=:trade").arg(QLatin1String(scan.table)),
                     {{QStringLiteral("trade"), tradeNo}})
                .rows.isEmpty();
}

// The scanned tender that carries the bill's trade number: the first one
// paid whose service holds a payment of that number. None without a trade
// number; a number that no paid tender's service holds is refused.
const ScanTender *TradeCarrier(RoutineCall &call, const Checkout &checkout)
{
    // A blank or all-space number gives no carrier, though the untrimmed number is what the
    // queries use.
    if (checkout.tradeNo.trimmed().isEmpty())
        return nullptr;
    // Picks the refusal: a service that holds the number for a tender paid 0 gives OtherAmount, no
    // holder gives NoPayment. With wxpay 0 and alipay 10 and only T_L_WXPAY holding the number,
    // the Alipay entry is skipped, WeChat Pay sets the flag, and the refusal is OtherAmount.
    bool heldElsewhere = false;
    for (const ScanTender &scan : kScanTenders) {
        if (!HoldsTrade(call.connection(), scan, checkout.tradeNo))
            continue;
        if (checkout.*scan.amount != Currency())
            return &scan;
        heldElsewhere = true;
    }
    call.refuse(heldElsewhere ? PayWindowText::OtherAmount : PayWindowText::NoPayment);
}

// At most one scanned tender carries the trade number, and its payment row
// covers it for this bill alone; every other scanned tender is a personal
// Alipay or WeChat Pay one. Alipay and WeChat Pay exclude each other, as at
// the checkout.
void CheckScannedTenders(RoutineCall &call, const Checkout &checkout, const QString &billId)
{
    // Both wallets paid in one checkout is refused before any payment table is read.
    if (checkout.alipay != Currency() && checkout.wxpay != Currency())
        call.refuse(PayWindowText::TwoWallets);
    const ScanTender *carrier = TradeCarrier(call, checkout);
    if (carrier) {
        // The carrier's payment row must exist, be unrefunded and cover the carrier's own amount,
        // not the checkout total.
        const QString refusal = PaymentRowRefusal(call.connection(), QLatin1String(carrier->table), checkout.tradeNo,
                                                  checkout.*carrier->amount);
        if (!refusal.isEmpty())
            call.refuse(refusal);
        if (CarriedByAnotherBill(call, billId, checkout.tradeNo))
            call.refuse(PayWindowText::UsedByAnotherBill);
    }
    // A paid scanned tender other than the carrier passes only in personal mode; a Pavlen amount
    // with no trade number (carrier null) is refused here.
    for (const ScanTender &scan : kScanTenders)
        if (&scan != carrier && checkout.*scan.amount != Currency() && !scan.personalMode)
            call.refuse(PayWindowText::NoPayment);
}

// A coupon pays at most its type's value and at most what the checkout takes.
void CheckCouponTender(RoutineCall &call, const Checkout &checkout)
{
    // No coupon tender, nothing to check; the code is not looked up.
    if (checkout.coupon == Currency())
        return;
    if (checkout.coupon > checkout.amount)
        call.refuse(ConsumptionText::CouponAboveDue);
    const ResultSet value = call.connection().query(
        QStringLiteral("select %1 from T_L_COUPON C join T_L_COUPON_TYPE T on T.ID=C.T_L_COUPON_TYPE_ID where "
                       "C.CODE=:code")
            .arg(StoredNumber(QStringLiteral("T.AMT"))),
        {{QStringLiteral("code"), checkout.couponCode}});
    // When the code matches no coupon the value check is skipped and only the limit against the
    // checkout amount applies.
    if (!value.rows.isEmpty() && checkout.coupon > StoredOrZero(value.rows.first().value(0)))
        call.refuse(ConsumptionText::CouponAboveValue);
}

// Points pay only where the shop switched points-as-cash on (CANJFDX), at
// JFDXNUM points a yuan, rounded up to whole points.
void CheckPointsTender(RoutineCall &call, const Checkout &checkout)
{
    // Read even when no points are paid; it matters only for a points tender.
    const qint64 perYuan = AccountNumber(call.connection(), QStringLiteral("JFDXNUM"));
    const bool pointsPay = checkout.pointsMoney != Currency();
    if (pointsPay && !AccountOptionIsOn(call.connection(), QStringLiteral("CANJFDX")))
        call.refuse(ConsumptionText::PointsTenderOff);
    if (pointsPay && perYuan <= 0)
        call.refuse(ConsumptionText::PointsMismatch);
    // The money, brought to fen, times points a yuan, rounded up: 0.50 at 3 a yuan is 1.5, so 2
    // points are expected; 1.25 at 100 a yuan is 125.
    const qint64 expected = pointsPay
                                ? (Currency::FromFen(checkout.pointsMoney.ToFen()) * perYuan).ToWhole(Rounding::Up)
                                : 0;
    // Without points money the expected count is 0, so any points spent are refused; negative
    // points money is refused too.
    if (checkout.pointsMoney < Currency() || checkout.pointsSpent != expected)
        call.refuse(ConsumptionText::PointsMismatch);
}

bool ChangeMayPassCash(RoutineCall &call, const QString &callType)
{
    return callType == kRefundTopUp && AccountOptionIsOn(call.connection(), QStringLiteral("CHARGEFUZHI"));
}

}   // namespace

// Cash is net of change; the three scanned tenders all carry the trade number as remark, and the
// points row carries the points spent as text.
QList<Tender> Checkout::Tenders() const
{
    return {{QStringLiteral("CASH"), NetCash(), {}},
            {QStringLiteral("BANK"), bank, bankNo},
            {QStringLiteral("OTHER"), other, otherRemark},
            {QStringLiteral("ALIPAY"), alipay, tradeNo},
            {QStringLiteral("WXPAY"), wxpay, tradeNo},
            {QStringLiteral("PAVLEN"), pavlen, tradeNo},
            {QStringLiteral("CARD"), card, {}},
            {QStringLiteral("JF"), pointsMoney, QString::number(pointsSpent)},
            {QStringLiteral("COUPON"), coupon, couponCode}};
}

// Rows for the repeat rule, in T_D_COSTCASH keyed by BILLID, with AMT compared as a number;
// tenders of 0 get no row, as in InsertTillRows.
StoredRows Checkout::Rows() const
{
    StoredRows rows{QStringLiteral("T_D_COSTCASH"),
                    QStringLiteral("BILLID"),
                    {{QStringLiteral("PAYTYPE")}, {QStringLiteral("AMT"), Value::Number}, {QStringLiteral("REMARK")}},
                    {}};
    for (const Tender &tender : Tenders())
        if (tender.amount != Currency())
            rows.rows << QVariantList{tender.kind, QVariant::fromValue(tender.amount), tender.remark};
    return rows;
}

Checkout ReadCheckout(const RoutineCall &call)
{
    Checkout checkout;
    checkout.amount = MoneyArg(call, "@ACTUALAMT");
    checkout.cash = MoneyArg(call, "@CASHCOST");
    checkout.change = MoneyArg(call, "@ZHAOLING");
    checkout.bank = MoneyArg(call, "@BANKCOST");
    checkout.bankNo = call.text(QStringLiteral("@BANKNO"));
    checkout.other = MoneyArg(call, "@OTHERCOST");
    checkout.otherRemark = call.text(QStringLiteral("@OTHERREMARK"));
    checkout.tradeNo = call.text(QStringLiteral("@TRADENO"));
    checkout.alipay = MoneyArg(call, "@ALIPAYCOST");
    checkout.wxpay = MoneyArg(call, "@WXPAYCOST");
    checkout.pavlen = MoneyArg(call, "@PAVLENCOST");
    checkout.card = MoneyArg(call, "@CARDCOST");
    checkout.pointsMoney = MoneyArg(call, "@JFCOST");
    checkout.pointsSpent = WholeArg(call, "@COSTJF");
    // Only the coupon code is trimmed; the bank number, other remark and trade number are kept as
    // sent.
    checkout.couponCode = call.text(QStringLiteral("@COUPONCODE")).trimmed();
    checkout.coupon = MoneyArg(call, "@COUPONCOST");
    return checkout;
}

// An unknown table name falls to the final NoPayment. Only the first row is judged, in this order:
// missing gives NoPayment; the IsReturn flag or a nonzero ReturnAmt gives Refunded; an unreadable
// amount or one below the tender gives OtherAmount. A payment of 20.00 covers a tender of 15.00.
QString PaymentRowRefusal(SqlConnection &db, const QString &table, const QString &tradeNo, Currency amount)
{
    for (const ScanTender &scan : kScanTenders) {
        if (table.compare(QLatin1String(scan.table), Qt::CaseInsensitive) != 0)
            continue;
        const auto rows = db.query(QStringLiteral("select %1, isnull(IsReturn,0), %2 from %3 where out_trade_no=:trade")
                                       .arg(StoredNumber(QLatin1String(scan.amountColumn)),
                                            StoredNumber(QStringLiteral("ReturnAmt")), QLatin1String(scan.table)),
                                   {{QStringLiteral("trade"), tradeNo}})
                              .rows;
        if (rows.isEmpty())
            return PayWindowText::NoPayment;
        if (rows[0].value(1).toInt() != 0 || StoredOrZero(rows[0].value(2)) != Currency())
            return PayWindowText::Refunded;
        Currency paid;
        if (!ReadStored(rows[0].value(0), paid) || paid < amount)
            return PayWindowText::OtherAmount;
        return {};
    }
    return PayWindowText::NoPayment;
}

// The checks run in a fixed order, so the first broken rule names the refusal. With cash 100,
// change 12 and nothing else, net cash 88 must equal the amount 88. Cash may net below 0 only when
// the change exceeding the cash is allowed for a CZCZ top-up.
void CheckCheckout(RoutineCall &call, const Checkout &checkout, const QString &callType, const QString &billId)
{
    if (checkout.change < Currency())
        call.refuse(ConsumptionText::ChangeBelowZero);
    CheckCouponTender(call, checkout);
    Currency sum;
    for (const Tender &tender : checkout.Tenders()) {
        if (tender.amount < Currency() && tender.kind != QLatin1String("CASH"))
            call.refuse(ConsumptionText::TenderMismatch);
        sum = sum + tender.amount;
    }
    if (sum != checkout.amount)
        call.refuse(ConsumptionText::TenderMismatch);
    if (checkout.change > checkout.cash && !ChangeMayPassCash(call, callType))
        call.refuse(ConsumptionText::ChangeAboveCash);
    CheckPointsTender(call, checkout);
    CheckScannedTenders(call, checkout, billId);
}

void CheckDue(RoutineCall &call, const Checkout &checkout, Currency due, const QString &mismatch)
{
    // With CHANGEAMT on, any amount passes.
    if (checkout.amount != due && !AccountOptionIsOn(call.connection(), QStringLiteral("CHANGEAMT")))
        call.refuse(mismatch);
}

namespace {

// One row per tender that is not 0, its ID the bill's and the tender's kind;
// a card operation's rows are cash without a remark.
void InsertTillRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders,
                    bool asCash)
{
    // IDs join the bill and the tender's own kind, so rows written as CASH still get distinct IDs,
    // such as the bill ID followed by "-BANK"; the date comes from the server's getdate(), and the
    // shop and user from the call's parameters.
    for (const Tender &tender : tenders) {
        if (tender.amount == Currency())
            continue;
        call.connection().execute(
            QStringLiteral("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, REMARK, T_L_SHOP_ID, "
                           "CREATEDATE, CREATEUSER) values(:id, :bill, :type, :kind, :amt, :remark, :shop, getdate(), "
                           ":user)"),
            {{QStringLiteral("id"), billId + QLatin1Char('-') + tender.kind},
             {QStringLiteral("bill"), billId},
             {QStringLiteral("type"), callType},
             {QStringLiteral("kind"), asCash ? QStringLiteral("CASH") : tender.kind},
             {QStringLiteral("amt"), tender.amount.ToText()},
             {QStringLiteral("remark"), asCash ? QVariant() : QVariant(tender.remark)},
             {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
             {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    }
}

}   // namespace

void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders)
{
    InsertTillRows(call, billId, callType, tenders, false);
}

void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const Checkout &checkout)
{
    SaveTenderRows(call, billId, callType, checkout.Tenders());
}

void SaveCashRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders)
{
    InsertTillRows(call, billId, callType, tenders, true);
}

// Keeps lines with something after their first "=" (a line with no "=" is kept too and sorts by
// its whole text), sorts them by the text before "=", and joins them: "b=2", "a=1", "c=" give
// "a=1&b=2".
QString WxSignText(const QStringList &lines)
{
    QStringList sorted;
    for (const QString &line : lines)
        if (line.indexOf(QLatin1Char('=')) + 1 < line.size())
            sorted << line;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.left(a.indexOf(QLatin1Char('='))) < b.left(b.indexOf(QLatin1Char('=')));
    });
    return sorted.join(QLatin1Char('&'));
}

}   // namespace Procedure
