// What the shipped database gives the main window: the menu, the privilege
// tree, the dictionary of its modules, and the chart and reminder procedures.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Runs against the shipped shop database from ShopDatabaseTest; the helpers run SQL straight on
// the main connection to add members or change account options.
class ShippedMainWindowDataTest : public ShopDatabaseTest {
protected:
    ResultSet Query(const QString &sql) { return MainConn->Direct().query(sql); }
    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // Column names of a result in their order, used to check what a procedure returns.
    static QStringList Names(const ResultSet &result)
    {
        QStringList names;
        for (const ResultColumn &column : result.columns)
            names << column.name;
        return names;
    }

    // One column's values as text, in result order.
    static QStringList Values(const ResultSet &result, const QString &column)
    {
        QStringList values;
        for (int row = 0; row < result.rows.size(); ++row)
            values << result.value(row, column).toString();
        return values;
    }

    // The ID doubles as the member's code and part of the name. CREATEDATE is the server's current
    // time, so every added member counts as registered today, and an invalid date is stored as
    // NULL.
    void AddMember(const QString &id, const QDate &birthday, const QDate &endDate)
    {
        Run(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, BIRTHDAY, ENDDATE, CREATEDATE) "
                           "values('%1', '%1', N'会员%1', '13800000000', %2, %3, getdate())")
                .arg(id, DateLiteral(birthday), DateLiteral(endDate)));
    }

    void SetOption(const QString &name, const QString &value)
    {
        // Options are NAME/VALUE rows and this only updates, so a name without a row stays unset.
        Run(QStringLiteral("update T_F_ACCOPT set VALUE='%1' where NAME='%2'").arg(value, name));
    }

    static QString DateLiteral(const QDate &date)
    {
        // In a Qt date format '' yields one literal quote, so a valid date becomes a quoted SQL
        // literal such as '2019-05-08 00:00:00'.
        return date.isValid() ? date.toString(QStringLiteral("''yyyy-MM-dd 00:00:00''")) : QStringLiteral("NULL");
    }
};

}   // namespace

