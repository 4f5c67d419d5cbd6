// The shipped shop database, attached from a Data folder as the standalone
// connect does, and the engine's command-line tool on it.
#include "database/ShopDatabase.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Root of the build tree. It is TESSVIK_BUILD_DIR when that variable is set and non-empty,
// otherwise the folder above the test executable's own. Both the shipped PV_TESSVIK.mdf and the
// bin/tessvik-sql tool are looked up under it.
QString buildFolder()
{
    const QString fromTest = qEnvironmentVariable("TESSVIK_BUILD_DIR");
    return fromTest.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : fromTest;
}

// A Data folder holding a copy of the shipped file, attached.
class ShippedDatabaseTest : public ::testing::Test {
protected:
    // The server is built on the temporary folder's path. This works only because data is declared
    // before server: members initialise in declaration order, so reordering them would hand the
    // server a folder that does not exist yet.
    ShippedDatabaseTest() : server(data.path())
    {
        // Runs before the attach and the first connection, so whatever it registers is in place
        // for the first statement any test sends.
        ShopDatabase::RegisterRoutines();
        const QString shipped = buildFolder() + QStringLiteral("/database/Data/PV_TESSVIK.mdf");
        // Only a copy is attached, never the file in the build tree, so each test's writes vanish
        // with its temporary folder. A failed copy is reported with the source path but does not
        // stop the constructor, because this is EXPECT rather than ASSERT.
        EXPECT_TRUE(QFile::copy(shipped, data.filePath(QStringLiteral("PV_TESSVIK.mdf")))) << shipped.toStdString();
        // The attach goes through a short-lived connection to master. The name it attaches under,
        // PV_TESSVIK, is the database the next connection asks for.
        server.connect(QStringLiteral("master"))
            ->execute(QStringLiteral("exec sp_attach_db [PV_TESSVIK], @filename1 =N'%1'")
                          .arg(data.filePath(QStringLiteral("PV_TESSVIK.mdf"))));
        // The connection every test queries, given the loopback address, the sa login, an empty
        // password and the database name. ToolTest resets it before starting the tool.
        db = server.connect(
            {QStringLiteral("127.0.0.1"), QStringLiteral("sa"), QString(), QStringLiteral("PV_TESSVIK")});
    }

    // Row count of a statement's result. Most tests use it as an existence check, expecting 1 for
    // a match and 0 for none.
    int rows(const QString &tsql) { return int(db->query(tsql).rows.size()); }

    // Declared before server on purpose: see the constructor.
    QTemporaryDir data;
    SqlServer server;
    std::unique_ptr<SqlConnection> db;
};

// Each named object must appear exactly once in sysobjects. A missing or duplicated one fails with
// its name streamed after the check.
TEST_F(ShippedDatabaseTest, HoldsTheTablesViewsAndFunctionsOfTheShell)
{
    const char *const objects[] = {"T_L_EMPLOY",  "T_L_SHOP", "T_L_SHOP_PRI", "T_L_PRI",
                                   "T_L_USERPRI", "T_L_LOG",  "VIW_T_L_LOG",  "T_L_DBINFO",
                                   "T_F_ACCOPT",  "T_F_CORP", "T_F_BILLCODE", "FUN_GETSHOPPRI"};
    for (const char *name : objects)
        EXPECT_EQ(rows(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(name))), 1)
            << name;
    // The log view must expose the joined EMPLOYNAME column, not only the log table's own columns.
    EXPECT_EQ(
        rows(QStringLiteral("select 1 from [syscolumns] where id=object_id('VIW_T_L_LOG') and name='EMPLOYNAME'")), 1);
    EXPECT_EQ(rows(QStringLiteral("select * from T_L_DBINFO")), 1);
    // The head shop row has ID '-1'. If that row is missing, value(0) on the empty row list yields
    // an empty value, so the comparison fails instead of indexing out of range.
    EXPECT_EQ(db->query(QStringLiteral("select NAME from T_L_SHOP where ID='-1'")).rows.value(0).value(0).toString(),
              QStringLiteral("总店"));
}

