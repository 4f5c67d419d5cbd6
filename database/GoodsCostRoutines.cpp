/*
 * Saves a goods consumption without running its detail batch. SaveCostGoodsAmt hands
 * SaveConsumption the bill type and two callbacks. The first reads and checks the @DETAILSQL batch
 * and returns its rows for the repeat rule. The second writes those same lines and moves stock.
 * ReadLine and ReadNumber hold each parsed insert to a fixed column order and numeric bounds.
 */
#include "database/GoodsCostRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/InsertBatchReader.h"
#include "database/kit/Kit.h"
#include "database/kit/StockLedger.h"

#include "platform/dataset/FenLineAmount.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

// The bill type given to SaveConsumption; the main chart counts SPXF bills among the stored-value
// sales.
const QString kGoodsCostCallType = QStringLiteral("SPXF");

// The detail columns in the only order the batch may name them: the first
// eight always, then the line's salesmen IDs, then their names.
const QStringList kLineColumns{QStringLiteral("ID"),
                               QStringLiteral("MID"),
                               QStringLiteral("T_L_GOODS_ID"),
                               QStringLiteral("SCRPRICE"),
                               QStringLiteral("DISCRATE"),
                               QStringLiteral("QTY"),
                               QStringLiteral("PRICE"),
                               QStringLiteral("AMT"),
                               QStringLiteral("T_L_YEWUYUAN_ID"),
                               QStringLiteral("T_L_YEWUYUAN_NAME")};
// kLineColumns holds ten names, so a line has eight, nine (salesmen IDs only) or ten columns.
constexpr int kRequiredColumns = 8;
// Bounds that keep every sum of a batch exact in a Currency.
constexpr int kMaxIntegerDigits = 9;
constexpr int kMaxDecimals = 4;
// Passed as maxStatements to ReadInsertBatch. 10,000 lines of at most 999,999,999.9999 each sum to
// under 10^13.
constexpr int kMaxLines = 10000;

// -digits[.digits] within the bounds above.
bool ReadNumber(const InsertValue &value, Currency &number)
{
    if (value.kind != InsertValue::Number)
        return false;
    // The sign is dropped so only digits are counted. "-123.4500" leaves "123.4500" with the dot
    // at 3, so whole is 3 and decimals is 4, which is accepted. "1234567890" has whole 10 and is
    // refused before Currency::Parse sees it.
    const QStringView digits = QStringView(value.text).mid(value.text.startsWith(QLatin1Char('-')) ? 1 : 0);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const qsizetype whole = dot < 0 ? digits.size() : dot;
    const qsizetype decimals = dot < 0 ? 0 : digits.size() - dot - 1;
    return whole <= kMaxIntegerDigits && decimals <= kMaxDecimals && Currency::Parse(value.text, number);
}

bool ReadValue(const InsertValue &value, int column, CostLine &line)
{
    // Two tables indexed by column position: a text column has a QString target and no Currency
    // one, and a number column the reverse. A NULL or a wrongly kinded literal fails TextOf or
    // ReadNumber.
    QString *const texts[] = {&line.id, &line.mid, &line.goods, nullptr,           nullptr,
                              nullptr,  nullptr,   nullptr,     &line.salesmenIds, &line.salesmenNames};
    Currency *const numbers[] = {nullptr,   nullptr,     nullptr,   &line.scrPrice, &line.discRate,
                                 &line.qty, &line.price, &line.amt, nullptr,        nullptr};
    return texts[column] ? TextOf(value, *texts[column]) : ReadNumber(value, *numbers[column]);
}

bool ReadLine(const InsertStatement &insert, CostLine &line)
{
    const qsizetype columns = insert.columns.size();
    // Names compare in any letter case but must be a prefix of kLineColumns in order. With nine
    // columns, salesmenNames stays empty.
    if (!IsName(insert.table, QStringLiteral("T_L_COSTD")) || columns < kRequiredColumns
        || columns > kLineColumns.size() || !AreNames(insert.columns, kLineColumns.first(columns)))
        return false;
    for (int column = 0; column < columns; ++column)
        if (!ReadValue(insert.values.at(column), column, line))
            return false;
    return true;
}

// The line keeps whether it moved stock, so its cancel gives back exactly that.
void InsertLine(RoutineCall &call, const CostLine &line, bool movesStock)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
                       "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME, STOCKMOVED) values(:id, :mid, :goods, :scr, :rate, :qty, "
                       ":price, :amt, :salesmen, :names, :moved)"),
        {{QStringLiteral("id"), line.id},
         {QStringLiteral("mid"), line.mid},
         {QStringLiteral("goods"), line.goods},
         {QStringLiteral("scr"), line.scrPrice.ToText()},
         {QStringLiteral("rate"), line.discRate.ToText()},
         {QStringLiteral("qty"), line.qty.ToText()},
         {QStringLiteral("price"), line.price.ToText()},
         {QStringLiteral("amt"), line.amt.ToText()},
         {QStringLiteral("salesmen"), line.salesmenIds},
         {QStringLiteral("names"), line.salesmenNames},
         {QStringLiteral("moved"), movesStock ? 1 : 0}});
}

