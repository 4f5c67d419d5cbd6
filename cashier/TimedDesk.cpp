/*
 * Builds the SQL text of the timed items desk: the list for one shop, the check-in insert, the
 * cancellation and the remark update. Every value goes in through QuotedStr. The database supplies
 * the new row's ID and both moments through newid() and GETDATE().
 */
#include "cashier/TimedDesk.h"

#include "platform/base/SqlLiteral.h"
#include "screens/ListQuery.h"

namespace {

// A blank or all-space text adds no condition. Otherwise, for column CODE and text 12, the result
// is " and CODE like " with the quoted ContainsPattern of 12, followed by escape '\'.
QString ContainsCondition(const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and ") + column + QStringLiteral(" like ") + QuotedStr(ContainsPattern(text))
           + QStringLiteral(" escape '\\'");
}

}   // namespace

QString DeskListSql(const DeskFilter &filter)
{
    QString sql = QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID=") + QuotedStr(filter.shopId)
                  + ContainsCondition(QStringLiteral("CODE"), filter.code)
                  + ContainsCondition(QStringLiteral("NAME"), filter.name);
    // An empty item ID lists every item.
    if (!filter.itemId.isEmpty())
        sql += QStringLiteral(" and T_L_GOODS_JS_ID =") + QuotedStr(filter.itemId);
    // Earliest check-in first.
    return sql + QStringLiteral(" order by BEGINDATE");
}

QString CheckInSql(const QString &userId, const QString &clientId, const QString &itemId, const QString &shopId)
{
    return QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                          "T_L_GOODS_JS_ID, T_L_SHOP_ID) values(newid(),")
           + QuotedStr(userId) + QStringLiteral(",GETDATE(),") + QuotedStr(clientId) + QStringLiteral(",GETDATE(),")
           + QuotedStr(itemId) + QLatin1Char(',') + QuotedStr(shopId) + QLatin1Char(')');
}

QString CancelCheckInSql(const QString &rowId)
{
    // The ENDDATE test leaves a checked-out row alone, so cancelling a settled row deletes
    // nothing.
    return QStringLiteral("delete from T_L_COST_JS where ID=") + QuotedStr(rowId)
           + QStringLiteral(" and ISNULL(ENDDATE,'')=''");
}

QString RemarkSql(const QString &remark, const QString &rowId)
{
    return QStringLiteral("update T_L_COST_JS set REMARK=") + QuotedStr(remark) + QStringLiteral(" where ID=")
           + QuotedStr(rowId);
}
