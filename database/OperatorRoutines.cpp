#include "database/OperatorRoutines.h"

#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

const QString kWrongOldPassword = QStringLiteral("旧密码不正确，请重新输入！");
const QString kNoOperator = QStringLiteral("操作员不存在！");

QStringList Items(const QString &list)
{
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

void SaveUserPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString employee = call.text(QStringLiteral("@EMPLOYID"));
    for (const QString &code : Items(call.text(QStringLiteral("@REVOKE"))))
        db.execute(QStringLiteral("delete from T_L_USERPRI where USERID=:u and PRI=:p"),
                   {{QStringLiteral("u"), employee}, {QStringLiteral("p"), code}});
    for (const QString &code : Items(call.text(QStringLiteral("@GRANT"))))
        db.execute(QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) select newid(),:u,:p "
                                  "where not exists(select 1 from T_L_USERPRI where USERID=:u and PRI=:p)"),
                   {{QStringLiteral("u"), employee}, {QStringLiteral("p"), code}});
}

// The operator's privileges become the other's: those the other lacks go,
// those he lacks come. From an operator to himself nothing changes.
void CopyUserPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const SqlParameters ids{{QStringLiteral("u"), call.text(QStringLiteral("@EMPLOYID"))},
                            {QStringLiteral("f"), call.text(QStringLiteral("@FROMID"))}};
    db.execute(QStringLiteral("delete from T_L_USERPRI where USERID=:u and PRI not in (select PRI from T_L_USERPRI "
                              "where USERID=:f)"),
               ids);
    db.execute(QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) select newid(),:u,F.PRI from (select distinct "
                              "PRI from T_L_USERPRI where USERID=:f) F where not exists(select 1 from T_L_USERPRI "
                              "where USERID=:u and PRI=F.PRI)"),
               ids);
}

// A system row is never deleted, however the ID is spelled.
void DeleteOperators(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    for (const QString &id : Items(call.text(QStringLiteral("@IDS")))) {
        const ResultSet rows = db.query(QStringLiteral("select ID from T_L_EMPLOY where ID=:u"),
                                        {{QStringLiteral("u"), id}});
        bool system = IsSystemRowId(id);
        for (const QVariantList &row : rows.rows)
            system = system || IsSystemRowId(row.value(0).toString());
        if (system)
            call.refuse(OperatorText::SystemOperator);
        if (!db.query(QStringLiteral("select 1 as HELD where dbo.FUN_ISHELD('T_L_EMPLOY', :u)=1"),
                      {{QStringLiteral("u"), id}})
                 .rows.isEmpty())
            call.refuse(OperatorText::Held);
        db.execute(QStringLiteral("delete from T_L_EMPLOY where ID=:u"), {{QStringLiteral("u"), id}});
    }
}

void SaveShopPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString employee = call.text(QStringLiteral("@EMPLOYID"));
    db.execute(QStringLiteral("delete from T_L_SHOP_PRI where T_L_EMPLOY_ID=:u"), {{QStringLiteral("u"), employee}});
    for (const QString &shop : Items(call.text(QStringLiteral("@SHOPS"))))
        db.execute(QStringLiteral("insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values(:s, :u)"),
                   {{QStringLiteral("s"), shop}, {QStringLiteral("u"), employee}});
}

// Whether the operator's stored password is the old one; a new operator has
// none stored (NULL or ''), which only an empty old one matches.
bool KnowsOldPassword(SqlConnection &db, const QVariant &employee, const QString &old)
{
    const QString matches = old.isEmpty() ? QStringLiteral("isnull(PASSWORD,'')=''")
                                          : QStringLiteral("PWDCOMPARE(:old,PASSWORD)=1");
    return !db.query(QStringLiteral("select 1 from T_L_EMPLOY where ID=:u and ") + matches,
                     {{QStringLiteral("u"), employee}, {QStringLiteral("old"), old}})
                .rows.isEmpty();
}

void SetPassword(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const SqlParameters employee{{QStringLiteral("u"), call.text(QStringLiteral("@EMPLOYID"))}};
    if (db.query(QStringLiteral("select 1 from T_L_EMPLOY where ID=:u"), employee).rows.isEmpty())
        call.refuse(kNoOperator);
    const QVariant old = call.arg(QStringLiteral("@OLDPASSWORD"));
    if (!old.isNull() && !KnowsOldPassword(db, employee.value(QStringLiteral("u")), old.toString()))
        call.refuse(kWrongOldPassword);
    db.execute(QStringLiteral("update T_L_EMPLOY set PASSWORD=PWDENCRYPT(:p) where ID=:u"),
               {{QStringLiteral("u"), employee.value(QStringLiteral("u"))},
                {QStringLiteral("p"), call.text(QStringLiteral("@NEWPASSWORD"))}});
}

RoutineParameter Text(const char *name, const char *type = "NVARCHAR(50)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

}   // namespace

void RegisterOperatorRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVEUSERPRI"),
                          {Text("@EMPLOYID"), Text("@GRANT", "NVARCHAR(MAX)"), Text("@REVOKE", "NVARCHAR(MAX)")},
                          SaveUserPrivileges);
    routines.addProcedure(QStringLiteral("PRO_COPYUSERPRI"), {Text("@EMPLOYID"), Text("@FROMID")}, CopyUserPrivileges);
    routines.addProcedure(QStringLiteral("PRO_DELETEEMPLOY"), {Text("@IDS", "NVARCHAR(MAX)")}, DeleteOperators);
    routines.addProcedure(QStringLiteral("PRO_SAVESHOPPRI"), {Text("@EMPLOYID"), Text("@SHOPS", "NVARCHAR(MAX)")},
                          SaveShopPrivileges);
    routines.addProcedure(
        QStringLiteral("PRO_SETPASSWORD"),
        {Text("@EMPLOYID"), Text("@OLDPASSWORD", "NVARCHAR(200)"), Text("@NEWPASSWORD", "NVARCHAR(200)")}, SetPassword);
}
