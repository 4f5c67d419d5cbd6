#include "database/BillReversalRoutines.h"

#include "database/CancelRecords.h"
#include "database/ConsumptionRoutines.h"
#include "database/StockRoutines.h"
#include "database/kit/Kit.h"
#include "database/kit/MemberLedger.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <optional>

using namespace Procedure;

namespace {

// A bill as stored: its table, ID, kind (COSTTYPE or CHARGETYPE), member and amount.
struct StoredBill {
    QString table;
    QString id;
    QString type;
    QString member;
    Currency amount;
};

struct BillReversal {
    const char *table;
    const char *type;
    // What could refuse the cancel; empty when nothing.
    QString (*refusal)(RoutineCall &call, const StoredBill &bill);
    void (*reverse)(RoutineCall &call, const StoredBill &bill);
};

SqlParameters Bill(const StoredBill &bill)
{
    return {{QStringLiteral("bill"), bill.id}};
}

bool IsWalkIn(const StoredBill &bill)
{
    return bill.member == QLatin1String("-1");
}

using Procedure::StoredNumber;
using Procedure::StoredOrZero;

// The card tender back on the balance, the coupon unused again, the points
// the bill booked taken back with their ledger rows, the tender rows gone.
void GiveBackTenders(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    const ResultSet tenders = db.query(
        QStringLiteral("select PAYTYPE, %1, REMARK from T_D_COSTCASH where BILLID=:bill and PAYTYPE in ('CARD', "
                       "'COUPON')")
            .arg(StoredNumber(QStringLiteral("AMT"))),
        Bill(bill));
    for (const QVariantList &tender : tenders.rows) {
        if (tender.value(0).toString() == QLatin1String("CARD"))
            ChangeMemberBalance(call, bill.member, StoredOrZero(tender.value(1)), true);
        else
            db.execute(QStringLiteral("update T_L_COUPON set ISUSED=0, USEDATE=null, USEBILLID=null where CODE=:code"),
                       {{QStringLiteral("code"), tender.value(2)}});
    }
    const ResultSet points = db.query(QStringLiteral("select isnull(sum(JF),0) from T_L_JF where SOURCEID=:bill"),
                                      Bill(bill));
    if (!IsWalkIn(bill))
        TakeBackMemberPoints(call, bill.member, points.rows.value(0).value(0).toLongLong());
    db.execute(QStringLiteral("delete from T_L_JF where SOURCEID=:bill"), Bill(bill));
    db.execute(QStringLiteral("delete from T_D_COSTCASH where BILLID=:bill"), Bill(bill));
}

void RemoveBill(RoutineCall &call, const StoredBill &bill)
{
    call.connection().execute(QStringLiteral("delete from %1 where ID=:bill").arg(bill.table), Bill(bill));
}

QString NothingRefuses(RoutineCall &, const StoredBill &)
{
    return {};
}

// The member's consumption count and total back; the last consumption is the
// latest one left.
void GiveBackCostCounters(RoutineCall &call, const StoredBill &bill)
{
    if (IsWalkIn(bill))
        return;
    call.connection().execute(
        QStringLiteral("update T_L_CLIENT set COSTTIMES=isnull(COSTTIMES,0)-1, COSTAMT=isnull(COSTAMT,0)-:amt, "
                       "LASTCOST=(select max(CREATEDATE) from T_L_COST where T_L_CLIENT_ID=:member and ID<>:bill) "
                       "where ID=:member"),
        {{QStringLiteral("amt"), bill.amount.ToText()},
         {QStringLiteral("member"), bill.member},
         {QStringLiteral("bill"), bill.id}});
}

void ReverseQuickCost(RoutineCall &call, const StoredBill &bill)
{
    GiveBackTenders(call, bill);
    GiveBackCostCounters(call, bill);
    RemoveBill(call, bill);
}

// Each line's goods back in the bill's shop, then the lines gone.
void ReverseGoodsCost(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    const ResultSet lines = db.query(QStringLiteral("select K.T_L_SHOP_ID, D.T_L_GOODS_ID, %1 from T_L_COSTD D "
                                                    "join T_L_COST K on K.ID=D.MID where D.MID=:bill order by D.ID")
                                         .arg(StoredNumber(QStringLiteral("D.QTY"))),
                                     Bill(bill));
    for (const QVariantList &line : lines.rows) {
        const QString goods = line.value(1).toString();
        if (KeepsStock(call, goods))
            ChangeStock(call, {line.value(0).toString(), goods, StoredOrZero(line.value(2))});
    }
    db.execute(QStringLiteral("delete from T_L_COSTD where MID=:bill"), Bill(bill));
    ReverseQuickCost(call, bill);
}

// The check-in is open again on the desk, to be settled another way.
void ReverseTimedCost(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    db.execute(QStringLiteral("delete from T_L_COSTJSD where MID=:bill"), Bill(bill));
    db.execute(QStringLiteral("update T_L_COST_JS set ENDDATE=null where ID=:bill"), Bill(bill));
    ReverseQuickCost(call, bill);
}

void ReverseTopUp(RoutineCall &call, const StoredBill &bill)
{
    GiveBackTenders(call, bill);
    ChangeMemberBalance(call, bill.member, -bill.amount, true);
    RemoveBill(call, bill);
}

// The balance a top-up credited for a goods: the member's first of it.
QString CreditedBalance(const char *goods)
{
    return QStringLiteral("(select min(J.ID) from T_L_JC_LAST J where J.T_L_CLIENT_ID=:member and "
                          "J.T_L_GOODS_JC_ID=%1)")
        .arg(QLatin1String(goods));
}

SqlParameters MemberBill(const StoredBill &bill)
{
    return {{QStringLiteral("member"), bill.member}, {QStringLiteral("bill"), bill.id}};
}

// Counts already spent cannot be taken back: the member would hold fewer
// than none.
QString CountsRefusal(RoutineCall &call, const StoredBill &bill)
{
    const ResultSet short_ = call.connection().query(
        QStringLiteral("select 1 from (select T_L_GOODS_JC_ID as GOODS, sum(TIMES) as TIMES from T_L_CHARGEJCD "
                       "where MID=:bill group by T_L_GOODS_JC_ID) N where isnull((select B.TIMES from T_L_JC_LAST B "
                       "where B.ID=%1),0)<N.TIMES")
            .arg(CreditedBalance("N.GOODS")),
        MemberBill(bill));
    return short_.rows.isEmpty() ? QString() : BillReversalText::CountsUsed;
}

// Asked before any refund through CancelRefusal; the guarded update below
// keeps the balance from going under what the top-up credited anyway. The
// balance gets back the end date the line found, where the line kept it.
void ReverseCountTopUp(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    const ResultSet lines = db.query(
        QStringLiteral("select D.TIMES, %1, isnull(D.PREVKEPT,0), D.PREVENDDATE from T_L_CHARGEJCD D where "
                       "D.MID=:bill order by D.ID")
            .arg(CreditedBalance("D.T_L_GOODS_JC_ID")),
        MemberBill(bill));
    for (const QVariantList &line : lines.rows)
        if (!Procedure::TakeBackCounts(call, line.value(1), line.value(0).toLongLong(), line.value(2).toInt() == 1,
                                       line.value(3)))
            call.refuse(BillReversalText::CountsUsed);
    db.execute(QStringLiteral("delete from T_L_CHARGEJCD where MID=:bill"), Bill(bill));
    GiveBackTenders(call, bill);
    RemoveBill(call, bill);
}

// One row per bill kind a scan can pay.
const BillReversal kBillReversals[] = {
    {"T_L_COST", "KSXF", NothingRefuses, ReverseQuickCost},   {"T_L_COST", "SPXF", NothingRefuses, ReverseGoodsCost},
    {"T_L_COST", "JSXF", NothingRefuses, ReverseTimedCost},   {"T_L_CHARGE", "CZCZ", NothingRefuses, ReverseTopUp},
    {"T_L_CHARGE", "JCCZ", CountsRefusal, ReverseCountTopUp}, {"T_L_CHARGE", "TCCZ", CountsRefusal, ReverseCountTopUp},
};

// The bill tables that carry a trade number, with their kind column.
constexpr std::pair<const char *, const char *> kBillTables[] = {{"T_L_COST", "COSTTYPE"},
                                                                 {"T_L_CHARGE", "CHARGETYPE"}};

const BillReversal *ReversalOf(const StoredBill &bill)
{
    for (const BillReversal &reversal : kBillReversals)
        if (bill.table == QLatin1String(reversal.table)
            && bill.type.compare(QLatin1String(reversal.type), Qt::CaseInsensitive) == 0)
            return &reversal;
    return nullptr;
}

// An empty trade number is carried by every bill paid otherwise: it names none.
QList<StoredBill> BillsCarrying(SqlConnection &db, const QString &tradeNo)
{
    QList<StoredBill> bills;
    if (tradeNo.trimmed().isEmpty())
        return bills;
    for (const auto &[table, typeColumn] : kBillTables) {
        const ResultSet rows = db.query(
            QStringLiteral("select ID, %1, T_L_CLIENT_ID, %2 from %3 where TRADENO=:trade order by ID")
                .arg(QLatin1String(typeColumn), StoredNumber(QStringLiteral("AMT")), QLatin1String(table)),
            {{QStringLiteral("trade"), tradeNo}});
        for (const QVariantList &row : rows.rows)
            bills << StoredBill{QLatin1String(table), row.value(0).toString(), row.value(1).toString(),
                                row.value(2).toString(), StoredOrZero(row.value(3))};
    }
    return bills;
}

// The payment table behind each report module.
constexpr std::pair<const char *, const char *> kReports[] = {
    {"RPT_ALIPAY_DETAIL", "T_L_ALIPAY"}, {"RPT_WXPAY_DETAIL", "T_L_WXPAY"}, {"RPT_PAVLENPAY_DETAIL", "T_L_PAVLENPAY"}};

QString PaymentTableOf(const QString &module)
{
    for (const auto &[report, table] : kReports)
        if (module.compare(QLatin1String(report), Qt::CaseInsensitive) == 0)
            return QLatin1String(table);
    return {};
}

struct Payment {
    QString tradeNo;
    bool refunded = false;
};

std::optional<Payment> PaymentOf(SqlConnection &db, const QString &table, const QString &rowId)
{
    const ResultSet rows = db.query(
        QStringLiteral("select out_trade_no, isnull(IsReturn,0) from %1 where ID=:id").arg(table),
        {{QStringLiteral("id"), rowId}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return Payment{rows.rows.first().value(0).toString(), rows.rows.first().value(1).toInt() != 0};
}

// What would refuse cancelling the bills of a payment; empty when nothing.
QString CancelRefusal(RoutineCall &call, const QList<StoredBill> &bills)
{
    for (const StoredBill &bill : bills) {
        const BillReversal *reversal = ReversalOf(bill);
        if (!reversal)
            return BillReversalText::OtherKind;
        if (const QString refusal = reversal->refusal(call, bill); !refusal.isEmpty())
            return refusal;
    }
    return {};
}

// The cancel record, read off the bill before it goes.
void RecordCancel(RoutineCall &call, const StoredBill &bill)
{
    const ResultSet row = call.connection().query(
        QStringLiteral("select BILLCODE, T_L_SHOP_ID from %1 where ID=:bill").arg(bill.table), Bill(bill));
    RecordCancelledBill(call,
                        {bill.type, bill.id, row.rows.value(0).value(0).toString(),
                         IsWalkIn(bill) ? QString() : bill.member, row.rows.value(0).value(1).toString(), bill.amount});
}

void DeletePaymentBills(RoutineCall &call, const QString &module)
{
    SqlConnection &db = call.connection();
    const auto payment = PaymentOf(db, PaymentTableOf(module), call.text(QStringLiteral("@ID")));
    if (!payment)
        call.refuse(BillReversalText::NoPayment);
    if (!payment->refunded)
        call.refuse(BillReversalText::NotRefunded);
    const QList<StoredBill> bills = BillsCarrying(db, payment->tradeNo);
    if (const QString refusal = CancelRefusal(call, bills); !refusal.isEmpty())
        call.refuse(refusal);
    for (const StoredBill &bill : bills) {
        RecordCancel(call, bill);
        ReversalOf(bill)->reverse(call, bill);
    }
}

QVariant PaymentBillRefusal(RoutineCall &call)
{
    const QString table = PaymentTableOf(call.text(QStringLiteral("@MOD")).trimmed());
    if (table.isEmpty())
        return BillReversalText::UnknownReport;
    const auto payment = PaymentOf(call.connection(), table, call.text(QStringLiteral("@ID")));
    if (!payment)
        return BillReversalText::NoPayment;
    return CancelRefusal(call, BillsCarrying(call.connection(), payment->tradeNo));
}

RoutineParameter Text(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(50)")};
}

}   // namespace

void RegisterBillReversalRoutines(RoutineSet &routines)
{
    for (const auto &[report, table] : kReports) {
        const QString module = QLatin1String(report);
        const QList<RoutineParameter> parameters = QList<RoutineParameter>{Text("@ID")} + CancelRecordParameters();
        routines.addProcedure(QStringLiteral("PRO_DELETE_") + module, parameters,
                              [module](RoutineCall &call) { DeletePaymentBills(call, module); });
    }
    routines.addScalarFunction(QStringLiteral("FUN_PAYBILL_REFUSAL"), {Text("@MOD"), Text("@ID")}, PaymentBillRefusal);
}
