#include "database/BillReversalRoutines.h"

#include "database/CancelRecords.h"
#include "database/ConsumptionRoutines.h"
#include "database/StockRoutines.h"
#include "database/kit/Kit.h"
#include "database/kit/MemberLedger.h"
#include "platform/base/SystemRows.h"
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
    // The cancel puts money or counts back on the card, or takes back money
    // the card's return paid out (a top-up's balance), whatever the tenders.
    bool movesCard = false;
};

SqlParameters Bill(const StoredBill &bill)
{
    return {{QStringLiteral("bill"), bill.id}};
}

SqlParameters MemberBill(const StoredBill &bill)
{
    return {{QStringLiteral("member"), bill.member}, {QStringLiteral("bill"), bill.id}};
}

bool IsWalkIn(const StoredBill &bill)
{
    return bill.member == kWalkInMemberId;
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
            db.execute(QStringLiteral("update T_L_COUPON set ISUSED=0, USEDATE=null, USEBILLID=null where CODE=:code "
                                      "and (USEBILLID=:bill or USEBILLID is null)"),
                       {{QStringLiteral("code"), tender.value(2)}, {QStringLiteral("bill"), bill.id}});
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
        QStringLiteral("update T_L_CLIENT set COSTTIMES=isnull(COSTTIMES,0)-1, LASTCOST=(select max(CREATEDATE) from "
                       "T_L_COST where T_L_CLIENT_ID=:member and ID<>:bill) where ID=:member"),
        MemberBill(bill));
    ChangeMemberCostTotal(call, bill.member, -bill.amount);
}

void ReverseQuickCost(RoutineCall &call, const StoredBill &bill)
{
    GiveBackTenders(call, bill);
    GiveBackCostCounters(call, bill);
    RemoveBill(call, bill);
}

// Whether a line moved stock when it was saved; a line saved before that was
// kept is read by its goods as they are now.
bool MovedStock(RoutineCall &call, const QString &goods, const QVariant &stockMoved)
{
    if (!stockMoved.isNull())
        return stockMoved.toInt() == 1;
    return !goods.isEmpty() && KeepsStock(call, goods);
}

// The stock lines (shop, goods, quantity, whether it moved stock) a query of
// the bill gives back in their shops, as each line moved it.
void GiveBackStock(RoutineCall &call, const StoredBill &bill, const QString &linesQuery)
{
    for (const QVariantList &line : call.connection().query(linesQuery, Bill(bill)).rows) {
        const QString goods = line.value(1).toString();
        if (MovedStock(call, goods, line.value(3)))
            ChangeStock(call, {line.value(0).toString(), goods, StoredOrZero(line.value(2))});
    }
}

