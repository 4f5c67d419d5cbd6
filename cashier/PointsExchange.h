#pragma once
#include <QString>

class DataSet;
class DBPkg;

// The points exchange's rules over its lines (a data set with the columns
// of T_L_COSTJFD: ID, MID, T_L_GOODS_ID, DHJF, QTY, JF, whole numbers).

// The exchangeable goods whose code, name, bar code or the name's pinyin
// initials hold the text ("%" and "_" literal).
QString ExchangeSearchSql(const QString &text);

// A goods already among the lines adds 1 to its QTY; else a line of 1. False,
// the lines unchanged, when the line would take no more.
bool AddExchangeGoods(DataSet &lines, const QString &goods, qint64 dhjf, const QString &newId);
// The current line's QTY (below 0 taken as 0) and its JF = QTY x DHJF; false,
// the line unchanged, when either would pass what a line takes.
bool SetExchangeQty(DataSet &lines, qint64 qty);
// A QTY typed into the current line: its JF follows, or, where the line
// would take no more, the QTY goes back to the one JF is for (1 for a goods
// of no points) and false.
bool FollowTypedQty(DataSet &lines);
// The most a line's QTY, DHJF and JF take: nine digits, as PRO_SAVEJFDH
// reads its line batch.
inline constexpr qint64 kMostExchangeNumber = 999999999;
// The most units a line of dhjf points a unit holds, and why no more.
qint64 MostExchangeQty(qint64 dhjf);
QString ExchangeQtyRefusal(qint64 dhjf);
qint64 ExchangeTotal(DataSet &lines);

// With ZEROOUT 1: the first line (QTY above 0, not a service) whose shop
// stock is short gives its text, a failed query MSG_READFAIL; empty passes.
QString ExchangeStockRefusal(DataSet &lines, const QString &shopId, DBPkg &db);

// "exec PRO_SAVEJFDH ..." with the line batch quoted as one text.
struct ExchangeCall {
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    qint64 total = 0;
    QString remark;
};
QString ExchangeCallSql(const ExchangeCall &call, DataSet &lines);

namespace ExchangeFormText {
inline const QString NoGoods = QStringLiteral("商品不存在，请检查！");
inline const QString StockShort = QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！");
}