TEST_F(ShippedDatabaseTest, ChecksTheInitialOperatorByItsHashedPassword)
{
    // Code and password are bound as named parameters. PWDCOMPARE checks the typed text against
    // the stored hash, and ISNULL makes a NULL ISSTOP count as an active operator.
    const QString login = QStringLiteral(
        "select * from T_L_EMPLOY where CODE=:code and PWDCOMPARE(:password, PASSWORD)=1 "
        "and ISNULL(ISSTOP,0)=0");
    auto check = [&](const QString &code, const QString &password) {
        return db->query(login, {{QStringLiteral("code"), code}, {QStringLiteral("password"), password}});
    };
    const ResultSet admin = check(QStringLiteral("001"), QStringLiteral("306142"));
    ASSERT_EQ(admin.rows.size(), 1);
    EXPECT_EQ(admin.value(0, QStringLiteral("ID")).toString(), QStringLiteral("-1"));
    EXPECT_EQ(admin.value(0, QStringLiteral("T_L_SHOP_ID")).toString(), QStringLiteral("-1"));
    // The stored PASSWORD differs from the text that logs in, which shows the column holds a hash
    // rather than the password.
    EXPECT_NE(admin.value(0, QStringLiteral("PASSWORD")).toString(), QStringLiteral("306142"));
    EXPECT_TRUE(check(QStringLiteral("001"), QStringLiteral("306143")).rows.isEmpty());
    // Because :code is bound, the quoted text is compared as one literal code and matches no
    // operator.
    EXPECT_TRUE(check(QStringLiteral("001' or '1'='1"), QStringLiteral("306142")).rows.isEmpty());
    // A row added later with PWDENCRYPT logs in the same way. Stopping it with ISSTOP=1 then hides
    // it from the login query.
    db->execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD) values('e9', '009', 'clerk', "
                               "PWDENCRYPT('pw'))"));
    EXPECT_EQ(check(QStringLiteral("009"), QStringLiteral("pw")).rows.size(), 1);
    db->execute(QStringLiteral("update T_L_EMPLOY set ISSTOP=1 where ID='e9'"));
    EXPECT_TRUE(check(QStringLiteral("009"), QStringLiteral("pw")).rows.isEmpty());
    // The shop keeps its login: the database never stops nor deletes the administrator.
    EXPECT_THROW(db->execute(QStringLiteral("update T_L_EMPLOY set ISSTOP=1 where ID='-1'")), SqlError);
    // Deleting by CODE instead of ID is refused as well, so the protection does not depend on how
    // the row is picked.
    EXPECT_THROW(db->execute(QStringLiteral("delete from T_L_EMPLOY where CODE='001'")), SqlError);
    // The administrator still logs in after both refusals, so neither statement changed the row
    // even partly.
    EXPECT_EQ(check(QStringLiteral("001"), QStringLiteral("306142")).rows.size(), 1);
}

