/*
 * Keeps a cloud session's SQL on the directory to a fixed set of recognised statements. Shape
 * reduces the client's SQL to one canonical spelling and collects its string literals.
 * SessionStatement compares that spelling with fixed shapes. On a match it builds new SQL from the
 * literals, with the account and database taken from the session. Its result carries whether the
 * statement reads and what it asks of the WeChat secrets.
 */
#include "appserver/CloudDirectory.h"

#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/sqlengine/Tokenizer.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Limit, in characters, on each literal of the login log insert; a longer value leaves the insert
// unrecognised.
constexpr qsizetype kLongestLogText = 200;

// The only remark the log insert may carry; the stored remark is written from this constant, not
// from the client's literal.
const QString kLoginRemark = QStringLiteral("登陆会员云端");

// The statement in one spelling: names upper-cased without brackets, every
// string literal "?" (its text in `literals`), one blank between tokens.
QString Shape(const QString &sql, QStringList &literals)
{
    QStringList parts;
    for (const SqlToken &token : TokenizeSql(sql)) {
        if (token.kind == SqlToken::String) {
            literals << token.text;
            parts << QStringLiteral("?");
        } else {
            parts << token.text.toUpper();
        }
    }
    // Example: "set nocount on select * from [pv_yuninfo].dbo.T_L_DBINFO where code='A'" gives
    // "SELECT * FROM PV_YUNINFO . DBO . T_L_DBINFO WHERE CODE = ?" with literals ["A"], once the
    // leading prefix is removed below.
    QString shape = parts.join(QLatin1Char(' '));
    const QString noCount = QStringLiteral("SET NOCOUNT ON ");
    if (shape.startsWith(noCount))
        shape.remove(0, noCount.size());
    return shape;
}

// The account's row of one account database.
QString AccountDatabaseCondition(const QString &account, const QString &database)
{
    // The database is upper-cased and compared with upper(DBName), so letter case on either side
    // does not matter.
    return QStringLiteral(" from T_L_DBINFO where CODE=") + QuotedStr(account) + QStringLiteral(" and upper(DBName)=")
           + QuotedStr(database.toUpper());
}

bool SameAccount(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The WeChat settings window's save: its own columns of the account's row,
// the secret only when a new one was typed.
std::optional<CloudDirectory::Statement> WeiXinSettingsUpdate(const QString &shape, const QStringList &literals,
                                                              const QString &account, const QString &database)
{
    static const QRegularExpression update(QStringLiteral(
        "^UPDATE PV_YUNINFO \\. DBO \\. T_L_DBINFO SET APPCLIENTLEVEL = \\? , LASTTOKENUPDATE = GETDATE \\( \\) , "
        "TOKEN = \\? , APPID = \\?( , APPSERCET = \\?)? , APPTOKEN = \\? , APPURL = \\? , APPALLOWREGISTER = ([01]) , "
        "APPCODEBIND = ([01]) , WINXINSHOP = \\? , WEIXINPHONE = \\? , WEIXINADDRESS = \\? , WEIXINPRI = \\? , "
        "WEIXINCONTACTUS = \\? , WEIXINABOUTUS = \\? WHERE CODE = \\?$"));
    const QRegularExpressionMatch match = update.match(shape);
    // The last literal is the WHERE CODE value, so only an update of the session's own account is
    // taken.
    if (!match.hasMatch() || !SameAccount(literals.last(), account))
        return std::nullopt;
    QStringList values = literals;
    // Group 1 is the optional secret assignment: when present, a new secret was typed and every
    // later literal shifts by one.
    const bool newSecret = match.capturedLength(1) > 0;
    const QStringList columns{QStringLiteral("APPTOKEN"),        QStringLiteral("APPURL"),
                              QStringLiteral("WinXinShop"),      QStringLiteral("WeiXinPhone"),
                              QStringLiteral("WeiXinAddress"),   QStringLiteral("WeiXinPri"),
                              QStringLiteral("WeiXinContactUs"), QStringLiteral("WeiXinAboutUs")};
    // The client's TOKEN literal (values[1]) is ignored and TOKEN is written empty; the two 0/1
    // flags come from the pattern's captures rather than from literals.
    QString sql = QStringLiteral("update T_L_DBINFO set AppClientLevel=") + QuotedStr(values[0])
                  + QStringLiteral(",LASTTOKENUPDATE=getdate(),TOKEN='',APPID=") + QuotedStr(values[2])
                  + (newSecret ? QStringLiteral(",APPSERCET=") + QuotedStr(values[3]) : QString())
                  + QStringLiteral(",APPAllowRegister=") + match.captured(2) + QStringLiteral(",AppCodeBind=")
                  + match.captured(3);
    // Without a secret there are 12 literals and the eight columns read indices 3 to 10; with one
    // there are 13 and they read 4 to 11; the last is always CODE.
    const qsizetype first = newSecret ? 4 : 3;
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += QLatin1Char(',') + columns[i] + QLatin1Char('=') + QuotedStr(values[first + i]);
    // Rewritten against T_L_DBINFO and narrowed to the row of the session's database.
    return CloudDirectory::Statement{sql + QStringLiteral(" where CODE=") + QuotedStr(account)
                                         + QStringLiteral(" and upper(DBName)=") + QuotedStr(database.toUpper()),
                                     false, CloudDirectory::Statement::Secrets::Written};
}

}   // namespace

