/*
 * Keeps a journal of payment-service calls in T_L_PAYJOURNAL and writes each service's payment and
 * refund rows against it. Each service is one kPayTables entry, which names its table, its amount
 * and refund-number columns, and the signatures its routines register under. A payment opens a
 * 'pay' journal row; its save then inserts the table row from the answer's fields and marks the
 * journal 'paid'. A refund's claim checks the payment row and opens a 'refund' journal row; the
 * refund then marks the table row returned and the journal 'refunded'. NoteJournal records errors
 * on rows that are still open, and each write of a journal's state is guarded by STATE='open'.
 */
#include "database/PayRowRoutines.h"

#include "database/BillReversalRoutines.h"

#include "database/kit/Kit.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

using namespace Procedure;

namespace {

// One payment service: its journal name, its table and the routines that write it.
struct PayTable {
    // Matched exactly against @SERVICE and the journal's SERVICE, but matched regardless of letter
    // case by PaymentTableOfService.
    const char *service;
    // Spliced into statement text with %1, so only the constant names in kPayTables reach the SQL
    // this way.
    const char *table;
    const char *amountColumn;   // the amount the journal row asked for
    const char *refundNumber;   // the number a refund names (the service's own, Pavlen: ours)
    bool blankTexts;   // a field the answer lacks is stored as '' rather than NULL
    // The signatures the routines register under; the save's parameter list also decides which
    // answer fields SavePayRow stores.
    const Signature &save;
    const Signature &claim;
    const Signature &refund;
};

// Has static lifetime, which the lambdas in RegisterPayRowRoutines rely on when they capture
// entries by reference.
const PayTable kPayTables[] = {
    {"alipay", "T_L_ALIPAY", "total_amount", "trade_no", false, kSaveAlipayRow, kAlipayRefundClaim, kRefundAlipayRow},
    {"wxpay", "T_L_WXPAY", "total_fee", "transaction_id", false, kSaveWXPayRow, kWXPayRefundClaim, kRefundWXPayRow},
    {"pavlen", "T_L_PAVLENPAY", "total_fee", "out_trade_no", true, kSavePavlenRow, kPavlenRefundClaim,
     kRefundPavlenRow},
};

// Answer fields stored through AnswerAmount's check as amounts; any other field of a save is
// stored as text.
const QSet<QString> kAmountColumns{QStringLiteral("total_amount"),     QStringLiteral("receipt_amount"),
                                   QStringLiteral("buyer_pay_amount"), QStringLiteral("point_amount"),
                                   QStringLiteral("total_fee"),        QStringLiteral("cash_fee"),
                                   QStringLiteral("coupon_fee")};

// The parameters of a save before the answer's fields.
constexpr int kSaveHead = 2;

const QString kOutTradeNo = QStringLiteral("out_trade_no");

// Trade numbers and journal IDs: letters, digits and -_|*, nothing a
// statement could read otherwise.
bool IsToken(const QString &text)
{
    // Anchored, 1 to 64 characters: "ABC-12_3" passes, while an empty text or one containing a
    // space or a quote does not.
    static const QRegularExpression number(QStringLiteral("^[A-Za-z0-9_|*-]{1,64}$"));
    return number.match(text).hasMatch();
}

QString TokenArg(RoutineCall &call, const QString &name)
{
    // Used for both journal IDs and trade numbers; anything that is not a token is refused with
    // BadTradeNo.
    const QString text = call.text(name);
    if (!IsToken(text))
        call.refuse(PayRowText::BadTradeNo);
    return text;
}

// An amount of an answer as the service gave it: yuan with at most two
// decimals, never below 0; none when the answer lacks it.
std::optional<Currency> AnswerAmount(RoutineCall &call, const QString &name)
{
    const QString text = call.text(name);
    // An empty text means the field is absent, not zero.
    if (text.isEmpty())
        return std::nullopt;
    // Up to 12 integer digits and at most 2 decimals, with no sign: "12.5" and "0.05" pass, while
    // "-1", "1.234" and "1e3" are refused.
    static const QRegularExpression yuan(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    Currency amount;
    if (!yuan.match(text).hasMatch() || !Currency::Parse(text, amount))
        call.refuse(PayRowText::BadAmount);
    return amount;
}

// A journal's amount: above 0, whole fen.
Currency JournalAmount(RoutineCall &call)
{
    const std::optional<Currency> amount = AnswerAmount(call, QStringLiteral("@AMT"));
    // An absent @AMT and a zero amount are both refused, so a journal row always asks for more
    // than 0.
    if (!amount || *amount <= Currency())
        call.refuse(PayRowText::BadAmount);
    return *amount;
}

QString Now()
{
    // Returns SQL text, not a time: getdate() is spliced into the statements, so every timestamp
    // comes from the database's clock.
    return QStringLiteral("getdate()");
}

// One T_L_PAYJOURNAL row as read by JournalOf; payRowId reads empty for a 'pay' row until its save
// links the table row.
struct JournalRow {
    QString service;
    QString kind;
    QString tradeNo;
    Currency amount;
    QString state;
    QString shop;
    QString payRowId;
};

std::optional<JournalRow> JournalOf(RoutineCall &call, const QString &id)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral(
            "select SERVICE, KIND, TRADENO, %1, STATE, T_L_SHOP_ID, PAYROWID from T_L_PAYJOURNAL where ID=:id")
            .arg(StoredNumber(QStringLiteral("AMT"))),
        {{QStringLiteral("id"), id}});
    // No row for the ID gives none; callers tell this apart from a row of another service or kind
    // themselves.
    if (rows.rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rows.rows.first();
    return JournalRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), StoredOrZero(r.value(3)),
                      r.value(4).toString(), r.value(5).toString(), r.value(6).toString()};
}