// A password set by a statement (the README's cloud step) is stored as every
// login compares it, folded: written in lower case it still matches.
TEST_F(ShippedDatabaseTest, APasswordSetBySqlMatchesTheLoginInAnyLetterCase)
{
    // The new password is hashed with one trailing space. The loop that follows shows upper, lower
    // and mixed case with two trailing spaces all match, so only letter case and trailing spaces
    // are forgiven.
    db->execute(QStringLiteral("update T_L_EMPLOY set PASSWORD=PWDENCRYPT(N'newpassword ') where CODE='001'"));
    const auto matched = [&](const QString &typed) {
        // PRO_CHECKEMPLOYPASS takes NULL, the code '001' and the typed text, quoted by QuotedStr
        // so an apostrophe cannot end the literal. Its MATCHED column reads 1 or 0.
        return db->query(QStringLiteral("exec PRO_CHECKEMPLOYPASS NULL,'001',") + QuotedStr(typed))
            .value(0, QStringLiteral("MATCHED"))
            .toInt();
    };
    for (const char *typed : {"NEWPASSWORD", "newpassword", "NewPassword  "})
        EXPECT_EQ(matched(QString::fromUtf8(typed)), 1) << typed;
    // A text missing its last letter does not match, so no shorter prefix is accepted.
    EXPECT_EQ(matched(QStringLiteral("newpasswor")), 0);
    // The initial password no longer matches, so the update replaced the hash rather than adding a
    // second one.
    EXPECT_EQ(matched(QStringLiteral("306142")), 0);
    // PWDCOMPARE called directly agrees with the procedure on mixed-case text.
    EXPECT_EQ(db->query(QStringLiteral("select PWDCOMPARE('newPASSWORD', PASSWORD) from T_L_EMPLOY where CODE='001'"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              1);
}

TEST_F(ShippedDatabaseTest, GivesTheShopsAnOperatorMaySee)
{
    // Adds branch s2 and grants it to the administrator (-1) in one batch of two statements.
    db->execute(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店') "
                               "insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values ('s2', '-1')"));
    // The administrator's list now has two rows, one of them s2. An operator ID with no grants
    // gets an empty table rather than an error.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DBO.[FUN_GETSHOPPRI]('-1')")), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DBO.[FUN_GETSHOPPRI]('nobody')")), 0);
}

TEST_F(ShippedDatabaseTest, KeepsTheOperationLogWithTheOperatorName)
{
    // A log row for operator -1. The view has to resolve the operator's name from T_L_EMPLOY.
    db->execute(QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) "
                               "VALUES(newid(),1,'-1',getdate(),'登陆系统')"));
    const ResultSet log = db->query(QStringLiteral("select * from VIW_T_L_LOG order by CREATEDATE DESC"));
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_EQ(log.value(0, QStringLiteral("EMPLOYNAME")).toString(), QStringLiteral("系统管理员"));
    // CREATEDATE must come back typed as DateTime, not as text.
    EXPECT_EQ(log.columns[log.columnIndex(QStringLiteral("CREATEDATE"))].type, ColumnType::DateTime);
}

TEST_F(ShippedDatabaseTest, PutsEveryTableInExactlyOneClearDataCategory)
{
    // User tables (xtype 'U') missing from T_DD_CLEARDATA. Together with the check after it, the
    // two directions require the list and the schema to match.
    const QString tables = QStringLiteral(
        "select name from sysobjects where xtype='U' and name not in (select TABLENAME from T_DD_CLEARDATA)");
    // The failure message shows the first unlisted table. value(0) on an empty result gives empty
    // text, so the message is safe to build when the check passes.
    EXPECT_EQ(rows(tables), 0) << db->query(tables).rows.value(0).value(0).toString().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select TABLENAME from T_DD_CLEARDATA "
                                  "where TABLENAME not in (select name from sysobjects where xtype='U')")),
              0);
}

