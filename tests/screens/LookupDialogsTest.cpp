// The three lookup dialogs on a fresh shop database, driven through the
// lookup protocol as a caller and an operator would.
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "platform/ui/TreeList.h"
#include "screens/LookupQueries.h"
#include "screens/forms/BEFindList.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LookupDialogsTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // An empty ShopPri places no shop restriction, so every shop row is listed. The operator
        // test sets its own list, and TearDown empties it again.
        AppInfo.Insert("ShopPri", QString());
        // Together with the base's shop these make three rows, listed as 总店, 东城店, 西城店. The
        // single-pick and count checks below rely on that order and number.
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东城店'), ('s3', '003', N'西城店')");
    }

    // Opens the dialog for the module with the protocol's keys and lets
    // operate act on it; the dialog's ModalResult.
    static int Open(const QString &className, const QString &module, const std::function<void(QWidget *)> &operate,
                    const QString &selId = {})
    {
        // Param is the shared key store the dialog reads when it opens and writes back when it
        // closes. SelID picks the row it starts on, and SelName is emptied so that a name left
        // over from an earlier call cannot pass a check.
        Param.Insert("SelModName", module);
        Param.Insert("SelFormTop", 100);
        Param.Insert("SelFormLeft", 100);
        Param.Insert("SelID", selId);
        Param.Insert("SelName", QString());
        // The answerer runs operate on the dialog once it is shown modally. If operate left it
        // open, the dialog is rejected so that ShowFormModal returns instead of blocking the test.
        ModalAnswer dialog([operate](QWidget *form) {
            operate(form);
            if (form->isVisible())
                static_cast<QDialog *>(form)->reject();
        });
        ShowFormModal(className);
        // Fails the test when no modal dialog came up to be answered.
        EXPECT_TRUE(dialog.answered());
        // The result travels back through Param. OK gives 1, and a reject after a warning left the
        // dialog open gives 2, as in the unknown-module case.
        return Param.GetInteger("ModalResult");
    }

    void TearDown() override
    {
        // Clears the shop restriction and sets UserID back to -1, so that an operator set by one
        // test does not carry into the next.
        AppInfo.Insert("ShopPri", QString());
        AppInfo.Insert("UserID", "-1");
        ScreensDatabaseTest::TearDown();
    }

    // The grid's DataSet holds the dialog's rows. Its current record is the row that OK returns.
    static DataSet *Rows(QWidget *form) { return Find<GridView>(form, "grdData")->Data(); }

    static QStringList Names(QWidget *form)
    {
        // Reads NAME in record order, not in the grid's visual order, so moved columns or rows do
        // not change the result.
        QStringList names;
        DataSet *rows = Rows(form);
        for (int row = 0; row < rows->RecordCount(); ++row)
            names << rows->ValueAt(row, rows->FindField("NAME")).toString();
        return names;
    }

    // Clicks OK and gives the text of the warning it shows, if any.
    static QString ClickOk(QWidget *form)
    {
        // Shared with the answer callback, so the text it records can still be read here after the
        // click returns.
        auto text = std::make_shared<QString>();
        // Waits up to 1000 for a message box. When one shows, its text is kept and the box is
        // accepted so that the dialog's handler goes on.
        ModalAnswer box(
            [text](QWidget *w) {
                *text = MessageBoxText(w);
                static_cast<QDialog *>(w)->accept();
            },
            1000);
        Click(form, "btnOK");
        // Stops waiting. When OK raised no box, the text stays empty, which is what a successful
        // pick returns.
        box.Stop();
        return *text;
    }
};

}   // namespace

