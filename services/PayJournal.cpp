/*
 * Keeps the payment journal table T_L_PAYJOURNAL: a row is opened for each payment, and for each
 * refund's claim on its payment row, before any request goes out. The flows then mark, note or
 * read that row back. Open checks for a taken trade number or an existing refund claim both before
 * and after its insert, because other workstations write the same table. OpenOrders gives the
 * reconciliation this workstation's open rows that the operator may settle, and Unsettled lists
 * open rows and paid rows without a bill. All queries share WorkDB's single result set, so each
 * read finishes before the next query replaces it.
 */
#include "services/PayJournal.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/ShopAccess.h"
#include "database/kit/CallText.h"
#include "database/kit/RoutineDeclarations.h"
#include "database/kit/Tenders.h"
#include "platform/base/SqlLiteral.h"
#include "services/PaySign.h"

#include <QSysInfo>

#include <QUuid>
#include <algorithm>

namespace {

bool Found(const QString &sql)
{
    QString error;
    // A failed query counts as nothing found.
    return WorkDB->DBSQL(sql, error) && !WorkDB->GetDS()->IsEmpty();
}

bool Run(const QString &sql, QString &error)
{
    return WorkDB->doSQL(sql, error);
}

QString ClaimSql(const PayOrder &order)
{
    // Only refund rows still open or refunded block a new claim; a refund row in any other state
    // does not.
    return QStringLiteral(
               "select 1 from T_L_PAYJOURNAL where KIND='refund' and STATE in ('open','refunded') and SERVICE=")
           + QuotedStr(PayJournal::ServiceName(order.service)) + QStringLiteral(" and PAYROWID=")
           + QuotedStr(order.payRowId);
}

QString TradeSql(const PayOrder &order)
{
    // Any pay row with this trade number blocks it, whatever its state.
    return QStringLiteral("select 1 from T_L_PAYJOURNAL where KIND='pay' and SERVICE=")
           + QuotedStr(PayJournal::ServiceName(order.service)) + QStringLiteral(" and TRADENO=")
           + QuotedStr(order.tradeNo);
}

// The routines of a service's refund.
struct RefundRoutines {
    // References to Procedure signatures, not copies.
    const Procedure::Signature &claim;
    const Procedure::Signature &marking;
};

RefundRoutines RefundRoutinesOf(PayService service)
{
    switch (service) {
    case PayService::Alipay:
        return {Procedure::kAlipayRefundClaim, Procedure::kRefundAlipayRow};
    case PayService::WXPay:
        return {Procedure::kWXPayRefundClaim, Procedure::kRefundWXPayRow};
    case PayService::Pavlen:
        break;
    }
    // Pavlen, and any value outside the switch, gets the Pavlen routines.
    return {Procedure::kPavlenRefundClaim, Procedure::kRefundPavlenRow};
}

// A payment's journal row, or a refund's claim on its payment row.
QString OpenCall(const PayOrder &order, const QString &id)
{
    // A refund opens through its service's claim routine and a payment through the journal-open
    // routine. Both get the same parameters: the new ID, this host name, the current operator and
    // the shop.
    Procedure::CallText call(order.refund ? RefundRoutinesOf(order.service).claim : Procedure::kPayJournalOpen);
    return call.Text("@ID", id)
        .Text("@SERVICE", PayJournal::ServiceName(order.service))
        .Text("@PAYROWID", order.payRowId)
        .Text("@TRADENO", order.tradeNo)
        .Money("@AMT", order.amount)
        .Text("@TITLE", order.title)
        .Text("@COMPUTER", PayJournal::Workstation())
        .Text("@USERID", CurrentOperatorId())
        .Text("@T_L_SHOP_ID", AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")))
        .Sql();
}

void NoteInJournal(const Procedure::Signature &routine, const PayOrder &order, const QString &text)
{
    QString error;
    // The routine's error is not passed on; the flow carries on whatever the note's outcome.
    Run(Procedure::CallText(routine).Text("@ID", order.journalId).Text("@TEXT", text).Sql(), error);
}

QString ServiceCaption(const QString &service)
{
    if (service == QLatin1String("alipay"))
        return QStringLiteral("支付宝");
    // Unknown service names get the generic caption.
    return service == QLatin1String("wxpay") ? QStringLiteral("微信支付") : QStringLiteral("移动支付");
}

}   // namespace

QString PayJournal::ServiceName(PayService service)
{
    switch (service) {
    case PayService::Alipay:
        return QStringLiteral("alipay");
    case PayService::WXPay:
        return QStringLiteral("wxpay");
    case PayService::Pavlen:
        break;
    }
    return QStringLiteral("pavlen");
}

std::optional<PayService> PayJournal::ServiceOf(const QString &name)
{
    // The inverse of ServiceName. An unknown name gives nullopt, and Rows skips such rows.
    for (PayService service : {PayService::Alipay, PayService::WXPay, PayService::Pavlen})
        if (ServiceName(service) == name)
            return service;
    return std::nullopt;
}

QString PayJournal::PaymentTable(PayService service)
{
    switch (service) {
    case PayService::Alipay:
        return QStringLiteral("T_L_ALIPAY");
    case PayService::WXPay:
        return QStringLiteral("T_L_WXPAY");
    case PayService::Pavlen:
        break;
    }
    return QStringLiteral("T_L_PAVLENPAY");
}

QString PayJournal::Workstation()
{
    return QSysInfo::machineHostName();
}

PayJournal::Opened PayJournal::Open(PayOrder &order, QString &error)
{
    // A claimed refund or a taken number is turned away before the routine runs.
    if (order.refund && Found(ClaimSql(order))) {
        error = kClaimed;
        return Opened::Claimed;
    }
    if (!order.refund && Found(TradeSql(order)))
        return Opened::TradeTaken;
    // A fresh UUID without braces; order.journalId is set only after the routine succeeds.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString sql = OpenCall(order, id);
    QString engineError;
    if (Run(sql, engineError)) {
        order.journalId = id;
        return Opened::Yes;
    }
    // The error kind is read right after the failed routine, before the re-check queries below run
    // on the same connection.
    const ErrorKind failure = WorkDB->LastErrorKind();
    // Another workstation may have claimed the row or taken the number meanwhile.
    if (order.refund && Found(ClaimSql(order))) {
        error = kClaimed;
        return Opened::Claimed;
    }
    if (!order.refund && Found(TradeSql(order)))
        return Opened::TradeTaken;
    // Returned as Error, so OpenJournal stops without drawing a new trade number.
    error = kNotJournalled + EngineRefusal(engineError, failure);
    return Opened::Error;
}

bool PayJournal::MarkRefunded(const PayOrder &order, QString &error)
{
    if (Run(Procedure::CallText(RefundRoutinesOf(order.service).marking)
                .Text("@ID", order.journalId)
                .Text("@USERID", CurrentOperatorId())
                .Sql(),
            error))
        return true;
    // The engine's text is passed through EngineRefusal together with the last error kind.
    error = EngineRefusal(error, WorkDB->LastErrorKind());
    return false;
}

void PayJournal::MarkFailed(const PayOrder &order, const QString &text)
{
    NoteInJournal(Procedure::kPayJournalFailed, order, text);
}

void PayJournal::NoteDoubt(const PayOrder &order, const QString &text)
{
    NoteInJournal(Procedure::kPayJournalNote, order, text);
}

QString PayJournal::State(const QString &journalId)
{
    QString error;
    // Returns an empty string when the query fails or no row has this ID.
    if (!WorkDB->DBSQL(QStringLiteral("select STATE from T_L_PAYJOURNAL where ID=") + QuotedStr(journalId), error)
        || WorkDB->GetDS()->IsEmpty())
        return {};
    return WorkDB->GetDS()->FieldByName(QStringLiteral("STATE")).AsString();
}

namespace {

// The journal rows the query selects (ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, TITLE, STATE).
QList<PayJournal::Payment> Rows(const QString &where)
{
    QList<PayJournal::Payment> payments;
    QString error;
    // where is appended as raw SQL, so callers quote its values themselves. Rows come oldest first
    // by CREATEDATE, and userKey stays empty.
    if (!WorkDB->DBSQL(QStringLiteral("select ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, TITLE, STATE from "
                                      "T_L_PAYJOURNAL where ")
                           + where + QStringLiteral(" order by CREATEDATE"),
                       error))
        return payments;
    // Points into WorkDB's shared result set, so no other query may run inside this loop.
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const auto service = PayJournal::ServiceOf(rows->FieldByName(QStringLiteral("SERVICE")).AsString());
        if (!service)
            continue;
        PayOrder order;
        order.service = *service;
        order.refund = rows->FieldByName(QStringLiteral("KIND")).AsString() == QLatin1String("refund");
        order.tradeNo = rows->FieldByName(QStringLiteral("TRADENO")).AsString();
        order.payRowId = rows->FieldByName(QStringLiteral("PAYROWID")).AsString();
        order.amount = rows->FieldByName(QStringLiteral("AMT")).AsCurrency();
        order.title = rows->FieldByName(QStringLiteral("TITLE")).AsString();
        order.journalId = rows->FieldByName(QStringLiteral("ID")).AsString();
        payments << PayJournal::Payment{order, rows->FieldByName(QStringLiteral("STATE")).AsString()};
    }
    return payments;
}

}   // namespace

