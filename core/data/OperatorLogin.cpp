/*
 * Builds the SQL for the operator and member password checks and reads their answers, all through
 * the shared WorkDB, whose current row FieldText reads. The caller runs the SQL from
 * OperatorCodeCheckSql or OperatorIdCheckSql, then reads the answer with CheckAnswerMatched and
 * CheckAnswerRefusal. MemberPasswordVerdict runs and reads its own check. Once
 * WorkingOperatorQuery's row is in WorkDB, SetLoggedInOperator copies it into AppInfo; any other
 * WorkDB query in between replaces the row all these readers see.
 */
#include "core/data/OperatorLogin.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/SqlLiteral.h"

namespace {

QString FieldText(const char *name)
{
    // Reads the current row of WorkDB's dataset, so it is only meaningful right after the query
    // that produced that row.
    return WorkDB->GetDS()->FieldByName(QLatin1String(name)).AsString();
}

}

QString PasswordHashSql(const QString &newPassword)
{
    // The password is folded before hashing, so the database's checks, which ignore case and
    // trailing blanks, compare equal texts.
    return QStringLiteral("PWDENCRYPT(") + QuotedStr(FoldedPassword(newPassword)) + QLatin1Char(')');
}

bool IsStorablePassword(const QString &password)
{
    // Any one of these substrings anywhere in the password refuses it.
    for (const char *text : {"'", "--", "==", ">", "<"}) {
        if (password.contains(QLatin1String(text)))
            return false;
    }
    return IsSafeSqlInput(password);
}

QString OperatorCodeCheckSql(const QString &code, const QString &typedPassword)
{
    // The first argument is NULL, so the procedure finds the operator by code; OperatorIdCheckSql
    // passes NULL in the second position instead.
    return QStringLiteral("exec PRO_CHECKEMPLOYPASS NULL,") + QuotedStr(code) + QLatin1Char(',')
           + QuotedStr(typedPassword);
}

QString OperatorIdCheckSql(const QString &employId, const QString &typedPassword)
{
    return QStringLiteral("exec PRO_CHECKEMPLOYPASS ") + QuotedStr(employId) + QStringLiteral(",NULL,")
           + QuotedStr(typedPassword);
}

bool CheckAnswerMatched()
{
    // With no row in WorkDB, the check counts as not matched instead of reading a field of an
    // empty dataset.
    return WorkDB->IsNotNull() && WorkDB->GetDS()->FieldByName(QStringLiteral("MATCHED")).AsInteger() == 1;
}

QString CheckAnswerRefusal()
{
    // An answer without an MSG column gives no refusal.
    return WorkDB->IsNotNull() && WorkDB->GetDS()->FindField(QStringLiteral("MSG")) >= 0 ? FieldText("MSG") : QString();
}

PasswordVerdict MemberPasswordVerdict(const QString &clientId, const QString &password)
{
    QString error;
    // A query that cannot run gives the default verdict: not matched and no refusal.
    if (!WorkDB->DBSQL(QStringLiteral("EXEC PRO_CHECKCLIENTPASS ") + QuotedStr(clientId) + QLatin1Char(',')
                           + QuotedStr(password),
                       error))
        return {};
    // Both parts are read from the same answer row, before any other WorkDB query can replace it.
    return {CheckAnswerMatched(), CheckAnswerRefusal()};
}

QString WorkingOperatorQuery(const QString &code)
{
    return QStringLiteral("select * from T_L_EMPLOY where CODE=") + QuotedStr(code)
           + QStringLiteral(" and ISNULL(ISSTOP,0)=0");
}

void SetLoggedInOperator(const QString &typedCode)
{
    // The shop ID, like every other field, is read before the shop-name query below replaces
    // WorkDB's row.
    const QString shopId = FieldText("T_L_SHOP_ID");
    AppInfo.Insert(QStringLiteral("UserID"), FieldText("ID"));
    AppInfo.Insert(QStringLiteral("CODE"), typedCode);
    AppInfo.Insert(QStringLiteral("UserName"), FieldText("NAME"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), shopId);
    // The name is cleared first so that a failed lookup cannot leave the previous operator's shop
    // name.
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
    // Both keys are read from the first row only after the query returned one.
    for (const char *key : {"UPDATEURL", "UPDATEFILE"})
        AppInfo.Insert(QLatin1String(key), FieldText(key));
}