TEST_F(LookupDialogsTest, SinglePickGivesTheChosenRowAndStartsOnSelId)
{
    // Opening with SelID s2 makes 东城店 the current row, so a bare OK returns it with result 1 and
    // no warning.
    EXPECT_EQ(Open(
                  "TfrmBEFindList", "T_L_SHOP",
                  [](QWidget *form) {
                      EXPECT_EQ(form->size(), QSize(560, 358));
                      EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
                      EXPECT_EQ(Names(form), (QStringList{"总店", "东城店", "西城店"}));
                      EXPECT_EQ(Rows(form)->FieldByName("ID").AsString(), "s2");
                      EXPECT_FALSE(Find<QWidget>(form, "btnNew")->isVisible());
                      EXPECT_EQ(ClickOk(form), "");
                  },
                  "s2"),
              1);
    EXPECT_EQ(Param.GetString("SelID"), "s2");
    EXPECT_EQ(Param.GetString("SelName"), "东城店");
    // bClear stays false because the clear box was never ticked.
    EXPECT_FALSE(Param.GetBool("bClear"));
}

// The member's level "…": its lookup shows the levels' code and name under
// their headers, also while no level exists yet.
TEST_F(LookupDialogsTest, TheLevelLookupShowsCodeAndNameHeadersWithOrWithoutLevels)
{
    // Collects the captions of the visible columns in visual order. Each visual position is mapped
    // to its logical section before the hidden check, so moved columns are read correctly.
    const auto shownHeaders = [](QWidget *form) {
        QTableView *table = Find<GridView>(form, "grdData")->Table();
        QStringList headers;
        for (int visual = 0; visual < table->horizontalHeader()->count(); ++visual) {
            const int section = table->horizontalHeader()->logicalIndex(visual);
            if (!table->isColumnHidden(section))
                headers << table->model()->headerData(section, Qt::Horizontal).toString();
        }
        return headers;
    };
    // Runs first with the level table empty, then after one level is inserted. Both passes must
    // show the same two headers.
    for (const bool withLevel : {false, true}) {
        SCOPED_TRACE(withLevel);
        if (withLevel)
            Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, DISCRATE) values('v1', '01', N'金卡', 0.9)");
        Open("TfrmBEFindList", "T_L_CLIENTLEVEL", [&](QWidget *form) {
            EXPECT_EQ(shownHeaders(form), (QStringList{"编号", "名称"}));
            EXPECT_EQ(Names(form), withLevel ? QStringList{"金卡"} : QStringList{});
        });
    }
}

TEST_F(LookupDialogsTest, TheQuickFindMatchesPartsLiterally)
{
    // The underscore is a single-character wildcard in SQL LIKE, so this row shows whether the
    // quick find escapes it.
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s4', '004', N'东_店')");
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) {
        EXPECT_TRUE(Find<QWidget>(form, "pnlTop")->isVisible());
        SetText(form, "edtNAME", "东");
        Click(form, "btnFind");
        // 东 is matched as a substring, so both names that contain it are listed in record order.
        EXPECT_EQ(Names(form), (QStringList{"东城店", "东_店"}));
        SetText(form, "edtNAME", "_");
        Click(form, "btnFind");
        // If _ acted as a wildcard, all four shops would match. Only the name that literally holds
        // _ does.
        EXPECT_EQ(Names(form), QStringList{"东_店"});
        // Text with a quote is searched for as plain text. No name contains it, so the list is
        // empty.
        SetText(form, "edtNAME", "' or 1=1 --");
        Click(form, "btnFind");
        EXPECT_TRUE(Names(form).isEmpty());
    });
}

