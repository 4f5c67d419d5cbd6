#include "database/kit/Tenders.h"
#include "database/kit/Kit.h"
#include "database/kit/Texts.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <optional>

namespace Procedure {

namespace {

const QString kRefundTopUp = QStringLiteral("CZCZ");

// The payment table of each scanned tender.
struct ScanTender {
    const char *table;
    const char *amountColumn;
    Currency Checkout::*amount;
};
constexpr ScanTender kScanTenders[] = {
    {"T_L_ALIPAY", "total_amount", &Checkout::alipay},
    {"T_L_WXPAY", "total_fee", &Checkout::wxpay},
    {"T_L_PAVLENPAY", "total_fee", &Checkout::pavlen},
};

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

bool HasScanTender(const Checkout &checkout)
{
    for (const ScanTender &scan : kScanTenders)
        if (checkout.*scan.amount != Currency())
            return true;
    return false;
}

// A trade number names a payment row: paid, not refunded, of the bill's
// tender of that service, carried by no other bill. A scanned tender
// without one is refused: nothing shows the money came.
void CheckTradeNo(RoutineCall &call, const Checkout &checkout, const QString &billId)
{
    if (checkout.tradeNo.trimmed().isEmpty()) {
        if (HasScanTender(checkout))
            call.refuse(PayWindowText::NoPayment);
        return;
    }
    for (const ScanTender &scan : kScanTenders) {
        const auto rows = call.connection()
                              .query(
                                  QStringLiteral("select %1, isnull(IsReturn,0) from %2 where out_trade_no=:trade")
                                      .arg(StoredNumber(QLatin1String(scan.amountColumn)), QLatin1String(scan.table)),
                                  {{QStringLiteral("trade"), checkout.tradeNo}})
                              .rows;
        if (rows.isEmpty())
            continue;
        if (rows[0].value(1).toInt() != 0)
            call.refuse(PayWindowText::Refunded);
        Currency paid;
        if (!ReadStored(rows[0].value(0), paid) || paid != checkout.*scan.amount)
            call.refuse(PayWindowText::OtherAmount);
        if (CarriedByAnotherBill(call, billId, checkout.tradeNo))
            call.refuse(PayWindowText::UsedByAnotherBill);
        return;
    }
    call.refuse(PayWindowText::NoPayment);
}

// Points pay JFDXNUM points a yuan, rounded up to whole points.
void CheckPointsTender(RoutineCall &call, const Checkout &checkout)
{
    const qint64 perYuan = AccountNumber(call.connection(), QStringLiteral("JFDXNUM"));
    const bool pointsPay = checkout.pointsMoney != Currency();
    if (pointsPay && perYuan <= 0)
        call.refuse(ConsumptionText::PointsMismatch);
    const qint64 expected = pointsPay
                                ? (Currency::FromFen(checkout.pointsMoney.ToFen()) * perYuan).ToWhole(Rounding::Up)
                                : 0;
    if (checkout.pointsMoney < Currency() || checkout.pointsSpent != expected)
        call.refuse(ConsumptionText::PointsMismatch);
}

bool ChangeMayPassCash(RoutineCall &call, const QString &callType)
{
    return callType == kRefundTopUp && AccountOptionIsOn(call.connection(), QStringLiteral("CHARGEFUZHI"));
}

}   // namespace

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
    checkout.couponCode = call.text(QStringLiteral("@COUPONCODE")).trimmed();
    checkout.coupon = MoneyArg(call, "@COUPONCOST");
    return checkout;
}

void CheckCheckout(RoutineCall &call, const Checkout &checkout, const QString &callType, const QString &billId)
{
    Currency sum;
    for (const Tender &tender : checkout.Tenders()) {
        if (tender.amount < Currency() && tender.kind != QLatin1String("CASH"))
            call.refuse(ConsumptionText::TenderMismatch);
        sum = sum + tender.amount;
    }
    if (sum.ToFen() != checkout.amount.ToFen())
        call.refuse(ConsumptionText::TenderMismatch);
    if (checkout.change > checkout.cash && !ChangeMayPassCash(call, callType))
        call.refuse(ConsumptionText::ChangeAboveCash);
    CheckPointsTender(call, checkout);
    CheckTradeNo(call, checkout, billId);
}

void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders)
{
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
             {QStringLiteral("kind"), tender.kind},
             {QStringLiteral("amt"), tender.amount.ToText()},
             {QStringLiteral("remark"), tender.remark},
             {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
             {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    }
}

void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const Checkout &checkout)
{
    SaveTenderRows(call, billId, callType, checkout.Tenders());
}

}   // namespace Procedure