TEST_F(ShippedMainWindowDataTest, TheMenuIsATreeOfPlainCodesWithWhatEachItemOpens)
{
    // HAVENEXT is 1 when some menu row names this code as its PARENT; hidden rows are left out.
    const ResultSet menu = Query(QStringLiteral("select *,case when code in (select PARENT from T_L_MENU where "
                                                "isnull(PARENT,'')<>'') Then 1 else 0 end as HAVENEXT "
                                                "from T_L_MENU where isnull(HIDE,0)=0 order by seq"));
    ASSERT_GT(menu.rows.size(), 80);
    const QRegularExpression plainCode(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSet<QString> levelOne;
    for (int row = 0; row < menu.rows.size(); ++row) {
        const QString code = menu.value(row, QStringLiteral("CODE")).toString();
        const QString type = menu.value(row, QStringLiteral("TYPE")).toString();
        const int level = menu.value(row, QStringLiteral("MENULEVEL")).toInt();
        EXPECT_TRUE(plainCode.match(code).hasMatch()) << code.toStdString();
        // Rows come in seq order, so each first-level code is recorded before the items under it,
        // and a first-level item must have children.
        if (level == 1) {
            levelOne << code;
            EXPECT_EQ(menu.value(row, QStringLiteral("HAVENEXT")).toInt(), 1) << code.toStdString();
        } else {
            // Every item below the top must hang directly from a first-level code placed earlier
            // in seq.
            EXPECT_TRUE(levelOne.contains(menu.value(row, QStringLiteral("PARENT")).toString())) << code.toStdString();
        }
        // Entries that open a form must name its class.
        if (type == QLatin1String("MODAL") || type == QLatin1String("MDILIST")) {
            EXPECT_FALSE(menu.value(row, QStringLiteral("FormClass")).toString().isEmpty()) << code.toStdString();
        }
    }
    EXPECT_EQ(levelOne.size(), 8);
    // These system entries must be present and not hidden.
    for (const char *code : {"TfrmF_DataBackup", "TfrmF_DataRestore", "TfrmF_BackupDBToMail", "TfrmSetPass", "EXIT"})
        EXPECT_TRUE(Values(menu, QStringLiteral("CODE")).contains(QLatin1String(code))) << code;
}

TEST_F(ShippedMainWindowDataTest, EveryPrivilegeTheMenuTestsIsInATreeOfGrades)
{
    // Sorting by CODE then SEQ lays each privilege tree out in order.
    const ResultSet privileges = Query(QStringLiteral("select * from T_L_PRI order by CODE, SEQ"));
    int previousGrade = 0;
    for (int row = 0; row < privileges.rows.size(); ++row) {
        const int grade = privileges.value(row, QStringLiteral("GRADE")).toInt();
        // A grade 1 row starts a branch, and a deeper row may go at most one level below the row
        // before it, so 1, 2, 3, 2 passes and 1, 3 fails.
        EXPECT_TRUE(grade == 1 || (grade >= 2 && grade <= previousGrade + 1))
            << privileges.value(row, QStringLiteral("PRI")).toString().toStdString();
        previousGrade = grade;
    }
    const QStringList listed = Values(privileges, QStringLiteral("PRI"));
    // Every menu entry that opens a form needs a privilege, except three that any operator may
    // open.
    const ResultSet tested = Query(QStringLiteral("select CODE from T_L_MENU where TYPE in ('MODAL','MDILIST') "
                                                  "and CODE not in ('TfrmSetPass','TfrmF_SelSkin','TfrmF_About')"));
    for (const QString &code : Values(tested, QStringLiteral("CODE")))
        EXPECT_TRUE(listed.contains(code)) << code.toStdString();
    // Privileges for actions inside forms, which no menu row lists.
    for (const char *code : {"T_L_CLIENT_NEW", "CLIENTINFO", "TfrmF_ChargeJC_Batch", "SENSE", "T_L_GOODS_DELETE",
                             "T_L_CLIENT_EXPORT", "TfrmUserPri", "TfrmF_SHOPPRI", "RPT_T_L_COST_PRINT"})
        EXPECT_TRUE(listed.contains(QLatin1String(code))) << code;
    // Changing one's own password needs no privilege.
    EXPECT_FALSE(listed.contains(QStringLiteral("TfrmSetPass")));
}

TEST_F(ShippedMainWindowDataTest, TheDictionaryNamesOnlyColumnsTheTablesHave)
{
    // A list shows the rows of its view (VIW) when it has one: its columns count too.
    const ResultSet columns = Query(QStringLiteral(
        "select D.MOD, D.COL from T_DD_COL_TABLE D left join T_DD_MOD_TABLE M on M.MOD=D.MOD where object_id(D.MOD) "
        "is not null and not exists (select 1 from syscolumns C where C.id=object_id(D.MOD) and C.name=D.COL) and not "
        "exists (select 1 from syscolumns C where C.id=object_id(nullif(M.VIW,'')) and C.name=D.COL) "
        // a module named after a procedure describes the columns of its result
        "and not exists (select 1 from sysobjects P where P.name=D.MOD and P.xtype='P')"));
    // Any row left names a column found in neither the module's table nor its view. nullif turns
    // an empty VIW into NULL so it matches nothing, and modules without a database object are
    // skipped.
    EXPECT_TRUE(columns.rows.isEmpty()) << Values(columns, QStringLiteral("COL")).join(',').toStdString();
    // %1 fills in twice: as the table to scan and as the literal that limits the password
    // exception to T_DD_BASEEDIT. For a column C whose FKMOD is M, the key C_M_X is accepted in
    // any case when X is a column of M.
    for (const char *table : {"T_DD_BASEEDIT", "T_DD_LISTFIND", "T_L_STYLE"}) {
        // A style row may name a lookup column by its header key: column_module_listcolumn.
        // The operator's password box is the editor's own, never bound: the
        // column stays out of the column dictionary, so no list, export or
        // import reaches it.
        const ResultSet rows = Query(
            QStringLiteral("select D.MOD, D.COL from %1 D where not exists (select 1 from T_DD_COL_TABLE C "
                           "where C.MOD=D.MOD and C.COL=D.COL) and not exists (select 1 from "
                           "T_DD_COL_TABLE C join T_DD_COL_TABLE R on R.MOD=C.FKMOD where C.MOD=D.MOD "
                           "and upper(C.COL+'_'+C.FKMOD+'_'+R.COL)=upper(D.COL)) "
                           "and not ('%1'='T_DD_BASEEDIT' and D.MOD='T_L_EMPLOY' and D.COL='PASSWORD')")
                .arg(QLatin1String(table)));
        EXPECT_TRUE(rows.rows.isEmpty()) << table;
    }
    // Every module the dictionary lists has its columns.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_DD_MOD_TABLE M "
                                   "where not exists (select 1 from T_DD_COL_TABLE C where C.MOD=M.MOD)")),
              0);
}

