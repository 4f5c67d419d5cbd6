/*
 * Keeps each exchange line's JF equal to QTY × DHJF, with every number capped at
 * kMostExchangeNumber. It also totals the lines, checks shop stock line by line and builds the
 * save call whose @SQL holds one insert per line. The qty setters act on the current record and
 * leave it in edit, while AddExchangeGoods posts. Every walk over all lines goes through
 * ForEachLine, which returns the cursor to its record afterwards.
 */
#include "cashier/PointsExchange.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "screens/ListQuery.h"

#include <QStringList>

namespace {

// Reads the field as a float and rounds it to the nearest whole number.
qint64 Whole(DataSet &lines, const char *field)
{
    return qRound64(lines.FieldByName(QLatin1String(field)).AsFloat());
}

void Set(DataSet &lines, const char *field, const QVariant &value)
{
    lines.SetValue(lines.FindField(QLatin1String(field)), value);
}

// Every line in grid order, the cursor left where it was.
void ForEachLine(DataSet &lines, const std::function<bool()> &visit)
{
    // On an inactive or empty set the visitor never runs, so the total is 0, the stock refusal
    // empty and the batch empty.
    if (!lines.Active() || lines.IsEmpty())
        return;
    const int current = lines.RecNo();
    // Done before the cursor moves, so the walk does not begin inside an edit of the current line.
    lines.CheckBrowseMode();
    for (lines.First(); !lines.Eof(); lines.Next())
        if (!visit())
            break;
    lines.SetRecNo(current);
}

// The line's shop stock check; empty passes.
QString LineStockRefusal(const QString &goods, qint64 qty, const QString &shopId, DBPkg &db)
{
    QString error;
    // The steps are: a missing goods is refused, a service goods (SERVICE not 0) skips the stock
    // check, and a goods with no stock row or with QTY above its stock is short. For example a QTY
    // of 3 against a stock of 2.5 is short.
    if (!db.DBSQL(QStringLiteral("select SERVICE from T_L_GOODS where ID=") + QuotedStr(goods), error))
        return MSG_READFAIL;
    if (db.GetDS()->IsEmpty())
        return ExchangeFormText::NoGoods;
    if (db.GetDS()->FieldByName(QStringLiteral("SERVICE")).AsInteger() != 0)
        return {};
    if (!db.DBSQL(QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shopId)
                      + QStringLiteral(" AND T_L_GOODS_ID=") + QuotedStr(goods),
                  error))
        return MSG_READFAIL;
    if (db.GetDS()->IsEmpty() || double(qty) > db.GetDS()->FieldByName(QStringLiteral("QTY")).AsFloat())
        return ExchangeFormText::StockShort;
    return {};
}

}   // namespace

QString ExchangeSearchSql(const QString &text)
{
    // One quoted pattern is reused for code, name, bar code and the name's pinyin initials. The
    // escape clause makes the pattern's backslash escapes take effect.
    const QString pattern = QuotedStr(ContainsPattern(text)) + QStringLiteral(" escape '\\'");
    return QStringLiteral("select ID from T_L_GOODS where ISNULL(CANJF,0)=1 and ([CODE] like ") + pattern
           + QStringLiteral(" or [NAME] like ") + pattern + QStringLiteral(" or [BARCODE] like ") + pattern
           + QStringLiteral(" or (dbo.FUN_F_GETHZPY(NAME) like ") + pattern + QStringLiteral("))");
}

bool AddExchangeGoods(DataSet &lines, const QString &goods, qint64 dhjf, const QString &newId)
{
    lines.CheckBrowseMode();
    // A goods already listed only has its QTY raised by one. If SetExchangeQty refuses, the method
    // returns before any edit or post.
    if (!lines.IsEmpty() && lines.Locate(QStringLiteral("T_L_GOODS_ID"), {goods})) {
        if (!SetExchangeQty(lines, Whole(lines, "QTY") + 1))
            return false;
        lines.Post();
        return true;
    }
    lines.Append();
    Set(lines, "ID", newId);
    Set(lines, "T_L_GOODS_ID", goods);
    Set(lines, "DHJF", dhjf);
    SetExchangeQty(lines, 1);
    lines.Post();
    return true;
}

