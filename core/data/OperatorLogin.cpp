#include "core/data/OperatorLogin.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"

namespace {

QString FieldText(const char *name)
{
    return WorkDB->GetDS()->FieldByName(QLatin1String(name)).AsString();
}

}

QString FoldedPassword(const QString &password)
{
    qsizetype end = password.size();
    while (end > 0 && password.at(end - 1) == QLatin1Char(' '))
        --end;
    return password.left(end).toUpper();
}

// An operator without a stored password (a new one) logs in with an empty
// one, and only with that, as isnull(PASSWORD,'')= compared it.
QString PasswordMatchesSql(const QString &typedPassword)
{
    const QString folded = FoldedPassword(typedPassword);
    if (folded.isEmpty())
        return QStringLiteral("isnull(PASSWORD,'')=''");
    return QStringLiteral("PWDCOMPARE(") + QuotedStr(folded) + QStringLiteral(",PASSWORD)=1");
}

QString PasswordHashSql(const QString &newPassword)
{
    return QStringLiteral("PWDENCRYPT(") + QuotedStr(FoldedPassword(newPassword)) + QLatin1Char(')');
}

bool IsStorablePassword(const QString &password)
{
    for (const char *text : {"'", "--", "==", ">", "<"}) {
        if (password.contains(QLatin1String(text)))
            return false;
    }
    return IsSafeSqlInput(password);
}

QString OperatorLoginSql(const QString &code, const QString &password)
{
    return QStringLiteral("select * from T_L_EMPLOY where CODE=") + QuotedStr(code) + QStringLiteral(" and ")
           + PasswordMatchesSql(password) + QStringLiteral(" and ISNULL(ISSTOP,0)=0");
}

void SetLoggedInOperator(const QString &typedCode)
{
    const QString shopId = FieldText("T_L_SHOP_ID");
    AppInfo.Insert(QStringLiteral("UserID"), FieldText("ID"));
    AppInfo.Insert(QStringLiteral("CODE"), typedCode);
    AppInfo.Insert(QStringLiteral("UserName"), FieldText("NAME"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), shopId);
    AppInfo.Insert(QStringLiteral("T_L_SHOP_NAME"), QString());
    QString error;
    if (WorkDB->DBSQL(QStringLiteral("select NAME from T_L_SHOP where ID=") + QuotedStr(shopId), error)
        && WorkDB->IsNotNull())
        AppInfo.Insert(QStringLiteral("T_L_SHOP_NAME"), FieldText("NAME"));
}

void LoadUpdateSource()
{
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_L_DBINFO"), error) || !WorkDB->IsNotNull())
        return;
    for (const char *key : {"UPDATEURL", "UPDATEFILE"})
        AppInfo.Insert(QLatin1String(key), FieldText(key));
}
