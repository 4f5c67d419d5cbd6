#pragma once
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The four stock bills (receipt, issue, transfer, adjustment): what each
// editor shows and decides, the save call, the import's titles.

struct StockBillKind {
    QString modName;   // the bill table; its lines are modName + "D"
    QString title;   // caption and title
    QString numberLabel;
    QString typeColumn;
    QString typeLabel;
    QStringList typeItems;
    QString defaultType;
    QString shopColumn;   // the bill's shop, a transfer's out shop
    QString shopLabel;
    QString inShopColumn;   // a transfer's in shop, else empty
    QString inShopLabel;
    QString goodsGroupTitle;
    bool showsSellingPrice = false;
    bool linesAtSellingPrice = false;   // the purchase price only for "采购退货"
    bool checksStock = false;
    QString saveCaption;
    QString successText;
    bool importPriceZero = false;   // without a "单价" column: 0, else left empty

    bool IsTransfer() const { return !inShopColumn.isEmpty(); }
};

const QList<StockBillKind> &StockBillKinds();
// Null for a table that is no stock bill.
const StockBillKind *FindStockBillKind(const QString &modName);

struct GoodsPrices {
    Currency pprice;
    Currency sprice;
    Currency cprice;
};

// The price of a new line by kind and the type shown now.
Currency NewLinePrice(const StockBillKind &kind, const QString &type, const GoodsPrices &prices);

// The header as the save checks it.
struct BillHeader {
    QString code;
    bool hasDate = false;
    QString shop;
    QString inShop;
};
struct Refusal {
    QString text;   // empty: accepted
    QString control;   // the control to focus
    bool Ok() const { return text.isEmpty(); }
};
Refusal CheckNull(const StockBillKind &kind, const BillHeader &header, int lineCount);

struct BillLine {
    QString id;
    QString goods;
    Currency qty;
    std::optional<Currency> price;
};

// The quantity per goods, in the order the goods first appear.
QList<std::pair<QString, Currency>> QuantityPerGoods(const QList<BillLine> &lines);
QString StockQuery(const QString &shop, const QString &goods);
// A row when the goods is a service, which keeps no stock.
QString ServiceQuery(const QString &goods);

struct BillMaster {
    QString billId;
    QString code;
    QDate date;
    QDateTime created;
    QString user;
    QString shop;
    QString inShop;
    QString type;
    QString remark;
};

// The one call that saves the bill: the table, BILLID, whether the number
// was typed, and the master and line inserts as one quoted text.
QString SaveStockBillSql(const StockBillKind &kind, const BillMaster &master, const QList<BillLine> &lines, bool typed);
// The goods list of the editor.
QString BillGoodsSql(const QString &shop, const QString &text);
// The cancellation by the operator: the stock moved back, the cancel
// recorded, the bill, its lines and every line without a bill deleted, by
// the cancelling procedure alone (the bill tables are written only by
// procedures).
QString CancelBillSql(const QString &modName, const QString &billId, const QString &operatorId);

// The import's title row, columns counted from 1 (0: none); a title is
// compared exactly, the rightmost of equal titles counts.
struct ImportTitles {
    int name = 0;
    int code = 0;
    int barcode = 0;
    int qty = 0;
    int price = 0;

    bool Accepted() const { return qty > 0 && (name > 0 || code > 0 || barcode > 0); }
    // The identifying column: barcode, else code, else name; and its goods column.
    int IdColumn() const;
    QString IdGoodsColumn() const;
};
ImportTitles ScanTitles(const QStringList &titles);
// A cell's number with "." as decimal point, 0 for an empty cell; nothing
// for any other text, which fails its row.
std::optional<Currency> ImportNumber(const QString &text);
// The goods whose column holds the text; exactly one row identifies it.
QString ImportGoodsSql(const ImportTitles &titles, const QString &text);
