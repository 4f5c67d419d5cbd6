/*
 * Builds the four stock-bill kinds once, decides a new line's price and which header field or line
 * count blocks a save, and renders the SQL texts the editors and lists send. The save text is the
 * master insert followed by one insert per line, joined by spaces and passed as a single N-quoted
 * argument to PRO_SAVESTOCKBILL, so the procedure receives the whole bill in one call.
 * StockBillKinds builds its list on first use and keeps it for the program, so FindStockBillKind
 * can return pointers into it. ScanTitles records 1-based columns, which IdColumn, IdGoodsColumn
 * and ImportGoodsSql then read.
 */
#include "stock/StockBill.h"

#include "platform/base/SqlLiteral.h"
#include "platform/dataset/FenLineAmount.h"
#include "screens/ListQuery.h"

namespace {

// Shared by the issue's type list and NewLinePrice, so the type compared there is exactly the text
// the list offers.
const QString kPurchaseReturn = QStringLiteral("采购退货");

// What every bill names after its word ("入库" and so on) and keeps in its
// own shop column.
StockBillKind Kind(const QString &modName, const QString &title, const QString &word, const QString &typeColumn,
                   const QStringList &typeItems)
{
    // Every label is made from the word; for "入库" this gives "入库单号：", "入库类型：", "入库门店：" and the
    // caption "保存入库单[&S]". The shop column defaults to T_L_SHOP_ID, and only Transfer overrides
    // it.
    StockBillKind kind;
    kind.modName = modName;
    kind.title = title;
    kind.numberLabel = word + QStringLiteral("单号：");
    kind.typeColumn = typeColumn;
    kind.typeLabel = word + QStringLiteral("类型：");
    kind.typeItems = typeItems;
    kind.shopColumn = QStringLiteral("T_L_SHOP_ID");
    kind.shopLabel = word + QStringLiteral("门店：");
    kind.saveCaption = QStringLiteral("保存") + word + QStringLiteral("单[&S]");
    kind.successText = QStringLiteral("保存") + word + QStringLiteral("单成功！");
    return kind;
}

StockBillKind Receipt()
{
    StockBillKind kind = Kind(QStringLiteral("T_B_P_BILL"), QStringLiteral("商品入库单"), QStringLiteral("入库"),
                              QStringLiteral("INTYPE"),
                              {QStringLiteral("采购入库"), QStringLiteral("赠送入库"), QStringLiteral("销售退货"),
                               QStringLiteral("期初入库"), QStringLiteral("其它入库")});
    // Only the receipt fills a missing price column with 0.
    kind.importPriceZero = true;
    return kind;
}

StockBillKind Issue()
{
    StockBillKind kind = Kind(
        QStringLiteral("T_B_S_BILL"), QStringLiteral("商品出库单"), QStringLiteral("出库"), QStringLiteral("OUTTYPE"),
        {kPurchaseReturn, QStringLiteral("批发出库"), QStringLiteral("赠送出库"), QStringLiteral("其它出库")});
    // The issue shows the selling price, prices its lines at it (the purchase price for a purchase
    // return) and checks stock.
    kind.showsSellingPrice = true;
    kind.linesAtSellingPrice = true;
    kind.checksStock = true;
    return kind;
}

StockBillKind Transfer()
{
    StockBillKind kind = Kind(QStringLiteral("T_B_I_MOVE"), QStringLiteral("商品调拨单"), QStringLiteral("调拨"),
                              QStringLiteral("MOVETYPE"),
                              {QStringLiteral("缺货调拨"), QStringLiteral("临时调拨"), QStringLiteral("其它调拨")});
    // Setting inShopColumn is what makes IsTransfer true, which turns on the second shop in
    // MasterInsert and CheckNull and the cost-price rule in NewLinePrice.
    kind.shopColumn = QStringLiteral("T_L_SHOP_ID_OUT");
    kind.shopLabel = QStringLiteral("调出门店：");
    kind.inShopColumn = QStringLiteral("T_L_SHOP_ID_IN");
    kind.inShopLabel = QStringLiteral("调入门店：");
    kind.goodsGroupTitle = QStringLiteral("调出门店库存");
    kind.checksStock = true;
    return kind;
}

StockBillKind Adjustment()
{
    StockBillKind kind = Kind(QStringLiteral("T_B_I_CHANGE"), QStringLiteral("库存调整单"), QStringLiteral("调整"),
                              QStringLiteral("CHANGETYPE"),
                              {QStringLiteral("盘盈调整"), QStringLiteral("盘亏调整"), QStringLiteral("其它调整")});
    // The adjustment shows the selling price, but its new lines still take the purchase price and
    // it checks no stock.
    kind.showsSellingPrice = true;
    return kind;
}

QList<StockBillKind> MakeKinds()
{
    QList<StockBillKind> kinds{Receipt(), Issue(), Transfer(), Adjustment()};
    // The adjustment defaults to its last type ("其它调整") and every other kind to its first, e.g.
    // "采购入库" for the receipt; every type list built above has items, so first() and last() are
    // valid.
    for (StockBillKind &kind : kinds)
        kind.defaultType = kind.modName == QLatin1String("T_B_I_CHANGE") ? kind.typeItems.last()
                                                                         : kind.typeItems.first();
    return kinds;
}

QString Text(const QString &text)
{
    // The N prefix makes the quoted text a national-character literal, so Chinese text survives
    // the insert.
    return QLatin1Char('N') + QuotedStr(text);
}

QString Number(const std::optional<Currency> &value)
{
    // A line without a price is inserted with NULL in PRICE, while its amount still gets computed,
    // from a default Currency.
    return value ? value->ToText() : QStringLiteral("NULL");
}

QString MasterInsert(const StockBillKind &kind, const BillMaster &master)
{
    // Columns and values are appended in step, so both lists must keep the same order; a
    // transfer's in shop goes right after the out shop. BILLDATE keeps only the day, CREATEDATE
    // also the time.
    QStringList columns{QStringLiteral("BILLID"),     QStringLiteral("BILLCODE"),   QStringLiteral("BILLDATE"),
                        QStringLiteral("CREATEDATE"), QStringLiteral("CREATEUSER"), kind.shopColumn};
    QStringList values{Text(master.billId),
                       Text(master.code.trimmed()),
                       QuotedStr(master.date.toString(QStringLiteral("yyyy-MM-dd"))),
                       QuotedStr(master.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                       Text(master.user),
                       Text(master.shop)};
    if (kind.IsTransfer()) {
        columns << kind.inShopColumn;
        values << Text(master.inShop);
    }
    columns << kind.typeColumn << QStringLiteral("REMARK");
    values << Text(master.type) << Text(master.remark);
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(kind.modName, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

QString LineInsert(const StockBillKind &kind, const QString &billId, const BillLine &line)
{
    // The lines table is the bill table plus "D", e.g. T_B_P_BILLD. BILLAMT comes from
    // FenLineAmount over the quantity and the price, with a missing price taken as a default
    // Currency.
    return QStringLiteral("insert into %1D(ID,BILLID,T_L_GOODS_ID,QTY,PRICE,BILLAMT) values(%2,%3,%4,%5,%6,%7)")
        .arg(kind.modName, Text(line.id), Text(billId), Text(line.goods), line.qty.ToText(), Number(line.price),
             FenLineAmount(line.qty, line.price.value_or(Currency())).ToText());
}

}   // namespace

const QList<StockBillKind> &StockBillKinds()
{
    // A function-local static is built once, on the first call, so the returned reference and the
    // pointers handed out by FindStockBillKind stay valid.
    static const QList<StockBillKind> kinds = MakeKinds();
    return kinds;
}

const StockBillKind *FindStockBillKind(const QString &modName)
{
    // The name is trimmed and compared without case, so " t_b_p_bill " finds the receipt.
    for (const StockBillKind &kind : StockBillKinds())
        if (kind.modName.compare(modName.trimmed(), Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

Currency NewLinePrice(const StockBillKind &kind, const QString &type, const GoodsPrices &prices)
{
    // A transfer takes the cost price unless it equals a default Currency, then the purchase
    // price. An issue of type "批发出库" takes the selling price, one of type "采购退货" the purchase
    // price. Receipts and adjustments always take the purchase price.
    if (kind.IsTransfer())
        return prices.cprice != Currency() ? prices.cprice : prices.pprice;
    if (kind.linesAtSellingPrice)
        return type == kPurchaseReturn ? prices.pprice : prices.sprice;
    return prices.pprice;
}

Refusal CheckNull(const StockBillKind &kind, const BillHeader &header, int lineCount)
{
    // The checks run in this order and the first failure wins; the control is "edt" plus the
    // column, e.g. edtT_L_SHOP_ID_OUT for a transfer's out shop. Shops are compared trimmed but
    // with case, and an empty line list names no control.
    if (header.code.trimmed().isEmpty())
        return {QStringLiteral("单据编号不能为空！"), QStringLiteral("edtBILLCODE")};
    if (!header.hasDate)
        return {QStringLiteral("单据日期不能为空！"), QStringLiteral("edtBILLDATE")};
    const QString shopControl = QStringLiteral("edt") + kind.shopColumn;
    if (header.shop.trimmed().isEmpty())
        return {kind.IsTransfer() ? QStringLiteral("调出门店不能为空！") : QStringLiteral("门店不能为空！"),
                shopControl};
    if (kind.IsTransfer()) {
        const QString inControl = QStringLiteral("edt") + kind.inShopColumn;
        if (header.inShop.trimmed().isEmpty())
            return {QStringLiteral("调入门店不能为空！"), inControl};
        if (header.inShop.trimmed() == header.shop.trimmed())
            return {QStringLiteral("调入调出门店不能相同！"), inControl};
    }
    if (lineCount < 1)
        return {QStringLiteral("明细不能为空！"), QString()};
    return {};
}

// Goods are matched without case, and the first spelling is kept: lines A 2, a 3, B 1 give (A, 5),
// (B, 1). Each line searches the totals so far.
QList<std::pair<QString, Currency>> QuantityPerGoods(const QList<BillLine> &lines)
{
    QList<std::pair<QString, Currency>> totals;
    for (const BillLine &line : lines) {
        auto same = std::find_if(totals.begin(), totals.end(), [&](const auto &total) {
            return total.first.compare(line.goods, Qt::CaseInsensitive) == 0;
        });
        if (same == totals.end())
            totals.append({line.goods, line.qty});
        else
            same->second = same->second + line.qty;
    }
    return totals;
}

QString StockQuery(const QString &shop, const QString &goods)
{
    return QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shop)
           + QStringLiteral(" and T_L_GOODS_ID=") + QuotedStr(goods);
}

QString ServiceQuery(const QString &goods)
{
    // isnull(SERVICE,0)=1 counts a NULL SERVICE as not a service, so such goods return no row.
    return QStringLiteral("select 1 from T_L_GOODS where isnull(SERVICE,0)=1 and ID=") + QuotedStr(goods);
}

QString SaveStockBillSql(const StockBillKind &kind, const BillMaster &master, const QList<BillLine> &lines, bool typed)
{
    // The master insert must come first so the line inserts follow it in the batch; typed goes to
    // the procedure as 1 or 0.
    QString text = MasterInsert(kind, master);
    for (const BillLine &line : lines)
        text += QLatin1Char(' ') + LineInsert(kind, master.billId, line);
    return QStringLiteral("exec PRO_SAVESTOCKBILL %1,%2,%3,%4")
        .arg(QuotedStr(kind.modName), QuotedStr(master.billId), typed ? QStringLiteral("1") : QStringLiteral("0"),
             Text(text));
}

QString BillGoodsSql(const QString &shop, const QString &text)
{
    // The shop and the search text go in as plain quoted strings, without the N prefix.
    return QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS ") + QuotedStr(shop) + QLatin1Char(',') + QuotedStr(text);
}

QString CancelBillSql(const QString &modName, const QString &billId, const QString &operatorId)
{
    return QStringLiteral("exec PRO_CANCELSTOCKBILL %1,%2,%3")
        .arg(QuotedStr(modName), QuotedStr(billId), QuotedStr(operatorId));
}

int ImportTitles::IdColumn() const
{
    // Barcode wins over code and code over name: barcode 0, code 2, name 1 gives 2. With none
    // found it returns name, 0, which Accepted rejects.
    return barcode > 0 ? barcode : code > 0 ? code : name;
}

QString ImportTitles::IdGoodsColumn() const
{
    // Follows the same order as IdColumn, so the cell that is read and the goods column that is
    // searched always match.
    return barcode > 0 ? QStringLiteral("BARCODE") : code > 0 ? QStringLiteral("CODE") : QStringLiteral("NAME");
}

ImportTitles ScanTitles(const QStringList &titles)
{
    ImportTitles found;
    // Each title maps to a member pointer; a long and a short title share a slot, e.g. "商品条码" and
    // "条码" both set barcode.
    const std::pair<const char *, int ImportTitles::*> known[] = {
        {"商品名称", &ImportTitles::name},    {"名称", &ImportTitles::name},    {"数量", &ImportTitles::qty},
        {"商品条码", &ImportTitles::barcode}, {"条码", &ImportTitles::barcode}, {"商品编号", &ImportTitles::code},
        {"编号", &ImportTitles::code},        {"单价", &ImportTitles::price},
    };
    // A later column overwrites an earlier one with the same slot, which is why the rightmost
    // title counts. Storing column + 1 keeps 0 for none: titles "条码", "数量" give barcode 1, qty 2.
    for (int column = 0; column < titles.size(); ++column) {
        for (const auto &[title, slot] : known) {
            if (titles[column] == QString::fromUtf8(title)) {
                found.*slot = column + 1;
                break;
            }
        }
    }
    return found;
}

std::optional<Currency> ImportNumber(const QString &text)
{
    // A blank cell returns a default-constructed Currency; only text that Parse rejects gives no
    // value.
    Currency number;
    if (text.trimmed().isEmpty())
        return number;
    if (!Currency::Parse(text.trimmed(), number))
        return std::nullopt;
    return number;
}

QString ImportGoodsSql(const ImportTitles &titles, const QString &text)
{
    // The column name comes from IdGoodsColumn, and the cell text is quoted as it stands, without
    // trimming.
    return QStringLiteral("select ID from T_L_GOODS where ") + titles.IdGoodsColumn() + QLatin1Char('=')
           + QuotedStr(text);
}
