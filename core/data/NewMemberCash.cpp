#include "core/data/NewMemberCash.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/ErrorKind.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/UserNotice.h"
#include "platform/dataset/Currency.h"

#include <QStringList>

namespace {

// The option's amount while it is on and positive, as the database takes it.
Currency OptionAmount(const char *option, const char *amountOption)
{
    Currency amount;
    if (AccOpt.GetInteger(QLatin1String(option)) != 1
        || !Currency::Parse(AccOpt.GetString(QLatin1String(amountOption)), amount) || amount <= Currency())
        return {};
    return amount;
}

QString YuanText(Currency amount)
{
    const qint64 fen = amount.ToFen();
    return QStringLiteral("%1.%2 元").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

}   // namespace

bool RecordNewMemberCash(const QString &memberId)
{
    QString error;
    if (WorkDB->doSQL(QStringLiteral("exec PRO_SAVENEWCLIENTCASH ") + QuotedStr(memberId) + QLatin1Char(',')
                          + QuotedStr(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))) + QLatin1Char(',')
                          + QuotedStr(CurrentOperatorId()),
                      error))
        return true;
    LogError(error);
    NotifyUser(NoticeKind::Error,
               QStringLiteral("会员已保存，但办卡押金/售卡收入记录失败，请联系管理员！\n")
                   + StripServerErrorPrefix(error).trimmed(),
               QStringLiteral("错误"));
    return false;
}

QString NewMemberCashToCollect()
{
    const Currency deposit = OptionAmount("YAJIN", "YAJINAMT");
    const Currency cardPrice = OptionAmount("SALECARD", "SALECARDAMT");
    QStringList parts;
    if (deposit != Currency())
        parts << QStringLiteral("押金 ") + YuanText(deposit);
    if (cardPrice != Currency())
        parts << QStringLiteral("售卡金额 ") + YuanText(cardPrice);
    if (parts.size() == 2)
        parts << QStringLiteral("合计 ") + YuanText(deposit + cardPrice);
    return parts.isEmpty() ? QString() : QStringLiteral("应收：") + parts.join(QStringLiteral("，"));
}