namespace CloudDirectory {

QString AccountRowQuery(const QString &account, const QString &dbType)
{
    // What the cloud login reads before a login, and nothing else: the row
    // also holds the account's WeChat secrets.
    return QStringLiteral("select CODE, DBTYPE, ServerIP, ServerPort, DBName, UPDATEURL, UPDATEFILE, HINT "
                          "from T_L_DBINFO where CODE=")
           + QuotedStr(account) + QStringLiteral(" and DBTYPE=") + QuotedStr(dbType);
}

const QStringList &SecretColumns()
{
    static const QStringList columns{QStringLiteral("APPSERCET"), QStringLiteral("APPTOKEN"), QStringLiteral("TOKEN")};
    return columns;
}

QString OwnRowWithoutSecretsQuery(const QString &account, const QString &database, const QStringList &columns)
{
    QStringList selected;
    for (const QString &column : columns) {
        const QString name = QLatin1Char('[') + column + QLatin1Char(']');
        // Every column is bracketed; a secret keeps its place but is answered empty, e.g. {CODE,
        // AppSercet} gives [CODE],'' as [AppSercet].
        selected << (SecretColumns().contains(column, Qt::CaseInsensitive) ? QStringLiteral("'' as ") + name : name);
    }
    return QStringLiteral("select ") + selected.join(QLatin1Char(',')) + AccountDatabaseCondition(account, database);
}

QString AccountDatabaseQuery(const QString &account, const QString &database)
{
    return QStringLiteral("select 1") + AccountDatabaseCondition(account, database);
}

std::optional<Statement> SessionStatement(const QString &sql, const QString &account, const QString &database)
{
    QStringList literals;
    QString shape;
    // SQL the tokenizer cannot read matches no shape, so it is only unrecognised.
    try {
        shape = Shape(sql, literals);
    } catch (const SqlError &) {
        return std::nullopt;
    }
    // The client's select over the whole account is narrowed to the session's database row, and
    // its secrets still depend on the operator's privilege.
    if (shape == QLatin1String("SELECT * FROM PV_YUNINFO . DBO . T_L_DBINFO WHERE CODE = ?")
        && SameAccount(literals[0], account))
        return Statement{QStringLiteral("select *") + AccountDatabaseCondition(account, database), true,
                         Statement::Secrets::Shown};
    if (shape == QLatin1String("SELECT * FROM PV_YUNINFO . DBO . FUN_T_L_WEIXIN_MSG ( ? ) WHERE TYPE = ?")
        && SameAccount(literals[0], account))
        return Statement{QStringLiteral("select * from dbo.[FUN_T_L_WEIXIN_MSG](") + QuotedStr(account)
                             + QStringLiteral(") where TYPE=") + QuotedStr(literals[1]),
                         true};
    // Accepted only with the fixed remark and every literal within the limit; the account column
    // is written from the session.
    if (shape
            == QLatin1String("INSERT INTO PV_YUNINFO . DBO . T_L_LOG ( IP , COMPNAME , DBTYPE , ACCOUNTID , REMARK ) "
                             "VALUES ( ? , ? , ? , ? , ? )")
        && SameAccount(literals[3], account) && literals[4] == kLoginRemark
        && std::all_of(literals.cbegin(), literals.cend(),
                       [](const QString &text) { return text.size() <= kLongestLogText; }))
        return Statement{QStringLiteral("insert into T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) values (")
                             + QuotedStr(literals[0]) + QLatin1Char(',') + QuotedStr(literals[1]) + QLatin1Char(',')
                             + QuotedStr(literals[2]) + QLatin1Char(',') + QuotedStr(account) + QLatin1Char(',')
                             + QuotedStr(kLoginRemark) + QLatin1Char(')'),
                         false};
    // Anything else is tried as the WeChat settings update, which itself returns none when its
    // shape does not match.
    return WeiXinSettingsUpdate(shape, literals, account, database);
}

}   // namespace CloudDirectory