// The journal row of this service and kind, still open; a row settled
// meanwhile is refused (the caller reads its state again).
JournalRow OpenJournal(RoutineCall &call, const PayTable &pay, const QString &id, const char *kind)
{
    const auto journal = JournalOf(call, id);
    // A missing row and a row of another service or kind all give NoJournal, so a journal ID
    // cannot be used across services, or with a pay routine on a refund row or the other way
    // round.
    if (!journal || journal->service != QLatin1String(pay.service) || journal->kind != QLatin1String(kind))
        call.refuse(PayRowText::NoJournal);
    if (journal->state != QLatin1String("open"))
        call.refuse(PayRowText::Settled);
    return *journal;
}

void InsertJournal(RoutineCall &call, const PayTable &pay, const char *kind, const QVariant &payRowId)
{
    // Each argument is checked while the parameters are built: @ID and @TRADENO must be tokens and
    // @AMT a positive amount, otherwise the insert never runs.
    const QString id = TokenArg(call, QStringLiteral("@ID"));
    call.connection().execute(
        QStringLiteral("insert into T_L_PAYJOURNAL(ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, TITLE, COMPUTER, "
                       "CREATEUSER, T_L_SHOP_ID) values(:id, :service, :kind, :trade, :row, :amt, :title, :computer, "
                       ":user, :shop)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("service"), QLatin1String(pay.service)},
         {QStringLiteral("kind"), QLatin1String(kind)},
         {QStringLiteral("trade"), TokenArg(call, QStringLiteral("@TRADENO"))},
         {QStringLiteral("row"), payRowId},
         {QStringLiteral("amt"), JournalAmount(call).ToText()},
         {QStringLiteral("title"), call.text(QStringLiteral("@TITLE"))},
         {QStringLiteral("computer"), call.text(QStringLiteral("@COMPUTER"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))}});
}

const PayTable &PayTableOf(RoutineCall &call, const QString &service)
{
    // Exact, case-sensitive match of the service name; an unknown name is refused with
    // UnknownService.
    for (const PayTable &pay : kPayTables)
        if (service == QLatin1String(pay.service))
            return pay;
    call.refuse(PayRowText::UnknownService);
}

// A payment's journal row: one per trade number and service.
void OpenPayJournal(RoutineCall &call)
{
    const PayTable &pay = PayTableOf(call, call.text(QStringLiteral("@SERVICE")));
    // A trade number already journalled as a payment of this service is refused whatever that
    // row's state, so even a failed payment's number cannot open a second row.
    if (!call.connection()
             .query(QStringLiteral("select 1 from T_L_PAYJOURNAL where KIND='pay' and SERVICE=:service and "
                                   "TRADENO=:trade"),
                    {{QStringLiteral("service"), QLatin1String(pay.service)},
                     {QStringLiteral("trade"), call.text(QStringLiteral("@TRADENO"))}})
             .rows.isEmpty())
        call.refuse(PayRowText::JournalTaken);
    InsertJournal(call, pay, "pay", QVariant());
}