// A member, a second shop and operator with their grants, a reservation, an
// SMS log row and a log row, cleared both ways.
TEST_F(ShippedDatabaseTest, ClearDataRemovesItsCategoriesAndKeepsTheSystemRows)
{
    // A single batch covering every category. IDs s2, e2, p1, p2, r1 and l1 are fixed, so the same
    // batch cannot run twice without the reset inside the loop.
    const QString fill = QStringLiteral(
        "insert into T_L_CLIENT(ID, NAME) values('c1', 'member') "
        "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', 'branch') "
        "insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e2', '002', 'clerk', 's2') "
        "insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values('s2', '-1') "
        "insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values('s2', 'e2') "
        "insert into T_L_USERPRI(ID, USERID, PRI) values('p1', '-1', 'X') "
        "insert into T_L_USERPRI(ID, USERID, PRI) values('p2', 'e2', 'X') "
        "insert into T_L_RESERVE(ID, T_L_CLIENT_ID, NAME) values('r1', 'c1', 'member') "
        "insert into T_L_SMSLOG(NAME) values('member') "
        "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) values('l1', 1, '-1', getdate(), "
        "'in')");
    // One row of ten counts in this order: client, reserve, SMS log, shop, employ, shop grants,
    // user grants, log, options, menus.
    const QString counts = QStringLiteral(
        "select (select count(*) from T_L_CLIENT), (select count(*) from T_L_RESERVE), (select count(*) from "
        "T_L_SMSLOG), "
        "(select count(*) from T_L_SHOP), (select count(*) from T_L_EMPLOY), (select count(*) from T_L_SHOP_PRI), "
        "(select count(*) from T_L_USERPRI), (select count(*) from T_L_LOG), (select count(*) from T_F_ACCOPT), "
        "(select count(*) from T_L_MENU)");
    const auto countsText = [&] {
        QStringList cells;
        const ResultSet result = db->query(counts);
        for (const QVariant &value : result.rows[0])
            cells << value.toString();
        return cells.join(QLatin1Char(' '));
    };
    db->execute(fill);
    // section(' ', 7) keeps the fields from index 7 onward. For "1 1 1 2 2 2 2 1 40 90" it gives
    // "1 40 90", the log, option and menu counts, which both cases must leave unchanged.
    const QString settings = countsText().section(QLatin1Char(' '), 7);   // log, options and menus stay
    const struct {
        const char *call;
        // Ends with a space so that after + settings rebuilds the whole ten-count line.
        QString after;   // member, reservation, SMS, shops, operators, shop grants, grants, then the settings
    } cases[] = {
        {"exec PRO_CLEARDATA 1", QStringLiteral("0 0 0 2 2 2 2 ")},
        {"exec PRO_CLEARDATA", QStringLiteral("0 0 0 1 1 0 1 ")},
    };
    for (const auto &c : cases) {
        // Resets every filled table except the -1 rows, so the fill can run again and each case
        // starts from the state in which settings was measured.
        db->execute(QStringLiteral("delete from T_L_CLIENT delete from T_L_RESERVE delete from T_L_SMSLOG "
                                   "delete from T_L_LOG delete from T_L_SHOP_PRI delete from T_L_USERPRI "
                                   "delete from T_L_SHOP where ID<>'-1' delete from T_L_EMPLOY where ID<>'-1'"));
        db->execute(fill);
        db->execute(QString::fromLatin1(c.call));
        EXPECT_EQ(countsText().toStdString(), (c.after + settings).toStdString()) << c.call;
        // The shipped administrator and head shop survive both kinds of clear.
        EXPECT_EQ(rows(QStringLiteral("select ID from T_L_EMPLOY where ID='-1' and CODE='001'")), 1) << c.call;
        EXPECT_EQ(rows(QStringLiteral("select ID from T_L_SHOP where ID='-1'")), 1) << c.call;
    }
}

// Every system row stays, however its ID is spelled, as the database keeps it.
TEST_F(ShippedDatabaseTest, ClearDataKeepsEverySystemRow)
{
    // Three spellings: '-2', ' -3' with a leading space, and '-1.0', which the comment above calls
    // ordinary.
    db->execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME) values('-2', '002', 'second'), (' -3', '003', "
                               "'third'), ('-1.0', '004', 'ordinary')"));
    db->execute(QStringLiteral("exec PRO_CLEARDATA"));
    // With '-1.0' removed, as the next check shows, three operators stay: the administrator and
    // the two other inserted spellings.
    EXPECT_EQ(rows(QStringLiteral("select ID from T_L_EMPLOY")), 3);
    EXPECT_EQ(rows(QStringLiteral("select ID from T_L_EMPLOY where ID='-1.0'")), 0);
}

