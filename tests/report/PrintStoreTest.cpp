/*
 * Tests the print store against the fixture database. They cover keeping the default flag in step
 * with inserts and edits, keeping module, code and quotes on edit, rolling back a failing save,
 * and the system-template rule. Further cases cover sample-row SQL, refusing module names that are
 * not plain existing objects, loading the default template, variable and field lists, and storing
 * template bytes. NewRow and EditRow build PrintSetSave values for VIW_PRINT_TEST, and Rows counts
 * the records a query returns through DBPkg.
 */
#include "PrintStoreFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "report/PrintStore.h"

namespace {

// The leading true marks an insert, against EditRow's false; the third value is stored as CODE, as
// the quote test reads back.
PrintSetSave NewRow(const QString &id, const QString &name, bool isDefault)
{
    return {true, id, QString::fromUtf8("测试小票"), QStringLiteral("VIW_PRINT_TEST"), name, isDefault};
}

PrintSetSave EditRow(const QString &id, const QString &name, bool isDefault)
{
    return {false, id, QString(), QStringLiteral("VIW_PRINT_TEST"), name, isDefault};
}

// A failing query is reported together with its SQL, but the count of whatever dataset DBPkg holds
// is still returned.
int Rows(const QString &sql)
{
    DBPkg db;
    db.SetConn(MainConn);
    QString error;
    EXPECT_TRUE(db.DBSQL(sql, error)) << error.toStdString() << " " << sql.toStdString();
    return db.GetDS()->RecordCount();
}

}

// Each save leaves at most one default within VIW_PRINT_TEST and none changes in other modules.
// Step four, editing A to default, clears B: "A:1,B:0,C:0". Step five shows a module can be left
// with no default at all. Each save writes one log line with the new name, insert and edit worded
// apart.
TEST_F(PrintStoreTest, SavesLeaveAtMostOneDefaultPerModule)
{
    AddTemplate("VIW_PRINT_CHARGE", "OTHER", true);
    struct Step {
        PrintSetSave save;
        const char *defaults;
    };
    const Step steps[] = {
        {NewRow("A", "a", true), "A:1"},
        {NewRow("B", "b", true), "A:0,B:1"},
        {NewRow("C", "c", false), "A:0,B:1,C:0"},
        {EditRow("A", "a2", true), "A:1,B:0,C:0"},
        {EditRow("A", "a3", false), "A:0,B:0,C:0"},
        {EditRow("C", "c", true), "A:0,B:0,C:1"},
    };
    for (const Step &step : steps) {
        QString error;
        ASSERT_TRUE(SavePrintSet(step.save, error)) << error.toStdString();
        EXPECT_EQ(Defaults("VIW_PRINT_TEST"), step.defaults) << step.save.Id.toStdString();
    }
    EXPECT_EQ(Defaults("VIW_PRINT_CHARGE"), "OTHER:1");
    EXPECT_EQ(Defaults("PRO_GETCALCSUM_BYALL"), "PRO_GETCALCSUM_BYALL:1");
    EXPECT_EQ(LogLines(), (QStringList{"新增打印样式[a]", "新增打印样式[b]", "新增打印样式[c]", "编辑打印样式[a2]",
                                       "编辑打印样式[a3]", "编辑打印样式[c]"}));
}

// An edit keeps the stored MOD even when ModValue names another module, and keeps the CODE set at
// insert, since EditRow sends an empty code. Apostrophes in NAME and CODE are stored as typed.
TEST_F(PrintStoreTest, AnEditKeepsModuleAndCodeAndQuotesStayIntact)
{
    QString error;
    PrintSetSave created = NewRow("Q", "O'Brien's 小票", false);
    created.ModText = "客'户";
    ASSERT_TRUE(SavePrintSet(created, error)) << error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_F_PRINT where ID='Q'"), "O'Brien's 小票");
    EXPECT_EQ(Scalar("select CODE from T_F_PRINT where ID='Q'"), "客'户");

    PrintSetSave edited = EditRow("Q", "it's new", true);
    edited.ModValue = "VIW_PRINT_CHARGE";   // an edit never moves the row to another module
    ASSERT_TRUE(SavePrintSet(edited, error)) << error.toStdString();
    EXPECT_EQ(
        Scalar("select MOD + '|' + CODE + '|' + NAME + '|' + cast(BDEFAULT as varchar) from T_F_PRINT where ID='Q'"),
        "VIW_PRINT_TEST|客'户|it's new|1");
}

