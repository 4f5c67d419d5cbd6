#pragma once
#include "platform/dataset/Currency.h"

#include <QString>
#include <QVariant>

#include <optional>

// The price of goods for a sale: where the price row comes from, how a new
// line is priced from it, and the member's rate. Rates are exact to four
// decimals and held as Currency (1 = no discount).

// The price row sources, in the order they are tried.
enum class PriceSource { MemberShop, Shop, Plain };

// Which database functions exist; probed once per sale window or picker.
struct PriceFunctions {
    bool memberShop = false;   // FUN_VIW_SELGOODS_ALL
    bool shop = false;   // FUN_VIW_SELGOODS
};
PriceFunctions ProbePriceFunctions();

// FUN_VIW_SELGOODS_ALL needs a member; the walk-in customer "-1" counts as one.
PriceSource ChoosePriceSource(const PriceFunctions &functions, bool hasMember);
// The "from" of a source: a table function with its quoted arguments, or the view.
QString PriceSourceTable(PriceSource source, const QString &memberId, const QString &shopId);
QString PriceLookupSql(PriceSource source, const QString &memberId, const QString &shopId, const QString &goodsId);

struct PriceRow {
    QString id;
    Currency sprice;
    Currency discrate = Currency::FromUnits(Currency::UnitsPerWhole);
    bool btejia = false;
    Currency tejia;
};

struct LinePrice {
    Currency scrprice;
    Currency discrate;
    Currency price;
};

// The picker path raises the rate to the member's where only the shop
// function exists; other paths pass no client rate.
LinePrice PriceNewLine(const PriceRow &row, const PriceFunctions &functions,
                       std::optional<Currency> pickerClientRate = std::nullopt);
// price × quantity, rounded half-even to four decimals.
Currency LineAmount(Currency price, Currency quantity);
// The rate of a price that was edited: price / undiscounted price to four
// decimals, or the price becomes the undiscounted one at rate 1.
LinePrice PriceFromEditedPrice(Currency scrprice, Currency price);

// The goods' price row for the member (empty: none) in AppInfo's shop from
// the source the functions allow; none when the lookup fails or the goods
// is unknown.
std::optional<PriceRow> LookupGoodsPrice(const QString &goodsId, const QString &memberId,
                                         const PriceFunctions &functions);

// FUN_GETDISCRATE of the member in the shop; 1 when the function is missing,
// the query fails or gives no row.
Currency GetDiscountRate(const QString &clientId, const QString &shopId);
// The rate a sale uses for a loaded member: FUN_GETDISCRATE, else the rate of
// the member's level; 1 without a member.
Currency GetClientRate(const QString &clientId, const QString &levelId, const QString &shopId);

// A money or rate value of a data set or query: a Currency as it is, any
// other number rounded to four decimals.
Currency ReadAmount(const QVariant &value);
