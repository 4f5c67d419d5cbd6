// The count goods editor offscreen on a fresh shop database: its checks, its
// rules and shop rows saved in one transaction, its pages and privileges.
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "screens/ScreensDatabaseTest.h"
#include "screens/forms/BaseEdit.h"
#include "stock/CountGoods.h"
#include "support/Shots.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CountGoodsFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Two shops with IDs s1 and s2. With the base data's shop (code 001, stored under shop ID
        // -1), every shop grid below lists three rows. Ordering by T_L_SHOP_ID puts -1 before s1
        // and s2.
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')");
    }

    // Opens the count goods editor for id (empty for a new record) and runs operate on the shown
    // form. If operate leaves the form open, it cancels it so the modal call returns. Returns the
    // ModalResult the form leaves in Param; the tests expect 1 after an OK save.
    static int Edit(const QString &id, const std::function<void(QWidget *)> &operate)
    {
        // The form is picked by its registered class name, and it is told its module and record
        // through Param before it is shown.
        Param.Insert("ModName", "T_L_GOODS_JC");
        Param.Insert("SelID", id);
        ModalAnswer answer([operate](QWidget *w) {
            operate(w);
            if (w->isVisible())
                Click(w, "btnCancel");
        });
        ShowFormModal("TfrmF_T_L_GOODS_JC");
        // If this is false, the modal form never reached operate, so none of operate's checks ran.
        EXPECT_TRUE(answer.answered());
        return Param.GetInteger("ModalResult");
    }

    // Gives the dataset behind a named grid, so tests edit rows as data rather than by clicking
    // cells.
    static DataSet *Grid(QWidget *form, const char *name) { return Find<GridView>(form, name)->Data(); }

    // btnAddRule appends a rule row, and the new row is then put in edit mode and filled. No Post
    // is called here, unlike the shop edits further down.
    static void AddRule(QWidget *form, const QVariant &name, const QVariant &amount, const QVariant &number)
    {
        Click(form, "btnAddRule");
        DataSet *rules = Grid(form, "grdRule");
        rules->Edit();
        rules->FieldByName("NAME").SetValue(name);
        rules->FieldByName("AMT").SetValue(amount);
        rules->FieldByName("NUMBER").SetValue(number);
    }

    // Walks the rows from First to Eof, so it moves the dataset's cursor and leaves it past the
    // last row.
    static QStringList Column(DataSet *rows, const QString &field)
    {
        QStringList values;
        for (rows->First(); !rows->Eof(); rows->Next())
            values << rows->FieldByName(field).AsString();
        return values;
    }

    // The goods, its rules and its shop rows as stored.
    QString Stored()
    {
        // Each row comes back followed by " | ", as the expected strings show, and an empty table
        // adds nothing. The three order by clauses keep the text stable whatever order the rows
        // were written in.
        return RowsText("select CODE, NAME, REMARK, SHOPPRI from T_L_GOODS_JC order by CODE")
               + RowsText("select NAME, AMT, NUMBER from T_L_GOODS_JC_DETAIL order by NAME")
               + RowsText("select T_L_SHOP_ID, SHOW, JF from T_L_GOODS_JC_SHOP order by T_L_SHOP_ID");
    }
};

}   // namespace