void ReverseGoodsCost(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    GiveBackStock(call, bill,
                  QStringLiteral("select K.T_L_SHOP_ID, D.T_L_GOODS_ID, %1, D.STOCKMOVED from T_L_COSTD D join "
                                 "T_L_COST K on K.ID=D.MID where D.MID=:bill order by D.ID")
                      .arg(StoredNumber(QStringLiteral("D.QTY"))));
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

// A count top-up line as stored, in saving order (its row number: a new row
// always comes after every row standing).
struct ChargeLine {
    QString id;
    QString goods;
    qint64 times = 0;
    qint64 order = 0;
    bool extended = false;   // a 延期 of its balance came after it
    QVariant endDate;
    bool prevKept = false;
    QVariant prevEndDate;
};

QList<ChargeLine> ChargeLines(SqlConnection &db, const QString &where, const SqlParameters &values)
{
    const ResultSet rows = db.query(
        QStringLiteral("select L.ID, L.T_L_GOODS_JC_ID, isnull(L.TIMES,0), L.rowid, isnull(L.EXTENDED,0), L.ENDDATE, "
                       "isnull(L.PREVKEPT,0), L.PREVENDDATE from T_L_CHARGEJCD L join T_L_CHARGE H on H.ID=L.MID "
                       "where %1 order by L.rowid")
            .arg(where),
        values);
    QList<ChargeLine> lines;
    for (const QVariantList &r : rows.rows)
        lines << ChargeLine{r.value(0).toString(),   r.value(1).toString(),
                            r.value(2).toLongLong(), r.value(3).toLongLong(),
                            r.value(4).toInt() == 1, r.value(5),
                            r.value(6).toInt() == 1, r.value(7)};
    return lines;
}

// The standing lines of the balance a cancelled line credited: the member's
// lines of its goods on other bills.
QList<ChargeLine> StandingLinesBeside(SqlConnection &db, const StoredBill &bill, const ChargeLine &line)
{
    return ChargeLines(db, QStringLiteral("H.T_L_CLIENT_ID=:member and L.T_L_GOODS_JC_ID=:goods and L.MID<>:bill"),
                       {{QStringLiteral("member"), bill.member},
                        {QStringLiteral("goods"), line.goods},
                        {QStringLiteral("bill"), bill.id}});
}

// The line after a cancelled one now follows what the cancelled one followed.
void HandOverDateFound(SqlConnection &db, const ChargeLine &cancelled, const ChargeLine &next)
{
    db.execute(QStringLiteral("update T_L_CHARGEJCD set PREVENDDATE=:end, PREVKEPT=:kept where ID=:id"),
               {{QStringLiteral("end"), cancelled.prevEndDate},
                {QStringLiteral("kept"), cancelled.prevKept ? 1 : 0},
                {QStringLiteral("id"), next.id}});
}

// The end date a balance takes when one of its lines is cancelled, or none
// when it keeps its own. The balance's date is the one the last standing
// line or 延期 set: a line with a 延期 or another line after it decides
// nothing (the next line takes over the date the cancelled one found, so
// the date before the earliest cancelled line survives any order of
// cancels); the last line gives way to the line before it, or without one
// to the date it found, when it kept it.
std::optional<QVariant> EndDateAfterCancel(SqlConnection &db, const StoredBill &bill, const ChargeLine &line)
{
    if (line.extended)
        return std::nullopt;
    const QList<ChargeLine> standing = StandingLinesBeside(db, bill, line);
    const ChargeLine *before = nullptr;
    for (const ChargeLine &other : standing) {
        if (other.order > line.order) {
            HandOverDateFound(db, line, other);
            return std::nullopt;
        }
        if (!other.extended)
            before = &other;
    }
    if (before)
        return before->endDate;
    if (line.prevKept)
        return line.prevEndDate;
    return std::nullopt;
}

QVariant CreditedBalanceId(SqlConnection &db, const StoredBill &bill, const ChargeLine &line)
{
    return db
        .query(QStringLiteral("select %1").arg(CreditedBalance(":goods")),
               {{QStringLiteral("member"), bill.member}, {QStringLiteral("goods"), line.goods}})
        .rows.value(0)
        .value(0);
}

// Asked before any refund through CancelRefusal; the guarded update below
// keeps the balance from going under what the top-up credited anyway.
void ReverseCountTopUp(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    for (const ChargeLine &line : ChargeLines(db, QStringLiteral("L.MID=:bill"), Bill(bill))) {
        const std::optional<QVariant> end = EndDateAfterCancel(db, bill, line);
        if (!Procedure::TakeBackCounts(call, CreditedBalanceId(db, bill, line), line.times, end.has_value(),
                                       end.value_or(QVariant())))
            call.refuse(BillReversalText::CountsUsed);
        db.execute(QStringLiteral("delete from T_L_CHARGEJCD where ID=:id"), {{QStringLiteral("id"), line.id}});
    }
    GiveBackTenders(call, bill);
    RemoveBill(call, bill);
}

// The counts back on the member's balance of the goods (the one a top-up
// credits), then the bill as a consumption.
void ReverseCountUse(RoutineCall &call, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    const ResultSet lines = db.query(
        QStringLiteral("select T_L_GOODS_JC_ID, TIMES from T_L_COSTJCD where MID=:bill order by ID"), Bill(bill));
    for (const QVariantList &line : lines.rows) {
        const QString goods = line.value(0).toString();
        const CountBalance read = StoredCounts(call, bill.member, goods);
        WriteCounts(call, bill.member, goods, read, read.times + line.value(1).toLongLong(),
                    ConsumptionText::CountsChanged);
    }
    db.execute(QStringLiteral("delete from T_L_COSTJCD where MID=:bill"), Bill(bill));
    ReverseQuickCost(call, bill);
}

// The goods back in the bill's shop (an exchange saved before its lines
// table names its one goods on the bill), the points spent given back.
void ReverseExchange(RoutineCall &call, const StoredBill &bill)
{
    GiveBackStock(call, bill,
                  QStringLiteral("select H.T_L_SHOP_ID, isnull(D.T_L_GOODS_ID,H.T_L_GOODS_ID), %1, D.STOCKMOVED from "
                                 "T_L_JFDH H left join T_L_COSTJFD D on D.MID=H.ID where H.ID=:bill")
                      .arg(StoredNumber(QStringLiteral("isnull(D.QTY,H.QTY)"))));
    call.connection().execute(QStringLiteral("delete from T_L_COSTJFD where MID=:bill"), Bill(bill));
    GiveBackTenders(call, bill);
    RemoveBill(call, bill);
}

// One row per bill kind that can be cancelled.
const BillReversal kBillReversals[] = {
    {"T_L_COST", "KSXF", NothingRefuses, ReverseQuickCost},
    {"T_L_COST", "SPXF", NothingRefuses, ReverseGoodsCost},
    {"T_L_COST", "JSXF", NothingRefuses, ReverseTimedCost},
    {"T_L_COST", "JCXF", NothingRefuses, ReverseCountUse, true},
    {"T_L_CHARGE", "CZCZ", NothingRefuses, ReverseTopUp, true},
    // Counts coming off a card were never paid out by its return.
    {"T_L_CHARGE", "JCCZ", CountsRefusal, ReverseCountTopUp},
    {"T_L_CHARGE", "TCCZ", CountsRefusal, ReverseCountTopUp},
    {"T_L_JFDH", "JFDH", NothingRefuses, ReverseExchange},
};

// How a bill table's rows read as stored bills: the kind and amount columns.
struct BillTable {
    const char *table;
    const char *type;
    const char *amount;
};
constexpr BillTable kCostBills{"T_L_COST", "COSTTYPE", "AMT"};
constexpr BillTable kChargeBills{"T_L_CHARGE", "CHARGETYPE", "AMT"};
constexpr BillTable kExchangeBills{"T_L_JFDH", "'JFDH'", "0"};

// The bill tables that carry a trade number.
constexpr const BillTable *kTradeBills[] = {&kCostBills, &kChargeBills};

QList<StoredBill> StoredBills(SqlConnection &db, const BillTable &table, const QString &where,
                              const SqlParameters &values)
{
    const ResultSet rows = db.query(QStringLiteral("select ID, %1, T_L_CLIENT_ID, %2 from %3 where %4 order by ID")
                                        .arg(QLatin1String(table.type), StoredNumber(QLatin1String(table.amount)),
                                             QLatin1String(table.table), where),
                                    values);
    QList<StoredBill> bills;
    for (const QVariantList &row : rows.rows)
        bills << StoredBill{QLatin1String(table.table), row.value(0).toString(), row.value(1).toString(),
                            row.value(2).toString(), StoredOrZero(row.value(3))};
    return bills;
}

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
    for (const BillTable *table : kTradeBills)
        bills << StoredBills(db, *table, QStringLiteral("TRADENO=:trade"), {{QStringLiteral("trade"), tradeNo}});
    return bills;
}