bool SetExchangeQty(DataSet &lines, qint64 qty)
{
    // A negative QTY becomes 0. For example with DHJF 1000 the most is 999999 units, so 1000000 is
    // refused and neither QTY nor JF changes.
    const qint64 units = qMax<qint64>(qty, 0);
    const qint64 dhjf = Whole(lines, "DHJF");
    if (units > MostExchangeQty(dhjf))
        return false;
    if (!lines.IsEditing())
        lines.Edit();
    Set(lines, "QTY", units);
    Set(lines, "JF", units * dhjf);
    return true;
}

bool FollowTypedQty(DataSet &lines)
{
    if (SetExchangeQty(lines, Whole(lines, "QTY")))
        return true;
    // A goods of no points keeps no trace of its units in JF: it is one again, as it was added.
    const qint64 dhjf = Whole(lines, "DHJF");
    // QTY is taken back from the JF that was kept. For example JF 500 and DHJF 50 give 10; a DHJF
    // of 0 gives 1.
    Set(lines, "QTY", dhjf != 0 ? Whole(lines, "JF") / dhjf : 1);
    return false;
}

qint64 MostExchangeQty(qint64 dhjf)
{
    // A DHJF of 0 or below leaves the whole cap for QTY. For example DHJF 3 allows 333333333
    // units, keeping JF within nine digits.
    return dhjf > 0 ? kMostExchangeNumber / dhjf : kMostExchangeNumber;
}

QString ExchangeQtyRefusal(qint64 dhjf)
{
    return QStringLiteral("该行兑换积分超出范围，数量不能大于%1！").arg(MostExchangeQty(dhjf));
}

qint64 ExchangeTotal(DataSet &lines)
{
    qint64 total = 0;
    ForEachLine(lines, [&] {
        total += Whole(lines, "JF");
        return true;
    });
    return total;
}

QString ExchangeStockRefusal(DataSet &lines, const QString &shopId, DBPkg &db)
{
    QString refusal;
    ForEachLine(lines, [&] {
        const qint64 qty = Whole(lines, "QTY");
        // Lines with QTY 0 or less are skipped, and the walk stops at the first refusal.
        if (qty > 0)
            refusal = LineStockRefusal(lines.FieldByName(QStringLiteral("T_L_GOODS_ID")).AsString(), qty, shopId, db);
        return refusal.isEmpty();
    });
    return refusal;
}

QString ExchangeCallSql(const ExchangeCall &call, DataSet &lines)
{
    QString batch;
    ForEachLine(lines, [&] {
        // Each line adds one insert whose MID is the exchange's ID, with the numbers written as
        // whole numbers.
        batch += QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(")
                 + QuotedStr(lines.FieldByName(QStringLiteral("ID")).AsString()) + QLatin1Char(',') + QuotedStr(call.id)
                 + QLatin1Char(',') + QuotedStr(lines.FieldByName(QStringLiteral("T_L_GOODS_ID")).AsString())
                 + QLatin1Char(',') + QString::number(Whole(lines, "DHJF")) + QLatin1Char(',')
                 + QString::number(Whole(lines, "QTY")) + QLatin1Char(',') + QString::number(Whole(lines, "JF"))
                 + QLatin1Char(')');
        return true;
    });
    // The whole batch travels as the single text @SQL, followed by the total points and the
    // remark.
    return Procedure::CallText(Procedure::kSaveJfdh)
        .Head(call.id, call.clientId, call.shopId, call.userId)
        .Text("@SQL", batch)
        .Whole("@JF", call.total)
        .Text("@REMARK", call.remark)
        .Sql();
}