TEST_F(CountGoodsFormTest, ANewGoodsIsStoredWithItsRulesAndOneRowPerShop)
{
    EXPECT_EQ(Edit("",
                   [](QWidget *form) {
                       // The title carries the module name and the new-record mode.
                       EXPECT_EQ(form->windowTitle(), "计次商品--新增");
                       // On this form OK has no drop-down menu.
                       EXPECT_EQ(Find<QToolButton>(form, "btnOK")->menu(), nullptr);
                       Type(form, "edtCODE", "XC");
                       Type(form, "edtNAME", "洗车");
                       // A quote character in the remark must come back unchanged in Stored().
                       Type(form, "edtREMARK", "O'Neil");
                       AddRule(form, "10次卡", 100, 10);
                       AddRule(form, "体验", 0, 1);
                       Shot(form, "count-goods-base.png");
                       // btnShop switches pgcMain to the shop page (index 1) and btnBase switches
                       // back to index 0.
                       Click(form, "btnShop");
                       EXPECT_EQ(Find<QTabWidget>(form, "pgcMain")->currentIndex(), 1);
                       EXPECT_EQ(Column(Grid(form, "grdShop"), "CODE"), (QStringList{"001", "101", "102"}));
                       Shot(form, "count-goods-shops.png");
                       Click(form, "btnBase");
                       EXPECT_EQ(Find<QTabWidget>(form, "pgcMain")->currentIndex(), 0);
                       // ClickAndAnswer gives the text of the message shown after the click; here
                       // it is the save-success message.
                       EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                   }),
              1);
    // Worked: the goods row is XC, its name and the remark, with SHOPPRI 0 because the checkbox
    // was never clicked. Then come both rules, then one shop row per listed shop (-1, s1, s2),
    // each with SHOW 0 and JF 0.
    EXPECT_EQ(Stored().toStdString(), "XC 洗车 O'Neil 0 | 10次卡 100 10 | 体验 0 1 | -1 0 0 | s1 0 0 | s2 0 0 | ");
    // The join counts only rules whose MID is the stored goods' ID, so the rules are tied to the
    // new row, not merely present.
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_JC_DETAIL D join T_L_GOODS_JC G on G.ID=D.MID"), 2);
    // The save writes exactly one log row of type 3, naming the operation and the goods name.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION="
                    "N'用户进行了[计次商品--新增]操作，操作的数据为：[洗车]'"),
              1);

    // Only one count goods exists, so this scalar is its ID.
    const QString id = Scalar("select ID from T_L_GOODS_JC");
    EXPECT_EQ(Edit(id,
                   [](QWidget *form) {
                       EXPECT_EQ(Column(Grid(form, "grdRule"), "NAME"), (QStringList{"10次卡", "体验"}));
                       // Moving to the first row makes btnDelRule remove the rule named 10次卡.
                       Grid(form, "grdRule")->First();
                       Click(form, "btnDelRule");
                       // Checking chkSHOPPRI stores SHOPPRI 1, and btnSelAll sets SHOW 1 on every
                       // shop row. Shop s1 is then set back to SHOW 0 with JF 3, giving -1 1 0, s1
                       // 0 3, s2 1 0 below.
                       Click(form, "chkSHOPPRI");
                       Click(form, "btnSelAll");
                       DataSet *shops = Grid(form, "grdShop");
                       // A failing ASSERT here only returns from the lambda; Edit still cancels
                       // the open form.
                       ASSERT_TRUE(shops->Locate("T_L_SHOP_ID", {"s1"}));
                       shops->Edit();
                       shops->FieldByName("JF").SetValue(3);
                       shops->FieldByName("SHOW").SetValue(0);
                       shops->Post();
                       EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                   }),
              1);
    EXPECT_EQ(Stored().toStdString(), "XC 洗车 O'Neil 1 | 体验 0 1 | -1 1 0 | s1 0 3 | s2 1 0 | ");
}

TEST_F(CountGoodsFormTest, RefusesARuleWithoutNameOrWithCountsNotAboveZero)
{
    // Every case uses amount 100. The count -1 meets the same refusal as 0, so the rule is "above
    // zero", not "not zero".
    const struct {
        QVariant name;
        QVariant number;
        const char *refusal;
    } cases[] = {
        {"", 10, "计次规则名称不能为空！"},
        {"rule", 0, "冲入次数不能为0！"},
        {"rule", -1, "冲入次数不能为0！"},
    };
    // Each case opens a fresh new-goods form. A refusal keeps it open, and Edit then cancels it.
    for (const auto &c : cases)
        Edit("", [&c](QWidget *form) {
            Type(form, "edtNAME", "洗车");
            AddRule(form, c.name, 100, c.number);
            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), c.refusal);
            EXPECT_TRUE(form->isVisible());
        });
    // Neither the refusals nor the cancels wrote any row.
    EXPECT_EQ(Stored().toStdString(), "");
}

