// The opening screen and its three editors offscreen on a fresh shop
// database: the filters, the row commands, the editors' saves and checks,
// the export and the points tab of older databases.
#include "database/kit/Texts.h"
#include "members/forms/F_Start.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "screens/GridExport.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/Shots.h"
#include "support/Waits.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Fixture that keeps the opening screen between steps; SetUp seeds one shop, two members of shop
// '-1' and two count goods, and TearDown deletes the screen.
class OpeningScreenTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the rows inserted below need its database.
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', N'分店')");
        // M1 is the member the amount and count editors work on; M2 is used by the points editor,
        // the refused lowering and the points tab's row commands.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('M1', 'C1', N'甲', '-1'), "
            "('M2', 'C2', N'乙', '-1')");
        // G1 and G2 are the two goods the count editor switches between when a row is edited.
        Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('G1', 'J1', N'洗车'), ('G2', 'J2', N'打蜡')");
        // The module must be in place before the lookups are refreshed so that the count grid can
        // show the goods' names.
        AddCountGoodsModule();
        // A lookup an earlier test cached does not know these rows yet.
        RefreshAllLookupData();
    }

    // The count goods' module as the goods screens ship it, for a database
    // that does not have it yet: its names show in the count grid.
    void AddCountGoodsModule()
    {
        // Returns early when a database already has the module, so no second module row or
        // duplicate column rows are inserted.
        if (Count("select count(*) from T_DD_MOD_TABLE where MOD='T_L_GOODS_JC'") > 0)
            return;
        Run("insert into T_DD_MOD_TABLE(MOD, BASE, LBL, ISTABLE, ISTREE, SEQ, ORDERBY, ISSYS) "
            "values(N'T_L_GOODS_JC', N'List', N'计次商品', 1, 0, 62, N'order by CODE', 0)");
        // Three column rows, ID, CODE and NAME, each given its own ID by newid().
        Run("insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, ISCMB, ISSYS, SEQ) values"
            "(newid(), N'T_L_GOODS_JC', N'ID', N'ID', N'STR(50)', 1, 1, 10), "
            "(newid(), N'T_L_GOODS_JC', N'CODE', N'编号', N'STR(50)', 1, 0, 20), "
            "(newid(), N'T_L_GOODS_JC', N'NAME', N'名称', N'STR(100)', 2, 0, 30)");
        // The dictionary is reloaded and its caches rebuilt so that this process sees the module
        // and columns inserted above.
        LoadModDict();
        RefreshDictCaches();
    }

    void TearDown() override
    {
        // The QPointer reads null when no test opened a screen or it is already gone, and deleting
        // null does nothing; the screen is deleted before the base TearDown runs.
        delete screen.data();
        ScreensDatabaseTest::TearDown();
    }

    void OpenScreen()
    {
        screen = new TfrmF_Start;
        // A fixed size keeps every shot of the screen the same size.
        screen->resize(900, 500);
        screen->show();
        // Waits until the window is exposed so that later clicks and shots reach a painted screen;
        // on failure the assertion returns from OpenScreen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.data()));
    }

    // Counts the records in the dataset behind the named grid.
    int Rows(const char *grid) { return Find<GridView>(screen.data(), grid)->Data()->RecordCount(); }

    // An editor opened as the screen opens it, not yet shown.
    static QPointer<QDialog> Editor(const QString &className, const QVariantMap &handedOver = {})
    {
        // bEdit is 1 exactly when values are handed over, as in an edit, and 0 for a new row; the
        // handed values go into the same global Param before the editor is created.
        Param.Insert("bEdit", handedOver.isEmpty() ? 0 : 1);
        for (auto it = handedOver.begin(); it != handedOver.end(); ++it)
            Param.Insert(it.key(), it.value());
        // Created without a parent, so Save deletes it; the QPointer turns null if the editor
        // deletes itself first.
        QPointer<QDialog> editor = FormRegistry::Find(className).create(nullptr);
        // Shown without a modal loop so the test can drive its boxes directly.
        editor->show();
        return editor;
    }

    // Saves the editor; the boxes shown and whether it stayed open.
    static QStringList Save(QPointer<QDialog> &editor, bool *stillOpen)
    {
        // Clicks btnOK and answers every box with Ok, keeping each box's text.
        const QStringList boxes = ClickAnsweringAll(editor.data(), "btnOK", {QMessageBox::Ok});
        // Runs pending deleteLater calls so that an editor which closed itself is really gone and
        // the QPointer is null before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        *stillOpen = editor && editor->isVisible();
        // Deletes an editor still open, so none is carried into the next step; a null pointer here
        // does nothing.
        delete editor.data();
        return boxes;
    }

    // The amount editor holds money in fen, so 30 yuan goes in as 3000 fen; the count and points
    // editors use a plain spin box.
    static void SetValue(QDialog *editor, int value)
    {
        if (auto *money = editor->findChild<MoneyEdit *>("edtValue"))
            money->SetValue(Currency::FromFen(value * 100));
        else
            Find<QSpinBox>(editor, "edtValue")->setValue(value);
    }

    // Gives "opening/balance" for a member; a missing opening row reads as empty, so a removed row
    // gives "/0".
    QString Amounts(const QString &member)
    {
        return Scalar("select AMT from T_L_STARTAMT where T_L_CLIENT_ID='" + member + "'") + "/"
               + Scalar("select AMT from T_L_CLIENT where ID='" + member + "'");
    }

    // A QPointer, so TearDown works whether or not the test opened the screen.
    QPointer<TfrmF_Start> screen;
};

