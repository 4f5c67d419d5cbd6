/*
 * Saves a points exchange sent by the cashier. The line batch is read, not run, into ExchangeLine
 * values, and ExchangeOf collects them into an Exchange with the lines' points and quantities
 * summed. A repeated ID is answered from the stored Record before any check. A new exchange has
 * each line checked against the goods' own DHJF and CANJF, then the member and his points are
 * checked. After that the head and lines are inserted, the points are taken through the ledger,
 * and stock moves for goods that keep it. AFTERJF is read last, so it sees the points after the
 * deduction.
 */
#include "database/PointsExchangeRoutines.h"
#include "database/BillCodeRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/InsertBatchReader.h"
#include "database/StockRoutines.h"
#include "database/kit/Kit.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QSet>

using namespace Procedure;

namespace {

// LineOf reads the values by position in this list, so value 0 is the line ID and value 5 is its
// JF.
const QStringList kLineColumns{QStringLiteral("ID"),   QStringLiteral("MID"), QStringLiteral("T_L_GOODS_ID"),
                               QStringLiteral("DHJF"), QStringLiteral("QTY"), QStringLiteral("JF")};

// Whole numbers of at most nine digits, as the goods lines' batch takes
// them: a line's points (quantity times price) and every sum of them stay
// exact in 64 bits.
constexpr int kMaxDigits = 9;

// A text token always fails, even when it holds digits. A leading minus is not counted as a digit,
// so "-123456789" passes with nine digits, while "1234567890" gives false and out 0. A token
// toLongLong cannot read, such as one with a decimal point, also gives false.
bool NumberValue(const InsertValue &value, qint64 &out)
{
    const qsizetype digits = value.text.size() - (value.text.startsWith(QLatin1Char('-')) ? 1 : 0);
    bool whole = false;
    out = value.kind == InsertValue::Number && digits <= kMaxDigits ? value.text.toLongLong(&whole) : 0;
    return whole;
}

// Gives nothing for any other table or column list, or for any value of the wrong kind: the first
// three values must be texts and the last three whole numbers.
std::optional<ExchangeLine> LineOf(const InsertStatement &insert)
{
    ExchangeLine line;
    const QList<InsertValue> &values = insert.values;
    if (!IsName(insert.table, QStringLiteral("T_L_COSTJFD")) || !AreNames(insert.columns, kLineColumns)
        || !TextOf(values.at(0), line.id) || !TextOf(values.at(1), line.mid) || !TextOf(values.at(2), line.goods)
        || !NumberValue(values.at(3), line.dhjf) || !NumberValue(values.at(4), line.qty)
        || !NumberValue(values.at(5), line.jf))
        return std::nullopt;
    return line;
}

// The total and qty are the sums of the lines as sent; InsertExchange stores them on the head.
struct Exchange {
    QString id;
    QString member;
    QString shop;
    QList<ExchangeLine> lines;
    qint64 total = 0;
    qint64 qty = 0;
};

// The goods' own DHJF prices each line; the cashier's figures must agree.
void CheckLine(RoutineCall &call, const Exchange &exchange, const ExchangeLine &line)
{
    // The line's MID is compared to the exchange ID without regard to case, and a blank line ID is
    // refused.
    if (line.mid.compare(exchange.id, Qt::CaseInsensitive) != 0 || line.id.trimmed().isEmpty())
        call.refuse(ExchangeText::WrongExchange);
    if (line.qty < 0)
        call.refuse(ExchangeText::NegativeQty);
    const ResultSet goods = call.connection().query(
        QStringLiteral(
            "select NAME, isnull(CANJF,0), cast(isnull(DHJF,0) as nvarchar(40)) from T_L_GOODS where ID=:id"),
        {{QStringLiteral("id"), line.goods}});
    if (goods.rows.isEmpty())
        call.refuse(ExchangeText::NoGoods);
    const QVariantList &row = goods.rows.first();
    // CANJF counts as 0 when it is null, so such goods are refused, with the goods' name appended
    // to the refusal.
    if (row.value(1).toInt() != 1)
        call.refuse(ExchangeText::NotExchangeable + row.value(0).toString());
    if (line.dhjf < 0)
        call.refuse(ExchangeText::NegativePoints + row.value(0).toString());
    // The stored DHJF is made whole before it is compared, so the cashier's price must equal it.
    // The line's JF must also be quantity times price: 3 at 12 requires 36.
    if (StoredOrZero(row.value(2)).ToWhole(Rounding::HalfEven) != line.dhjf || line.jf != line.qty * line.dhjf)
        call.refuse(ExchangeText::PointsChanged);
}

// The exchange as sent: its lines by the batch grammar, the total as sent.
Exchange ExchangeOf(RoutineCall &call)
{
    Exchange exchange{call.text(QStringLiteral("@ID")),
                      call.text(QStringLiteral("@T_L_CLIENT_ID")),
                      call.text(QStringLiteral("@T_L_SHOP_ID")),
                      {},
                      0,
                      0};
    const std::optional<QList<ExchangeLine>> lines = ParseExchangeLines(call.text(QStringLiteral("@SQL")));
    // A batch that cannot be read, or that holds no lines, is refused.
    if (!lines || lines->isEmpty())
        call.refuse(ExchangeText::BadLines);
    QSet<QString> ids;
    for (const ExchangeLine &line : *lines) {
        // Line IDs are compared upper-cased, so "a1" and "A1" count as one ID and the batch is
        // refused.
        if (ids.contains(line.id.toUpper()))
            call.refuse(ExchangeText::BadLines);
        ids.insert(line.id.toUpper());
        exchange.lines << line;
        exchange.total += FitsInt(call, line.jf);
        exchange.qty += line.qty;
    }
    return exchange;
}

// The lines priced by the goods' own DHJF and the total by the lines.
void CheckExchange(RoutineCall &call, const Exchange &exchange)
{
    for (const ExchangeLine &line : exchange.lines)
        CheckLine(call, exchange, line);
    // The @JF argument must equal the sum of the lines' JF.
    if (WholeArg(call, "@JF", ExchangeText::TotalMismatch) != exchange.total)
        call.refuse(ExchangeText::TotalMismatch);
}

// What an exchange stores under its ID: the member and the lines' goods and
// quantities, in any order.
Record ExchangeRecord(const Exchange &exchange)
{
    // Prices and line points are not part of the record, so a repeat with the same member, goods
    // and quantities matches even when the prices differ.
    StoredRows lines{QStringLiteral("T_L_COSTJFD"),
                     QStringLiteral("MID"),
                     {{QStringLiteral("T_L_GOODS_ID")}, {QStringLiteral("QTY"), Value::Number}},
                     {}};
    for (const ExchangeLine &line : exchange.lines)
        lines.rows << QVariantList{line.goods, line.qty};
    return {
        exchange.id,
        {{QStringLiteral("T_L_JFDH"), QStringLiteral("ID"), {{QStringLiteral("T_L_CLIENT_ID")}}, {{exchange.member}}},
         lines}};
}

void CheckPoints(RoutineCall &call, const Exchange &exchange)
{
    // A member holding exactly the total passes: 100 points cover an exchange of 100.
    if (MemberPoints(call, exchange.member) < exchange.total)
        call.refuse(ExchangeText::TooFewPoints);
}

bool MovesStock(RoutineCall &call, const ExchangeLine &line)
{
    // A zero-quantity line never moves stock, whatever the goods.
    return line.qty > 0 && KeepsStock(call, line.goods);
}

void InsertExchange(RoutineCall &call, const Exchange &exchange)
{
    SqlConnection &db = call.connection();
    // The bill number comes from NextBillCode for today's date.
    db.execute(QStringLiteral("insert into T_L_JFDH(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, QTY, JF, REMARK, "
                              "CREATEDATE, CREATEUSER) values(:id, :code, :member, :shop, :qty, :jf, :remark, "
                              "getdate(), :user)"),
               {{QStringLiteral("id"), exchange.id},
                {QStringLiteral("code"), NextBillCode(db, QStringLiteral("T_L_JFDH"), QDate::currentDate())},
                {QStringLiteral("member"), exchange.member},
                {QStringLiteral("shop"), exchange.shop},
                {QStringLiteral("qty"), exchange.qty},
                {QStringLiteral("jf"), exchange.total},
                {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
                {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    // Each line keeps whether it moved stock, so its cancel gives back exactly that.
    for (const ExchangeLine &line : exchange.lines)
        db.execute(QStringLiteral("insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF, STOCKMOVED) "
                                  "values(:id, :mid, :goods, :dhjf, :qty, :jf, :moved)"),
                   {{QStringLiteral("id"), line.id},
                    {QStringLiteral("mid"), exchange.id},
                    {QStringLiteral("goods"), line.goods},
                    {QStringLiteral("dhjf"), line.dhjf},
                    {QStringLiteral("qty"), line.qty},
                    {QStringLiteral("jf"), line.jf},
                    {QStringLiteral("moved"), MovesStock(call, line) ? 1 : 0}});
}

void TakeStock(RoutineCall &call, const Exchange &exchange)
{
    for (const ExchangeLine &line : exchange.lines)
        if (MovesStock(call, line))
            ChangeStock(call, {exchange.shop, line.goods, Currency::Yuan * -line.qty});
}

void SaveJfdh(RoutineCall &call)
{
    const Exchange exchange = ExchangeOf(call);
    // Checked before any other check, so a repeat is still answered after the goods' prices
    // change.
    if (AnswerRepeat(call, ExchangeRecord(exchange), ConsumptionText::IdTaken))
        return;
    CheckExchange(call, exchange);
    CheckMember(call, exchange.member, QStringLiteral("JFDH"));
    CheckPoints(call, exchange);
    InsertExchange(call, exchange);
    // The ledger row's key is the exchange ID with "-JFDH" appended, and it carries the negated
    // total.
    ChangeMemberPoints(call, {exchange.member, -exchange.total, QStringLiteral("积分兑换"),
                              exchange.id + QStringLiteral("-JFDH"), exchange.id});
    TakeStock(call, exchange);
    // Must run after ChangeMemberPoints, or AFTERJF would hold the points before the exchange.
    call.connection().execute(
        QStringLiteral("update T_L_JFDH set AFTERJF=(select JF from T_L_CLIENT where ID=:member) where ID=:id"),
        {{QStringLiteral("member"), exchange.member}, {QStringLiteral("id"), exchange.id}});
}

}   // namespace

// One statement that LineOf rejects makes the whole batch unreadable; no partial list is returned.
std::optional<QList<ExchangeLine>> ParseExchangeLines(const QString &batch)
{
    // This batch's words were always matched upper-cased in any script.
    const std::optional<QList<InsertStatement>> inserts = ReadInsertBatch(batch, {.anyScriptNames = true});
    if (!inserts)
        return std::nullopt;
    QList<ExchangeLine> lines;
    for (const InsertStatement &insert : *inserts) {
        const std::optional<ExchangeLine> line = LineOf(insert);
        if (!line)
            return std::nullopt;
        lines << *line;
    }
    return lines;
}

void RegisterPointsExchangeRoutines(RoutineSet &routines)
{
    Register(routines, kSaveJfdh, SaveJfdh);
}