std::optional<PayJournal::Payment> PayJournal::PaymentOf(const QString &tradeNo)
{
    // The oldest pay row with this trade number, if any.
    const QList<Payment> payments = Rows(QStringLiteral("KIND='pay' and TRADENO=") + QuotedStr(tradeNo));
    if (payments.isEmpty())
        return std::nullopt;
    return payments.first();
}

namespace {

// The routines that make a resumed row's request and write its outcome.
struct SettlingRoutines {
    // Routine names, which MayCall looks up among the declarations.
    const char *request;
    const char *outcome;
};

SettlingRoutines SettlingRoutinesOf(const PayOrder &order)
{
    switch (order.service) {
    case PayService::Alipay:
        return order.refund ? SettlingRoutines{Procedure::kAlipayRefundRequest.name, Procedure::kRefundAlipayRow.name}
                            : SettlingRoutines{Procedure::kAlipayPayRequest.name, Procedure::kSaveAlipayRow.name};
    case PayService::WXPay:
        return order.refund ? SettlingRoutines{Procedure::kWXPayRefundRequest.name, Procedure::kRefundWXPayRow.name}
                            : SettlingRoutines{Procedure::kWXPayPayRequest.name, Procedure::kSaveWXPayRow.name};
    case PayService::Pavlen:
        break;
    }
    // Pavlen's request names are the procedures that PavlenClient calls. A resumed pay row is only
    // queried, so its request routine is the query procedure.
    return order.refund ? SettlingRoutines{"PRO_MAKEPAYURL_RETURN", Procedure::kRefundPavlenRow.name}
                        : SettlingRoutines{"PRO_MAKEPAYURL_QUERY", Procedure::kSavePavlenRow.name};
}

bool MayCall(const char *routine)
{
    const Procedure::Declaration *declared = Procedure::DeclarationOf(QLatin1String(routine));
    // A routine with no declaration may not be called.
    if (!declared)
        return false;
    const QString user = CurrentOperatorId();
    return std::any_of(declared->callers.codes.cbegin(), declared->callers.codes.cend(), [&user](const char *code) {
        // Null codes are skipped. kAnyOperator admits every operator; any other code must be one
        // of the operator's privileges.
        return code && (qstrcmp(code, Procedure::kAnyOperator) == 0 || HasPrivilege(user, QLatin1String(code)));
    });
}

// Whether this session may have the row's request made and signed and its
// outcome written: the rights of both routines (the shop is filtered by the query).
bool MaySettle(const PayOrder &order)
{
    const SettlingRoutines routines = SettlingRoutinesOf(order);
    return MayCall(routines.request) && MayCall(routines.outcome);
}

}   // namespace