TEST_F(LookupDialogsTest, AnOperatorSeesItsShopsUnlessNotFilterForThatOneCall)
{
    AppInfo.Insert("UserID", "e1");
    // ShopPri holds a parenthesised list of shop IDs, which here limits this operator to s3.
    AppInfo.Insert("ShopPri", "('s3')");
    // NotFilter and HideClear last for one call only. The dialog resets both to 0, which the
    // checks after the first open confirm.
    Param.Insert("NotFilter", 1);
    Param.Insert("HideClear", 1);
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) {
        // NotFilter lifts the restriction, so all three shops show and the clear box is hidden.
        EXPECT_EQ(Names(form).size(), 3);
        EXPECT_FALSE(Find<QCheckBox>(form, "chkClear")->isVisible());
    });
    EXPECT_EQ(Param.GetInteger("NotFilter"), 0);
    EXPECT_EQ(Param.GetInteger("HideClear"), 0);
    // On the second open, without NotFilter, only s3's shop shows and the clear box is back.
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) {
        EXPECT_EQ(Names(form), QStringList{"西城店"});
        EXPECT_TRUE(Find<QCheckBox>(form, "chkClear")->isVisible());
        Click(form, "btnFind");   // a find keeps the restriction
        EXPECT_EQ(Names(form), QStringList{"西城店"});
    });
    // An AddSQL lasts one call too and is still restricted to the shops.
    Param.Insert("AddSQL", "select * from T_L_SHOP");
    // Even the caller's own query is narrowed to s3.
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) { EXPECT_EQ(Names(form), QStringList{"西城店"}); });
    // AddSQL is emptied once used, so the next open runs the plain query, which is still
    // restricted to one row.
    EXPECT_EQ(Param.GetString("AddSQL"), "");
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) { EXPECT_EQ(Names(form).size(), 1); });
}

TEST_F(LookupDialogsTest, ClearOnAnEmptyDialogAndTheWarningWithoutIt)
{
    // The where 1=2 query returns no rows, so the dialog opens with an empty list.
    Param.Insert("AddSQL", "select * from T_L_SHOP where 1=2");
    EXPECT_EQ(Open("TfrmBEFindList", "T_L_SHOP",
                   [](QWidget *form) {
                       // OK on an empty list warns and keeps the dialog open instead of returning.
                       EXPECT_EQ(ClickOk(form), "没有数据可供选择！");
                       EXPECT_TRUE(form->isVisible());
                       // Ticking clear lets OK close even with no row. It returns 1 and sets
                       // bClear.
                       Find<QCheckBox>(form, "chkClear")->setChecked(true);
                       EXPECT_EQ(ClickOk(form), "");
                   }),
              1);
    EXPECT_TRUE(Param.GetBool("bClear"));
    // A module the catalogue does not know queries nothing.
    EXPECT_EQ(Open("TfrmBEFindList", "T_L_SHOP;drop table T_L_SHOP",
                   [](QWidget *form) {
                       // The module name is not run as SQL, so the dataset is never opened.
                       EXPECT_FALSE(Rows(form)->Active());
                       EXPECT_EQ(ClickOk(form), "没有数据可供选择！");
                   }),
              2);
    // The table is unchanged, still holding its three rows.
    EXPECT_EQ(Count("select count(*) from T_L_SHOP"), 3);
}

TEST_F(LookupDialogsTest, MultiplePickJoinsTheTickedRows)
{
    // Makes both names 14 characters long. Joined with 总店, that is 2+1+14+1 = 18 characters before
    // the third name, and the expected SelName carries only 12 of its 14, for 30 characters,
    // followed by ……
    Run("update T_L_SHOP set NAME=N'一二三四五六七八九十一二三四' where ID in ('s2', 's3')");
    EXPECT_EQ(Open("TfrmBEFindList_Muti", "T_L_SHOP",
                   [](QWidget *form) {
                       // Ticks every row before OK.
                       form->findChild<QAction *>("mnuAllSel")->trigger();
                       EXPECT_EQ(ClickOk(form), "");
                   }),
              1);
    // IDs are joined with commas in record order, starting with the base shop -1.
    EXPECT_EQ(Param.GetString("SelID"), "-1,s2,s3");
    EXPECT_EQ(Param.GetString("SelName"), "总店,一二三四五六七八九十一二三四,一二三四五六七八九十一二……");
    Open("TfrmBEFindList_Muti", "T_L_SHOP", [](QWidget *form) {
        form->findChild<QAction *>("mnuAllSel")->trigger();
        // Ticks all, triggers mnuN1, then double-clicks row 1. The check after this open expects
        // SelID to hold s2 alone.
        form->findChild<QAction *>("mnuN1")->trigger();
        auto *table = Find<GridView>(form, "grdData")->Table();
        table->setCurrentIndex(table->model()->index(1, 1));
        emit table->doubleClicked(table->currentIndex());
        ClickOk(form);
    });
    EXPECT_EQ(Param.GetString("SelID"), "s2");
}

