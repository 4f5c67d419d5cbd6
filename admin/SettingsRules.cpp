/*
 * Helpers behind the settings forms: the bill number preview and its save check, SQL text for the
 * bill-code tables and the mobile-repeat flag, a read of that flag from the member column
 * dictionary, and the message for an SMS balance answer. None of them keeps state. The SQL
 * builders only return text, and the callers run it.
 */
#include "admin/SettingsRules.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/SmsGateway.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

QString BillCodePreview(const BillCodeFormat &format, const QDate &today)
{
    const QString date = today.toString(format.monthly ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
    // The counter is digits minus one zeros followed by "1". Four digits give "0001" and one digit
    // gives "1". Zero or negative digits still give "1", because qMax clamps the padding at 0.
    const QString counter = QString(qMax(format.digits - 1, 0), QLatin1Char('0')) + QLatin1Char('1');
    return format.head + date + (format.separator ? QStringLiteral("-") : QString()) + counter + format.suffix;
}

QString BillCodeRefusal(const BillCodeFormat &format)
{
    if (format.head.trimmed().isEmpty())
        return QStringLiteral("单号前缀不允许为空！");
    if (format.digits <= 0)
        return QStringLiteral("流水号位数不能为0，否则无法生成编号！");
    return {};
}

QString BillModulesSql(const QString &moduleTable)
{
    // Lists the bill modules plus the item module T_L_GOODS, in SEQ order.
    return QStringLiteral("select [MOD],LBL from ") + moduleTable
           + QStringLiteral(" where (BASE='BILL' or MOD='T_L_GOODS') ORDER BY SEQ");
}

QString BillCodeRowSql(const QString &module)
{
    return QStringLiteral("select * from T_F_BILLCODE where [MOD]=") + QuotedStr(module);
}

QString MobileRepeatSql(bool refuseRepeats)
{
    return QStringLiteral("update T_DD_COL_TABLE set ISNOTREPEAT=")
           + (refuseRepeats ? QLatin1Char('1') : QLatin1Char('0'))
           + QStringLiteral(" where MOD='T_L_CLIENT' and COL='MOBILE'");
}

bool MobileRepeatRefused()
{
    DBPkg *columns = GetColumnDict(QStringLiteral("T_L_CLIENT"));
    // When there is no dictionary for the member table, repeats count as allowed.
    if (!columns)
        return false;
    DataSet *rows = columns->GetDS();
    // Locate moves the current row, and the flag is read only when a MOBILE row was found; the
    // match ignores case.
    return rows->Locate(QStringLiteral("COL"), {QStringLiteral("MOBILE")}, Qt::CaseInsensitive)
           && rows->FieldByName(QStringLiteral("ISNOTREPEAT")).AsInteger() == 1;
}

BalanceNotice SmsBalanceNotice(const SmsBalance &balance)
{
    switch (balance.State) {
    case SmsBalanceState::Valid:
        return {true, QStringLiteral("剩余短信：") + balance.Count + QStringLiteral("条！")};
    case SmsBalanceState::WrongAccount:
        return {false, QStringLiteral("验证失败，请检查帐号或者密码是否正确！")};
    case SmsBalanceState::NetworkFailure:
        break;
    }
    // NetworkFailure breaks out of the switch to this message. So does any state value the switch
    // does not name.
    return {false, QStringLiteral("验证失败，请检查网络是否正常！")};
}