// A report module's cancel routine: this before the module's name.
const QString kCancelPrefix = QStringLiteral("PRO_DELETE_");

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
    QString shop;
};

// The payment of a table by its row ID, or by another key column.
std::optional<Payment> PaymentOf(SqlConnection &db, const QString &table, const QString &key,
                                 const QString &keyColumn = QStringLiteral("ID"))
{
    const ResultSet rows = db.query(
        QStringLiteral("select out_trade_no, isnull(IsReturn,0), isnull(T_L_SHOP_ID,'') from %1 where %2=:id")
            .arg(table, keyColumn),
        {{QStringLiteral("id"), key}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    const QVariantList &row = rows.rows.first();
    return Payment{row.value(0).toString(), row.value(1).toInt() != 0, row.value(2).toString()};
}

bool CardReturned(SqlConnection &db, const StoredBill &bill)
{
    return !IsWalkIn(bill)
           && !db.query(QStringLiteral("select 1 from T_L_CLIENT where ID=:member and isnull(BBACK,0)=1"),
                        MemberBill(bill))
                   .rows.isEmpty();
}

bool PaidByCard(SqlConnection &db, const StoredBill &bill)
{
    return !db.query(QStringLiteral("select 1 from T_D_COSTCASH where BILLID=:bill and PAYTYPE='CARD' and AMT<>0"),
                     Bill(bill))
                .rows.isEmpty();
}

// A returned card was paid out when it closed (its balance and deposit, not
// its counts): money or counts put back on it, or money it was paid out
// taken back, would be paid twice or stand on a closed card. A count top-up
// paid otherwise goes with its counts and its tender refunded; points it
// earned are taken back all the same.
QString BillRefusal(RoutineCall &call, const BillReversal &reversal, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    if (CardReturned(db, bill) && (reversal.movesCard || PaidByCard(db, bill)))
        return BillReversalText::CardReturned;
    return reversal.refusal(call, bill);
}

// What would refuse cancelling the bills of a payment; empty when nothing.
QString CancelRefusal(RoutineCall &call, const QList<StoredBill> &bills)
{
    for (const StoredBill &bill : bills) {
        const BillReversal *reversal = ReversalOf(bill);
        if (!reversal)
            return BillReversalText::OtherKind;
        if (const QString refusal = BillRefusal(call, *reversal, bill); !refusal.isEmpty())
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

// The report modules whose rows are bills, with the kinds each lists (all
// of its table's when none are named).
struct BillReport {
    const char *module;
    const BillTable *table;
    const char *kind;
};
const BillReport kBillReports[] = {
    {"RPT_T_L_COST", &kCostBills, nullptr},     {"RPT_GOODSSALE_SUMD", &kCostBills, "SPXF"},
    {"RPT_T_L_CHARGE", &kChargeBills, nullptr}, {"RPT_JC_TC_SUMD", &kChargeBills, "TCCZ"},
    {"RPT_T_L_JFDH", &kExchangeBills, nullptr},
};

bool ListedBy(const BillReport &report, const StoredBill &bill)
{
    return ReversalOf(bill)
           && (!report.kind || bill.type.compare(QLatin1String(report.kind), Qt::CaseInsensitive) == 0);
}

// A shift handover of the bill's shop closed at or after the bill's time.
bool HandedOver(SqlConnection &db, const StoredBill &bill)
{
    return !db.query(QStringLiteral("select 1 from T_L_JBSUM J join %1 B on B.ID=:bill where J.ENDDATE>=B.CREATEDATE "
                                    "and J.T_L_SHOP_ID=B.T_L_SHOP_ID")
                         .arg(bill.table),
                     Bill(bill))
                .rows.isEmpty();
}

// A trade number names a scanned payment; the bill goes with its refund
// (the payment reports' road) unless that payment was refunded already.
bool CarriesUnrefundedScan(SqlConnection &db, const StoredBill &bill)
{
    if (bill.table == QLatin1String(kExchangeBills.table))
        return false;
    const ResultSet trade = db.query(QStringLiteral("select isnull(TRADENO,'') from %1 where ID=:bill").arg(bill.table),
                                     Bill(bill));
    const QString tradeNo = trade.rows.value(0).value(0).toString();
    if (tradeNo.trimmed().isEmpty())
        return false;
    for (const auto &[report, table] : kReports) {
        const auto payment = PaymentOf(db, QLatin1String(table), tradeNo, QStringLiteral("out_trade_no"));
        if (payment && payment->refunded)
            return false;
    }
    return true;
}

QString ReportCancelRefusal(RoutineCall &call, const BillReport &report, const StoredBill &bill)
{
    SqlConnection &db = call.connection();
    if (!ListedBy(report, bill))
        return BillReversalText::OtherKind;
    if (HandedOver(db, bill))
        return BillReversalText::HandedOver;
    if (CarriesUnrefundedScan(db, bill))
        return BillReversalText::ScanNotRefunded;
    return BillRefusal(call, *ReversalOf(bill), bill);
}

QString BillShop(SqlConnection &db, const StoredBill &bill)
{
    return db.query(QStringLiteral("select T_L_SHOP_ID from %1 where ID=:bill").arg(bill.table), Bill(bill))
        .rows.value(0)
        .value(0)
        .toString();
}

const BillReport *BillReportOf(const QString &module)
{
    for (const BillReport &report : kBillReports)
        if (module.compare(QLatin1String(report.module), Qt::CaseInsensitive) == 0)
            return &report;
    return nullptr;
}

// The bill a report's row names by its ID; none when it is gone.
QList<StoredBill> ReportBill(SqlConnection &db, const BillReport &report, const QString &rowId)
{
    return StoredBills(db, *report.table, QStringLiteral("ID=:bill"), {{QStringLiteral("bill"), rowId}});
}

void DeleteReportBill(RoutineCall &call, const BillReport &report)
{
    const QList<StoredBill> bills = ReportBill(call.connection(), report, call.text(QStringLiteral("@ID")));
    if (bills.isEmpty())
        call.refuse(BillReversalText::NoBill);
    const StoredBill &bill = bills.first();
    if (const QString refusal = ReportCancelRefusal(call, report, bill); !refusal.isEmpty())
        call.refuse(refusal);
    RecordCancel(call, bill);
    ReversalOf(bill)->reverse(call, bill);
}

QVariant PaymentBillRefusal(RoutineCall &call)
{
    const QString table = PaymentTableOf(call.text(QStringLiteral("@MOD")).trimmed());
    if (table.isEmpty())
        return BillReversalText::UnknownReport;
    return PaymentBillsRefusal(call, table, call.text(QStringLiteral("@ID")));
}

RoutineParameter Text(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(50)")};
}

}   // namespace

QString PaymentBillsRefusal(RoutineCall &call, const QString &paymentTable, const QString &rowId)
{
    const auto payment = PaymentOf(call.connection(), paymentTable, rowId);
    if (!payment)
        return BillReversalText::NoPayment;
    return CancelRefusal(call, BillsCarrying(call.connection(), payment->tradeNo));
}

std::optional<QStringList> PaymentShops(SqlConnection &db, const QString &paymentTable, const QString &rowId)
{
    const auto payment = PaymentOf(db, paymentTable, rowId);
    if (!payment)
        return std::nullopt;
    QStringList shops{payment->shop};
    for (const StoredBill &bill : BillsCarrying(db, payment->tradeNo))
        shops << BillShop(db, bill);
    return shops;
}

QStringList BillCancelRoutines()
{
    QStringList routines;
    for (const auto &[report, table] : kReports)
        routines << kCancelPrefix + QLatin1String(report);
    for (const BillReport &report : kBillReports)
        routines << kCancelPrefix + QLatin1String(report.module);
    return routines;
}

std::optional<QStringList> ShopsOfCancelledRow(SqlConnection &db, const QString &routine, const QString &rowId)
{
    const QString module = routine.mid(kCancelPrefix.size());
    const BillReport *report = BillReportOf(module);
    if (!report)
        return PaymentShops(db, PaymentTableOf(module), rowId);
    const QList<StoredBill> bills = ReportBill(db, *report, rowId);
    if (bills.isEmpty())
        return std::nullopt;
    return QStringList{BillShop(db, bills.first())};
}

void RegisterBillReversalRoutines(RoutineSet &routines)
{
    const QList<RoutineParameter> parameters = QList<RoutineParameter>{Text("@ID")} + CancelRecordParameters();
    for (const auto &[report, table] : kReports) {
        const QString module = QLatin1String(report);
        routines.addProcedure(kCancelPrefix + module, parameters,
                              [module](RoutineCall &call) { DeletePaymentBills(call, module); });
    }
    for (const BillReport &report : kBillReports)
        routines.addProcedure(kCancelPrefix + QLatin1String(report.module), parameters,
                              [&report](RoutineCall &call) { DeleteReportBill(call, report); });
    routines.addScalarFunction(QStringLiteral("FUN_PAYBILL_REFUSAL"), {Text("@MOD"), Text("@ID")}, PaymentBillRefusal);
}