TEST_F(OpeningScreenTest, EditorsSaveReplaceAndRemoveOneRowPerMember)
{
    const QString ok = "操作成功！";
    const struct {
        const char *editor;
        const char *member;   // empty: picked in the box
        int value;
        const char *amounts;
    } steps[] = {
        {"TfrmF_NewStart", "", 30, "30/30"},
        {"TfrmF_NewStart", "M1", 40, "40/40"},   // saved again: one row
        {"TfrmF_NewStart", "M1", 0, "/0"},   // 0 removes it and resets
    };
    // The steps share one database: the first creates M1's row at 30, the second re-saves it at
    // 40, the third saves 0, which removes the row and sets the balance to 0.
    for (const auto &step : steps) {
        // A step with a member hands over an existing row; the handed AMT of 40 is only the start
        // value, since SetValue overwrites it.
        QPointer<QDialog> editor = QString(step.member).isEmpty() ? Editor(step.editor)
                                                                  : Editor(step.editor, {{"T_L_CLIENT_ID", step.member},
                                                                                         {"T_L_CLIENT_NAME", "甲"},
                                                                                         {"AMT", "40"}});
        // A new row needs its member picked, while a handed-over member's box must stay disabled
        // so an existing row's member cannot be changed.
        if (QString(step.member).isEmpty())
            Find<ButtonEdit>(editor.data(), "edtClient")->SetPicked("M1", "甲");
        else
            EXPECT_FALSE(Find<ButtonEdit>(editor.data(), "edtClient")->isEnabled());
        SetValue(editor.data(), step.value);
        bool open = true;
        // Exactly one box, the success text, is expected for each save.
        EXPECT_EQ(Save(editor, &open), QStringList{ok});
        // A successful save closes the editor.
        EXPECT_FALSE(open);
        EXPECT_EQ(Amounts("M1"), step.amounts);
        // At most one opening row after every step: saving again replaces the row instead of
        // adding one.
        EXPECT_LE(Count("select count(*) from T_L_STARTAMT"), 1);
    }

    // The points' ledger row stands under the operator who saved and his shop.
    LogInAs("e1", {"TfrmF_Start"}, "s1");
    // The shop is also set in AppInfo so that the ledger row is filed under s1.
    AppInfo.Insert("T_L_SHOP_ID", "s1");
    QPointer<QDialog> points = Editor("TfrmF_NewStart2");
    Find<ButtonEdit>(points.data(), "edtClient")->SetPicked("M2", "乙");
    SetValue(points.data(), 12);
    bool open = true;
    EXPECT_EQ(Save(points, &open), QStringList{ok});
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M2'"), "12");
    // One ledger row is expected: its type, the 12 points, operator e1 and shop s1; RowsText ends
    // every row with " | ".
    EXPECT_EQ(RowsText("select JFTYPE, JF, CREATEUSER, T_L_SHOP_ID from T_L_JF where T_L_CLIENT_ID='M2'"),
              "期初积分 12 e1 s1 | ");
}