TEST_F(ShippedMainWindowDataTest, TheWelcomeChartsGiveTheLastWeekWithTheSeriesOfTheCharts)
{
    // Both members are registered today through CREATEDATE and have no dates of their own.
    AddMember(QStringLiteral("m1"), {}, {});
    AddMember(QStringLiteral("m2"), {}, {});
    const ResultSet members = MainConn->Direct().execute(QStringLiteral("EXEC PRO_GETMAINCHART")).resultSets.value(0);
    EXPECT_EQ(Names(members),
              (QStringList{"日期", "登记会员", "储值消费次数", "计次消费次数", "计时消费次数", "积分兑换次数"}));
    // There are seven daily rows, oldest first and ending with today as MM-dd; the two new members
    // show in today's row and none six days back.
    ASSERT_EQ(members.rows.size(), 7);
    EXPECT_EQ(members.rows.last().value(0).toString(), QDate::currentDate().toString(QStringLiteral("MM-dd")));
    EXPECT_EQ(members.rows.last().value(1).toInt(), 2);
    EXPECT_EQ(members.rows.first().value(1).toInt(), 0);

    // The income chart covers the same seven days with one column per payment kind.
    const ResultSet income = MainConn->Direct().execute(QStringLiteral("EXEC PRO_GETMAINCHART1")).resultSets.value(0);
    EXPECT_EQ(Names(income), (QStringList{"日期", "现金收入", "储值消费", "积分抵现", "银行卡收入", "其它收入",
                                          "微信收入", "支付宝收入"}));
    EXPECT_EQ(income.rows.size(), 7);
}

TEST_F(ShippedMainWindowDataTest, BirthdayAndExpiryRemindersLookTheOptionsDaysAhead)
{
    // Birthdays and end dates are set relative to the run date: today, three days ahead,
    // yesterday, and none.
    const QDate today = QDate::currentDate();
    AddMember(QStringLiteral("today"), today.addYears(-30), today);
    AddMember(QStringLiteral("soon"), today.addYears(-20).addDays(3), today.addDays(3));
    AddMember(QStringLiteral("past"), today.addYears(-20).addDays(-1), today.addDays(-1));
    AddMember(QStringLiteral("none"), {}, {});
    auto reminded = [&](const char *procedure) {
        return Values(
            MainConn->Direct().execute(QStringLiteral("exec ") + QLatin1String(procedure)).resultSets.value(0),
            QStringLiteral("ID"));
    };
    // With the shipped options only today's dates are reminded; yesterday's and NULL dates never
    // are.
    EXPECT_EQ(reminded("PRO_HINT_GETBIRTHDAY"), QStringList{"today"});
    EXPECT_EQ(reminded("PRO_HINT_GETENDDATE"), QStringList{"today"});
    SetOption(QStringLiteral("BeforeBirth"), QStringLiteral("3"));
    SetOption(QStringLiteral("BeforeEnd"), QStringLiteral("5"));
    // Looking three days ahead for birthdays and five for end dates brings in the member due in
    // three days.
    EXPECT_EQ(reminded("PRO_HINT_GETBIRTHDAY"), (QStringList{"soon", "today"}));
    EXPECT_EQ(reminded("PRO_HINT_GETENDDATE"), (QStringList{"soon", "today"}));
    // A value that is not a number falls back to today only.
    SetOption(QStringLiteral("BeforeEnd"), QStringLiteral("x"));
    EXPECT_EQ(reminded("PRO_HINT_GETENDDATE"), QStringList{"today"});
    const ResultSet birthdays =
        MainConn->Direct().execute(QStringLiteral("exec PRO_HINT_GETBIRTHDAY")).resultSets.value(0);
    // These columns must be present whatever rows come back.
    for (const char *column : {"ID", "MOBILE", "DAIL", "SMS"})
        EXPECT_TRUE(Names(birthdays).contains(QLatin1String(column))) << column;
}

TEST_F(ShippedMainWindowDataTest, StockWarningAndTodaysReservationsAnswerTheReminderTest)
{
    // The doubled quote passes the code x'y, which matches nothing, yet the empty result still has
    // its QTY column.
    const ResultSet stock =
        MainConn->Direct().execute(QStringLiteral("exec PRO_JXC_QTYWARN 'x''y',NULL,NULL")).resultSets.value(0);
    EXPECT_TRUE(stock.rows.isEmpty());
    EXPECT_TRUE(Names(stock).contains(QStringLiteral("QTY")));

    // The shipped data holds no reservation for today.
    EXPECT_TRUE(Query(QStringLiteral("select * from VIW_T_L_RESERVE_TODAY")).rows.isEmpty());
    // One reservation each for now, tomorrow and yesterday; only the first falls today.
    Run(QStringLiteral(
        "insert into T_L_RESERVE(ID, NAME, RESERVEDATE) values('r1', N'今天', getdate()) "
        "insert into T_L_RESERVE(ID, NAME, RESERVEDATE) values('r2', N'明天', dateadd(d, 1, getdate())) "
        "insert into T_L_RESERVE(ID, NAME, RESERVEDATE) values('r3', N'昨天', dateadd(d, -1, getdate()))"));
    EXPECT_EQ(Values(Query(QStringLiteral("select * from VIW_T_L_RESERVE_TODAY")), QStringLiteral("ID")),
              QStringList{"r1"});
}