TEST_F(CountGoodsFormTest, AFailingShopBatchLeavesGoodsRulesAndShopRowsUnchanged)
{
    // Seeds one count goods g1 with one rule and one shop row. Run takes several statements in one
    // string.
    Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'g1', 'old', 5, 1) "
        "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values('g1', 's1', 1, 2)");
    const QString before = Stored();
    // The trigger aborts every insert into T_L_GOODS_JC_SHOP. The save's shop rows therefore fail
    // after the goods and rules are written, and those writes must be undone with them.
    MainConn->Direct().executeNative("create trigger REFUSE_JC_SHOP before insert on T_L_GOODS_JC_SHOP "
                                     "begin select raise(abort, 'shop rows refused'); end");
    Edit("g1", [this, &before](QWidget *form) {
        Type(form, "edtNAME", "新名");
        AddRule(form, "new", 1, 1);
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "数据保存失败，请联系管理员");
        EXPECT_TRUE(form->isVisible());
        // This is checked while the form is still open, so the undo happened at the failed save,
        // not at the later cancel.
        EXPECT_EQ(Stored().toStdString(), before.toStdString());
    });
    // The trigger is dropped before the last check, which shows the cancel wrote nothing either.
    MainConn->Direct().executeNative("drop trigger REFUSE_JC_SHOP");
    EXPECT_EQ(Stored().toStdString(), before.toStdString());
}

TEST_F(CountGoodsFormTest, AFailedReadOfTheShopRowsLeavesTheStoredRowsAsTheyAre)
{
    Run("insert into T_L_GOODS_JC(ID, CODE, NAME, SHOPPRI) values('g1', 'XC', N'洗车', 1) "
        "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values('g1', 's1', 1, 2)");
    // Reading every column of a shop row now fails; writing still works.
    MainConn->Direct().executeNative(
        "alter table T_L_GOODS_JC_SHOP add column BROKEN integer as (abs(-9223372036854775807 - 1)) virtual");
    // In SQLite, abs() of the least 64-bit integer raises an integer-overflow error, so selecting
    // the virtual column fails while inserts do not evaluate it. The form then loads an empty shop
    // grid, and saving the goods must neither delete nor replace the stored row for s1.
    EXPECT_EQ(Edit("g1",
                   [](QWidget *form) {
                       EXPECT_EQ(Grid(form, "grdShop")->RecordCount(), 0);
                       Type(form, "edtNAME", "精洗");
                       EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                   }),
              1);
    EXPECT_EQ(RowsText("select NAME from T_L_GOODS_JC").toStdString(), "精洗 | ");
    // The s1 row keeps SHOW 1 and JF 2 exactly as seeded.
    EXPECT_EQ(RowsText("select T_L_SHOP_ID, SHOW, JF from T_L_GOODS_JC_SHOP").toStdString(), "s1 1 2 | ");
}

TEST_F(CountGoodsFormTest, ThePrivilegesHideTheShopPageOrLockItsSettings)
{
    // Each case gives a user ID, its privileges, whether the shop page shows and whether its
    // settings can be changed.
    const struct {
        QString id;
        QStringList privileges;
        bool pageShown, mayChange;
    } cases[] = {
        {"7", {}, false, false},
        {"8", {"T_L_GOODS_JC_SEESHOPPRI"}, true, false},
        {"9", {"T_L_GOODS_JC_SEESHOPPRI", "T_L_GOODS_JC_CONTROLSHOPPRI"}, true, true},
    };
    // LogInAs switches the user before each form opens; all cases share one database.
    for (const auto &c : cases) {
        LogInAs(c.id, c.privileges);
        Edit("", [&c](QWidget *form) {
            auto *pages = Find<QTabWidget>(form, "pgcMain");
            // Tab 1 is the shop page, and btnShop, which switches to it, must be hidden along with
            // it. isVisibleTo judges this relative to the form.
            EXPECT_EQ(pages->isTabVisible(1), c.pageShown) << c.id.toStdString();
            EXPECT_EQ(Find<QPushButton>(form, "btnShop")->isVisibleTo(form), c.pageShown) << c.id.toStdString();
            // Seeing without the CONTROLSHOPPRI privilege leaves the shop grid and its group
            // disabled.
            EXPECT_EQ(Find<QWidget>(form, "grdShop")->isEnabled(), c.mayChange) << c.id.toStdString();
            EXPECT_EQ(Find<QWidget>(form, "grpShop")->isEnabled(), c.mayChange) << c.id.toStdString();
        });
    }
}