TEST_F(OpeningScreenTest, EditorsRefuseWithoutMemberOrGoodsAndStayOpenWhenTheSaveFails)
{
    // A new count editor with nothing picked yet.
    QPointer<QDialog> count = Editor("TfrmF_NewStart1");
    SetValue(count.data(), 3);
    // With no member, the member refusal comes first; ClickAnsweringAll leaves the editor open, so
    // the same editor is used again.
    EXPECT_EQ(ClickAnsweringAll(count.data(), "btnOK", {QMessageBox::Ok}), QStringList{"请选择会员！"});
    Find<ButtonEdit>(count.data(), "edtClient")->SetPicked("M1", "甲");
    // With the member picked but no goods, the goods refusal follows.
    EXPECT_EQ(ClickAnsweringAll(count.data(), "btnOK", {QMessageBox::Ok}), QStringList{"请选择计次商品！"});
    Find<ButtonEdit>(count.data(), "edtGoods")->SetPicked("G1", "洗车");
    bool open = true;
    // Save deletes the editor, so the pointer is assigned a new editor below.
    EXPECT_EQ(Save(count, &open), QStringList{"操作成功！"});

    // A row edited to other goods: the new goods get a row, the old one stays.
    count = Editor("TfrmF_NewStart1", {{"T_L_CLIENT_ID", "M1"},
                                       {"T_L_CLIENT_NAME", "甲"},
                                       {"T_L_GOODS_JC_ID", "G1"},
                                       {"T_L_GOODS_JC_NAME", "洗车"},
                                       {"Times", "3"}});
    Shot(count.data(), "opening-count-editor.png");
    // The handed-over Times of 3 appears in the spin box.
    EXPECT_EQ(Find<QSpinBox>(count.data(), "edtValue")->value(), 3);
    EXPECT_EQ(Find<ButtonEdit>(count.data(), "edtGoods")->text(), "洗车");
    // Unlike the member box, the goods box stays enabled when a row is edited.
    EXPECT_TRUE(Find<ButtonEdit>(count.data(), "edtGoods")->isEnabled());
    Find<ButtonEdit>(count.data(), "edtGoods")->SetPicked("G2", "打蜡");
    SetValue(count.data(), 5);
    EXPECT_EQ(Save(count, &open), QStringList{"操作成功！"});
    EXPECT_EQ(Scalar("select TIMES from T_L_STARTJC where T_L_GOODS_JC_ID='G1'"), "3");
    // Switching to G2 and saving 5 adds a G2 row while G1's 3 stays as it was.
    EXPECT_EQ(Scalar("select TIMES from T_L_STARTJC where T_L_GOODS_JC_ID='G2'"), "5");
    // Each opening reached the member's count balance of its goods.
    EXPECT_EQ(RowsText("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by 2"),
              "M1 G1 3 | M1 G2 5 | ");

    // M2's opening of 10 is counted in a balance since spent: lowering it is refused.
    Run("insert into T_L_STARTAMT(T_L_CLIENT_ID, AMT) values('M2', 10) "
        "update T_L_CLIENT set STARTAMT=10, AMT=0 where ID='M2'");
    // M2's row is handed over with AMT 10, which the money box shows as 1000 fen.
    QPointer<QDialog> amount = Editor("TfrmF_NewStart",
                                      {{"T_L_CLIENT_ID", "M2"}, {"T_L_CLIENT_NAME", "乙"}, {"AMT", "10"}});
    EXPECT_EQ(Find<MoneyEdit>(amount.data(), "edtValue")->Value(), Currency::FromFen(1000));
    // Lowering 10 to 4 would take 6 from a balance of 0.
    SetValue(amount.data(), 4);
    // The general failure text and the specific reason come in one box, separated by a newline.
    EXPECT_EQ(Save(amount, &open), QStringList{"操作失败，请联系管理员！\n" + ConsumptionText::BalanceTooSmall});
    // The failed editor stays open, and below the opening row and the balance both stay at "10/0".
    EXPECT_TRUE(open);
    EXPECT_EQ(Amounts("M2"), "10/0");
}