// The claim of a refund: the payment row exists, is not refunded, is the one
// the request names for its amount, its bills' cancel would not be refused
// (the report cancels them after the refund), and no other refund claims it.
void ClaimRefund(RoutineCall &call, const PayTable &pay)
{
    SqlConnection &db = call.connection();
    const QString rowId = call.text(QStringLiteral("@PAYROWID"));
    // Only a row not yet returned is found, so a returned row and a missing row are both refused
    // as Gone.
    const ResultSet rows = db.query(QStringLiteral("select %1, %2 from %3 where ID=:id and isnull(IsReturn,0)=0")
                                        .arg(QLatin1String(pay.refundNumber),
                                             StoredNumber(QLatin1String(pay.amountColumn)), QLatin1String(pay.table)),
                                    {{QStringLiteral("id"), rowId}});
    if (rows.rows.isEmpty())
        call.refuse(PayRowText::Gone);
    // The row's refund number and stored amount must equal @TRADENO and @AMT; for example, a row
    // of 30.00 claimed with @AMT 20.00 is refused as OtherTrade.
    if (rows.rows.first().value(0).toString() != call.text(QStringLiteral("@TRADENO"))
        || StoredOrZero(rows.rows.first().value(1)) != MoneyArg(call, "@AMT"))
        call.refuse(PayRowText::OtherTrade);
    // PaymentBillsRefusal answers empty when the bills may be cancelled; any other text becomes
    // this call's refusal.
    if (const QString refusal = PaymentBillsRefusal(call, QLatin1String(pay.table), rowId); !refusal.isEmpty())
        call.refuse(refusal);
    // An open or refunded claim of the same row blocks a new one; a 'failed' claim does not, so a
    // refund can be claimed again after a failure.
    if (!db.query(QStringLiteral("select 1 from T_L_PAYJOURNAL where KIND='refund' and STATE in ('open','refunded') "
                                 "and SERVICE=:service and PAYROWID=:row"),
                  {{QStringLiteral("service"), QLatin1String(pay.service)}, {QStringLiteral("row"), rowId}})
             .rows.isEmpty())
        call.refuse(PayRowText::Claimed);
    InsertJournal(call, pay, "refund", rowId);
}

void NoteJournal(RoutineCall &call, bool failed)
{
    // With failed set, the row also becomes 'failed' and gets its done date; otherwise only
    // LASTERROR changes and the row stays open.
    QString sql = QStringLiteral("update T_L_PAYJOURNAL set LASTERROR=:text");
    if (failed)
        sql += QStringLiteral(", STATE='failed', DONEDATE=%1").arg(Now());
    // A settled row keeps the answer it was settled on.
    sql += QStringLiteral(" where ID=:id and STATE='open'");
    // The text is cut to 400 characters. An ID naming a settled or missing row updates nothing and
    // is not refused.
    call.connection().execute(sql, {{QStringLiteral("id"), call.text(QStringLiteral("@ID"))},
                                    {QStringLiteral("text"), call.text(QStringLiteral("@TEXT")).left(400)}});
}

QVariant StoredText(const PayTable &pay, const QString &text)
{
    // An empty answer field is stored as NULL, except for a service with blankTexts, which stores
    // ''.
    if (text.isEmpty() && !pay.blankTexts)
        return QVariant();
    return text;
}

QVariant StoredAmount(RoutineCall &call, const QString &name)
{
    const std::optional<Currency> amount = AnswerAmount(call, name);
    // A present amount is stored as Currency text after AnswerAmount's check; an absent one is
    // stored as NULL.
    return amount ? QVariant(amount->ToText()) : QVariant();
}

