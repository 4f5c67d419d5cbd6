#pragma once
#include <QList>
#include <QString>

#include "platform/dataset/Currency.h"

class RoutineCall;
class RoutineSet;

namespace GoodsCostText {
inline const QString BadBatch = QStringLiteral("消费明细格式不正确，未保存！");
inline const QString OtherBill = QStringLiteral("消费明细不属于本单据，未保存！");
inline const QString NoLines = QStringLiteral("请选择消费商品！");
inline const QString LineAmount = QStringLiteral("明细金额与单价乘数量不符！");
inline const QString BillAmount = QStringLiteral("消费金额与明细金额合计不符！");
}

// One line of a goods consumption as the cashier's detail batch states it.
struct CostLine {
    QString id;
    QString mid;
    QString goods;
    Currency scrPrice;
    Currency discRate;
    Currency qty;
    Currency price;
    Currency amt;
    QString salesmenIds;
    QString salesmenNames;
};

// The detail batch of PRO_SAVECOSTGOODSAMT read by a strict grammar, never
// run: one or more "insert into T_L_COSTD(<columns>) values(<literals>)"
// whose columns are ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE,
// AMT, optionally followed by T_L_YEWUYUAN_ID and then T_L_YEWUYUAN_NAME;
// values are single-quoted texts for the texts and plain decimals (at most
// nine whole digits and four decimals) for the numbers; at most 10,000
// lines. False for anything else (another table, a second kind of
// statement, a comment, an expression).
bool ParseCostLines(const QString &batch, QList<CostLine> &lines);

// PRO_SAVECOSTGOODSAMT (bill ID, member or "-1", shop, operator, salesmen,
// detail batch, amount, remark, checkout amount, card, points money, points,
// cash, bank, bank number, other, other remark, change, then optionally
// trade number, Alipay, WeChat Pay, coupon code, coupon, Pavlen): the quick
// consumption's bill, tenders, balance, points and coupon, plus its lines
// from the checked batch, the shop's stock moved for goods (not services)
// and the bill number of T_L_COST.
void RegisterGoodsCostRoutines(RoutineSet &routines);