namespace {

class CountPackageFormTest : public CountGoodsFormTest {
protected:
    void SetUp() override
    {
        CountGoodsFormTest::SetUp();
        // Two count goods, g1 and g2, that package lines can pick.
        Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车'), ('g2', 'AM', N'按摩')");
    }

    // Same pattern as Edit, for the package module and its form.
    static int EditPackage(const QString &id, const std::function<void(QWidget *)> &operate)
    {
        Param.Insert("ModName", "T_L_GOODS_JC_TC");
        Param.Insert("SelID", id);
        ModalAnswer answer([operate](QWidget *w) {
            operate(w);
            if (w->isVisible())
                Click(w, "btnCancel");
        });
        ShowFormModal("TfrmF_T_L_GOODS_JC_TC");
        EXPECT_TRUE(answer.answered());
        return Param.GetInteger("ModalResult");
    }

    // Sets the picker to goods (as both ID and text) and the count, then clicks btnAdd. Returns
    // the message shown, which is empty when the line is accepted.
    static QString AddLine(QWidget *form, const QString &goods, int times)
    {
        Find<ButtonEdit>(form, "edtT_L_GOODS_JC")->SetPicked(goods, goods);
        Find<QSpinBox>(form, "edtTIMES")->setValue(times);
        return ClickAndAnswer(form, "btnAdd");
    }

    QString StoredPackages()
    {
        return RowsText("select CODE, NAME, PRICE from T_L_GOODS_JC_TC order by CODE")
               + RowsText("select T_L_GOODS_JC_ID, TIMES from T_L_GOODS_JC_TC_DETAIL order by T_L_GOODS_JC_ID");
    }
};

}   // namespace

TEST_F(CountPackageFormTest, APackageHoldsEachGoodsOnceAndIsSavedWithItsLines)
{
    EXPECT_EQ(EditPackage("",
                          [](QWidget *form) {
                              EXPECT_EQ(form->windowTitle(), "计次套餐--新增");
                              Type(form, "edtCODE", "P1");
                              Type(form, "edtNAME", "套餐");
                              Type(form, "edtPRICE", "150");
                              // Clicking btnAdd with nothing picked is refused.
                              EXPECT_EQ(ClickAndAnswer(form, "btnAdd"), "请选择商品！");
                              // An accepted line clears the picker and resets the count to 1.
                              EXPECT_EQ(AddLine(form, "g1", 5), "");
                              EXPECT_EQ(Find<QSpinBox>(form, "edtTIMES")->value(), 1);
                              EXPECT_EQ(Find<ButtonEdit>(form, "edtT_L_GOODS_JC")->PickedId(), "");
                              // G1 differs from g1 only in case, yet it is refused as already
                              // present. A refused add leaves the picker and the count as entered.
                              EXPECT_EQ(AddLine(form, "G1", 2), "商品已存在！");
                              EXPECT_EQ(Find<ButtonEdit>(form, "edtT_L_GOODS_JC")->PickedId(), "G1");
                              EXPECT_EQ(Find<QSpinBox>(form, "edtTIMES")->value(), 2);
                              EXPECT_EQ(AddLine(form, "g2", 3), "");
                              Shot(form, "count-package.png");
                              EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
                          }),
              1);
    // Worked: the package P1 has price 150, and its lines are stored by goods ID with their
    // counts, g1 5 and g2 3.
    EXPECT_EQ(StoredPackages().toStdString(), "P1 套餐 150 | g1 5 | g2 3 | ");
    // Both lines have their MID set to the stored package.
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_JC_TC_DETAIL D join T_L_GOODS_JC_TC P on P.ID=D.MID"), 2);
    // An empty package may be saved.
    EditPackage("", [](QWidget *form) {
        // Neither a code nor a price is typed; a name alone is enough to save.
        Type(form, "edtNAME", "空");
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，数据保存成功");
    });
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_JC_TC"), 2);
}

