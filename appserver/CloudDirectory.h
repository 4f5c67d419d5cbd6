#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The server's side of the cloud directory (the database PV_YUNINFO of its
// data folder). No SQL of a client runs there: the session-less call asks
// for one account's row, and a cloud session's own directory statements are
// recognised by their fixed shape and answered by statements built here.
namespace CloudDirectory {

// The columns of the account's row for one product database (DBTYPE) that
// the cloud login uses: CODE, DBTYPE, ServerIP, ServerPort, DBName,
// UPDATEURL, UPDATEFILE and HINT.
QString AccountRowQuery(const QString &account, const QString &dbType);
// A row when the directory places the account in that database (letter case ignored).
QString AccountDatabaseQuery(const QString &account, const QString &database);

// What the server runs on the directory for a statement of a cloud session.
struct Statement {
    QString sql;
    bool reads;   // a query (GetData_D); otherwise a statement (Execsql_D)
    // What the account's WeChat secrets ask of the operator: nothing, the
    // WeChat settings' privilege to see them (else they are answered empty),
    // or that privilege to write them (else the statement is refused).
    enum class Secrets { None, Shown, Written } secrets = Secrets::None;
};

// The WeChat secret columns of an account's row.
const QStringList &SecretColumns();
// The session's own row with every column in `columns` but the secrets,
// which are answered empty.
QString OwnRowWithoutSecretsQuery(const QString &account, const QString &database, const QStringList &columns);

// The server's statement for `sql` when it is one of the fixed directory
// statements of the program and concerns only the session's account:
//   select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE=<account>
//     (answered with the account's row of the session's database),
//   select * from PV_YUNINFO.dbo.FUN_T_L_WEIXIN_MSG(<account>) where TYPE=<type>,
//   insert into PV_YUNINFO.DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK)
//     VALUES (<ip>,<computer>,<dbtype>,<account>,'登陆会员云端'),
//   the WeChat settings window's update of its columns of the account's row
//     (update PV_YUNINFO.dbo.T_L_DBINFO set AppClientLevel=...,WeiXinAboutUs=...
//     where CODE=<account>), run on the row of the session's database.
// Names in brackets or any letter case, blanks and comments do not matter.
// None for anything else, which the server then refuses as a name of
// another database.
std::optional<Statement> SessionStatement(const QString &sql, const QString &account, const QString &database);

}   // namespace CloudDirectory
