/*
 * Records and describes the money taken when a new member registers. The cash itself is recorded
 * by the database procedure; this side only sends the IDs and reports a failure. The amounts shown
 * before the save come from AccOpt through OptionAmount. A deposit setting with fen is reported by
 * DepositWithFenNotice, because OptionAmount keeps only its whole yuan.
 */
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

// The option's amount while it is on and positive, as the database takes it:
// a sum of whole fen, the deposit in whole yuan (a setting with fen, kept
// from before the settings took whole yuan only, takes its whole yuan).
Currency OptionAmount(const char *option, const char *amountOption, bool wholeYuan)
{
    // The default Currency serves as zero throughout this file.
    Currency amount;
    // An option that is off, an amount text that does not parse, or an amount finer than whole fen
    // all count as nothing to collect.
    if (AccOpt.GetInteger(QLatin1String(option)) != 1
        || !Currency::Parse(AccOpt.GetString(QLatin1String(amountOption)), amount)
        || amount.Units() % Currency::UnitsPerFen != 0)
        return {};
    // For example, a deposit of 20.50 becomes 20.00.
    if (wholeYuan)
        amount = amount.RoundedTo(Currency::Yuan, Rounding::Down);
    // A zero or negative setting collects nothing, so the callers only ever format positive sums.
    return amount <= Currency() ? Currency() : amount;
}

QString YuanText(Currency amount)
{
    const qint64 fen = amount.ToFen();
    // The fen are padded to two digits, so 2005 fen reads "20.05 元".
    return QStringLiteral("%1.%2 元").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

}   // namespace

bool RecordNewMemberCash(const QString &memberId)
{
    QString error;
    // The member, the operator's login shop and the operator are passed in that order to the
    // procedure.
    if (WorkDB->doSQL(QStringLiteral("exec PRO_SAVENEWCLIENTCASH ") + QuotedStr(memberId) + QLatin1Char(',')
                          + QuotedStr(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))) + QLatin1Char(',')
                          + QuotedStr(CurrentOperatorId()),
                      error))
        return true;
    // The full error goes to the log; the operator sees it without the server's prefix, under the
    // notice that the member itself was saved.
    LogError(error);
    NotifyUser(NoticeKind::Error,
               QStringLiteral("会员已保存，但办卡押金/售卡收入记录失败，请联系管理员！\n")
                   + StripServerErrorPrefix(error).trimmed(),
               QStringLiteral("错误"));
    return false;
}

QString NewMemberCashToCollect()
{
    const Currency deposit = OptionAmount("YAJIN", "YAJINAMT", true);
    const Currency cardPrice = OptionAmount("SALECARD", "SALECARDAMT", false);
    QStringList parts;
    if (deposit != Currency())
        parts << QStringLiteral("押金 ") + YuanText(deposit);
    if (cardPrice != Currency())
        parts << QStringLiteral("售卡金额 ") + YuanText(cardPrice);
    // The total is shown only when both amounts apply, for example 20.00 + 10.00 gives "合计 30.00
    // 元".
    if (parts.size() == 2)
        parts << QStringLiteral("合计 ") + YuanText(deposit + cardPrice);
    return parts.isEmpty() ? QString() : QStringLiteral("应收：") + parts.join(QStringLiteral("，"));
}

QString DepositWithFenNotice()
{
    Currency setting;
    // There is no notice for text that does not parse, a setting already in whole yuan, or a
    // setting that is not positive. For 20.50, the notice names 20.50 元 and the 20.00 元 actually
    // taken.
    if (!Currency::Parse(AccOpt.GetString(QStringLiteral("YAJINAMT")), setting)
        || setting.RoundedTo(Currency::Yuan, Rounding::Down) == setting || setting <= Currency())
        return {};
    return QStringLiteral("押金金额 %1含有分，新会员登记只收取其中的整元 %2。\n请将押金金额改为整元后保存！")
        .arg(YuanText(setting), YuanText(setting.RoundedTo(Currency::Yuan, Rounding::Down)));
}
