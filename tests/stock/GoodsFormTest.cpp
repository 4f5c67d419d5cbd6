// The goods form and the timed-item form offscreen on a fresh shop database.
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/TreeList.h"
#include "screens/ScreensDatabaseTest.h"
#include "screens/forms/BaseEdit.h"
#include "screens/forms/BaseList.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// A fixed time for the editor's clock, so codes generated from it are the same on every run.
const QDateTime kNow(QDate(2026, 5, 31), QTime(9, 30, 0));

class GoodsFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Every editor in these tests reads this fixed clock; TearDown puts back the real one so
        // later suites do not inherit it.
        TfrmBaseEdit::SetClock([] { return kNow; });
        // Tests that need generated goods codes set GOODSCODE to 1 themselves.
        AccOpt.Insert("GOODSCODE", 0);
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')");
    }
    void TearDown() override
    {
        TfrmBaseEdit::SetClock([] { return QDateTime::currentDateTime(); });
        ScreensDatabaseTest::TearDown();
    }

    // Opens the module's editor by class name and lets operate act on it.
    static int Edit(const QString &form, const QString &module, const QString &id,
                    const std::function<void(QWidget *)> &operate)
    {
        // Opens the named form modally on the module's record (empty id for a new one). It runs
        // operate, cancels the form if it is still open, and returns the ModalResult left in
        // Param.
        Param.Insert("ModName", module);
        Param.Insert("SelID", id);
        ModalAnswer answer([operate](QWidget *w) {
            operate(w);
            if (w->isVisible())
                Click(w, "btnCancel");
        });
        ShowFormModal(form);
        EXPECT_TRUE(answer.answered());
        return Param.GetInteger("ModalResult");
    }
    static int EditGoods(const QString &id, const std::function<void(QWidget *)> &operate)
    {
        return Edit("TfrmF_T_L_GOODS", "T_L_GOODS", id, operate);
    }

    static DataSet *Shops(QWidget *form) { return Find<GridView>(form, "grdShop")->Data(); }

    // Finds the shop's row by T_L_SHOP_ID and posts one field. A failed Locate returns from this
    // helper only.
    static void SetShop(QWidget *form, const QString &shop, const QString &field, const QVariant &value)
    {
        DataSet *shops = Shops(form);
        ASSERT_TRUE(shops->Locate("T_L_SHOP_ID", {shop}));
        shops->Edit();
        shops->FieldByName(field).SetValue(value);
        shops->Post();
    }

    static QStringList ShopColumn(QWidget *form, const QString &field)
    {
        QStringList values;
        DataSet *shops = Shops(form);
        for (shops->First(); !shops->Eof(); shops->Next())
            values << shops->FieldByName(field).AsString();
        return values;
    }

    // Reads T_L_GOODS_SHOP straight from the database, not through a form. Each row becomes
    // shop:SHOW:SHOWSPRICE:SPRICE, ordered so -1 comes before s1 and s2.
    QStringList StoredShops(const QString &goodsId)
    {
        QStringList rows;
        for (const QVariantList &row :
             MainConn->Direct()
                 .query("select T_L_SHOP_ID, SHOW, SHOWSPRICE, SPRICE from T_L_GOODS_SHOP where T_L_GOODS_ID='"
                        + goodsId + "' order by T_L_SHOP_ID")
                 .rows)
            rows << row.value(0).toString() + ":" + row.value(1).toString() + ":" + row.value(2).toString() + ":"
                        + row.value(3).toString();
        return rows;
    }

    static QString Text(QWidget *form, const QString &name) { return Find<QLineEdit>(form, name)->text(); }

    // The id serves as both ID and CODE, with SHOPPRI 1. Only s1 gets a shop row (SHOW 1, SPRICE
    // 5, SHOWSPRICE 1); -1 and s2 have none.
    void StoreGoods(const QString &id)
    {
        Run("insert into T_L_GOODS(ID, CODE, NAME, SHOPPRI) values('" + id + "', '" + id + "', N'旧品', 1)");
        Run("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) values('" + id
            + "', 's1', 1, 5, 1)");
    }
};

}   // namespace

