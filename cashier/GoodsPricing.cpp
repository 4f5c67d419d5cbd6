/*
 * Prices a sale's goods. The probed database functions choose the price source, LookupGoodsPrice
 * reads one goods' row from it, and PriceNewLine turns that row into a line's undiscounted price,
 * rate and price. Rates come from FUN_GETDISCRATE or the member's level, and every rate missing
 * from the database falls back to one whole unit, meaning no discount.
 */
#include "cashier/GoodsPricing.h"

#include "cashier/ExactMoney.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"

namespace {

// One whole unit is rate 1, the undiscounted price.
const Currency kNoDiscount = Currency::FromUnits(Currency::UnitsPerWhole);

Currency RateOr1(const std::optional<QVariant> &value)
{
    // A missing value gives rate 1.
    return value ? ReadAmount(*value) : kNoDiscount;
}

// The member's rate in the shop as the database works it out.
Currency RateFromFunction(const QString &clientId, const QString &shopId)
{
    return RateOr1(WorkDBFirstValue(QStringLiteral("SELECT DBO.FUN_GETDISCRATE(") + QuotedStr(clientId)
                                    + QLatin1Char(',') + QuotedStr(shopId) + QLatin1Char(')')));
}

}   // namespace

PriceFunctions ProbePriceFunctions()
{
    return {ObjectExistsAux(QStringLiteral("FUN_VIW_SELGOODS_ALL")),
            ObjectExistsAux(QStringLiteral("FUN_VIW_SELGOODS"))};
}

PriceSource ChoosePriceSource(const PriceFunctions &functions, bool hasMember)
{
    // The member-shop function is used only when it exists and there is a member. Otherwise the
    // shop function is used when it exists, else the plain view.
    if (functions.memberShop && hasMember)
        return PriceSource::MemberShop;
    return functions.shop ? PriceSource::Shop : PriceSource::Plain;
}

QString PriceSourceTable(PriceSource source, const QString &memberId, const QString &shopId)
{
    switch (source) {
    case PriceSource::MemberShop:
        return QStringLiteral("DBO.FUN_VIW_SELGOODS_ALL(") + QuotedStr(memberId) + QLatin1Char(',') + QuotedStr(shopId)
               + QLatin1Char(')');
    case PriceSource::Shop:
        return QStringLiteral("DBO.FUN_VIW_SELGOODS(") + QuotedStr(shopId) + QLatin1Char(')');
    case PriceSource::Plain:
        break;
    }
    return QStringLiteral("VIW_SELGOODS");
}

QString PriceLookupSql(PriceSource source, const QString &memberId, const QString &shopId, const QString &goodsId)
{
    return QStringLiteral("select * from ") + PriceSourceTable(source, memberId, shopId) + QStringLiteral(" where ID=")
           + QuotedStr(goodsId);
}

Currency LineAmount(Currency price, Currency quantity)
{
    return Multiply(price, quantity);
}

LinePrice PriceNewLine(const PriceRow &row, const PriceFunctions &functions, std::optional<Currency> pickerClientRate)
{
    LinePrice line;
    // A special price (BTEJIA) is used only when FUN_VIW_SELGOODS_ALL is missing. In that case
    // TEJIA becomes the undiscounted price at rate 1, and the row's rate is ignored.
    if (!row.btejia || functions.memberShop) {
        line.scrprice = row.sprice;
        line.discrate = row.discrate;
        if (pickerClientRate && functions.shop && !functions.memberShop)
            line.discrate = std::max(*pickerClientRate, row.discrate);
    } else {
        line.scrprice = row.tejia;
        line.discrate = kNoDiscount;
    }
    line.price = Multiply(line.scrprice, line.discrate);
    return line;
}

LinePrice PriceFromEditedPrice(Currency scrprice, Currency price)
{
    // The check avoids dividing by a zero undiscounted price.
    if (scrprice == Currency())
        return {price, kNoDiscount, price};
    // The units are scaled up by one whole before dividing, so the quotient is a rate in units.
    // For example, price 8 over SCRPRICE 10 gives 0.8000.
    return {scrprice, Currency::FromUnits(DivideHalfEven(price.Units() * Currency::UnitsPerWhole, scrprice.Units())),
            price};
}

Currency ReadAmount(const QVariant &value)
{
    // Non-Currency values go through a double, so their rounding depends on Currency::FromDouble.
    return value.userType() == qMetaTypeId<Currency>() ? value.value<Currency>()
                                                       : Currency::FromDouble(value.toDouble());
}

std::optional<PriceRow> LookupGoodsPrice(const QString &goodsId, const QString &memberId,
                                         const PriceFunctions &functions)
{
    // An empty memberId counts as no member.
    const PriceSource source = ChoosePriceSource(functions, !memberId.isEmpty());
    QString error;
    const QString shopId = AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"));
    if (!WorkDB->DBSQL(PriceLookupSql(source, memberId, shopId, goodsId), error))
        return std::nullopt;
    DataSet *rows = WorkDB->GetDS();
    rows->First();
    // No row after First means the goods is unknown in the chosen source.
    if (rows->Eof())
        return std::nullopt;
    const auto value = [rows](const char *name) { return rows->Value(rows->FindField(QLatin1String(name))); };
    // BTEJIA counts only when its trimmed text is exactly "1".
    return PriceRow{value("ID").toString(), ReadAmount(value("SPRICE")), RateOr1(value("DISCRATE")),
                    value("BTEJIA").toString().trimmed() == QLatin1String("1"), ReadAmount(value("TEJIA"))};
}

Currency GetDiscountRate(const QString &clientId, const QString &shopId)
{
    if (!ObjectExists(QStringLiteral("FUN_GETDISCRATE")))
        return kNoDiscount;
    return RateFromFunction(clientId, shopId);
}

Currency GetClientRate(const QString &clientId, const QString &levelId, const QString &shopId)
{
    if (clientId.isEmpty())
        return kNoDiscount;
    // When FUN_GETDISCRATE exists, it wins over the level's rate, even when levelId is given.
    if (ObjectExists(QStringLiteral("FUN_GETDISCRATE")))
        return RateFromFunction(clientId, shopId);
    if (levelId.isEmpty())
        return kNoDiscount;
    return RateOr1(
        WorkDBFirstValue(QStringLiteral("select DISCRATE from T_L_CLIENTLEVEL where ID=") + QuotedStr(levelId)));
}
