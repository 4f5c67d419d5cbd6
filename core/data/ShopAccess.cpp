/*
 * Reads the shops the current operator may see and filters data sets by them. GetShopPri runs the
 * database function for the operator and builds a quoted, comma-separated list. ApplyShopFilter
 * reads that list back from the ShopPri setting and uses it as an "in" filter on a named column,
 * so the list must be stored there first.
 */
#include "core/data/ShopAccess.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"

#include <QStringList>

namespace {

// Matches no shop: what an operator sees who may see none, or whose shops
// could not be read.
const QString kNoShop = QStringLiteral("('')");

}

QString GetShopPri()
{
    const QString userId = CurrentOperatorId();
    if (IsShippedAdministrator(userId) || !ObjectExists(QStringLiteral("FUN_GETSHOPPRI")))
        return {};
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("SELECT * FROM DBO.[FUN_GETSHOPPRI](") + QuotedStr(userId) + QLatin1Char(')'),
                       error)) {
        LogDataError(QStringLiteral("门店权限读取失败：") + error);
        return kNoShop;
    }
    QStringList shops;
    DataSet *rows = WorkDB->GetDS();
    const int shop = rows->FindField(QStringLiteral("T_L_SHOP_ID"));
    // Without a T_L_SHOP_ID column in the result the loop never runs, and the operator gets no
    // shop.
    for (rows->First(); shop >= 0 && !rows->Eof(); rows->Next())
        shops << QuotedStr(rows->Value(shop).toString());
    // Shops 01 and 02 give ('01','02').
    return shops.isEmpty() ? kNoShop : QLatin1Char('(') + shops.join(QLatin1Char(',')) + QLatin1Char(')');
}

void ApplyShopFilter(DBPkg *data, const QString &field)
{
    const QString shops = AppInfo.GetString(QStringLiteral("ShopPri")).trimmed();
    DataSet *rows = data ? data->GetDS() : nullptr;
    if (!rows || !rows->Active() || shops.isEmpty())
        return;
    const int index = rows->FindField(field);
    if (index < 0)
        return;
    QString error;
    // Filtering is switched off before the filter text changes and back on only when the filter is
    // accepted, so a rejected filter leaves the set unfiltered.
    rows->SetFiltered(false);
    // The column name comes from the data set, bracketed and followed directly by the list, for
    // example [SHOPID] in('01','02').
    if (!rows->SetFilter(QLatin1Char('[') + rows->Fields()[index].name + QStringLiteral("] in") + shops, error)) {
        LogDataError(QStringLiteral("门店过滤无效：") + error);
        return;
    }
    rows->SetFiltered(true);
}