TEST_F(CountPackageFormTest, RefusesCountsOfZeroAndAFailingLineLeavesThePackageUnsaved)
{
    // The line's TIMES is set to 0 after it is added. OK then refuses with the same message as a
    // count goods rule.
    EditPackage("", [](QWidget *form) {
        Type(form, "edtNAME", "套餐");
        AddLine(form, "g1", 5);
        DataSet *lines = Find<GridView>(form, "grdDetail")->Data();
        lines->Edit();
        lines->FieldByName("TIMES").SetValue(0);
        lines->Post();
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "冲入次数不能为0！");
    });
    // The trigger aborts every line insert, so the package saved below must fail without keeping
    // its header row.
    MainConn->Direct().executeNative("create trigger REFUSE_TC_LINE before insert on T_L_GOODS_JC_TC_DETAIL "
                                     "begin select raise(abort, 'lines refused'); end");
    EditPackage("", [](QWidget *form) {
        Type(form, "edtNAME", "套餐");
        AddLine(form, "g1", 5);
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "数据保存失败，请联系管理员");
    });
    // Empty: the zero-count package was cancelled and the failing one was undone.
    EXPECT_EQ(StoredPackages().toStdString(), "");
}

// F6 designs the lines' styles and the grid takes them when the design is
// saved; F5 keeps the grid's present widths.
TEST_F(CountPackageFormTest, F6DesignsTheLinesStylesAndF5SavesTheirWidths)
{
    // The design dialog receives this module name through Param, and it is also the MOD key of the
    // saved style rows.
    const QString module = "T_L_GOODS_JC_TC_DETAIL";
    EditPackage("", [&](QWidget *form) {
        AddLine(form, "g1", 5);
        auto *grid = Find<GridView>(form, "grdDetail");
        // The keys belong to the grid: they work while it has the focus.
        const auto press = [form, grid](Qt::Key key) {
            // Focus only reaches a widget in the active window, and it arrives through the event
            // loop, so the helper waits until the table has it before sending the key.
            form->activateWindow();
            grid->Table()->setFocus();
            ASSERT_TRUE(WaitFor([grid] { return QApplication::focusWidget() == grid->Table(); }));
            QTest::keyClick(grid->Table(), key);
        };
        // The column index of TIMES, used for both the caption check and the width change.
        const int times = grid->Layout().FindColumn("TIMES");
        QString designed;
        // Answers the dialog that F6 opens. It records the module the dialog was given, relabels
        // the TIMES row through its NEWLBL field in grid grdM, and saves.
        ModalAnswer design([&](QWidget *dialog) {
            designed = Param.GetString("ModName");
            DataSet *rows = Find<GridView>(dialog, "grdM")->Data();
            ASSERT_TRUE(rows->Locate("COL", {"TIMES"}));
            rows->Edit();
            rows->FieldByName("NEWLBL").SetValue("剩余次数");
            rows->Post();
            EXPECT_EQ(ClickAndAnswer(dialog, "btnOK"), "样式保存成功！");
        });
        press(Qt::Key_F6);
        EXPECT_TRUE(design.answered());
        EXPECT_EQ(designed, module);
        // The grid takes the new caption as soon as the design is saved, while the form is still
        // open.
        EXPECT_EQ(grid->Column(times).caption, "剩余次数");

        // F5 then stores the grid's present widths, including this 222.
        grid->Table()->setColumnWidth(times, 222);
        press(Qt::Key_F5);
    });
    EXPECT_EQ(Scalar("select LBL from T_L_STYLE where MOD='" + module + "' and COL='TIMES'"), "剩余次数");
    // Worked: the visible columns in SEQ order are the goods-name lookup column at width 150, then
    // TIMES at the 222 set above.
    EXPECT_EQ(
        RowsText("select COL, WIDTH from T_L_STYLE where MOD='" + module + "' and HIDE=0 order by SEQ").toStdString(),
        "T_L_GOODS_JC_ID_T_L_GOODS_JC_NAME 150 | TIMES 222 | ");
}