TEST_F(GoodsFormTest, ANewItemIsStoredWithOneRowPerShopAndAReopenedOneDropsTheRemovedShop)
{
    EXPECT_EQ(EditGoods("",
                        [](QWidget *form) {
                            EXPECT_EQ(form->windowTitle(), "商品档案--新增");
                            auto *pages = Find<QTabWidget>(form, "pgcMain");
                            EXPECT_EQ(pages->tabText(0), "基本信息");
                            EXPECT_EQ(pages->tabText(1), "特殊设置");
                            EXPECT_EQ(pages->currentIndex(), 0);
                            EXPECT_TRUE(pages->isTabVisible(1));
                            // The code box sits on the first page, not on the shop page.
                            EXPECT_EQ(Find<QWidget>(form, "edtCODE")->parentWidget(), pages->widget(0));
                            EXPECT_EQ(ShopColumn(form, "CODE"), (QStringList{"001", "101", "102"}));
                            Type(form, "edtCODE", "g1");
                            Type(form, "edtNAME", "洗发");
                            Type(form, "edtSPRICE", "12.5");
                            Click(form, "chkSHOPPRI");
                            SetShop(form, "s1", "SHOW", 1);
                            SetShop(form, "s1", "SHOWSPRICE", 1);
                            // The grid rounds 10.126 to two decimals, 10.13. Untouched shops show
                            // no price until they are saved, after which they read back as 0.
                            SetShop(form, "s1", "SPRICE", "10.126");
                            EXPECT_EQ(ShopColumn(form, "SPRICE"), (QStringList{"", "10.13", ""}));
                            Shot(form, "goods-base.png");
                            Find<QTabWidget>(form, "pgcMain")->setCurrentIndex(1);
                            Shot(form, "goods-shops.png");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    // After the save, Param's SelID holds the ID of the new record.
    const QString id = Param.GetString("SelID");
    EXPECT_EQ(Scalar("select SHOPPRI from T_L_GOODS where ID='" + id + "'"), "1");
    EXPECT_EQ(Scalar("select SPRICE from T_L_GOODS where ID='" + id + "'"), "12.5");
    // Every listed shop gets a row; shops never touched store zeros.
    EXPECT_EQ(StoredShops(id), (QStringList{"-1:0:0:0", "s1:1:1:10.13", "s2:0:0:0"}));
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION="
                    "N'用户进行了[商品档案--新增]操作，操作的数据为：[洗发]'"),
              1);

    // Once s2 is gone from T_L_SHOP, the reopened form lists only -1 and s1, and saving drops s2's
    // stored row.
    Run("delete from T_L_SHOP where ID='s2'");
    EXPECT_EQ(EditGoods(id,
                        [](QWidget *form) {
                            EXPECT_EQ(Text(form, "edtCODE"), "g1");
                            EXPECT_TRUE(Find<QCheckBox>(form, "chkSHOPPRI")->isChecked());
                            EXPECT_EQ(ShopColumn(form, "SHOW"), (QStringList{"0", "1"}));
                            EXPECT_EQ(ShopColumn(form, "SPRICE"), (QStringList{"0", "10.13"}));
                            // btnSelAll sets SHOW 1 on every row and btnUnSel sets it to 0. The
                            // last click leaves every row at 1 for the save.
                            Click(form, "btnSelAll");
                            EXPECT_EQ(ShopColumn(form, "SHOW"), (QStringList{"1", "1"}));
                            Click(form, "btnUnSel");
                            EXPECT_EQ(ShopColumn(form, "SHOW"), (QStringList{"0", "0"}));
                            Click(form, "btnSelAll");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    // Worked: s2's row is gone, -1 now has SHOW 1, and s1 keeps its price.
    EXPECT_EQ(StoredShops(id), (QStringList{"-1:1:0:0", "s1:1:1:10.13"}));
}

// 兑换积分 is a whole number of points: what its column cannot hold is
// refused aloud as it is typed and the box goes back; 50 points save.
TEST_F(GoodsFormTest, ExchangePointsRefuseWhatTheColumnCannotHoldAndFiftySave)
{
    // Whole numbers from 0 to kMostCount. The expected warning texts are built from this same
    // rule, so they follow its wording.
    const NumberRule points = NumberRule::Whole(0, WholeNumberEdit::kMostCount);
    EXPECT_EQ(EditGoods("",
                        [&points](QWidget *form) {
                            Type(form, "edtCODE", "g5");
                            Type(form, "edtNAME", "毛巾");
                            const struct {
                                const char *keys;
                                NumberRefusal why;
                                const char *left;
                            } refused[] = {{"5.5", NumberRefusal::DecimalPoint, "5"},
                                           {"-3", NumberRefusal::Negative, "5"},
                                           {"1e3", NumberRefusal::NotADigit, "1"},
                                           {"1234567890123456789", NumberRefusal::OutOfRange, "1"}};
                            // Each entry is typed into edtDHJF in turn. Exactly one warning must
                            // be shown, and the box must then hold the listed text.
                            for (const auto &c : refused) {
                                SCOPED_TRACE(c.keys);
                                // Collects every warning shown while the keys are typed.
                                const QStringList warnings = WarningsWhile([&] { KeyIn(form, "edtDHJF", c.keys); });
                                EXPECT_EQ(warnings, QStringList{NumberRefusalText(c.why, points)});
                                EXPECT_EQ(Text(form, "edtDHJF"), c.left);
                            }
                            // 50 is within the rule and is stored as is.
                            KeyIn(form, "edtDHJF", "50");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    EXPECT_EQ(Scalar("select DHJF from T_L_GOODS where CODE='g5'"), "50");
}

// The prices keep the fen their column keeps and are never negative: a third
// decimal and a minus are refused aloud as they are typed, the most a money
// column keeps to the fen is saved and read back whole, and full-width
// digits with the commas of thousands read as the number they are.
TEST_F(GoodsFormTest, PricesTakeTheFenTheirColumnKeepsAndNoMinus)
{
    // The rule the four price boxes are expected to follow; the expected refusal texts are built
    // from it.
    const NumberRule price = NumberRule::Money(false);
    EXPECT_EQ(
        EditGoods(
            "",
            [&price](QWidget *form) {
                Type(form, "edtCODE", "g6");
                Type(form, "edtNAME", "水杯");
                const struct {
                    const char *box;
                    const char *keys;
                    NumberRefusal why;
                    const char *left;
                } typed[] = {{"edtSPRICE", "0.005", NumberRefusal::TooManyDecimals, "0"},
                             {"edtTEJIA", "0.001", NumberRefusal::TooManyDecimals, "0"},
                             {"edtCPRICE", "-3", NumberRefusal::Negative, ""},
                             {"edtPPRICE", "10000000000000", NumberRefusal::OutOfRange, ""},
                             {"edtPPRICE", "9999999999999.99", NumberRefusal::None, "9999999999999.99"},
                             {"edtSPRICE", "１,２３４．５", NumberRefusal::None, "1234.5"}};
                // Worked: 0.005 and 0.001 have a third decimal; 10000000000000 has one whole digit
                // more than 9999999999999.99, which is accepted; full-width digits with a
                // thousands comma read as 1234.5.
                for (const auto &c : typed) {
                    SCOPED_TRACE(c.keys);
                    const QStringList warnings = WarningsWhile([&] { KeyIn(form, c.box, QString::fromUtf8(c.keys)); });
                    EXPECT_EQ(warnings, c.why == NumberRefusal::None ? QStringList()
                                                                     : QStringList{NumberRefusalText(c.why, price)});
                    // The line shows the value as typed or, once left, as stored.
                    EXPECT_EQ(PlainNumberText(Text(form, c.box)).toDouble(), QString::fromUtf8(c.left).toDouble());
                }
                EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
            }),
        1);
    // SPRICE keeps its last accepted entry, 1234.5. TEJIA and CPRICE were never accepted, so
    // isnull turns their stored values into 0.
    EXPECT_EQ(Scalar("select cast(SPRICE as nvarchar(40)) + '/' + cast(PPRICE as nvarchar(40)) + '/' + "
                     "cast(isnull(TEJIA,0) as nvarchar(40)) + '/' + cast(isnull(CPRICE,0) as nvarchar(40)) "
                     "from T_L_GOODS where CODE='g6'"),
              "1234.5/9999999999999.99/0/0");
}

TEST_F(GoodsFormTest, AFailingShopBatchStoresNeitherRecordNorRowsAndKeepsTheFormOpen)
{
    // The trigger aborts every insert into T_L_GOODS_SHOP, so the goods row written in the same
    // save must be undone too.
    MainConn->Direct().executeNative("create trigger REFUSE_GOODS_SHOP before insert on T_L_GOODS_SHOP "
                                     "begin select raise(abort, 'shop rows refused'); end");
    EXPECT_EQ(EditGoods("",
                        [this](QWidget *form) {
                            Type(form, "edtCODE", "g1");
                            Type(form, "edtNAME", "洗发");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "数据保存失败，请联系管理员");
                            EXPECT_TRUE(form->isVisible());
                            EXPECT_EQ(Text(form, "edtNAME"), "洗发");
                            // Counted while the form is open, straight after the failed save.
                            EXPECT_EQ(Count("select count(*) from T_L_GOODS")
                                          + Count("select count(*) from T_L_GOODS_SHOP"),
                                      0);
                            // Once the trigger is dropped, the same open form saves successfully,
                            // so a failed save leaves it ready to try again.
                            MainConn->Direct().executeNative("drop trigger REFUSE_GOODS_SHOP");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    EXPECT_EQ(Count("select count(*) from T_L_GOODS"), 1);
    // Three shop rows, one each for -1, s1 and s2.
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_SHOP"), 3);
}

TEST_F(GoodsFormTest, AFailedReadOfTheShopRowsLeavesTheStoredRowsAsTheyAre)
{
    StoreGoods("g1");
    // Reading every column of a shop row now fails; writing still works.
    MainConn->Direct().executeNative(
        "alter table T_L_GOODS_SHOP add column BROKEN integer as (abs(-9223372036854775807 - 1)) virtual");
    // With the shop rows unreadable, the grid loads empty, yet the save must leave the stored s1
    // row untouched.
    EXPECT_EQ(EditGoods("g1",
                        [](QWidget *form) {
                            EXPECT_EQ(Shops(form)->RecordCount(), 0);
                            Type(form, "edtNAME", "新品");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    EXPECT_EQ(Scalar("select NAME from T_L_GOODS where ID='g1'"), "新品");
    EXPECT_EQ(StoredShops("g1"), QStringList{"s1:1:1:5"});
}

TEST_F(GoodsFormTest, SaveAndNewWritesTheRowsAndGivesTheNextRecordAnEmptyGridAndTheNextCode)
{
    // Generated codes come from the fixed clock followed by a running number, ending in 0001 for
    // the first record and 0002 for the next.
    AccOpt.Insert("GOODSCODE", 1);
    QString firstId;
    EditGoods("", [&firstId](QWidget *form) {
        EXPECT_EQ(Text(form, "edtCODE"), "202605310001");
        // The new record's ID is read from the form's dataset before saving, so its shop rows can
        // be checked afterwards.
        firstId = static_cast<TfrmBaseEdit *>(form)->pData->GetDS()->FieldByName("ID").AsString();
        Type(form, "edtNAME", "甲品");
        SetShop(form, "s2", "SHOW", 1);
        // Save-and-new shows no message and readies the form for the next record.
        EXPECT_EQ(ClickAndAnswer(form, "mnuSaveNew"), "");
        EXPECT_EQ(Text(form, "edtCODE"), "202605310002");
        const QString nextId = static_cast<TfrmBaseEdit *>(form)->pData->GetDS()->FieldByName("ID").AsString();
        EXPECT_NE(nextId, firstId);
        // The next record gets fresh shop rows carrying its own ID with SHOW empty, not the first
        // record's rows.
        EXPECT_EQ(ShopColumn(form, "SHOW"), (QStringList{"", "", ""}));
        EXPECT_EQ(ShopColumn(form, "T_L_GOODS_ID"), (QStringList{nextId, nextId, nextId}));
    });
    // The first record's rows were written with s2 showing.
    EXPECT_EQ(StoredShops(firstId), (QStringList{"-1:0:0:0", "s1:0:0:0", "s2:1:0:0"}));
    EditGoods(firstId, [](QWidget *form) { EXPECT_EQ(Text(form, "edtCODE"), "202605310001"); });
}

TEST_F(GoodsFormTest, OfTwoFormsGivenTheSameCodeOnlyTheFirstIsStored)
{
    AccOpt.Insert("GOODSCODE", 1);
    Param.Insert("ModName", "T_L_GOODS");
    Param.Insert("SelID", "");
    // Each form is made straight from the registry and shown without a modal loop, so all three
    // are open at once. None has saved yet, so all three get the same generated code.
    const auto open = [](const QString &name) {
        std::unique_ptr<QDialog> form(FormRegistry::Find("TfrmF_T_L_GOODS").create(nullptr));
        form->show();
        EXPECT_EQ(Text(form.get(), "edtCODE"), "202605310001");
        Type(form.get(), "edtNAME", name);
        return form;
    };
    auto first = open("甲品");
    auto second = open("乙品");
    auto third = open("丙品");
    EXPECT_EQ(ClickAndAnswer(first.get(), "btnOK"), "恭喜，数据保存成功");
    // The dictionary marks CODE as not to repeat, so the second form is refused before it writes
    // anything.
    EXPECT_EQ(ClickAndAnswer(second.get(), "btnOK"), "“商品编号”不允许重复！");
    // When the check passes (both saved at once), the index refuses the second.
    Run("update T_DD_COL_TABLE set ISNOTREPEAT=0 where MOD='T_L_GOODS' and COL='CODE'");
    // The form reads the changed dictionary only after the caches are refreshed.
    RefreshDictCaches();
    EXPECT_EQ(ClickAndAnswer(third.get(), "btnOK"), "数据保存失败，请联系管理员");
    // Only the first form's goods and its three shop rows are stored.
    EXPECT_EQ(Count("select count(*) from T_L_GOODS where CODE='202605310001'"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_SHOP"), 3);
}

TEST_F(GoodsFormTest, ThePrivilegesHideTheShopTabOrLockItsSettings)
{
    // g1 starts with a row for s1 only.
    StoreGoods("g1");
    const struct {
        const char *who;
        QString id;
        QStringList privileges;
        bool tabShown, mayChange;
    } cases[] = {
        {"no privilege", "7", {}, false, false},
        {"sees only", "8", {"T_L_GOODS_SEESHOPPRI"}, true, false},
        {"sees and changes", "9", {"T_L_GOODS_SEESHOPPRI", "T_L_GOODS_CONTROLSHOPPRI"}, true, true},
        {"administrator", "-1", {}, true, true},
    };
    for (const auto &c : cases) {
        // User ID -1 is set directly, without logging in with privileges.
        if (c.id != "-1")
            LogInAs(c.id, c.privileges);
        else
            AppInfo.Insert("UserID", "-1");
        EXPECT_EQ(EditGoods("g1",
                            [&c](QWidget *form) {
                                auto *pages = Find<QTabWidget>(form, "pgcMain");
                                EXPECT_EQ(pages->isTabVisible(1), c.tabShown) << c.who;
                                EXPECT_EQ(Find<GridView>(form, "grdShop")->isEnabled(), c.mayChange) << c.who;
                                EXPECT_EQ(Find<QGroupBox>(form, "grpShop")->isEnabled(), c.mayChange) << c.who;
                                EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                            }),
                  1);
        // Whatever the user may see or change, the save writes the missing rows for -1 and s2 and
        // keeps s1's settings.
        EXPECT_EQ(StoredShops("g1"), (QStringList{"-1:0:0:0", "s1:1:1:5", "s2:0:0:0"})) << c.who;
    }
    // With both privileges removed from T_L_PRI, user 7, who holds neither, sees the tab and can
    // change the grid.
    Run("delete from T_L_PRI where PRI in ('T_L_GOODS_SEESHOPPRI', 'T_L_GOODS_CONTROLSHOPPRI')");
    AppInfo.Insert("UserID", "7");
    EditGoods("g1", [](QWidget *form) {
        EXPECT_TRUE(Find<QTabWidget>(form, "pgcMain")->isTabVisible(1));
        EXPECT_TRUE(Find<GridView>(form, "grdShop")->isEnabled());
    });
}

TEST_F(GoodsFormTest, TheTimedItemFormBindsItsFixedControlsByName)
{
    EXPECT_EQ(Edit("TfrmF_T_L_GOODS_JS", "T_L_GOODS_JS", "",
                   [](QWidget *form) {
                       EXPECT_EQ(form->windowTitle(), "计时项目--新增");
                       EXPECT_EQ(Find<QGroupBox>(form, "grpCost")->title(), "计费方式");
                       // Both unit boxes hold the same three fixed units and take no typed text.
                       for (const char *name : {"cbxUNIT1", "cbxUNIT2"}) {
                           auto *units = Find<QComboBox>(form, name);
                           EXPECT_EQ(units->count(), 3);
                           EXPECT_EQ((QStringList{units->itemText(0), units->itemText(1), units->itemText(2)}),
                                     (QStringList{"分钟", "小时", "天"}));
                           EXPECT_FALSE(units->isEditable());
                       }
                       // The second unit starts with nothing chosen.
                       EXPECT_EQ(Find<QComboBox>(form, "cbxUNIT2")->currentIndex(), -1);
                       Type(form, "edtCODE", "J1");
                       Type(form, "edtNAME", "台球");
                       Type(form, "edtLEN1", "30");
                       auto *first = Find<QComboBox>(form, "cbxUNIT1");
                       first->setCurrentIndex(1);
                       // setCurrentIndex does not emit activated, which Qt sends only on user
                       // choice, so the signal is raised by hand for the form to take the unit.
                       emit first->activated(1);
                       Type(form, "edtCOST1", "20.01");
                       Type(form, "edtTOPAMT", "100");
                       Click(form, "chkISSTOP");
                       Shot(form, "goods-timed.png");
                       EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                   }),
              1);
    // UNIT1 is stored as the chosen unit's text, not its index.
    EXPECT_EQ(
        Scalar("select CODE + ',' + NAME + ',' + cast(LEN1 as nvarchar(9)) + ',' + UNIT1 + ',' + "
               "cast(COST1 as nvarchar(20)) + ',' + cast(TOPAMT as nvarchar(20)) + ',' + cast(ISSTOP as nvarchar(9)) "
               "from T_L_GOODS_JS"),
        "J1,台球,30,小时,20.01,100,1");
}

// The category is picked in its tree, shown when the item is opened again
// and named in the goods list's column.
TEST_F(GoodsFormTest, TheCategoryPickedIsShownInTheEditorAndTheList)
{
    // Two categories under parent -1. The lookup data is refreshed so the editor's picker sees
    // them.
    Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '01', N'Tea'), ('t2', '-1', '02', "
        "N'咖啡')");
    RefreshAllLookupData();
    EXPECT_EQ(EditGoods("",
                        [](QWidget *form) {
                            Type(form, "edtCODE", "G101");
                            Type(form, "edtNAME", "红茶");
                            auto *category = Find<TMycxDBLookupEdit>(form, "edtT_L_GOODSTYPE_ID");
                            // Answers the tree dialog that the lookup's button opens by selecting
                            // t1 and confirming.
                            ModalAnswer pick([](QWidget *dialog) {
                                ASSERT_TRUE(Find<TreeList>(dialog, "lstTree")->Data()->Locate("ID", {"t1"}));
                                Click(dialog, "btnOK");
                            });
                            category->Button()->click();
                            EXPECT_TRUE(pick.answered());
                            // The lookup shows the category's name, not its ID.
                            EXPECT_EQ(category->currentText(), "Tea");
                            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                        }),
              1);
    const QString id = Param.GetString("SelID");
    EXPECT_EQ(Scalar("select T_L_GOODSTYPE_ID from T_L_GOODS where ID='" + id + "'"), "t1");
    EditGoods(id, [](QWidget *form) {
        EXPECT_EQ(Find<TMycxDBLookupEdit>(form, "edtT_L_GOODSTYPE_ID")->currentText(), "Tea");
    });

    // In the goods list, the category name column shows Tea on the new record's row.
    const std::unique_ptr<TfrmBaseList> list = OpenModuleForm<TfrmBaseList>("T_L_GOODS");
    GridView *grid = Find<GridView>(list.get(), "grdData");
    const int column = grid->Layout().FindColumn("T_L_GOODSTYPE_ID_T_L_GOODSTYPE_NAME");
    ASSERT_GE(column, 0);
    ASSERT_TRUE(list->pData->GetDS()->Locate("ID", {id}));
    // RecNo counts from 1, so one is taken off to get the grid row.
    EXPECT_EQ(grid->DisplayText(list->pData->GetDS()->RecNo() - 1, column), "Tea");
}