// The save clears the old defaults before its insert hits the taken key. The whole batch is
// undone, so OLD stays default and no log line is written.
TEST_F(PrintStoreTest, AFailingBatchKeepsTheOldDefaultAndLogsNothing)
{
    AddTemplate("VIW_PRINT_TEST", "OLD", true);
    QString error;
    // The row's key is taken: the insert fails after the defaults were cleared.
    EXPECT_FALSE(SavePrintSet(NewRow("OLD", "again", true), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Defaults("VIW_PRINT_TEST"), "OLD:1");
    EXPECT_TRUE(LogLines().isEmpty());
}

// PRO_ marks a system template at the start or inside the name; lower-case pro_ does not, so the
// match is case-sensitive.
TEST_F(PrintStoreTest, SystemTemplatesAreTheProcedures)
{
    EXPECT_TRUE(IsSystemTemplate("PRO_GETCALCSUM_BYALL"));
    EXPECT_TRUE(IsSystemTemplate("X_PRO_Y"));
    EXPECT_FALSE(IsSystemTemplate("VIW_PRINT_TEST"));
    EXPECT_FALSE(IsSystemTemplate("pro_lower"));
}

// The detail view is the master's name plus D; seven lines are capped at five. A view without a
// detail partner falls back to a one-row `select GETDATE()`.
TEST_F(PrintStoreTest, SampleRowsAreOneMasterAndAtMostFiveDetails)
{
    EXPECT_EQ(SampleMasterSql("VIW_PRINT_TEST"), "select TOP 1 * from [VIW_PRINT_TEST]");
    EXPECT_EQ(SampleDetailSql("VIW_PRINT_TEST"), "select TOP 5 * from [VIW_PRINT_TESTD]");
    EXPECT_EQ(Rows(SampleMasterSql("VIW_PRINT_TEST")), 1);
    EXPECT_EQ(Rows(SampleDetailSql("VIW_PRINT_TEST")), 5);
    EXPECT_EQ(SampleDetailSql("VIW_PRINT_SOLO"), "select GETDATE()");
    EXPECT_EQ(Rows(SampleDetailSql("VIW_PRINT_SOLO")), 1);
}

// Each name carries extra SQL, brackets or a comment, names no object, or is empty. Both builders
// return empty, and any statement seen must be the sysobjects lookup of that exact name. T_F_PRINT
// still holding only its system row afterwards shows no delete ran.
TEST_F(PrintStoreTest, AHostileModuleNameRunsNoSqlWithIt)
{
    QStringList statements;
    MainConn->SetStatementObserver([&](const QString &sql, const QStringList &) { statements << sql; });
    const QString hostile[] = {"VIW_PRINT_TEST;delete from T_F_PRINT",
                               "VIW_PRINT_TEST delete from T_F_PRINT",
                               "VIW_PRINT_TEST--",
                               "VIW_PRINT_TEST]",
                               "[VIW_PRINT_TEST]",
                               "VIW_NOT_THERE",
                               "T_F_PRINT where 1=0",
                               ""};
    for (const QString &mod : hostile) {
        statements.clear();
        EXPECT_TRUE(SampleMasterSql(mod).isEmpty()) << mod.toStdString();
        EXPECT_TRUE(SampleDetailSql(mod).isEmpty()) << mod.toStdString();
        for (const QString &sql : statements)
            EXPECT_TRUE(sql.contains("select 1 from [sysobjects] where name='" + mod + "' and xtype in ('U','V')"))
                << sql.toStdString();
    }
    MainConn->SetStatementObserver(nullptr);
    EXPECT_EQ(Count("select count(*) from T_F_PRINT"), 1);
}

// A template loads only if its row is the view's default and has data. The empty default and the
// non-default with bytes both fail. Once EMPTY is no longer default, DESIGNED loads SaleTemplate's
// two lines. A view name with quotes finds nothing, and none of these outcomes raises a notice.
TEST_F(PrintStoreTest, TheTemplateChoiceTakesTheViewsDefaultWithData)
{
    const QByteArray bytes = TemplateBytes(SaleTemplate());
    TQuorvelReportStyle report;
    const auto load = [&](const char *view) {
        const ReportOutcome loaded = LoadDefaultTemplate(report, view);
        notices << NoticeTexts(loaded);
        return loaded.Done;
    };
    EXPECT_FALSE(load("VIW_PRINT_TEST"));   // none
    AddTemplate("VIW_PRINT_TEST", "EMPTY", true);
    EXPECT_FALSE(load("VIW_PRINT_TEST"));   // no data yet
    EXPECT_TRUE(report.Template().Lines.empty());
    AddTemplate("VIW_PRINT_TEST", "NOTDEFAULT", false, bytes);
    EXPECT_FALSE(load("VIW_PRINT_TEST"));
    Run("update T_F_PRINT set BDEFAULT=0 where ID='EMPTY'");
    AddTemplate("VIW_PRINT_TEST", "DESIGNED", true, bytes);
    EXPECT_TRUE(load("VIW_PRINT_TEST"));
    EXPECT_EQ(report.Template().Lines.size(), 2u);
    EXPECT_FALSE(load("VIW_PRINT_TEST' or '1'='1"));
    EXPECT_TRUE(notices.isEmpty());
}

// AddVarList replaces the list, so STALE goes. It upper-cases names (shopNo becomes SHOPNO) and
// gives missing values as empty text. AddDesignVarList also replaces: its four entries are the
// company rows, with LBL as Display.
TEST_F(PrintStoreTest, VariablesComeFromTheCompanyValuesUpperCased)
{
    // Only the three first company rows, so the list below stays short.
    Run("delete from T_F_CORP where NAME not in ('CORPNAME', 'TEL', 'ADDRESS')");
    Run("update T_F_CORP set VALUE='岚禾小店' where NAME='CORPNAME'");
    Run("insert into T_F_CORP(NAME, VALUE, LBL) values('shopNo', '7', '店号')");
    TQuorvelReportStyle report;
    report.VarList = {{"STALE", "x"}};
    AddVarList(report);
    QStringList vars;
    for (const TVarTableItem &item : report.VarList)
        vars << item.strVarName + '=' + item.strVarValue;
    EXPECT_EQ(vars, (QStringList{"CORPNAME=岚禾小店", "TEL=", "ADDRESS=", "SHOPNO=7"}));

    std::vector<TFieldVarItem> designVars = {{"stale", "STALE", false}};
    AddDesignVarList(designVars);
    ASSERT_EQ(designVars.size(), 4u);
    EXPECT_EQ(designVars[3].Display + '=' + designVars[3].Name, "店号=SHOPNO");
}

// Columns with ISSYS=1 are skipped, order follows SEQ, Display gets a group prefix and Name an M.
// or D. prefix. No field is marked ValueOrText, so no entry ends in "!".
TEST_F(PrintStoreTest, FieldListsFollowTheColumnDictionaryWithoutSystemColumns)
{
    std::vector<TFieldVarItem> fields;
    AddMainVarList(fields, "VIW_PRINT_TEST");
    AddDetailVarList(fields, "VIW_PRINT_TEST");
    AddDetailVarList(fields, "VIW_PRINT_SOLO");   // no detail dictionary: nothing
    QStringList listed;
    for (const TFieldVarItem &field : fields)
        listed << field.Display + '=' + field.Name + (field.ValueOrText ? "!" : "");
    EXPECT_EQ(listed, (QStringList{"主表|单号=M.BILLNO", "主表|金额=M.AMT", "明细|商品=D.GOODS", "明细|数量=D.QTY"}));
}

// Bytes with an embedded zero are stored, then overwritten by the next save. Once the row is
// deleted, the save fails with an error notice and does not recreate the row. Each call's notices
// are also recorded, giving three entries.
TEST_F(PrintStoreTest, TheStoresSaveReplacesTheBytesAndFailsForAVanishedRow)
{
    const QString id = AddTemplate("VIW_PRINT_TEST", "T1", false);
    const auto store = [&](const QByteArray &bytes) {
        const ReportOutcome stored = StorePrintTemplate(id, bytes);
        notices << NoticeTexts(stored);
        return stored;
    };
    // The explicit length keeps all 11 bytes, the NUL in the middle included.
    ASSERT_TRUE(store(QByteArray("first\0bytes", 11)).Done);
    const ReportOutcome second = store(QByteArray("second"));
    ASSERT_TRUE(second.Done);
    EXPECT_EQ(second.Notices, (std::vector<ReportNotice>{{NoticeKind::Information, "保存成功", "提示"}}));
    EXPECT_EQ(MainConn->Direct().query("select data from T_F_PRINT where ID='T1'").rows.value(0).value(0).toByteArray(),
              QByteArray("second"));
    Run("delete from T_F_PRINT where ID='T1'");
    const ReportOutcome vanished = store(QByteArray("third"));
    EXPECT_FALSE(vanished.Done);
    EXPECT_EQ(vanished.Notices.front(), (ReportNotice{NoticeKind::Error, "数据保存失败，请联系管理员！", "错误"}));
    EXPECT_EQ(Count("select count(*) from T_F_PRINT where ID='T1'"), 0);
    EXPECT_EQ(notices, (QStringList{"保存成功", "保存成功", "数据保存失败，请联系管理员！"}));
}