QList<CostLine> CheckedLines(RoutineCall &call, const QString &billId, Currency amount)
{
    const QString batch = call.text(QStringLiteral("@DETAILSQL"));
    // A blank batch gets NoLines here; otherwise ParseCostLines would report it as BadBatch, since
    // it rejects an empty list.
    if (batch.trimmed().isEmpty())
        call.refuse(GoodsCostText::NoLines);
    QList<CostLine> lines;
    if (!ParseCostLines(batch, lines))
        call.refuse(GoodsCostText::BadBatch);
    Currency sum;
    for (const CostLine &line : lines) {
        if (line.mid.compare(billId, Qt::CaseInsensitive) != 0)
            call.refuse(GoodsCostText::OtherBill);
        // Checked against FenLineAmount rather than a plain product, so the stored AMT must match
        // that rounding exactly.
        if (line.amt != FenLineAmount(line.qty, line.price))
            call.refuse(GoodsCostText::LineAmount);
        sum = sum + line.amt;
    }
    // The sum is exact: lines of 7.00 and 3.00 make 10.00, which must equal the bill amount.
    if (sum != amount)
        call.refuse(GoodsCostText::BillAmount);
    return lines;
}

// The lines as T_L_COSTD stores them, compared by content by the repeat rule.
StoredRows LineRows(const QList<CostLine> &lines)
{
    // MID ties the rows to the bill; each row below carries the eight listed columns in this
    // order.
    StoredRows rows{QStringLiteral("T_L_COSTD"),
                    QStringLiteral("MID"),
                    {{QStringLiteral("T_L_GOODS_ID")},
                     {QStringLiteral("SCRPRICE"), Value::Number},
                     {QStringLiteral("DISCRATE"), Value::Number},
                     {QStringLiteral("QTY"), Value::Number},
                     {QStringLiteral("PRICE"), Value::Number},
                     {QStringLiteral("AMT"), Value::Number},
                     {QStringLiteral("T_L_YEWUYUAN_ID")},
                     {QStringLiteral("T_L_YEWUYUAN_NAME")}},
                    {}};
    for (const CostLine &line : lines)
        rows.rows << QVariantList{line.goods,
                                  QVariant::fromValue(line.scrPrice),
                                  QVariant::fromValue(line.discRate),
                                  QVariant::fromValue(line.qty),
                                  QVariant::fromValue(line.price),
                                  QVariant::fromValue(line.amt),
                                  line.salesmenIds,
                                  line.salesmenNames};
    return rows;
}

// The lines, each goods' stock moved out (a later line of the same goods
// sees the earlier ones).
void SaveGoodsLines(RoutineCall &call, const QList<CostLine> &lines)
{
    const QString shop = call.text(QStringLiteral("@T_L_SHOP_ID"));
    for (const CostLine &line : lines) {
        // Goods for which KeepsStock is false are still inserted, with STOCKMOVED 0, and move
        // nothing. ChangeStock gets the negated quantity, so a quantity of 3 takes 3 out of the
        // shop's stock.
        const bool keepsStock = KeepsStock(call, line.goods);
        InsertLine(call, line, keepsStock);
        if (keepsStock)
            ChangeStock(call, {shop, line.goods, -line.qty});
    }
}

void SaveCostGoodsAmt(RoutineCall &call)
{
    QList<CostLine> lines;
    // The check callback fills lines and the save callback writes them, ignoring its bill ID and
    // amount. So the save step relies on SaveConsumption running the check first.
    SaveConsumption(call, {kGoodsCostCallType, QStringLiteral("GOODSCOST"),
                           [&lines](RoutineCall &call, const QString &billId, Currency amount) {
                               lines = CheckedLines(call, billId, amount);
                               return LineRows(lines);
                           },
                           [&lines](RoutineCall &call, const QString &, Currency) { SaveGoodsLines(call, lines); }});
}

}   // namespace

bool ParseCostLines(const QString &batch, QList<CostLine> &lines)
{
    const std::optional<QList<InsertStatement>> inserts = ReadInsertBatch(batch, {.maxStatements = kMaxLines});
    // An empty batch yields an empty list, refused here since a consumption needs a line.
    if (!inserts || inserts->isEmpty())
        return false;
    // Lines gather locally and are assigned only on success, so a failed parse leaves the caller's
    // list untouched.
    QList<CostLine> read;
    for (const InsertStatement &insert : *inserts) {
        CostLine line;
        if (!ReadLine(insert, line))
            return false;
        read << line;
    }
    lines = read;
    return true;
}

void RegisterGoodsCostRoutines(RoutineSet &routines)
{
    Procedure::Register(routines, Procedure::kSaveCostGoodsAmt, SaveCostGoodsAmt);
}
