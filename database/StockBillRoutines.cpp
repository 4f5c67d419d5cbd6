/*
 * Saves and cancels stock bills of the four tables in kKinds and lists the goods such a bill may
 * use. A save reads the bill from the @TEXT insert batch through BillReader, checks it in
 * CheckBill, lets AnswerRepeat answer a repeated save from the BillRecord, settles a free
 * BILLCODE, inserts master and lines, and only then moves stock through ApplyMoves. A cancel
 * rebuilds the saved bill with SavedBill, undoes its moves with direction -1, records the cancel
 * and deletes the rows. Each kind's shop sides fix which shop columns a bill has and the sign by
 * which its lines move each shop's stock.
 */
#include "database/StockBillRoutines.h"
#include "database/CancelRecords.h"
#include "database/InsertBatchReader.h"
#include "database/StockRoutines.h"
#include "database/kit/Kit.h"
#include "database/kit/Repeat.h"

#include "platform/base/SystemRows.h"
#include "platform/dataset/FenLineAmount.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QSet>

#include <map>
#include <optional>

using namespace Procedure;

namespace {

// The two adjustment types whose quantities stay positive: the loss type lowers stock, the gain
// type raises it, as StockMoves applies; CheckBill lets any other adjustment type carry its
// direction in the quantity's sign.
const QString kLossType = QStringLiteral("盘亏调整");
const QString kGainType = QStringLiteral("盘盈调整");

// A shop column of a bill and the way its stock moves by the lines.
struct ShopSide {
    // The shop column's name in the bill's master table.
    const char *column;
    // +1 when the bill's lines add to this shop's stock, -1 when they take from it.
    int sign;
};

// A bill table's shape: its lines table is this name plus "D", typeColumn holds the bill's type,
// only the first shopCount shop sides are used, and adjustment lets the type decide the sign.
struct BillKind {
    const char *table;
    const char *typeColumn;
    ShopSide shops[2];
    int shopCount;
    bool adjustment;
};

// The move table is the only two-shop kind: a line of 5 moves the out shop by -5 and the in shop
// by +5.
const BillKind kKinds[] = {
    {"T_B_P_BILL", "INTYPE", {{"T_L_SHOP_ID", 1}, {}}, 1, false},
    {"T_B_S_BILL", "OUTTYPE", {{"T_L_SHOP_ID", -1}, {}}, 1, false},
    {"T_B_I_MOVE", "MOVETYPE", {{"T_L_SHOP_ID_OUT", -1}, {"T_L_SHOP_ID_IN", 1}}, 2, false},
    {"T_B_I_CHANGE", "CHANGETYPE", {{"T_L_SHOP_ID", 1}, {}}, 1, true},
};

// Compares after trimming and ignoring case, so " t_b_s_bill " finds T_B_S_BILL; any other name
// gives null.
const BillKind *FindKind(const QString &table)
{
    for (const BillKind &kind : kKinds)
        if (table.trimmed().compare(QLatin1String(kind.table), Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

// Any @TABLE outside kKinds refuses with UnknownTable; no value follows refuse, so the call does
// not come back from it.
const BillKind &KindOf(const RoutineCall &call)
{
    if (const BillKind *kind = FindKind(call.text(QStringLiteral("@TABLE"))))
        return *kind;
    call.refuse(StockBillText::UnknownTable);
}

// The same rules read every bill text, whether it is being saved or only read for its head in
// ReadStockBillHead.
const InsertBatchRules kBillTextRules{.nationalTexts = true};

// For example T_B_I_MOVE gives T_B_I_MOVED.
QString LinesTable(const BillKind &kind)
{
    return QLatin1String(kind.table) + QLatin1Char('D');
}

// The price stays optional so a NULL PRICE is stored as NULL; the amount is always computed, never
// taken from the text.
struct Line {
    QString id;
    QString goods;
    Currency qty;
    std::optional<Currency> price;
    Currency amount;
};

// A bill read from text has every field; SavedBill fills only id, shops, type and lines.
struct Bill {
    QString id;
    QString code;
    QString date;
    QString createDate;
    QString user;
    QString type;
    QString remark;
    QStringList shops;   // in the order of the kind's shop sides
    QList<Line> lines;
};

// Reads one bill out of the inserts; any column, value or table the bill
// does not have refuses the whole text.
class BillReader {
public:
    BillReader(const RoutineCall &call, const BillKind &kind) : call_(call), kind_(kind) { }

    // The first insert must target the kind's master table and each later one its lines table. A
    // batch that does not parse, is empty, or targets any other table is refused with BadText.
    Bill Read(const QString &text)
    {
        const std::optional<QList<InsertStatement>> inserts = ReadInsertBatch(text, kBillTextRules);
        if (!inserts || inserts->isEmpty() || !IsTable(inserts->first(), QLatin1String(kind_.table)))
            Refuse();
        Bill bill = Master(inserts->first());
        for (qsizetype i = 1; i < inserts->size(); ++i) {
            if (!IsTable(inserts->at(i), LinesTable(kind_)))
                Refuse();
            bill.lines << LineOf(inserts->at(i), bill.id);
        }
        return bill;
    }

private:
    // Marked noreturn so the helpers below can refuse without returning a value after it.
    [[noreturn]] void Refuse() const { call_.refuse(StockBillText::BadText); }

    // Table names are compared through IsName, the same test for master and lines.
    static bool IsTable(const InsertStatement &insert, const QString &table) { return IsName(insert.table, table); }

    // Each column name is upper-cased before the lookup, so billid passes as BILLID; the allowed
    // names must therefore be given in upper case.
    void OnlyColumns(const InsertStatement &insert, const QStringList &allowed) const
    {
        for (const QString &column : insert.columns)
            if (!allowed.contains(column.toUpper()))
                Refuse();
    }

    // A quoted text; a missing column or NULL reads as empty.
    QString Text(const InsertStatement &insert, const QString &column) const
    {
        const InsertValue value = insert.Value(column);
        if (value.kind == InsertValue::Number)
            Refuse();
        return value.text;
    }
    // Trimmed; a missing, NULL or blank value is refused.
    QString Required(const InsertStatement &insert, const QString &column) const
    {
        const QString value = Text(insert, column).trimmed();
        if (value.isEmpty())
            Refuse();
        return value;
    }
    // NULL gives no number; a quoted value, or one Currency::Parse rejects, is refused.
    std::optional<Currency> Number(const InsertStatement &insert, const QString &column) const
    {
        const InsertValue value = insert.Value(column);
        if (value.kind == InsertValue::Null)
            return std::nullopt;
        Currency number;
        if (value.kind != InsertValue::Number || !Currency::Parse(value.text, number))
            Refuse();
        return number;
    }
    // An empty date stays empty, and CheckBill later refuses an empty BILLDATE. Any other text
    // must parse and is rewritten in the stored date form.
    QString Date(const InsertStatement &insert, const QString &column) const
    {
        const QString text = Text(insert, column).trimmed();
        if (text.isEmpty())
            return {};
        const std::optional<QDateTime> date = ParseSqlDateTime(text);
        if (!date)
            Refuse();
        return FormatStoredDateTime(*date);
    }

    // Which columns are allowed depends on the kind: the type column and its shop columns join the
    // common ones.
    Bill Master(const InsertStatement &insert) const
    {
        QStringList allowed{QStringLiteral("BILLID"),       QStringLiteral("BILLCODE"),   QStringLiteral("BILLDATE"),
                            QStringLiteral("CREATEDATE"),   QStringLiteral("CREATEUSER"), QStringLiteral("REMARK"),
                            QLatin1String(kind_.typeColumn)};
        for (int i = 0; i < kind_.shopCount; ++i)
            allowed << QLatin1String(kind_.shops[i].column);
        OnlyColumns(insert, allowed);
        Bill bill;
        bill.id = Required(insert, QStringLiteral("BILLID"));
        bill.code = Text(insert, QStringLiteral("BILLCODE")).trimmed();
        bill.date = Date(insert, QStringLiteral("BILLDATE"));
        bill.createDate = Date(insert, QStringLiteral("CREATEDATE"));
        bill.user = Text(insert, QStringLiteral("CREATEUSER"));
        bill.type = Text(insert, QLatin1String(kind_.typeColumn));
        bill.remark = Text(insert, QStringLiteral("REMARK"));
        for (int i = 0; i < kind_.shopCount; ++i)
            bill.shops << Text(insert, QLatin1String(kind_.shops[i].column)).trimmed();
        // The BILLID in the text must equal @BILLID, trimmed and ignoring case, so a text cannot
        // save under an ID other than the one the call names.
        if (bill.id.compare(call_.text(QStringLiteral("@BILLID")).trimmed(), Qt::CaseInsensitive) != 0)
            Refuse();
        return bill;
    }

    // A line's BILLID must match the master's, and its QTY must be a number; PRICE may be NULL.
    Line LineOf(const InsertStatement &insert, const QString &billId) const
    {
        OnlyColumns(insert, {QStringLiteral("ID"), QStringLiteral("BILLID"), QStringLiteral("T_L_GOODS_ID"),
                             QStringLiteral("QTY"), QStringLiteral("PRICE"), QStringLiteral("BILLAMT")});
        Line line;
        line.id = Required(insert, QStringLiteral("ID"));
        line.goods = Required(insert, QStringLiteral("T_L_GOODS_ID"));
        const std::optional<Currency> qty = Number(insert, QStringLiteral("QTY"));
        if (!qty || Required(insert, QStringLiteral("BILLID")).compare(billId, Qt::CaseInsensitive) != 0)
            Refuse();
        line.qty = *qty;
        line.price = Number(insert, QStringLiteral("PRICE"));
        // BILLAMT must still be a valid number or NULL, but its value is dropped.
        Number(insert, QStringLiteral("BILLAMT"));   // checked, then recomputed
        // The amount is FenLineAmount of quantity and price, with a NULL price counted as 0,
        // passed through FitsMoney for this call.
        line.amount = FitsMoney(call_, FenLineAmount(line.qty, line.price.value_or(Currency())));
        return line;
    }

    const RoutineCall &call_;
    const BillKind &kind_;
};

// Runs after the text was read: code and date must be present, each shop non-empty and known, a
// move's two shops different ignoring case, and at least one line given.
void CheckBill(RoutineCall &call, const BillKind &kind, const Bill &bill)
{
    if (bill.code.isEmpty() || bill.date.isEmpty())
        call.refuse(StockBillText::BadText);
    for (const QString &shop : bill.shops) {
        if (shop.isEmpty())
            call.refuse(StockBillText::NoShop);
        RefuseUnknownShop(call, shop);
    }
    if (kind.shopCount == 2 && bill.shops[0].compare(bill.shops[1], Qt::CaseInsensitive) == 0)
        call.refuse(StockBillText::SameShops);
    if (bill.lines.isEmpty())
        call.refuse(StockBillText::NoLines);
    // Other adjustments carry their direction in the sign.
    const bool signedQty = kind.adjustment && bill.type != kLossType && bill.type != kGainType;
    // So bills that are not adjustments, and loss or gain adjustments, need each quantity above 0;
    // any other adjustment type only needs it to be non-zero, so -3 passes.
    for (const Line &line : bill.lines) {
        if (signedQty && line.qty == Currency())
            call.refuse(StockBillText::QtyZero);
        if (!signedQty && line.qty <= Currency())
            call.refuse(StockBillText::QtyNotPositive);
    }
}

// The numbers are cast to text so StoredOrZero parses their stored digits; a NULL PRICE stays no
// price, and BILLAMT is the stored amount, not recomputed.
QList<Line> SavedLines(SqlConnection &db, const BillKind &kind, const QString &billId)
{
    const ResultSet rows = db.query(
        QStringLiteral("select ID, T_L_GOODS_ID, cast(QTY as nvarchar(40)), cast(PRICE as nvarchar(40)), "
                       "cast(BILLAMT as nvarchar(40)) from %1 where BILLID=:bill")
            .arg(LinesTable(kind)),
        {{QStringLiteral("bill"), billId}});
    QList<Line> lines;
    for (const QVariantList &row : rows.rows) {
        Line line{row.value(0).toString(), row.value(1).toString(), StoredOrZero(row.value(2)), std::nullopt,
                  StoredOrZero(row.value(4))};
        if (!row.value(3).isNull())
            line.price = StoredOrZero(row.value(3));
        lines << line;
    }
    return lines;
}

// For the move table this gives "T_L_SHOP_ID_OUT,T_L_SHOP_ID_IN", in shop-side order, which
// SavedBill reads back by index.
QString ShopColumns(const BillKind &kind)
{
    QStringList columns;
    for (int i = 0; i < kind.shopCount; ++i)
        columns << QLatin1String(kind.shops[i].column);
    return columns.join(QLatin1Char(','));
}

// What a bill stores under its BILLID: its shops, then its lines by
// content (goods, quantity, price, amount), never by their line IDs.
Record BillRecord(const BillKind &kind, const Bill &bill)
{
    // The head holds a single row of the shop values, in the kind's shop-side order.
    StoredRows head{QLatin1String(kind.table), QStringLiteral("BILLID"), {}, {{}}};
    for (int i = 0; i < kind.shopCount; ++i) {
        head.columns << StoredColumn{QLatin1String(kind.shops[i].column)};
        head.rows.first() << bill.shops.value(i);
    }
    StoredRows lines{LinesTable(kind),
                     QStringLiteral("BILLID"),
                     {{QStringLiteral("T_L_GOODS_ID")},
                      {QStringLiteral("QTY"), Value::Number},
                      {QStringLiteral("PRICE"), Value::Number},
                      {QStringLiteral("BILLAMT"), Value::Number}},
                     {}};
    // A missing price goes in as 0, so a repeat with PRICE NULL and one with PRICE 0 store the
    // same record.
    for (const Line &line : bill.lines)
        lines.rows << QVariantList{line.goods, QVariant::fromValue(line.qty),
                                   QVariant::fromValue(line.price.value_or(Currency())),
                                   QVariant::fromValue(line.amount)};
    return {bill.id, {head, lines}};
}

// True when any bill of this kind already has exactly this BILLCODE.
bool CodeTaken(SqlConnection &db, const BillKind &kind, const QString &code)
{
    return !db.query(QStringLiteral("select 1 from %1 where BILLCODE=:code").arg(QLatin1String(kind.table)),
                     {{QStringLiteral("code"), code}})
                .rows.isEmpty();
}

// Puts a backslash before \, %, _ and [, which the queries' escape '\' undoes, then appends %. For
// example "A_1" becomes "A\_1%" and matches every code beginning with A_1.
QString LikePrefix(const QString &text)
{
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

// The lowest free number of the proposal's period: the proposal less its
// running number of SEQNUM digits and its ending.
std::optional<QString> LowestFreeCode(SqlConnection &db, const BillKind &kind, const QString &proposal)
{
    // The code format of this kind, keyed by its table name in [MOD]; without a row there is no
    // lowest code.
    const ResultSet format = db.query(QStringLiteral("select isnull(BUTTOM,''), isnull(SEQNUM,0) from T_F_BILLCODE "
                                                     "where [MOD]=:mod"),
                                      {{QStringLiteral("mod"), QLatin1String(kind.table)}});
    if (format.rows.isEmpty())
        return std::nullopt;
    const QString ending = format.rows.first().value(0).toString();
    const int digits = format.rows.first().value(1).toInt();
    // Digits are kept between 1 and 18 so that 10 to that power fits in qint64. The proposal must
    // end with the ending and be long enough to hold it and the running number.
    if (digits < 1 || digits > 18 || !proposal.endsWith(ending, Qt::CaseInsensitive)
        || proposal.size() < digits + ending.size())
        return std::nullopt;
    // For example proposal "AB12007X", ending "X" and 3 digits give prefix "AB12" and candidates
    // AB12001X, AB12002X and so on.
    const QString prefix = proposal.left(proposal.size() - ending.size() - digits);
    const ResultSet taken = db.query(QStringLiteral("select BILLCODE from %1 where BILLCODE like :prefix escape '\\'")
                                         .arg(QLatin1String(kind.table)),
                                     {{QStringLiteral("prefix"), LikePrefix(prefix)}});
    QSet<QString> codes;
    for (const QVariantList &row : taken.rows)
        codes.insert(row.value(0).toString().toCaseFolded());
    qint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    // When n codes share the prefix, one of the first n+1 numbers must be free, so the loop stops
    // there. Codes are compared case-folded, and no code is found once 10^digits is reached.
    for (qint64 n = 1; n < limit && n <= codes.size() + 1; ++n) {
        const QString candidate = prefix + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0')) + ending;
        if (!codes.contains(candidate.toCaseFolded()))
            return candidate;
    }
    return std::nullopt;
}

// A typed number must be free; a proposal taken meanwhile by another
// workstation becomes the lowest free one of its period.
QString FreeCode(RoutineCall &call, const BillKind &kind, const QString &code)
{
    SqlConnection &db = call.connection();
    if (!CodeTaken(db, kind, code))
        return code;
    // @TYPED equal to 1 marks a number the user typed, which is refused at once when taken.
    if (call.arg(QStringLiteral("@TYPED")).toInt() == 1)
        call.refuse(StockBillText::CodeTaken);
    // A proposal that has no format row, or does not fit its format, is refused as taken.
    const std::optional<QString> free = LowestFreeCode(db, kind, code);
    if (!free)
        call.refuse(StockBillText::CodeTaken);
    return *free;
}

// Empty optional texts are stored as NULL, not as empty strings.
QVariant OrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Both the column list and the parameter list come from the same key list, so they stay in step.
// For example: insert into T(BILLCODE,BILLDATE,...) values(:BILLCODE,:BILLDATE,...).
void InsertBill(SqlConnection &db, const BillKind &kind, const Bill &bill)
{
    SqlParameters values{{QStringLiteral("BILLID"), bill.id},
                         {QStringLiteral("BILLCODE"), bill.code},
                         {QStringLiteral("BILLDATE"), bill.date},
                         {QStringLiteral("CREATEDATE"), OrNull(bill.createDate)},
                         {QStringLiteral("CREATEUSER"), OrNull(bill.user)},
                         {QStringLiteral("REMARK"), OrNull(bill.remark)},
                         {QLatin1String(kind.typeColumn), OrNull(bill.type)}};
    for (int i = 0; i < kind.shopCount; ++i)
        values.insert(QLatin1String(kind.shops[i].column), bill.shops[i]);
    // The shop columns are in values by now, so they join the insert under the same names.
    const QStringList columns = values.keys();
    db.execute(QStringLiteral("insert into %1(%2) values(:%3)")
                   .arg(QLatin1String(kind.table), columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:"))),
               values);
    for (const Line &line : bill.lines)
        db.execute(QStringLiteral("insert into %1(ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT) "
                                  "values(:id, :bill, :goods, :qty, :price, :amount)")
                       .arg(LinesTable(kind)),
                   {{QStringLiteral("id"), line.id},
                    {QStringLiteral("bill"), bill.id},
                    {QStringLiteral("goods"), line.goods},
                    {QStringLiteral("qty"), line.qty.ToText()},
                    {QStringLiteral("price"), line.price ? QVariant(line.price->ToText()) : QVariant()},
                    {QStringLiteral("amount"), line.amount.ToText()}});
}

// The signed moves of a bill per shop and goods (direction -1 undoes them).
std::map<std::pair<QString, QString>, Currency> StockMoves(const BillKind &kind, const Bill &bill, int direction)
{
    std::map<std::pair<QString, QString>, Currency> moves;
    // Only the loss type of an adjustment flips the sign.
    const int typeSign = kind.adjustment && bill.type == kLossType ? -1 : 1;
    for (const Line &line : bill.lines) {
        for (int i = 0; i < kind.shopCount; ++i) {
            const int sign = kind.shops[i].sign * typeSign * direction;
            // Shop and goods are upper-cased, so lines of the same goods merge: two purchase lines
            // of 2 and 3 give +5. With direction -1, a cancelled move gives its out shop back the
            // quantity.
            Currency &move = moves[{bill.shops[i].toUpper(), line.goods.toUpper()}];
            move = sign > 0 ? move + line.qty : move - line.qty;
        }
    }
    return moves;
}

// What ApplyMoves needs to know of a goods ID; a goods ID with no row gives exists false.
struct GoodsInfo {
    bool exists = false;
    bool service = false;
    QString label;   // code and name
};

GoodsInfo GoodsOf(SqlConnection &db, const QString &goods)
{
    const ResultSet rows = db.query(QStringLiteral("select isnull(SERVICE,0), CODE, NAME from T_L_GOODS where ID=:id"),
                                    {{QStringLiteral("id"), goods}});
    if (rows.rows.isEmpty())
        return {};
    const QVariantList &row = rows.rows.first();
    // SERVICE equal to 1 marks a service, which keeps no stock.
    return {true, row.value(0).toInt() == 1, row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString()};
}

// Reads the current balance; a shop and goods with no stock row read 0.
Currency StockOf(SqlConnection &db, const QString &shop, const QString &goods)
{
    const ResultSet rows = db.query(QStringLiteral("select %1 from T_L_STOCK where T_L_SHOP_ID=:shop and "
                                                   "T_L_GOODS_ID=:goods")
                                        .arg(StoredNumber(QStringLiteral("QTY"))),
                                    {{QStringLiteral("shop"), shop}, {QStringLiteral("goods"), goods}});
    // Neither a missing row nor a NULL value refuses: both give zero.
    return StoredOrZero(rows.rows.value(0).value(0));
}

// Each goods' balance moves by one guarded update; under ZEROOUT a move
// below zero is refused naming the goods. Services keep no stock; goods
// removed since a bill was saved have no balance to restore.
void ApplyMoves(RoutineCall &call, const std::map<std::pair<QString, QString>, Currency> &moves,
                const QString &shortText)
{
    SqlConnection &db = call.connection();
    // ZEROOUT is read once for the whole set of moves.
    const bool zeroOut = AccountOptionIsOn(db, QStringLiteral("ZEROOUT"));
    for (const auto &[key, qty] : moves) {
        const GoodsInfo goods = GoodsOf(db, key.second);
        if (!goods.exists || goods.service || qty == Currency())
            continue;
        // Only a lowering move is checked: with stock 4 and a move of -5 the balance would be -1,
        // so the call is refused with shortText and the goods' code and name in 【】.
        if (zeroOut && qty < Currency() && StockOf(db, key.first, key.second) + qty < Currency())
            call.refuse(shortText + QStringLiteral("【") + goods.label + QStringLiteral("】"));
        ChangeStock(call, {key.first, key.second, qty});
    }
}

// Runs only for a new save, after AnswerRepeat, so a repeated save is answered before its goods
// are looked up.
void RefuseUnknownGoods(RoutineCall &call, const Bill &bill)
{
    for (const Line &line : bill.lines)
        if (!GoodsOf(call.connection(), line.goods).exists)
            call.refuse(StockText::NoGoods);
}

// Checks come before AnswerRepeat so a malformed bill never counts as a repeat. Goods are checked
// and the code settled only for a new bill, and stock moves only after master and lines are
// inserted.
void SaveStockBill(RoutineCall &call)
{
    const BillKind &kind = KindOf(call);
    Bill bill = BillReader(call, kind).Read(call.text(QStringLiteral("@TEXT")));
    CheckBill(call, kind, bill);
    // When AnswerRepeat answers, the save ends without inserting or moving stock again; IdTaken is
    // the text it is given.
    if (AnswerRepeat(call, BillRecord(kind, bill), StockBillText::IdTaken))
        return;
    RefuseUnknownGoods(call, bill);
    bill.code = FreeCode(call, kind, bill.code);
    InsertBill(call.connection(), kind, bill);
    ApplyMoves(call, StockMoves(kind, bill, 1), StockText::Short);
}

// The saved bill as the moves need it; nothing when it is gone.
std::optional<Bill> SavedBill(SqlConnection &db, const BillKind &kind, const QString &billId)
{
    // The type reads as empty when NULL; the code and dates are not read, since the moves do not
    // need them.
    const ResultSet master = db.query(
        QStringLiteral("select %1, isnull(%2,'') from %3 where BILLID=:bill")
            .arg(ShopColumns(kind), QLatin1String(kind.typeColumn), QLatin1String(kind.table)),
        {{QStringLiteral("bill"), billId}});
    if (master.rows.isEmpty())
        return std::nullopt;
    Bill bill;
    bill.id = billId;
    for (int i = 0; i < kind.shopCount; ++i)
        bill.shops << master.rows.first().value(i).toString();
    bill.type = master.rows.first().value(kind.shopCount).toString();
    bill.lines = SavedLines(db, kind, billId);
    return bill;
}

// The cancel record: the bill's number, its (out) shop and the lines' amount.
void RecordCancel(RoutineCall &call, const BillKind &kind, const Bill &bill)
{
    const ResultSet row = call.connection().query(
        QStringLiteral("select BILLCODE from %1 where BILLID=:bill").arg(kind.table),
        {{QStringLiteral("bill"), bill.id}});
    // The amount sums the stored BILLAMT of the saved lines.
    Currency amount;
    for (const Line &line : bill.lines)
        amount = amount + line.amount;
    RecordCancelledBill(call, {QLatin1String(kind.table), bill.id, row.rows.value(0).value(0).toString(), QString(),
                               bill.shops.value(0), amount});
}

// A bill that is not found ends the call with no effect. Moves are undone first, so a ZEROOUT
// refusal comes before the cancel is recorded or any row is deleted.
void CancelStockBill(RoutineCall &call)
{
    const BillKind &kind = KindOf(call);
    SqlConnection &db = call.connection();
    const QString billId = call.text(QStringLiteral("@BILLID"));
    const std::optional<Bill> bill = SavedBill(db, kind, billId);
    if (!bill)
        return;
    // CancelShort names the goods whose stock the cancel would take below zero.
    ApplyMoves(call, StockMoves(kind, *bill, -1), StockBillText::CancelShort);
    RecordCancel(call, kind, *bill);
    const SqlParameters key{{QStringLiteral("bill"), billId}};
    db.execute(QStringLiteral("delete from %1 where BILLID=:bill").arg(LinesTable(kind)), key);
    db.execute(QStringLiteral("delete from %1 where BILLID=:bill").arg(QLatin1String(kind.table)), key);
    // Also removes lines of any bill of this kind whose master row is missing, not only this
    // bill's.
    db.execute(QStringLiteral("delete from %1 where BILLID not in (select BILLID from %2)")
                   .arg(LinesTable(kind), QLatin1String(kind.table)));
}

// Stock goods open in the shop (or shown there by their shop row), matched
// on code, name, pinyin initials or barcode; "%" and "_" match themselves.
// Empty prices and stock read 0. The first, empty branch gives those computed
// columns the types they are declared with, so the rows go straight into the
// caller's data set, and a whole first price cannot refuse a later one in fen.
void BillGoods(RoutineCall &call)
{
    const QString shop = call.text(QStringLiteral("@T_L_SHOP_ID")).trimmed();
    const QString text = call.text(QStringLiteral("@TEXT")).trimmed();
    QString sql = QStringLiteral(
        "select G.ID, G.CODE, G.NAME, G.GUIGE, G.UNIT, G.BARCODE, G.PPRICE, G.SPRICE, G.CPRICE, S.QTY AS SUMQTY "
        "from T_L_GOODS G, T_L_STOCK S where 1=0 union all "
        "select G.ID, G.CODE, G.NAME, G.GUIGE, G.UNIT, G.BARCODE, isnull(G.PPRICE,0), isnull(G.SPRICE,0), "
        "isnull(G.CPRICE,0), isnull(S.QTY,0) "
        "from T_L_GOODS G left join T_L_STOCK S on S.T_L_GOODS_ID=G.ID and S.T_L_SHOP_ID=:shop "
        "where isnull(G.SERVICE,0)<>1");
    // An empty shop or the head shop lists all non-service goods. Any other shop lists goods with
    // SHOPPRI 0, or those its T_L_GOODS_SHOP row shows.
    if (!shop.isEmpty() && shop != kHeadShopId)
        sql += QStringLiteral(" and (isnull(G.SHOPPRI,0)=0 or G.ID in (select T_L_GOODS_ID from T_L_GOODS_SHOP "
                              "where T_L_SHOP_ID=:shop and isnull(SHOW,0)=1))");
    if (!text.isEmpty())
        sql += QStringLiteral(" and (G.CODE like :text escape '\\' or G.NAME like :text escape '\\' or "
                              "G.BARCODE like :text escape '\\' or FUN_F_GETHZPY(G.NAME) like :text escape '\\')");
    sql += QStringLiteral(" order by CODE");
    // The text becomes "%" plus the escaped prefix, so it matches anywhere in the field. For empty
    // text the condition is not added, so the pattern is unused.
    call.addSelect(sql,
                   {{QStringLiteral("shop"), shop}, {QStringLiteral("text"), QLatin1Char('%') + LikePrefix(text)}});
}

// A routine parameter of the given SQL type; NVARCHAR(50) when none is named.
RoutineParameter Text(const char *name, const char *type = "NVARCHAR(50)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

}   // namespace

// The four master table names in kKinds order, built on first use and kept.
const QStringList &StockBillModules()
{
    static const QStringList modules = [] {
        QStringList names;
        for (const BillKind &kind : kKinds)
            names << QLatin1String(kind.table);
        return names;
    }();
    return modules;
}

// The table's name as kKinds spells it, whatever its case or surrounding spaces; empty for an
// unknown table.
QString StockBillModuleOf(const QString &table)
{
    const BillKind *kind = FindKind(table);
    return kind ? QLatin1String(kind->table) : QString();
}

// Runs the full BillReader checks on @TEXT, so a bad text or unknown table is refused here too;
// only the user and shops are returned.
StockBillHead ReadStockBillHead(const RoutineCall &call)
{
    const Bill bill = BillReader(call, KindOf(call)).Read(call.text(QStringLiteral("@TEXT")));
    return {bill.user, bill.shops};
}

// No value for an unknown table or a bill that is not saved; otherwise its shops in shop-side
// order.
std::optional<QStringList> SavedStockBillShops(SqlConnection &db, const QString &table, const QString &billId)
{
    const BillKind *kind = FindKind(table);
    if (!kind)
        return std::nullopt;
    const std::optional<Bill> bill = SavedBill(db, *kind, billId);
    return bill ? std::optional(bill->shops) : std::nullopt;
}

// The cancel procedure takes @TABLE and @BILLID followed by the parameters CancelRecordParameters
// declares.
void RegisterStockBillRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVESTOCKBILL"),
                          {Text("@TABLE"), Text("@BILLID"), Text("@TYPED", "INT"), Text("@TEXT", "NVARCHAR(MAX)")},
                          SaveStockBill);
    routines.addProcedure(QStringLiteral("PRO_CANCELSTOCKBILL"),
                          QList<RoutineParameter>{Text("@TABLE"), Text("@BILLID")} + CancelRecordParameters(),
                          CancelStockBill);
    routines.addProcedure(QStringLiteral("PRO_GET_T_B_P_BILL_GOODS"),
                          {Text("@T_L_SHOP_ID"), Text("@TEXT", "NVARCHAR(200)")}, BillGoods);
}
