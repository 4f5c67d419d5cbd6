/*
 * Builds the goods sale's lines in a data set and the SQL texts that check, save and suspend them.
 * AddSaleGoods and SetLineValue position the data set, edit a line, let FollowLineChange keep
 * SCRPRICE, DISCRATE, PRICE and AMT consistent, and post it. CheckQty reads goods and stock
 * through WorkDB row by row. MakeDetailSQL feeds GoodsCostCallSql's @DETAILSQL. The hangup
 * functions write, read back and restore a suspended sale as a header in T_L_HANGUP plus one
 * T_L_HANGUPD row per line.
 */
#include "cashier/GoodsCost.h"

#include "cashier/ExactMoney.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FenLineAmount.h"

#include <QHash>

namespace {

const QString kScrPrice = QStringLiteral("SCRPRICE");
const QString kDiscRate = QStringLiteral("DISCRATE");
const QString kQty = QStringLiteral("QTY");
const QString kPrice = QStringLiteral("PRICE");
const QString kAmt = QStringLiteral("AMT");
const QString kGoods = QStringLiteral("T_L_GOODS_ID");
const QString kSalesmen = QStringLiteral("T_L_YEWUYUAN_ID");
const QString kSalesmenNames = QStringLiteral("T_L_YEWUYUAN_NAME");

Currency ValueAt(const DataSet &lines, int row, const QString &field)
{
    return ReadAmount(lines.ValueAt(row, lines.FindField(field)));
}

QString TextAt(const DataSet &lines, int row, const QString &field)
{
    const int index = lines.FindField(field);
    // A data set without the column gives empty text instead of reading at index -1.
    return index < 0 ? QString() : lines.ValueAt(row, index).toString();
}

Currency Current(DataSet &lines, const QString &field)
{
    return lines.FieldByName(field).AsCurrency();
}

void SetCurrent(DataSet &lines, const QString &field, Currency value)
{
    lines.FieldByName(field).SetValue(value);
}

void SetAmount(DataSet &lines)
{
    // AMT is always recomputed from the current line's QTY and PRICE, so it must follow any change
    // to either.
    SetCurrent(lines, kAmt, FenLineAmount(Current(lines, kQty), Current(lines, kPrice)));
}

int RowOfGoods(const DataSet &lines, const QString &goodsId)
{
    // Matching is case-insensitive and takes the first matching row, so with duplicate goods lines
    // only the topmost one is merged into.
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (TextAt(lines, row, kGoods).compare(goodsId, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString Number(Currency value)
{
    return value.ToText();
}

// One detail statement's columns and values.
QString DetailInsert(const QString &columns, const QStringList &values)
{
    return QStringLiteral(" insert into T_L_COSTD(%1) values(%2)").arg(columns, values.join(QLatin1Char(',')));
}

QString QuotedDate(const QDateTime &moment)
{
    return QuotedStr(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString HangupLinesInsert(const QString &hangupId, const QList<std::pair<QString, Currency>> &lines)
{
    QString sql;
    for (const auto &[goods, qty] : lines)
        sql += QStringLiteral(" insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values(%1,%2,%3)")
                   .arg(QuotedStr(hangupId), QuotedStr(goods), Number(qty));
    return sql;
}

}   // namespace

int AddSaleGoods(DataSet &lines, const QString &lineId, const QString &goodsId, const LinePrice &price, bool mutiGoods,
                 Currency qty)
{
    // With mutiGoods set, the search is skipped and every scan appends its own line.
    const int existing = mutiGoods ? -1 : RowOfGoods(lines, goodsId);
    if (existing >= 0) {
        // SetRecNo is 1-based while rows here are 0-based, hence the +1 here and the -1 on return.
        lines.SetRecNo(existing + 1);
        lines.Edit();
        SetCurrent(lines, kQty, Current(lines, kQty) + qty);
    } else {
        lines.Append();
        lines.FieldByName(QStringLiteral("ID")).SetValue(lineId);
        lines.FieldByName(kGoods).SetValue(goodsId);
        SetCurrent(lines, kScrPrice, price.scrprice);
        SetCurrent(lines, kDiscRate, price.discrate);
        SetCurrent(lines, kPrice, price.price);
        SetCurrent(lines, kQty, qty);
    }
    // Both branches leave the line in edit or insert state, so the amount is set once for either
    // case before the single Post.
    SetAmount(lines);
    lines.Post();
    return lines.RecNo() - 1;
}

void FollowLineChange(DataSet &lines, const QString &field)
{
    // Field names are compared case-insensitively, so "qty" and "QTY" behave alike.
    if (field.compare(kScrPrice, Qt::CaseInsensitive) == 0 || field.compare(kDiscRate, Qt::CaseInsensitive) == 0) {
        // For example, SCRPRICE 10 and DISCRATE 0.85 give PRICE 8.5, rounded half-even to four
        // decimals.
        SetCurrent(lines, kPrice, Multiply(Current(lines, kScrPrice), Current(lines, kDiscRate)));
    } else if (field.compare(kPrice, Qt::CaseInsensitive) == 0) {
        // The typed PRICE is kept, and the rate is derived back from it. With SCRPRICE 0, SCRPRICE
        // becomes the price and the rate becomes 1.
        const LinePrice edited = PriceFromEditedPrice(Current(lines, kScrPrice), Current(lines, kPrice));
        SetCurrent(lines, kScrPrice, edited.scrprice);
        SetCurrent(lines, kDiscRate, edited.discrate);
    } else if (field.compare(kQty, Qt::CaseInsensitive) != 0) {
        return;
    }
    SetAmount(lines);
}

void SetLineValue(DataSet &lines, int row, const QString &field, Currency value)
{
    lines.SetRecNo(row + 1);
    lines.Edit();
    SetCurrent(lines, field, value);
    FollowLineChange(lines, field);
    lines.Post();
}

Currency SaleTotal(const DataSet &lines)
{
    // The sum starts from a default Currency and adds each row's AMT, read through ReadAmount.
    Currency total;
    for (int row = 0; row < lines.RecordCount(); ++row)
        total = total + ValueAt(lines, row, kAmt);
    return total;
}

bool QtyAccepted(Currency qty)
{
    // The quantity is rounded first, so 0.5 rounds to 0 and is refused, 0.6 rounds to 1 and 1.5
    // rounds to 2, and both are accepted.
    return RoundToYuan(qty) > Currency();
}

bool HasLineSalesmen(const DataSet &lines)
{
    // Without the salesmen column, there are no line salesmen at all.
    if (lines.FindField(kSalesmen) < 0)
        return false;
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (!TextAt(lines, row, kSalesmen).trimmed().isEmpty())
            return true;
    return false;
}

int CheckQty(const DataSet &lines, const QString &shopId, QString &message)
{
    // Requested quantities accumulate per goods, keyed upper-case so the key matches the
    // case-insensitive ID. With two lines of 3 of the same goods and a stock of 5, the first line
    // passes and the second is refused at 6.
    QHash<QString, Currency> asked;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        const Currency qty = ValueAt(lines, row, kQty);
        // Returns or empty lines neither query the database nor count toward the accumulated
        // quantity.
        if (qty <= Currency())
            continue;
        const QString goods = TextAt(lines, row, kGoods);
        QString error;
        // Any failed read stops the check at the current row with the read-failure message.
        if (!WorkDB->DBSQL(QStringLiteral("select SERVICE from T_L_GOODS where ID=") + QuotedStr(goods), error)) {
            message = MSG_READFAIL;
            return row;
        }
        DataSet *found = WorkDB->GetDS();
        if (found->IsEmpty()) {
            message = QStringLiteral("商品不存在，请检查！");
            return row;
        }
        found->First();
        // Goods with a nonzero SERVICE skip the stock query and are never added to the accumulated
        // quantities.
        if (found->FieldByName(QStringLiteral("SERVICE")).AsInteger() != 0)
            continue;
        if (!WorkDB->DBSQL(QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shopId)
                               + QStringLiteral(" AND T_L_GOODS_ID=") + QuotedStr(goods),
                           error)) {
            message = MSG_READFAIL;
            return row;
        }
        DataSet *stock = WorkDB->GetDS();
        const QString key = goods.toUpper();
        // The line's quantity is added before the comparison, so each line is checked against the
        // running total of its goods, including itself.
        asked[key] = asked.value(key) + qty;
        stock->First();
        // A shop with no stock row for the goods is refused like one with too little stock.
        if (stock->IsEmpty() || asked.value(key) > stock->FieldByName(kQty).AsCurrency()) {
            message = QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！");
            return row;
        }
    }
    return -1;
}

QString MakeDetailSQL(const QString &billId, const DataSet &lines, const std::function<QString()> &newId)
{
    QString columns = QStringLiteral("ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT");
    const bool ids = lines.FindField(kSalesmen) >= 0;
    // The names column is written only together with the ids column, never alone.
    const bool names = ids && lines.FindField(kSalesmenNames) >= 0;
    if (names)
        columns += QStringLiteral(", T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME");
    else if (ids)
        columns += QStringLiteral(", T_L_YEWUYUAN_ID");
    QString batch;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        // newId is called once per line, so each detail row gets its own ID.
        QStringList values{QuotedStr(newId()), QuotedStr(billId), QuotedStr(TextAt(lines, row, kGoods))};
        // The order of these values must match the column list above.
        for (const QString &field : {kScrPrice, kDiscRate, kQty, kPrice, kAmt})
            values << Number(ValueAt(lines, row, field));
        if (ids)
            values << QuotedStr(TextAt(lines, row, kSalesmen));
        if (names)
            values << QuotedStr(TextAt(lines, row, kSalesmenNames));
        batch += DetailInsert(columns, values);
    }
    return batch;
}

CostCallGroups ProbeCostCallGroups()
{
    const QString procedure = QStringLiteral("PRO_SAVECOSTGOODSAMT");
    // The braces fill CostCallGroups in member order: tradeNo, coupon, pavlen. tradeNo and pavlen
    // are probed as parameters of the procedure, and coupon as the existence of a table.
    return {ColumnExists(procedure, QStringLiteral("@TRADENO")), ObjectExists(QStringLiteral("T_L_COUPON")),
            ColumnExists(procedure, QStringLiteral("@PAVLENCOST"))};
}

QString GoodsCostCallSql(const GoodsCostCall &call)
{
    using Procedure::Group;
    Procedure::CallText sql(Procedure::kSaveCostGoodsAmt);
    sql.Head(call.billId, call.memberId, call.shopId, call.userId)
        .Text("@T_L_YEWUYUAN_ID", call.salesmen)
        .Text("@DETAILSQL", call.detail)
        .Money("@COSTAMT", call.amount)
        .Text("@REMARK", call.remark);
    // Each trailing group is sent only as far as the probe found it, so the call matches what the
    // database declares.
    return WithCheckoutValues(sql, call.checkout)
        .Send(Group::TradeNo, call.groups.tradeNo)
        .Send(Group::Coupon, call.groups.coupon)
        .Send(Group::Pavlen, call.groups.pavlen)
        .Sql();
}

QString GoodsCostNoticeSql(const QString &billId)
{
    // Only bills with a nonblank OPENID give a row.
    return QStringLiteral("select * from [VIW_PRINT_GOODSCOST] where ISNULL(OPENID,'')<>'' and ID=")
           + QuotedStr(billId);
}

QString HangupSql(const QString &hangupId, const QString &memberId, const QString &shopId, const QString &userId,
                  const DataSet &lines)
{
    QList<std::pair<QString, Currency>> goods;
    for (int row = 0; row < lines.RecordCount(); ++row)
        goods.append({TextAt(lines, row, kGoods), ValueAt(lines, row, kQty)});
    // The header and all line inserts form one batch string, header first.
    return QStringLiteral("insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values(%1,%2,%3,%4)")
               .arg(QuotedStr(hangupId), QuotedStr(memberId), QuotedStr(shopId), QuotedStr(userId))
           + HangupLinesInsert(hangupId, goods);
}

QString DeleteHangupSql(const QString &hangupId)
{
    return QStringLiteral("delete from T_L_HANGUP where ID=") + QuotedStr(hangupId);
}

QString HeldSaleSql(const QString &hangupId)
{
    // The inner join gives no row for a header without lines, and D.ID sets the order of the
    // lines.
    return QStringLiteral("select H.ID, H.T_L_CLIENT_ID, H.T_L_SHOP_ID, H.CREATEDATE, D.T_L_GOODS_ID, D.QTY from "
                          "T_L_HANGUP H join T_L_HANGUPD D on D.MID=H.ID where H.ID=")
           + QuotedStr(hangupId) + QStringLiteral(" order by D.ID");
}

std::optional<SuspendedSale> SuspendedSaleFrom(const DataSet &rows)
{
    // An inactive or empty result is read as a sale that is no longer there.
    if (!rows.Active() || rows.RecordCount() == 0)
        return std::nullopt;
    // The header fields repeat on every joined row, so they are taken from row 0.
    SuspendedSale sale{TextAt(rows, 0, QStringLiteral("ID")),
                       TextAt(rows, 0, QStringLiteral("T_L_CLIENT_ID")),
                       TextAt(rows, 0, QStringLiteral("T_L_SHOP_ID")),
                       rows.ValueAt(0, rows.FindField(QStringLiteral("CREATEDATE"))).toDateTime(),
                       {}};
    for (int row = 0; row < rows.RecordCount(); ++row)
        sale.lines.append({TextAt(rows, row, kGoods), ValueAt(rows, row, kQty)});
    return sale;
}

QString RestoreHangupSql(const SuspendedSale &sale, const QString &userId)
{
    // CREATEDATE is written explicitly, so a restored sale keeps its original date instead of the
    // moment of restoring.
    return QStringLiteral("insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEDATE, CREATEUSER) "
                          "values(%1,%2,%3,%4,%5)")
               .arg(QuotedStr(sale.id), QuotedStr(sale.memberId), QuotedStr(sale.shopId), QuotedDate(sale.created),
                    QuotedStr(userId))
           + HangupLinesInsert(sale.id, sale.lines);
}

QString HangupListSql(const HangupListQuery &query)
{
    QString sql = QStringLiteral("select * from VIW_T_L_HANGUP where T_L_SHOP_ID=") + QuotedStr(query.shopId);
    // Each bound is added only when its date is valid.
    if (query.begin.isValid())
        sql += QStringLiteral(" and CREATEDATE>=") + QuotedDate(query.begin);
    if (query.end.isValid())
        sql += QStringLiteral(" and CREATEDATE<=") + QuotedDate(query.end);
    // Unless allMembers is set, the list is limited to one member, even when memberId is empty.
    if (!query.allMembers)
        sql += QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(query.memberId);
    return sql + QStringLiteral(" order by createdate desc");
}
