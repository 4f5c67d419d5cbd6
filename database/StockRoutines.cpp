#include "database/StockRoutines.h"

#include "database/StockMoveScripts.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// Every stock movement as rows of (T_L_SHOP_ID, T_L_GOODS_ID, QTY signed):
// each saving procedure that moves stock adds the select of its rows here.
// A sale's or exchange's line moved stock as it recorded (one saved before
// that was kept, as its goods say now).
const QStringList kStockMovements{
    QStringLiteral("select K.T_L_SHOP_ID, D.T_L_GOODS_ID, -D.QTY AS QTY from T_L_COSTD D join T_L_COST K on K.ID=D.MID "
                   "join T_L_GOODS G on G.ID=D.T_L_GOODS_ID where isnull(D.STOCKMOVED, case when isnull(G.SERVICE,0)=1 "
                   "then 0 else 1 end)=1"),
    QStringLiteral("select T_L_SHOP_ID, T_L_GOODS_ID, QTY from VIW_STOCKBILL_MOVES"),
    QStringLiteral("select H.T_L_SHOP_ID, D.T_L_GOODS_ID, -D.QTY AS QTY from T_L_COSTJFD D join T_L_JFDH H on "
                   "H.ID=D.MID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID where isnull(D.STOCKMOVED, case when "
                   "isnull(G.SERVICE,0)=1 then 0 else 1 end)=1 and D.QTY>0"),
};

QString CountedStock()
{
    if (kStockMovements.isEmpty())
        return QStringLiteral("select T_L_SHOP_ID, T_L_GOODS_ID, QTY from T_L_STOCK where 1=0");
    return kStockMovements.join(QStringLiteral(" union all "));
}

QString StockDifferences()
{
    const QString counted = CountedStock();
    return QStringLiteral(
               "select K.T_L_SHOP_ID, K.T_L_GOODS_ID, round(isnull(S.QTY,0),4) AS STOCKQTY, "
               "round(isnull(M.QTY,0),4) AS MOVEQTY from (select T_L_SHOP_ID, T_L_GOODS_ID from T_L_STOCK union "
               "select T_L_SHOP_ID, T_L_GOODS_ID from (%1) A) K "
               "left join T_L_STOCK S on S.T_L_SHOP_ID=K.T_L_SHOP_ID and S.T_L_GOODS_ID=K.T_L_GOODS_ID "
               "left join (select T_L_SHOP_ID, T_L_GOODS_ID, sum(QTY) AS QTY from (%1) B "
               "group by T_L_SHOP_ID, T_L_GOODS_ID) M on M.T_L_SHOP_ID=K.T_L_SHOP_ID and M.T_L_GOODS_ID=K.T_L_GOODS_ID "
               "where round(isnull(S.QTY,0),4)<>round(isnull(M.QTY,0),4) order by K.T_L_SHOP_ID, K.T_L_GOODS_ID")
        .arg(counted);
}

void RebuildBalance(SqlConnection &db, const QVariantList &difference)
{
    const SqlParameters values{{QStringLiteral("shop"), difference.value(0)},
                               {QStringLiteral("goods"), difference.value(1)},
                               {QStringLiteral("qty"), difference.value(3)}};
    if (db.execute(QStringLiteral("update T_L_STOCK set QTY=:qty where T_L_SHOP_ID=:shop and T_L_GOODS_ID=:goods"),
                   values)
            .rowsAffected
        == 0)
        db.execute(QStringLiteral("insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values(:shop, :goods, :qty)"),
                   values);
}

void CheckStock(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    ResultSet differences = db.query(StockDifferences());
    for (const QVariantList &difference : differences.rows)
        RebuildBalance(db, difference);
    call.addResultSet(std::move(differences));
}

// Whether the movements' view of a file made before the lines kept their
// stock flag still reads the goods' flag alone.
bool LacksRecordedStockMoves(SqlConnection &db)
{
    return !db.query(QStringLiteral("select 1 from sqlite_schema where type='view' and name='VIW_JXC_MOVES' and sql "
                                    "not like '%STOCKMOVED%'"))
                .rows.isEmpty();
}

// The view made again as the shipped script makes it.
void MakeRecordedStockMoves(SqlConnection &db)
{
    db.executeNative(QString::fromUtf8(StockMoveScripts::kViews));
}

}   // namespace

void RegisterStockRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_CHECKSTOCK"), QList<RoutineParameter>{}, CheckStock);
    routines.addOpeningStep({LacksRecordedStockMoves, MakeRecordedStockMoves});
}