TEST_F(LookupDialogsTest, TreePickGivesTheQuotedSubtree)
{
    // The tree reads ID and PID. Root rows carry PID -1.
    MainConn->Direct().executeNative(
        "CREATE TABLE T_X_AREA (ID NVARCHAR(50) PRIMARY KEY, PID NVARCHAR(50), CODE NVARCHAR(50), NAME NVARCHAR(50))");
    // a has children b and c. d is a separate root, so it must not appear in a's subtree.
    Run("insert into T_X_AREA values('a', '-1', '1', N'华东'), ('b', 'a', '11', N'上海'), ('c', 'a', '12', N'杭州'), "
        "('d', '-1', '2', N'华北')");
    // Set so that the check after the open confirms the tree dialog also resets it to 0.
    Param.Insert("HideClear", 1);
    EXPECT_EQ(Open(
                  "TfrmBEFindTree", "T_X_AREA",
                  [](QWidget *form) {
                      EXPECT_EQ(form->size(), QSize(392, 266));
                      // SelID a makes a the tree's current node when the dialog opens.
                      EXPECT_EQ(Find<TreeList>(form, "lstTree")->Data()->FieldByName("ID").AsString(), "a");
                      Click(form, "btnOK");
                  },
                  "a"),
              1);
    EXPECT_EQ(Param.GetString("SelID"), "a");
    EXPECT_EQ(Param.GetString("SelName"), "华东");
    // SelIDs lists the chosen node and all its descendants, each in single quotes and joined by
    // commas. d, which is not under a, is left out.
    EXPECT_EQ(Param.GetString("SelIDs"), "'a','b','c'");
    EXPECT_EQ(Param.GetInteger("HideClear"), 0);
}

TEST(LookupEdit, ShowsTheNameOfTheKeyWithASquareButtonAndTakesNoTyping)
{
    DataSet shops;
    QString error;
    ASSERT_TRUE(shops.Load({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"-1", "总店"}, {"s2", "东城店"}},
                           error));
    DataSet employee;
    // The key is upper-case S2 while the list holds s2. The edit still shows 东城店, so the key match
    // ignores case.
    ASSERT_TRUE(employee.Load({{"T_L_SHOP_ID", FieldType::String}}, {{"S2"}}, error));
    TMycxDBLookupEdit edit;
    edit.setObjectName("edtT_L_SHOP_ID");
    edit.SetListSource(&shops);
    edit.SetDataSource(&employee);
    edit.SetDataField("T_L_SHOP_ID");
    edit.SetHint("T_L_SHOP");
    edit.resize(150, 20);
    edit.show();
    EXPECT_EQ(edit.currentText(), "东城店");
    EXPECT_EQ(edit.GetHint(), "T_L_SHOP");
    EXPECT_EQ(edit.Button()->toolTip(), "");
    EXPECT_EQ(edit.Button()->text(), "…");
    EXPECT_TRUE(edit.Button()->font().bold());
    // The button is a square whose side is the height minus 2, set 1 in from the top and right
    // edges. At 20 high it is 18 wide at x = 150-18-1.
    EXPECT_EQ(edit.Button()->geometry(), QRect(150 - 18 - 1, 1, 18, 18));
    edit.resize(200, 30);
    // Resizing recomputes the button, so at 30 high it becomes 28 square.
    EXPECT_EQ(edit.Button()->geometry(), QRect(200 - 28 - 1, 1, 28, 28));

    // Typing and the Down key change neither the bound field nor the shown text.
    QTest::keyClicks(&edit, "x");
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(employee.FieldByName("T_L_SHOP_ID").AsString(), "S2");
    EXPECT_EQ(edit.currentText(), "东城店");

    TMycxDBLookupEdit *clicked = nullptr;
    // ButtonClicked carries the edit itself, so one handler can serve several edits.
    QObject::connect(&edit, &TMycxDBLookupEdit::ButtonClicked, [&](TMycxDBLookupEdit *sender) { clicked = sender; });
    edit.Button()->click();
    EXPECT_EQ(clicked, &edit);
    employee.Edit();
    // Changing the bound field in the data set updates the shown name with no call on the edit.
    employee.FieldByName("T_L_SHOP_ID").SetValue("-1");
    EXPECT_EQ(edit.currentText(), "总店");
}