// The schema's triggers keep the system operators with their own copy of
// the system-row test: it reads as SystemRowIdSql, in the script and in
// what the database does with every spelling.
TEST_F(ShippedDatabaseTest, TheSystemOperatorsTriggersTellSystemRowsAsTheCodeDoes)
{
    // TESSVIK_SOURCE_DIR is pasted as a string literal, so the schema script is read from the
    // source tree, not from the build.
    QFile script(QStringLiteral(TESSVIK_SOURCE_DIR "/database/schema/11-system-operators.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    // Every CREATE TRIGGER in the script must be matched by a WHEN clause built by SystemRowIdSql
    // on OLD.ID. A trigger that spells the test any other way breaks the count.
    EXPECT_EQ(text.count(QStringLiteral("WHEN ") + SystemRowIdSql(QStringLiteral("OLD.ID"))),
              text.count(QStringLiteral("CREATE TRIGGER")));
    // Spellings covering surrounding whitespace, a leading zero, a number beyond any integer type,
    // a decimal, negative zero, an inner space, a trailing letter and a positive ID.
    for (const char *id : {"-2", " -3 ", "\t-04", "-99999999999999999999", "-1.0", "-0", "- 1", "-1a", "7"}) {
        const QString spelled = QString::fromUtf8(id);
        SCOPED_TRACE(spelled.toStdString());
        // :id fills both ID and CODE, so every spelling gets its own row. Refused rows stay behind
        // without colliding with later inserts.
        db->execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME) values(:id, :id, 'x')"),
                    {{QStringLiteral("id"), spelled}});
        bool refused = false;
        try {
            db->execute(QStringLiteral("delete from T_L_EMPLOY where ID=:id"), {{QStringLiteral("id"), spelled}});
        } catch (const SqlError &) {
            refused = true;
        }
        // The trigger's refusal must equal the C++ IsSystemRowId verdict on the same text,
        // spelling by spelling.
        EXPECT_EQ(refused, IsSystemRowId(spelled));
    }
}

TEST_F(ShippedDatabaseTest, AFailingClearDataLeavesEveryRow)
{
    db->execute(QStringLiteral("insert into T_L_CLIENT(ID, NAME) values('c1', 'member')"));
    // The first name is a table that does not exist. The second closes the bracket quoting and
    // adds a delete of T_L_MENU. Each must make PRO_CLEARDATA throw.
    for (const char *bad : {"T_NO_SUCH_TABLE", "T_L_LOG] where 1=1 delete from [T_L_MENU"}) {
        db->execute(QStringLiteral("insert into T_DD_CLEARDATA(TABLENAME, CATEGORY) values(:t, 'MASTER')"),
                    {{QStringLiteral("t"), QString::fromUtf8(bad)}});
        EXPECT_THROW(db->execute(QStringLiteral("exec PRO_CLEARDATA")), SqlError) << bad;
        // Client c1 and the menu rows are still there after the throw, so a clear that fails part
        // way changes nothing.
        EXPECT_EQ(rows(QStringLiteral("select ID from T_L_CLIENT where ID='c1'")), 1) << bad;
        EXPECT_GT(rows(QStringLiteral("select ID from T_L_MENU")), 0) << bad;
        // Deletes MASTER rows with no SYSKEY, which include the row just added, so the next name
        // is tested on its own.
        db->execute(QStringLiteral("delete from T_DD_CLEARDATA where CATEGORY='MASTER' and SYSKEY is null"));
    }
}