// The payment row of an open journal row, with the fields the service
// answered: the journal's trade number and amount, a number of the service's
// own where it refunds by it; then "paid".
void SavePayRow(RoutineCall &call, const PayTable &pay)
{
    const QString journalId = call.text(QStringLiteral("@JOURNALID"));
    const JournalRow journal = OpenJournal(call, pay, journalId, "pay");
    // @out_trade_no must be the journal's own trade number. The service's refund number must be a
    // token too; for the pavlen entry that is the same argument.
    const QString tradeNo = TokenArg(call, QStringLiteral("@out_trade_no"));
    const QString serviceNumber = call.text(QLatin1Char('@') + QLatin1String(pay.refundNumber));
    if (!IsToken(serviceNumber))
        call.refuse(PayRowText::BadTradeNo);
    const std::optional<Currency> amount = AnswerAmount(call, QLatin1Char('@') + QLatin1String(pay.amountColumn));
    // An answer without the amount compares as nullopt against the journal's value and is refused
    // as OtherTrade.
    if (tradeNo != journal.tradeNo || amount != journal.amount)
        call.refuse(PayRowText::OtherTrade);
    SqlConnection &db = call.connection();
    // One table row per trade number, checked in the table itself on top of the journal's own
    // check.
    if (!db.query(QStringLiteral("select 1 from %1 where out_trade_no=:trade").arg(QLatin1String(pay.table)),
                  {{QStringLiteral("trade"), tradeNo}})
             .rows.isEmpty())
        call.refuse(PayRowText::TradeTaken);
    // The new row's ID, without braces, is also written into the journal's PAYROWID below.
    const QString rowId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList columns{QStringLiteral("ID"), QStringLiteral("CREATEUSER"), QStringLiteral("T_L_SHOP_ID"),
                        QStringLiteral("CREATEDATE")};
    QStringList values{QStringLiteral(":ID"), QStringLiteral(":CREATEUSER"), QStringLiteral(":T_L_SHOP_ID"), Now()};
    SqlParameters parameters{{QStringLiteral("ID"), rowId},
                             {QStringLiteral("CREATEUSER"), call.text(QStringLiteral("@USERID"))},
                             {QStringLiteral("T_L_SHOP_ID"), journal.shop}};
    // Columns come from the save signature's parameters after the first kSaveHead: '@name' becomes
    // column name and placeholder :name, for example '@total_fee' on T_L_WXPAY becomes total_fee
    // stored as an amount.
    for (const Parameter &parameter : pay.save.parameters.subspan(kSaveHead)) {
        const QString column = QLatin1String(parameter.name).mid(1);
        const QString name = QLatin1String(parameter.name);
        const QVariant value = kAmountColumns.contains(column) ? StoredAmount(call, name)
                                                               : StoredText(pay, call.text(name));
        columns << column;
        values << QLatin1Char(':') + column;
        parameters.insert(column, value);
    }
    // Only the Alipay table also stores the app ID, read inside the insert from the APAppID row of
    // T_F_ACCOPT; with no such row the subquery gives NULL.
    if (QLatin1String(pay.table) == QLatin1String("T_L_ALIPAY")) {
        columns << QStringLiteral("APPID");
        values << QStringLiteral("(select VALUE from T_F_ACCOPT where NAME='APAppID')");
    }
    db.execute(QStringLiteral("insert into %1(%2) values(%3)")
                   .arg(QLatin1String(pay.table), columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
               parameters);
    // Links the journal to the new table row and settles it, still guarded by STATE='open'.
    db.execute(QStringLiteral("update T_L_PAYJOURNAL set STATE='paid', DONEDATE=%1, PAYROWID=:row where ID=:id "
                              "and STATE='open'")
                   .arg(Now()),
               {{QStringLiteral("row"), rowId}, {QStringLiteral("id"), journalId}});
}

// The refund marking of the row the open claim names, and "refunded"; a
// claim already done changes nothing.
void RefundPayRow(RoutineCall &call, const PayTable &pay)
{
    const QString journalId = call.text(QStringLiteral("@ID"));
    const auto done = JournalOf(call, journalId);
    // A claim already 'refunded' for this service returns without change, so a repeated refund
    // report is not refused; any other state goes on to OpenJournal, which refuses it unless it is
    // open.
    if (done && done->kind == QLatin1String("refund") && done->service == QLatin1String(pay.service)
        && done->state == QLatin1String("refunded"))
        return;
    const JournalRow claim = OpenJournal(call, pay, journalId, "refund");
    SqlConnection &db = call.connection();
    // The payment row must still exist; a deleted row is refused as Gone.
    if (db.query(QStringLiteral("select 1 from %1 where ID=:row").arg(QLatin1String(pay.table)),
                 {{QStringLiteral("row"), claim.payRowId}})
            .rows.isEmpty())
        call.refuse(PayRowText::Gone);
    // ReturnAmt is copied from the row's own amount column, so it always equals the full amount
    // paid; the IsReturn guard leaves an already returned row untouched.
    db.execute(
        QStringLiteral("update %1 set IsReturn=1, ReturnAmt=%2, ReturnEmploy=:user, RETURNDATE=%3 where "
                       "ID=:row and isnull(IsReturn,0)=0")
            .arg(QLatin1String(pay.table), QLatin1String(pay.amountColumn), Now()),
        {{QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}, {QStringLiteral("row"), claim.payRowId}});
    db.execute(QStringLiteral("update T_L_PAYJOURNAL set STATE='refunded', DONEDATE=%1 where ID=:id and STATE='open'")
                   .arg(Now()),
               {{QStringLiteral("id"), journalId}});
}

}   // namespace

// Unlike PayTableOf, the match ignores letter case ("WXPay" gives T_L_WXPAY), and an unknown
// service gives an empty name instead of a refusal.
QString PaymentTableOfService(const QString &service)
{
    for (const PayTable &pay : kPayTables)
        if (service.compare(QLatin1String(pay.service), Qt::CaseInsensitive) == 0)
            return QLatin1String(pay.table);
    return {};
}

void RegisterPayRowRoutines(RoutineSet &routines)
{
    // First the three journal routines that every service shares, then each kPayTables entry's
    // save, claim and refund, each lambda bound to its own entry.
    Register(routines, kPayJournalOpen, OpenPayJournal);
    Register(routines, kPayJournalFailed, [](RoutineCall &call) { NoteJournal(call, true); });
    Register(routines, kPayJournalNote, [](RoutineCall &call) { NoteJournal(call, false); });
    for (const PayTable &pay : kPayTables) {
        Register(routines, pay.save, [&pay](RoutineCall &call) { SavePayRow(call, pay); });
        Register(routines, pay.claim, [&pay](RoutineCall &call) { ClaimRefund(call, pay); });
        Register(routines, pay.refund, [&pay](RoutineCall &call) { RefundPayRow(call, pay); });
    }
}