TEST_F(OpeningScreenTest, FiltersRowCommandsAndTheExportWorkOnTheFocusedRow)
{
    // M1 has two count rows and M2 one, so the member filter leaves 2 rows and adding the goods
    // filter leaves 1.
    Run("insert into T_L_STARTJC(T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('M1', 'G1', 3), ('M1', 'G2', 4), "
        "('M2', 'G1', 5)");
    Run("insert into T_L_STARTAMT(T_L_CLIENT_ID, AMT) values('M1', 12.5), ('M2', 7)");
    Run("insert into T_L_STARTJF(T_L_CLIENT_ID, JF) values('M1', 8), ('M2', 9)");
    OpenScreen();
    // All three tabs' grids are loaded when the screen opens, not only the tab shown.
    EXPECT_EQ(Rows("grdAmt"), 2);
    EXPECT_EQ(Rows("grdJC"), 3);
    EXPECT_EQ(Rows("grdJF"), 2);
    EXPECT_EQ(Find<GridView>(screen.data(), "grdAmt")->Table()->toolTip(), "右键更多功能……");
    Shot(screen.data(), "opening-screen-amounts.png");

    // The member picked in the lookup, then the goods.
    auto *tabs = Find<QTabWidget>(screen.data(), "pgcStart");
    // Tab 1 holds the counts.
    tabs->setCurrentIndex(1);
    // Answers the member lookup: checks that it looks up members, hands back M1 through SelID and
    // SelName in Param, and closes it with result 1.
    ModalAnswer pick([](QWidget *lookup) {
        EXPECT_EQ(Param.GetString("SelModName"), "T_L_CLIENT");
        Param.Insert("SelID", "M1");
        Param.Insert("SelName", "甲");
        static_cast<TfrmBaseFormStyle *>(lookup)->SetModalResult(1);
    });
    Find<ButtonEdit>(screen.data(), "edtClientJC")->Button()->click();
    EXPECT_TRUE(pick.answered());
    // The filter runs only when the find button is clicked, not when a box changes.
    Click(screen.data(), "btnFindJC");
    EXPECT_EQ(Rows("grdJC"), 2);
    Find<ButtonEdit>(screen.data(), "edtGoodsJC")->SetPicked("G2", "打蜡");
    Click(screen.data(), "btnFindJC");
    EXPECT_EQ(Rows("grdJC"), 1);
    Shot(screen.data(), "opening-screen-counts.png");

    // "编辑[&E]" on the points tab hands over the focused row's member.
    tabs->setCurrentIndex(2);
    Shot(screen.data(), "opening-screen-points.png");
    auto *points = Find<GridView>(screen.data(), "grdJF");
    // Despite its name, m2 is the column index of the member ID.
    const int m2 = points->Data()->FindField("T_L_CLIENT_ID");
    // The grid's row order is not relied on: M2's row is 0 when the first row's member is M2,
    // otherwise 1.
    const int row = points->Data()->ValueAt(0, m2).toString() == "M2" ? 0 : 1;
    points->Table()->setCurrentIndex(points->Table()->model()->index(row, 1));
    QString handedName, boxText;
    // Captures the name handed to the editor and the name its member box shows, expects M2's 9
    // points, then closes with result 2 so nothing is saved.
    ModalAnswer edit([&](QWidget *editor) {
        handedName = Param.GetString("T_L_CLIENT_NAME");
        boxText = Find<ButtonEdit>(editor, "edtClient")->text();
        EXPECT_EQ(Find<QSpinBox>(editor, "edtValue")->value(), 9);
        static_cast<TfrmBaseFormStyle *>(editor)->SetModalResult(2);
    });
    Click(screen.data(), "mnuEditJF");
    EXPECT_TRUE(edit.answered());
    EXPECT_EQ(handedName, "乙");
    EXPECT_EQ(boxText, "乙");

    // "删除[&D]": No keeps the row, Yes deletes it without a reset.
    EXPECT_EQ(ClickAnsweringAll(screen.data(), "mnuDeleteJF", {QMessageBox::No}), QStringList{"确定要执行删除操作？"});
    // Answering No keeps both rows.
    EXPECT_EQ(Rows("grdJF"), 2);
    EXPECT_EQ(ClickAnsweringAll(screen.data(), "mnuDeleteJF", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"确定要执行删除操作？", "操作成功！"}));
    EXPECT_EQ(Rows("grdJF"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_STARTJF where T_L_CLIENT_ID='M2'"), 0);
    // Deleting an opening points row writes no ledger row, unlike saving one through the editor
    // above.
    EXPECT_EQ(Count("select count(*) from T_L_JF"), 0);

    // A delete that fails says so and keeps the list.
    MainConn->Direct().executeNative("DROP TABLE T_L_STARTJF");
    // With the table dropped the delete fails, and only the general failure text is shown after
    // the confirmation.
    EXPECT_EQ(ClickAnsweringAll(screen.data(), "mnuDeleteJF", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"确定要执行删除操作？", "操作失败，请联系管理员！"}));
    EXPECT_EQ(Rows("grdJF"), 1);

    // "导出金额期初" read back by openpyxl.
    const QString path = QDir(home.path()).filePath("amounts.xlsx");
    // Answers the two modals in turn: the file dialog gets the first export filter and the path
    // and is accepted, then the success box is closed with Ok.
    ModalChain save({[&](QWidget *modal) {
                         auto *dialog = qobject_cast<QFileDialog *>(modal);
                         ASSERT_NE(dialog, nullptr);
                         dialog->selectNameFilter(ExportFilters()[0]);
                         Find<QLineEdit>(dialog, "fileNameEdit")->setText(path);
                         static_cast<QDialog *>(dialog)->accept();
                     },
                     Press(QMessageBox::Ok)});
    Click(screen.data(), "btnExportAmt");
    // value(1) yields an empty string rather than failing when the second box never came.
    EXPECT_EQ(save.Texts().value(1), "恭喜，资料导出成功！");
    QProcess python;
    // A separate Python process reads the saved workbook with openpyxl and prints all its rows as
    // JSON.
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, json, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(json.dumps([[c for c in r] for r in ws.iter_rows(values_only=True)]))\n",
                                      path});
    // On a timeout or a non-zero exit the test stops and prints Python's error output.
    ASSERT_TRUE(python.waitForFinished(kProcessWaitMs) && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // One header row plus one row for each of the two members.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"会员", "期初金额"}));
    QStringList exported;
    for (int i = 1; i < 3; ++i)
        exported << rows[i].toArray()[0].toString() + "=" + QString::number(rows[i].toArray()[1].toDouble());
    // Row order is not relied on; sorting compares UTF-16 units, so 乙 comes before 甲.
    exported.sort();
    EXPECT_EQ(exported, (QStringList{"乙=7", "甲=12.5"}));
}

