/*
 * Builds the SQL texts that read one count balance, extend its end date through PRO_SETJCENDDATE
 * and list a package top-up bill's goods, with each id passed through QuotedStr.
 */
#include "cashier/CountBalances.h"

#include "cashier/CountOperations.h"
#include "platform/base/SqlLiteral.h"

QString CountBalanceQuery(const QString &id)
{
    return QStringLiteral("SELECT * FROM T_L_JC_LAST WHERE ID=") + QuotedStr(id);
}

QString ExtendCountBalanceStatement(const QString &id, const QDate &endDate)
{
    // An invalid date sends an unquoted null instead of a quoted empty text; a valid one goes
    // through EndDateArgument.
    const QString value = endDate.isValid() ? QuotedStr(EndDateArgument(endDate)) : QStringLiteral("null");
    return QStringLiteral("exec PRO_SETJCENDDATE ") + QuotedStr(id) + QLatin1Char(',') + value;
}

QString PackageTopUpGoodsQuery(const QString &billId)
{
    return QStringLiteral("select * from VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL where MID=") + QuotedStr(billId);
}
