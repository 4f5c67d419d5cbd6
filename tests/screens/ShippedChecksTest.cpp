// Styles, unique checks and the delete rule on the shipped database.
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "platform/ui/DataEditors.h"
#include "screens/GridColumns.h"
#include "screens/GridStyles.h"
#include "screens/RecordChecks.h"

#include <gtest/gtest.h>

namespace {

// Collects the text of every statement the main connection runs, so a test can check what SQL a
// check issued, or that it issued none.
class ShippedChecksTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Installed after the base SetUp, so the statements that load the dictionaries and caches
        // are not recorded.
        MainConn->SetStatementObserver([this](const QString &sql, const QStringList &) { statements << sql; });
    }
    void TearDown() override
    {
        // Removed before the base TearDown, so nothing run while tearing down reaches this
        // fixture's list.
        MainConn->SetStatementObserver({});
        ScreensDatabaseTest::TearDown();
    }

    // A record of the module read into a data-access object with its dictionary.
    std::unique_ptr<DBPkg> Record(const QString &module, const QString &id)
    {
        auto data = std::make_unique<DBPkg>();
        data->SetConn(MainConn);
        data->SetDD(GetColumnDict(module));
        QString error;
        // EXPECT rather than ASSERT: the object is still returned when the query fails, and the
        // caller's checks then fail on it.
        EXPECT_TRUE(data->DBSQL(QStringLiteral("select * from %1 where ID='%2'").arg(module, id), error))
            << error.toStdString();
        return data;
    }

    // Statement texts in the order they ran; the parameter list passed to the observer is dropped.
    QStringList statements;
};

}   // namespace

// FIX is set in the table and the cache is reloaded before the layout is built. Saving then has to
// keep FIX and FINDFIELD on NAME while it writes HIDE for the hidden TEL.
TEST_F(ShippedChecksTest, SavedStylesWriteEveryColumnAndKeepTheLookupFlags)
{
    Run("update T_L_STYLE set FIX=1 where MOD='T_L_SHOP' and COL='NAME'");
    ReloadGridStyles("T_L_SHOP");
    GridLayout layout = BuildColumnLayout(*GetColumnDict("T_L_SHOP")->GetDS(), CachedReferredModules(), false);
    ApplyStyleRows(layout, *GetGridStyles("T_L_SHOP")->GetDS(), false, false);
    layout.columns[layout.FindColumn("TEL")].visible = false;
    ASSERT_TRUE(SaveGridStyle(layout, "T_L_SHOP")) << LastErrMsg.toStdString();
    // One style row per layout column after the save, not just per changed column.
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='T_L_SHOP'"), layout.columns.size());
    EXPECT_EQ(Scalar("select HIDE from T_L_STYLE where MOD='T_L_SHOP' and COL='TEL'"), "1");
    EXPECT_EQ(Scalar("select FINDFIELD from T_L_STYLE where MOD='T_L_SHOP' and COL='NAME'"), "1");
    EXPECT_EQ(Scalar("select FIX from T_L_STYLE where MOD='T_L_SHOP' and COL='NAME'"), "1");
    // Every saved row gets a 36-character ID.
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='T_L_SHOP' and (ID is null or len(ID)<>36)"), 0);

    // A failing insert leaves the rows as they were.
    MainConn->Direct().executeNative("create trigger NO_TEL before insert on T_L_STYLE when new.COL='TEL' "
                                     "begin select raise(abort, 'refused'); end");
    // The trigger aborts the insert of the TEL row. The failed save must leave both the hidden
    // count and the total row count as they were before it.
    const QString before = Scalar("select count(*) from T_L_STYLE where MOD='T_L_SHOP' and HIDE=1");
    layout.columns[layout.FindColumn("TEL")].visible = true;
    EXPECT_FALSE(SaveGridStyle(layout, "T_L_SHOP"));
    EXPECT_EQ(Scalar("select count(*) from T_L_STYLE where MOD='T_L_SHOP' and HIDE=1"), before);
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='T_L_SHOP'"), layout.columns.size());
}

