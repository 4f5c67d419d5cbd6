#include "core/data/NewMemberCash.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/ErrorKind.h"
#include "platform/base/LogFile.h"
#include "platform/base/UserNotice.h"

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