TEST_F(ShippedDatabaseTest, TheCancelledBillTabsComeInTheirOrder)
{
    // One tab per kind of bill that can be cancelled, each query running.
    const ResultSet shipped = db->query(QStringLiteral("select * from VIW_T_DD_CANCEL"));
    // The shipped view lists 12 tabs. The first label is checked, and every tab's MSQL must run
    // without throwing.
    ASSERT_EQ(shipped.rows.size(), 12);
    EXPECT_EQ(shipped.value(0, QStringLiteral("LBL")).toString(), QStringLiteral("快速消费"));
    for (int i = 0; i < shipped.rows.size(); ++i)
        EXPECT_NO_THROW(db->query(shipped.value(i, QStringLiteral("MSQL")).toString())) << i;
    // Two rows with negative SORTNO are added, in reverse order.
    db->execute(QStringLiteral(
        "insert into T_DD_CANCEL(SORTNO, LBL, MMOD, MSQL) values(-1, 'second', 'T_L_CLIENT', 'select * from "
        "T_L_CLIENT') "
        "insert into T_DD_CANCEL(SORTNO, LBL, MMOD, MSQL) values(-2, 'first', 'T_L_SHOP', 'select * from T_L_SHOP')"));
    const ResultSet tabs = db->query(QStringLiteral("select * from VIW_T_DD_CANCEL"));
    ASSERT_EQ(tabs.rows.size(), 14);
    // The view sorts by SORTNO: -2 ('first') comes before -1 ('second'), and both come ahead of
    // all 12 shipped tabs.
    EXPECT_EQ(tabs.value(0, QStringLiteral("LBL")).toString(), QStringLiteral("first"));
    EXPECT_EQ(tabs.value(1, QStringLiteral("MMOD")).toString(), QStringLiteral("T_L_CLIENT"));
}

// What a menu row's window needs before it can show anything: the module row,
// a query that runs (a report's with every find left empty) and the columns its
// dictionary shows among those the query returns (hidden ones may be find keys). Forms that name a module of
// their own in code (the payment reports) are not opened by the menu's module.
class MenuModuleTest : public ShippedDatabaseTest {
protected:
    // The first row's column, trimmed. It is empty when the result has no row.
    QString Text(const ResultSet &rows, const char *column)
    {
        return rows.value(0, QLatin1String(column)).toString().trimmed();
    }