// Applying styles with the selection column twice over the cached style rows must not add rows to
// that cache. SEL stays visible each time.
TEST_F(ShippedChecksTest, ApplyingWithTheSelectionColumnLeavesTheCachedStylesAlone)
{
    DataSet *styles = GetGridStyles("T_L_CLIENT")->GetDS();
    const int rows = styles->RecordCount();
    for (int i = 0; i < 2; ++i) {
        GridLayout layout = BuildColumnLayout(*GetColumnDict("T_L_CLIENT")->GetDS(), CachedReferredModules(), true);
        ApplyStyleRows(layout, *styles, true, true);
        EXPECT_TRUE(layout.columns[layout.FindColumn("SEL")].visible);
    }
    EXPECT_EQ(styles->RecordCount(), rows);
}

TEST_F(ShippedChecksTest, UniqueChecksExcludeTheOwnRecordAndRefuseANewRepeat)
{
    // The record with ID -1 is the shipped shop.
    auto shop = Record("T_L_SHOP", "-1");
    // false means an existing record, so its own row is left out and its CODE passes. Passing true
    // treats the same CODE as a new repeat and refuses it with the column's label.
    EXPECT_TRUE(CheckUniqueFields(shop.get(), false, nullptr)) << LastErrMsg.toStdString();
    EXPECT_FALSE(CheckUniqueFields(shop.get(), true, nullptr));
    EXPECT_EQ(LastErrMsg, "“门店编号”不允许重复！");

    // After the edit no row holds the new CODE. The value is quoted with its quote doubled, as the
    // last recorded statement shows.
    shop->GetDS()->Edit();
    shop->GetDS()->FieldByName("CODE").SetValue("0'1");
    shop->GetDS()->Post();
    EXPECT_TRUE(CheckUniqueFields(shop.get(), true, nullptr)) << LastErrMsg.toStdString();
    EXPECT_TRUE(statements.last().contains("'0''1'"));
}

TEST_F(ShippedChecksTest, ControlChecksReadTheLineEditsBoundToTheColumns)
{
    auto shop = Record("T_L_SHOP", "-1");
    QWidget form;
    auto *code = new DbLineEdit(&form);
    code->setObjectName("edtCODE");
    code->SetDataField("code");
    auto *name = new DbMemo(&form);
    name->setObjectName("mmoNAME");
    name->SetDataField("NAME");
    // The lookup trims the field name and ignores case, so " CODE " finds the edit bound to
    // "code". A column with no bound control gives nullptr.
    EXPECT_EQ(FindControlByField(&form, " CODE "), code);
    EXPECT_EQ(FindControlByField(&form, "REMARK"), nullptr);

    // The control's text, not the record's value, is what gets checked. "001" is refused as a new
    // record and passes as the record's own, like CODE in the test above.
    code->setText("001");
    EXPECT_TRUE(CheckUniqueControls(shop.get(), false, &form)) << LastErrMsg.toStdString();
    EXPECT_FALSE(CheckUniqueControls(shop.get(), true, &form));
    EXPECT_EQ(LastErrMsg, "“门店编号”不允许重复！");
    // The blank check reads line edits only, so NAME in the memo is skipped. Clearing CODE then
    // makes it fail with the blank message.
    EXPECT_TRUE(CheckNotNullControls(shop.get(), &form));   // NAME is in a memo: not checked
    code->clear();
    EXPECT_FALSE(CheckNotNullControls(shop.get(), &form));
    EXPECT_EQ(LastErrMsg, "“门店编号”不允许为空！");
}

TEST_F(ShippedChecksTest, AHostileColumnNameIsRefusedBeforeAnySql)
{
    // The dictionary is loaded in memory with a column name holding a bracket, a quote and a
    // comment. The check refuses with the general query error, and the empty statement list shows
    // no SQL ran.
    auto dict = std::make_unique<DBPkg>();
    dict->SetConn(MainConn);
    QString error;
    ASSERT_TRUE(dict->GetDS()->Load({{"MOD", FieldType::String},
                                     {"COL", FieldType::String},
                                     {"LBL", FieldType::String},
                                     {"ISNOTREPEAT", FieldType::Integer}},
                                    {{"T_L_SHOP", "CODE]='' or 1=1 --", "编号", 1}}, error));
    DBPkg data;
    data.SetConn(MainConn);
    data.SetDD(dict.get());
    ASSERT_TRUE(data.GetDS()->Load({{"ID", FieldType::String}, {"CODE]='' or 1=1 --", FieldType::String}}, {{"1", "x"}},
                                   error));
    statements.clear();
    EXPECT_FALSE(CheckUniqueFields(&data, true, nullptr));
    EXPECT_EQ(LastErrMsg, "查询数据错误，请联系管理员！");
    EXPECT_TRUE(statements.isEmpty());
}