QList<PayOrder> PayJournal::OpenOrders()
{
    // Only this workstation's open rows, narrowed to the operator's shops when GetShopPri gives a
    // list; an empty list adds no shop filter.
    QString where = QStringLiteral("STATE='open' and COMPUTER=") + QuotedStr(Workstation());
    if (const QString shops = GetShopPri(); !shops.isEmpty())
        where += QStringLiteral(" and T_L_SHOP_ID in ") + shops;
    QList<PayOrder> orders;
    // Rows the operator may not settle are left out.
    for (const Payment &payment : Rows(where))
        if (MaySettle(payment.order))
            orders << payment.order;
    return orders;
}

QStringList PayJournal::Unsettled()
{
    QString noBill;
    for (const QString &table : Procedure::kTradeNoBills)
        noBill += QStringLiteral(" and not exists(select 1 from %1 b where b.TRADENO=j.TRADENO)").arg(table);
    // Selects every open row, plus each paid pay row that has no bill and no refunded refund row
    // on the same service and payment row.
    const QString sql =
        QStringLiteral("select SERVICE, KIND, TRADENO, AMT, STATE from T_L_PAYJOURNAL j where COMPUTER=")
        + QuotedStr(Workstation()) + QStringLiteral(" and (STATE='open' or (KIND='pay' and STATE='paid'") + noBill
        + QStringLiteral(" and not exists(select 1 from T_L_PAYJOURNAL r where r.KIND='refund' and r.STATE='refunded'"
                         " and r.SERVICE=j.SERVICE and r.PAYROWID=j.PAYROWID))) order by CREATEDATE");
    QStringList lines;
    QString error;
    if (!WorkDB->DBSQL(sql, error))
        return lines;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const bool open = rows->FieldByName(QStringLiteral("STATE")).AsString() == QLatin1String("open");
        const bool refund = rows->FieldByName(QStringLiteral("KIND")).AsString() == QLatin1String("refund");
        // A row that is not open can only be such a paid pay row, so it gets the paid-without-bill
        // text. Open rows get the refund-unknown or pay-unknown text by their kind.
        const QString state = !open    ? QStringLiteral("已收款，但没有单据")
                              : refund ? QStringLiteral("退款状态未知")
                                       : QStringLiteral("支付状态未知");
        lines << QStringLiteral("%1 交易号 %2 金额 %3：%4")
                     .arg(ServiceCaption(rows->FieldByName(QStringLiteral("SERVICE")).AsString()),
                          rows->FieldByName(QStringLiteral("TRADENO")).AsString(),
                          rows->FieldByName(QStringLiteral("AMT")).AsCurrency().ToText(), state);
    }
    return lines;
}
