#include "members/MemberPassword.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "platform/base/SqlLiteral.h"

namespace {

// The first column of the first row of a query that answers one row.
bool FirstValueIsOne(const QString &sql)
{
    QString error;
    return WorkDB->DBSQL(sql, error) && !WorkDB->GetDS()->IsEmpty() && WorkDB->GetDS()->FieldAt(0).AsInteger() == 1;
}

}   // namespace

QString ResetPasswordSql(const QString &clientId, const QString &password)
{
    return QStringLiteral("update T_L_CLIENT set PASSWORD=") + QuotedStr(FoldedPassword(password))
           + QStringLiteral(" where ID=") + QuotedStr(clientId);
}

bool ResetClientPassword(const QString &clientId, const QString &password, QString &error)
{
    // The statement answers success for no row as well: the member must be there.
    return WorkDB->doSQL(ResetPasswordSql(clientId, password), error)
           && FirstValueIsOne(QStringLiteral("select count(*) from T_L_CLIENT where ID=") + QuotedStr(clientId));
}