// The -1 record and a bad module name (empty, or holding a semicolon) are refused before any SQL.
TEST_F(ShippedChecksTest, TheDeleteRule)
{
    statements.clear();
    EXPECT_FALSE(CanDeleteRecord("T_L_SHOP", "-1"));
    EXPECT_EQ(LastErrMsg, "系统默认数据不允许删除！");
    EXPECT_TRUE(statements.isEmpty());
    EXPECT_FALSE(CanDeleteRecord("", "1"));
    EXPECT_FALSE(CanDeleteRecord("T_L_SHOP;drop table T_L_SHOP", "1"));
    EXPECT_TRUE(statements.isEmpty());

    Run("insert into T_L_SHOP(ID, CODE, NAME) values('S1', '002', N'分店')");
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('S2', '003', N'空店')");
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('E1', '101', N'店员', 'S1')");
    // S1 has an employee, S2 has none. The lower-case module name is still accepted.
    EXPECT_FALSE(CanDeleteRecord("T_L_SHOP", "S1"));   // an operator belongs to it
    EXPECT_TRUE(CanDeleteRecord("t_l_shop", "S2")) << LastErrMsg.toStdString();
    EXPECT_TRUE(CanDeleteRecord("T_L_EMPLOY", "E1"));

    // A view of the module decides instead of the procedure, and any row refuses.
    MainConn->Direct().executeNative("create view VIW_DELETE_T_L_SHOP as select 'S2' as ID, NULL as X");
    statements.clear();
    EXPECT_FALSE(CanDeleteRecord("T_L_SHOP", "S2"));
    EXPECT_TRUE(CanDeleteRecord("T_L_SHOP", "S1"));
    EXPECT_FALSE(statements.join(" ").contains("PRO_CHECK_DEL"));
}

TEST_F(ShippedChecksTest, TheDeleteCheckFollowsParentsAndSkipsTheDetailRowsOfTheChild)
{
    // T_XD is T_X's child. MID refers to T_X by ID, and T_X_CODE refers to it by CODE. T_GONE has
    // dictionary rows but no table.
    MainConn->Direct().executeNative("create table T_X (ID TEXT PRIMARY KEY, PID TEXT, CODE TEXT)");
    MainConn->Direct().executeNative("create table T_XD (ID TEXT PRIMARY KEY, MID TEXT, T_X_CODE TEXT)");
    Run("insert into T_DD_MOD_TABLE(MOD, CHILD) values('T_X', 'T_XD')");
    Run("insert into T_DD_COL_TABLE(MOD, COL, FKMOD) values('T_XD', 'MID', 'T_X')");
    Run("insert into T_DD_COL_TABLE(MOD, COL, FKMOD, FKKEYFIELD) values('T_XD', 'T_X_CODE', 'T_X', 'CODE')");
    Run("insert into T_DD_COL_TABLE(MOD, COL, FKMOD) values('T_GONE', 'T_X_ID', 'T_X')");
    Run("insert into T_X values('A', NULL, 'a'), ('B', 'A', 'b'), ('C', NULL, 'c')");
    // Detail 1 points at C through MID, and detail 2 holds B's code 'b'.
    Run("insert into T_XD values('1', 'C', NULL), ('2', NULL, 'b')");
    EXPECT_FALSE(CanDeleteRecord("T_X", "A"));   // B names it as parent
    EXPECT_FALSE(CanDeleteRecord("T_X", "B"));   // a detail row holds its CODE
    // C is allowed even though detail 1 holds its ID. The child's detail rows linked by the master
    // key are skipped, and the T_GONE entry does not make the check fail.
    EXPECT_TRUE(CanDeleteRecord("T_X", "C")) << LastErrMsg.toStdString();
}