// The list deletes the focused amount row by its ID, also when its member
// is gone, and leaves the member's balance as it is.
TEST_F(OpeningScreenTest, TheAmountListDeletesTheFocusedRowByItsIdWhateverItsMember)
{
    // Row a1 belongs to a member with no T_L_CLIENT row and a2 to M1, whose balance is set to 6.
    Run("insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values('a1', 'gone', 5), ('a2', 'M1', 6) "
        "update T_L_CLIENT set AMT=6 where ID='M1'");
    OpenScreen();
    auto *amounts = Find<GridView>(screen.data(), "grdAmt");
    const int id = amounts->Data()->FindField("ID");
    for (const char *row : {"a1", "a2"}) {
        // Picks the grid row holding this ID; after a1 is deleted only a2 is left, at row 0.
        const int at = amounts->Data()->ValueAt(0, id).toString() == row ? 0 : 1;
        amounts->Table()->setCurrentIndex(amounts->Table()->model()->index(at, 1));
        // The row's ID is attached to any failure message.
        EXPECT_EQ(ClickAnsweringAll(screen.data(), "mnuDeleteAmt", {QMessageBox::Yes, QMessageBox::Ok}),
                  (QStringList{"确定要执行删除操作？", "操作成功！"}))
            << row;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_STARTAMT where ID='%1'").arg(row)), 0);
    }
    EXPECT_EQ(Rows("grdAmt"), 0);
    // Deleting M1's opening row of 6 leaves M1's balance at 6.
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='M1'"), "6");
}

TEST_F(OpeningScreenTest, NewWorksOnAnEmptyListAndOlderDatabasesHaveNoPointsTab)
{
    // Dropping the points table makes the database look like one made before points openings
    // existed.
    MainConn->Direct().executeNative("DROP TABLE T_L_STARTJF");
    OpenScreen();
    // The points tab, its import action and the screen's pJF all depend on that table being
    // present.
    EXPECT_FALSE(Find<QTabWidget>(screen.data(), "pgcStart")->isTabVisible(2));
    EXPECT_FALSE(Find<QAction>(screen.data(), "btnImportJF")->isVisible());
    EXPECT_EQ(screen->pJF, nullptr);
    EXPECT_EQ(Rows("grdAmt"), 0);

    // Answers the new-amount editor: checks it opens as new, picks M2, enters 550 fen (5.5 yuan)
    // and saves.
    ModalAnswer add([](QWidget *editor) {
        EXPECT_EQ(Param.GetInteger("bEdit"), 0);
        Find<ButtonEdit>(editor, "edtClient")->SetPicked("M2", "乙");
        Find<MoneyEdit>(editor, "edtValue")->SetValue(Currency::FromFen(550));
        // The success box opens while btnOK's click is still running, so its answer is created on
        // the heap beforehand.
        ModalAnswer *done = new ModalAnswer(Press(QMessageBox::Ok));
        // That answer lives until the editor is destroyed, outlasting the click.
        QObject::connect(editor, &QObject::destroyed, [done] { delete done; });
        Click(editor, "btnOK");
    });
    Click(screen.data(), "mnuNewAmt");
    EXPECT_TRUE(add.answered());
    EXPECT_EQ(Rows("grdAmt"), 1);
    // The new opening of 5.5 is also set as M2's balance.
    EXPECT_EQ(Amounts("M2"), "5.5/5.5");
}

}   // namespace