TEST_F(LookupDialogsTest, F5SavesOnlyTheLookupsColumnsAndPanelsMoveTheDialog)
{
    Open("TfrmBEFindList", "T_L_SHOP", [](QWidget *form) {
        auto *grid = Find<GridView>(form, "grdData");
        QHeaderView *header = grid->Table()->horizontalHeader();
        // Moves NAME in front of CODE and then saves the layout with F5.
        const int code = grid->Layout().FindColumn("CODE");
        const int name = grid->Layout().FindColumn("NAME");
        header->moveSection(header->visualIndex(name), header->visualIndex(code));
        QTest::keyClick(grid->Table(), Qt::Key_F5);

        const QPoint before = form->pos();
        QWidget *panel = Find<QWidget>(form, "pnl1");
        // Dragging the panel pnl1 by (30,20) must move the whole dialog by the same offset.
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
        // A move event with the left button held, sent directly to the panel as the drag step
        // between press and release.
        QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), panel->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(35, 25));
        EXPECT_EQ(form->pos(), before + QPoint(30, 20));

        // Enter on the grid accepts the located row s3, with the same result 1 as OK.
        Rows(form)->Locate("ID", {"s3"});
        QTest::keyClick(grid->Table(), Qt::Key_Return);   // Enter accepts
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("SelID"), "s3");
    // After the swap NAME holds the lower SEQ, 20, and CODE holds 30.
    EXPECT_EQ(Count("select SEQ from T_L_STYLE where MOD='T_L_SHOP' and COL='NAME'"), 20);
    EXPECT_EQ(Count("select SEQ from T_L_STYLE where MOD='T_L_SHOP' and COL='CODE'"), 30);
    // Both saved columns keep FINDFIELD=1.
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='T_L_SHOP' and COL in ('CODE', 'NAME') and FINDFIELD=1"),
              2);
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='T_L_SHOP' and HIDE=0"), 6);
    // A column that does not belong to the lookup's grid keeps its SEQ of 40.
    EXPECT_EQ(Count("select SEQ from T_L_STYLE where MOD='T_L_SHOP' and COL='ADDRESS'"), 40);
}

TEST(LookupStyles, TheShownColumnsShareTheirOwnOrder)
{
    // NOSTYLE has no style row and is skipped. The stored SEQs of the shown styled columns, CODE
    // 20 and NAME 30, are handed out in ascending order along the shown order, so NAME takes 20
    // and CODE takes 30, each with its shown width. TEL is not shown and is left alone.
    EXPECT_EQ(LookupStyleBatch("T_L_SHOP", {{"NAME", 120}, {"NOSTYLE", 50}, {"CODE", 80}},
                               {{"CODE", 20}, {"NAME", 30}, {"TEL", 25}}),
              " update T_L_STYLE set WIDTH=120,SEQ=20 where MOD='T_L_SHOP' and COL='NAME'"
              " update T_L_STYLE set WIDTH=80,SEQ=30 where MOD='T_L_SHOP' and COL='CODE'");
    // A grid with no styled column yields an empty batch.
    EXPECT_EQ(LookupStyleBatch("T_L_SHOP", {{"X", 1}}, {{"CODE", 20}}), "");
}