    // The columns the query returns, upper-cased; a failing query fails the test.
    QStringList ColumnsOf(const QString &sql)
    {
        QStringList names;
        try {
            for (const ResultColumn &column : db->query(sql).columns)
                names << column.name.toUpper();
        } catch (const SqlError &e) {
            // Records the failure with the query text and returns no names, so each dictionary
            // column checked afterwards fails as well instead of the test stopping.
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
        return names;
    }

    // A report runs its RPTSQL with every {name} placeholder emptied. For example, "where
    // SHOP={SHOP}" becomes "where SHOP=''". A list selects from its VIW, or from the table named
    // like the module when VIW is empty.
    void CheckModule(const QString &module, bool report)
    {
        SCOPED_TRACE(module.toStdString());
        const ResultSet row = db->query(QStringLiteral("select * from T_DD_MOD_TABLE where MOD=:m"),
                                        {{QStringLiteral("m"), module}});
        // ASSERT in a void helper returns from this call only. The calling loop goes on to the
        // next menu row.
        ASSERT_EQ(row.rows.size(), 1) << "no module row";
        EXPECT_FALSE(Text(row, "LBL").isEmpty()) << "no caption";
        QString sql = Text(row, "RPTSQL");
        if (report) {
            ASSERT_FALSE(sql.isEmpty()) << "no report query";
            sql.replace(QRegularExpression(QStringLiteral("\\{\\w+\\}")), QStringLiteral("''"));
        } else {
            sql = QStringLiteral("select * from [%1]").arg(Text(row, "VIW").isEmpty() ? module : Text(row, "VIW"));
        }
        const QStringList returned = ColumnsOf(sql);
        // Only columns shown in the dictionary (HIDE NULL or 0) must appear in the query's
        // columns. Hidden ones are skipped.
        const ResultSet dictionary = db->query(
            QStringLiteral("select COL from T_DD_COL_TABLE where MOD=:m and isnull(HIDE,0)=0"),
            {{QStringLiteral("m"), module}});
        EXPECT_FALSE(dictionary.rows.isEmpty()) << "no columns";
        for (const QVariantList &column : dictionary.rows)
            EXPECT_TRUE(returned.contains(column.value(0).toString().trimmed().toUpper()))
                << "the query returns no " << column.value(0).toString().toStdString();
        // A module with a CHILD is checked the same way, as a list or as a report like its parent.
        if (!Text(row, "CHILD").isEmpty())
            CheckModule(Text(row, "CHILD"), report);
    }
};

TEST_F(MenuModuleTest, EveryMenuRowThatOpensAListOrReportHasItsModuleQueryAndColumns)
{
    const QStringList lists{QStringLiteral("TfrmBaseList"), QStringLiteral("TfrmBaseTree"),
                            QStringLiteral("TfrmF_ClientList"), QStringLiteral("TfrmF_BillList")};
    const QStringList reports{QStringLiteral("TfrmBaseReport"), QStringLiteral("TfrmBaseReport_JCLAST"),
                              QStringLiteral("TfrmF_BaseReportSum"), QStringLiteral("TfrmF_BaseReportSum_TC")};
    // Only MDILIST rows are checked. The form class then decides between list and report, and
    // other forms are skipped.
    const ResultSet menu = db->query(QStringLiteral("select NAME, FormClass, Mod from T_L_MENU where TYPE='MDILIST'"));
    int checked = 0;
    for (const QVariantList &row : menu.rows) {
        const QString formClass = row.value(1).toString().trimmed();
        if (!lists.contains(formClass) && !reports.contains(formClass))
            continue;
        SCOPED_TRACE(row.value(0).toString().toStdString());
        CheckModule(row.value(2).toString().trimmed(), reports.contains(formClass));
        ++checked;
    }
    // Fails if no menu row matched either list, so the checks cannot pass by checking nothing.
    EXPECT_GT(checked, 0);
}

// A "…" box's lookup shows only the style rows flagged FINDFIELD: a list
// module that a column or a find row picks from, and that has style rows, has
// a shown one among them (else the lookup has no columns at all).
TEST_F(ShippedDatabaseTest, EveryLookupListShowsSomeColumn)
{
    // Non-tree modules that some column's FKMOD or some FKEDIT find row picks from, and that have
    // style rows, yet have no style row that is both FINDFIELD=1 and shown.
    const ResultSet blind = db->query(QStringLiteral(
        "select M.MOD from T_DD_MOD_TABLE M where isnull(M.ISTREE,0)=0 "
        "and M.MOD in (select FKMOD from T_DD_COL_TABLE union select CONDITION from T_DD_LISTFIND where "
        "CONTROL='FKEDIT') "
        "and exists(select 1 from T_L_STYLE S where S.MOD=M.MOD) "
        "and not exists(select 1 from T_L_STYLE S where S.MOD=M.MOD and S.FINDFIELD=1 and isnull(S.HIDE,0)=0)"));
    QStringList modules;
    for (const QVariantList &row : blind.rows)
        modules << row.value(0).toString();
    EXPECT_TRUE(modules.isEmpty()) << modules.join(QLatin1Char(' ')).toStdString();
}

// 打印模版设置 shows a template's CODE as its module: the print module's name,
// as the edit dialog stores it, or the template's own name for a module not
// offered there; never a number or the view's name.
TEST_F(ShippedDatabaseTest, TheShippedTemplatesNameTheirModules)
{
    // Templates whose CODE differs from their print module's NAME (max picks one if the module has
    // several), or from their own NAME when the module has no print row.
    const ResultSet coded = db->query(
        QStringLiteral("select P.ID, P.CODE from T_F_PRINT P "
                       "where P.CODE<>isnull((select max(M.NAME) from T_F_PRINTMOD M where M.MOD=P.MOD), P.NAME)"));
    QStringList rows;
    for (const QVariantList &row : coded.rows)
        rows << row.value(0).toString() + QLatin1Char('=') + row.value(1).toString();
    EXPECT_TRUE(rows.isEmpty()) << rows.join(QLatin1Char(' ')).toStdString();
    // At least one shipped template carries its DATA, so the templates are not empty shells.
    EXPECT_GT(int(db->query(QStringLiteral("select ID from T_F_PRINT where data is not null")).rows.size()), 0);
}

// The command-line tool on a copy of the shipped file.
class ToolTest : public ShippedDatabaseTest {
protected:
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };

    // Resets db first, so the fixture's connection is closed and only the tool works on the Data
    // folder. db stays null for the rest of the test.
    Run tool(const QStringList &args, const QByteArray &input = {})
    {
        db.reset();
        QProcess process;
        // -d points the tool at the test's Data folder, and the test's own arguments follow.
        process.start(buildFolder() + QStringLiteral("/bin/tessvik-sql"),
                      QStringList{QStringLiteral("-d"), data.path()} + args);
        // Input goes to standard input and the channel is closed, so the tool reaches end of
        // input. Empty input just closes it.
        process.write(input);
        process.closeWriteChannel();
        // Waits at most kProcessWaitMs. A timeout fails the check, but the exit code and whatever
        // output exists are still returned.
        EXPECT_TRUE(process.waitForFinished(kProcessWaitMs));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(ToolTest, AnswersTheStandaloneChecksAsTabSeparatedText)
{
    // Without -D the tool uses master. The output is a header line, then one line per row, each
    // ending in a newline.
    EXPECT_EQ(tool({QStringLiteral("-Q"), QStringLiteral("select name from sysdatabases")}).out,
              QStringLiteral("name\nmaster\nPV_TESSVIK\n"));
    EXPECT_EQ(tool({QStringLiteral("-D"), QStringLiteral("PV_TESSVIK"), QStringLiteral("-Q"),
                    QStringLiteral("select name from [sysobjects] where name='T_L_EMPLOY'")})
                  .out,
              QStringLiteral("name\nT_L_EMPLOY\n"));
    // Two statements on standard input, one per line. The expected output separates fields with
    // tabs and separates result sets with an empty line.
    const Run login = tool({QStringLiteral("-D"), QStringLiteral("PV_TESSVIK")},
                           "select ID, NAME from T_L_EMPLOY where CODE='001' and PWDCOMPARE('306142', PASSWORD)=1 "
                           "and ISNULL(ISSTOP,0)=0\nselect 1 AS ONE");
    EXPECT_EQ(login.exitCode, 0);
    EXPECT_EQ(login.out, QStringLiteral("ID\tNAME\n-1\t系统管理员\n\nONE\n1\n"));
}

TEST_F(ToolTest, ReportsAnErrorOnStandardErrorWithExitStatusOne)
{
    // The literal after CODE= is never closed. The expected result is exit status 1, nothing on
    // standard output and the parser's message on standard error.
    const Run bad = tool({QStringLiteral("-D"), QStringLiteral("PV_TESSVIK"), QStringLiteral("-Q"),
                          QStringLiteral("select * from T_L_EMPLOY where CODE='001")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Unclosed string"))) << bad.err.toStdString();
    // An unknown database name also ends with status 1.
    EXPECT_EQ(tool({QStringLiteral("-D"), QStringLiteral("NOSUCH"), QStringLiteral("-Q"), QStringLiteral("select 1")})
                  .exitCode,
              1);
}

TEST_F(ToolTest, AnswersHelpAndVersionAndRefusesUnknownOptionsWithTheUsage)
{
    // --help and --version answer on standard output with status 0.
    const Run help = tool({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("-Q <T-SQL>"))) << help.out.toStdString();
    const Run version = tool({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tessvik-sql "))) << version.out.toStdString();
    // An unknown long option, an unknown short option and a stray argument each give status 2,
    // with the usage on standard error and nothing on standard output.
    for (const QStringList &args : {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("-x")},
                                    QStringList{QStringLiteral("stray")}}) {
        const Run refused = tool(args);
        EXPECT_EQ(refused.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("Usage:"))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }
}

TEST_F(ToolTest, RefusesDeepNestingWithoutCrashing)
{
    // 25000 nested parentheses. The tool must answer with status 1 and a "nested more than"
    // message rather than crash.
    const QByteArray deep = "select " + QByteArray(25000, '(') + "1" + QByteArray(25000, ')');
    const Run run = tool({QStringLiteral("-D"), QStringLiteral("PV_TESSVIK")}, deep);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nested more than"))) << run.err.toStdString();
}

}   // namespace
