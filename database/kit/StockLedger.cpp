/*
 * Keeps a shop's stock quantity of a goods in T_L_STOCK and tells whether a goods keeps stock at
 * all. ChangeStock reads the stored quantity, with StoredQty making a zero row when none exists.
 * It then adds the move and writes the result only where the stored value still equals what it
 * read.
 */
#include "database/kit/StockLedger.h"
#include "database/kit/Kit.h"
#include "database/kit/Texts.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace Procedure {

namespace {

const QString kStoredQty = StoredNumber(QStringLiteral("QTY"));

// The stored quantity as its exact text, with a row made for a goods the
// shop never held.
QVariant StoredQty(SqlConnection &db, const StockMove &move)
{
    const SqlParameters keys{{QStringLiteral("shop"), move.shop}, {QStringLiteral("goods"), move.goods}};
    const ResultSet stored = db.query(
        QStringLiteral("select %1 from T_L_STOCK where T_L_SHOP_ID=:shop and T_L_GOODS_ID=:goods").arg(kStoredQty),
        keys);
    if (!stored.rows.isEmpty())
        return stored.rows.first().value(0);
    db.execute(QStringLiteral("insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values(:shop, :goods, 0)"), keys);
    return QStringLiteral("0");
}

}   // namespace

Currency ChangeStock(RoutineCall &call, const StockMove &move)
{
    SqlConnection &db = call.connection();
    const QVariant old = StoredQty(db, move);
    const Currency qty = FitsMoney(call, StoredOrZero(old) + move.qty);
    // Moving 3 out of a stored 2 gives -1, which is refused only when the account's ZEROOUT option
    // is on; a move in is never refused for being negative.
    if (move.qty < Currency() && qty < Currency() && AccountOptionIsOn(db, QStringLiteral("ZEROOUT")))
        call.refuse(StockText::Short);
    const qint64 written = db.execute(
                                 QStringLiteral(
                                     "update T_L_STOCK set QTY=:qty where T_L_SHOP_ID=:shop and T_L_GOODS_ID=:goods "
                                     "and %1=:old")
                                     .arg(kStoredQty),
                                 {{QStringLiteral("qty"), qty.ToText()},
                                  {QStringLiteral("shop"), move.shop},
                                  {QStringLiteral("goods"), move.goods},
                                  {QStringLiteral("old"), old}})
                               .rowsAffected;
    // No row matches when the quantity changed between the read and this update, so the change is
    // refused instead of overwriting it.
    if (written != 1)
        call.refuse(StockText::Changed);
    return qty;
}

bool KeepsStock(RoutineCall &call, const QString &goods)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select isnull(SERVICE,0) from T_L_GOODS where ID=:id"), {{QStringLiteral("id"), goods}});
    if (rows.rows.isEmpty())
        call.refuse(StockText::NoGoods);
    // SERVICE 1 marks a goods without stock; a null SERVICE counts as 0, so such goods keep stock.
    return rows.rows.first().value(0).toInt() != 1;
}

}   // namespace Procedure
