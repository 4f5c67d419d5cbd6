#pragma once
#include "cashier/CheckoutModel.h"
#include "cashier/GoodsPricing.h"
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class DataSet;

// The goods consumption's decisions and texts: the lines of a sale (a data
// set with the columns of T_L_COSTD), the stock check, the detail batch and
// the procedure call, and the suspended sales' statements.

// Adds goods priced by the rule: to the line of the same goods (quantity + 1)
// unless mutiGoods, else as a new line of quantity 1 with the given ID. Gives
// the line's row (from 0); the data set is left in browse mode.
int AddSaleGoods(DataSet &lines, const QString &lineId, const QString &goodsId, const LinePrice &price, bool mutiGoods,
                 Currency qty = Currency::FromUnits(Currency::UnitsPerWhole));

// After the field of the current line was changed (edit state): SCRPRICE or
// DISCRATE reprice it, PRICE derives the rate, QTY the amount; other fields
// change nothing. The line stays in the edit state.
void FollowLineChange(DataSet &lines, const QString &field);
// Sets one field of a line, follows the change and posts the line.
void SetLineValue(DataSet &lines, int row, const QString &field, Currency value);

// The sum of the lines' AMT.
Currency SaleTotal(const DataSet &lines);
// F4's quantity: accepted when, rounded to a whole number (halves to even), it is above 0.
bool QtyAccepted(Currency qty);
// Whether some line has its own salesmen.
bool HasLineSalesmen(const DataSet &lines);

// The stock check under ZEROOUT: the lines in order, skipping quantities of
// 0 or less and services, each goods' quantities added up so far against the
// shop's stock in VIW_JXC_SUM. Gives -1 when they pass, else the row of the
// refused line with the refusal in message.
int CheckQty(const DataSet &lines, const QString &shopId, QString &message);

// " insert into T_L_COSTD(...) values(...)" per line, in the order of the
// lines, each with a new ID and the bill as MID; the salesmen columns only
// when the lines have them.
QString MakeDetailSQL(const QString &billId, const DataSet &lines, const std::function<QString()> &newId);

// The trailing argument groups the database declares.
struct CostCallGroups {
    bool tradeNo = true;   // @TRADENO: trade number, Alipay, WeChat Pay
    bool coupon = true;   // table T_L_COUPON: coupon code, coupon
    bool pavlen = true;   // @PAVLENCOST
};
CostCallGroups ProbeCostCallGroups();

struct GoodsCostCall {
    QString billId;
    QString memberId;
    QString shopId;
    QString userId;
    QString salesmen;
    QString detail;
    Currency amount;
    QString remark;
    CheckoutValues checkout;
    CostCallGroups groups;
};
QString GoodsCostCallSql(const GoodsCostCall &call);

// The receipt's cloud notice query.
QString GoodsCostNoticeSql(const QString &billId);

// A suspended sale: its header and one row per line (goods and quantity).
QString HangupSql(const QString &hangupId, const QString &memberId, const QString &shopId, const QString &userId,
                  const DataSet &lines);
QString DeleteHangupSql(const QString &hangupId);

// A suspended sale as stored, kept while it is resumed so that it can be put
// back when the resumed sale is not saved.
struct SuspendedSale {
    QString id;
    QString memberId;
    QString shopId;
    QDateTime created;
    QList<std::pair<QString, Currency>> lines;   // goods and quantity, in their order
};
// Reads the suspended sale, one row per line (a query only reads: the
// header is deleted apart, with DeleteHangupSql).
QString HeldSaleSql(const QString &hangupId);
// The sale that HeldSaleSql read; none when it was not there (any more).
std::optional<SuspendedSale> SuspendedSaleFrom(const DataSet &rows);
// Stores the sale again under its ID and date, its lines in their order,
// held by the operator who puts it back.
QString RestoreHangupSql(const SuspendedSale &sale, const QString &userId);

// The suspended sales of the shop, newest first; an invalid date sets no bound.
struct HangupListQuery {
    QString shopId;
    QDateTime begin;
    QDateTime end;
    bool allMembers = false;
    QString memberId;
};
QString HangupListSql(const HangupListQuery &query);
