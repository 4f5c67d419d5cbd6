// The goods categories in the tree form on a fresh shop database: nodes made
// and moved through the parent pick, the loops refused, the code fixed once
// saved, deletes by the delete rule and its question, a failed save, the
// privileges and a hostile module name.
#include "screens/forms/BaseTree.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/TreeList.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The module code is also the table the tree edits.
const QString kTreeModule = QStringLiteral("T_L_GOODSTYPE");

class BaseTreeTest : public ScreensDatabaseTest {
protected:
    void TearDown() override
    {
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    TfrmBaseTree &Open(const QString &module = kTreeModule)
    {
        // The module is chosen only through Param ModName, set before the form is constructed.
        Param.Insert("ModName", module);
        form = std::make_unique<TfrmBaseTree>();
        // A fixed size keeps the right panel's width check and the tree layout repeatable.
        form->resize(700, 450);
        form->show();
        // Waiting for exposure lets the form finish what it does on show before the test reads its
        // controls.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    DataSet *Rows() { return form->pData->GetDS(); }

    // Clicks the control and gives the texts of the boxes it shows, each answered with the button.
    QStringList ClickAnswering(const QString &control, const QList<QMessageBox::StandardButton> &answers)
    {
        bool allAnswered = false;
        // The shared helper reports through allAnswered whether all answers were used; a shortfall
        // fails the test and names the control.
        const QStringList texts = ::ClickAnswering(form.get(), control, answers, &allAnswered);
        EXPECT_TRUE(allAnswered) << control.toStdString();
        return texts;
    }

    // Makes a node by typing its code and name, the parent picked by its code first.
    QStringList AddNode(const QString &code, const QString &name, const QString &parentCode = {})
    {
        Click(form.get(), "btnNew");
        Type(form.get(), "edtCODE", code);
        Type(form.get(), "edtName", name);
        // An empty parentCode leaves the parent untouched, so AddNode cannot be used to clear a
        // parent; PickParent with an empty code does that.
        if (!parentCode.isEmpty())
            PickParent(parentCode);
        return ClickAnswering("btnSave", {QMessageBox::Ok});
    }

    // Opens the parent pick and takes the node of the code, or the clear box for an empty code.
    void PickParent(const QString &code)
    {
        // The modal handler must be armed before the button click opens the pick dialog, since the
        // dialog blocks until it closes.
        ModalAnswer pick([code](QWidget *dialog) {
            if (code.isEmpty()) {
                Find<QCheckBox>(dialog, "chkClear")->setChecked(true);
            } else {
                auto *tree = Find<TreeList>(dialog, "lstTree");
                ASSERT_TRUE(tree->Data()->Locate("CODE", {code}));
                // RecNo counts from 1 and FocusRow from 0, hence the minus one.
                tree->FocusRow(tree->Data()->RecNo() - 1);
            }
            Click(dialog, "btnOK");
        });
        Find<ButtonEdit>(form.get(), "edtFATHERID")->Button()->click();
        EXPECT_TRUE(pick.answered());
    }

    void Select(const QString &code) { ASSERT_TRUE(Rows()->Locate("CODE", {code})); }

    // Codes are spliced into the SQL text, so these helpers take only the fixed codes the tests
    // use.
    QString Id(const QString &code) { return Scalar("select ID from T_L_GOODSTYPE where CODE='" + code + "'"); }
    QString ParentOf(const QString &code) { return Scalar("select PID from T_L_GOODSTYPE where CODE='" + code + "'"); }

    bool Enabled(const char *name) { return Find<QWidget>(form.get(), name)->isEnabled(); }

    std::unique_ptr<TfrmBaseTree> form;
};

}   // namespace

TEST_F(BaseTreeTest, TheGoodsCategoriesOpenWithTheirToolbarInTheViewState)
{
    TfrmBaseTree &tree = Open();
    EXPECT_EQ(tree.windowTitle(), "商品类别");
    // A newly opened form is in the view state, with the code box read-only.
    EXPECT_EQ(tree.state, "view");
    EXPECT_EQ(Find<QWidget>(&tree, "pnlRight")->width(), 191);
    const QList<std::pair<const char *, const char *>> buttons{
        {"btnNew", "新增[&A]"},    {"btnEdit", "编辑[&E]"},    {"btnSave", "保存[&S]"},   {"btnCancel", "取消[&C]"},
        {"btnDelete", "删除[&D]"}, {"btnRefresh", "刷新[&R]"}, {"btnExport", "导出[&E]"}, {"btnClose", "退出[&E]"}};
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(Find<QToolButton>(&tree, name)->text(), QString::fromUtf8(caption)) << name;
    // An empty table: new and refresh only.
    EXPECT_TRUE(Enabled("btnNew"));
    EXPECT_FALSE(Enabled("btnEdit"));
    EXPECT_FALSE(Enabled("btnDelete"));
    EXPECT_FALSE(Enabled("btnSave"));
    EXPECT_TRUE(Find<QLineEdit>(&tree, "edtCODE")->isReadOnly());
}

TEST_F(BaseTreeTest, ANodeAndAChildAreSavedStampedAndShownWithTheirParent)
{
    // The user ID set here is the value expected in CREATEUSER.
    AppInfo.Insert("UserID", "-1");
    Open();
    EXPECT_EQ(AddNode("01", "食品"), QStringList{"数据保存成功！"});
    EXPECT_EQ(form->state, "view");
    EXPECT_EQ(ParentOf("01"), "");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_GOODSTYPE where CODE='01'"), "-1");
    const QDateTime created = QDateTime::fromString(Scalar("select CREATEDATE from T_L_GOODSTYPE where CODE='01'"),
                                                    Qt::ISODate);
    // CREATEDATE holds today's date at midnight, not the time of the save.
    EXPECT_EQ(created, QDate::currentDate().startOfDay());

    EXPECT_EQ(AddNode("0101", "饮料", "01"), QStringList{"数据保存成功！"});
    EXPECT_EQ(ParentOf("0101"), Id("01"));
    Select("0101");
    // A child's parent box shows the parent as its code in brackets followed by its name; a top
    // node shows nothing.
    EXPECT_EQ(Find<ButtonEdit>(form.get(), "edtFATHERID")->text(), "[01]食品");
    Select("01");
    EXPECT_EQ(Find<ButtonEdit>(form.get(), "edtFATHERID")->text(), "");
    // Shown expanded after the reload that the save made.
    auto *nodes = Find<TreeList>(form.get(), "lstTree");
    const QModelIndex top = nodes->model()->index(0, 0);
    EXPECT_TRUE(nodes->isExpanded(top));
    // A valid rectangle for the first child means it is visible, so the top node really is
    // expanded.
    EXPECT_TRUE(nodes->visualRect(nodes->model()->index(0, 0, top)).isValid());
    Shot(form.get(), "base-tree.png");

    // Clearing the parent makes the child a top node again.
    Select("0101");
    Click(form.get(), "btnEdit");
    // An empty code ticks the clear box, so the pick empties the parent.
    PickParent({});
    EXPECT_EQ(Find<ButtonEdit>(form.get(), "edtFATHERID")->text(), "");
    EXPECT_EQ(ClickAnswering("btnSave", {QMessageBox::Ok}), QStringList{"数据保存成功！"});
    EXPECT_EQ(ParentOf("0101"), "");
}

TEST_F(BaseTreeTest, ANodeUnderItselfOrItsDescendantIsRefusedAndItsParentCleared)
{
    // A three-level chain: 01 is the parent of 0101, which is the parent of 010101.
    Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('a', NULL, '01', N'食品'), ('b', 'a', '0101', N'饮料'), "
        "('c', 'b', '010101', N'果汁')");
    Open();
    // 01 is picked as its own parent, then as the parent of its grandchild; each has its own
    // refusal text.
    for (const auto &[parent, refusal] :
         {std::pair{"01", "所属类别不能为自己！"}, std::pair{"010101", "所属类别不能为自己的下级！"}}) {
        Select("01");
        Click(form.get(), "btnEdit");
        PickParent(parent);
        EXPECT_EQ(ClickAnswering("btnSave", {QMessageBox::Ok}), QStringList{QString::fromUtf8(refusal)}) << parent;
        // The refused save stays in the edit state but empties both the record's PID and the
        // parent box.
        EXPECT_EQ(form->state, "edit");
        EXPECT_TRUE(Rows()->FieldByName("PID").IsNull());
        EXPECT_EQ(Find<ButtonEdit>(form.get(), "edtFATHERID")->text(), "");
        // Cancel drops the edit so the next case starts from the saved row; the checks after the
        // loop show nothing reached the table.
        Click(form.get(), "btnCancel");
    }
    EXPECT_EQ(ParentOf("01"), "");
    EXPECT_EQ(ParentOf("0101"), "a");
}

TEST_F(BaseTreeTest, TheCodeIsTypedOnANewRowButFixedOnceSaved)
{
    Open();
    Click(form.get(), "btnNew");
    EXPECT_TRUE(Enabled("edtCODE"));
    EXPECT_FALSE(Find<QLineEdit>(form.get(), "edtCODE")->isReadOnly());
    Type(form.get(), "edtCODE", "02");
    Type(form.get(), "edtName", "日用");
    ClickAnswering("btnSave", {QMessageBox::Ok});
    Click(form.get(), "btnEdit");
    // A saved row's code is disabled in edit, while the name can still change.
    EXPECT_FALSE(Enabled("edtCODE"));
    EXPECT_TRUE(Enabled("edtName"));
    Click(form.get(), "btnCancel");
    // Back in view the code box is enabled again, though still read-only as the opening test
    // shows.
    EXPECT_TRUE(Enabled("edtCODE"));
}

TEST_F(BaseTreeTest, RequiredAndRepeatedCodesAreRefusedBeforeAnySql)
{
    Run("insert into T_L_GOODSTYPE(ID, CODE, NAME) values('a', '01', N'食品')");
    Open();
    Click(form.get(), "btnNew");
    Type(form.get(), "edtName", "无编号");
    // No code typed: one box naming the code field.
    const QStringList missing = ClickAnswering("btnSave", {QMessageBox::Ok});
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.first().contains("编号")) << missing.first().toStdString();
    Type(form.get(), "edtCODE", "01");
    // Code 01 already exists, so the second save gets one box naming the code field again; the
    // form stays new and no row is added.
    const QStringList repeated = ClickAnswering("btnSave", {QMessageBox::Ok});
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_TRUE(repeated.first().contains("编号")) << repeated.first().toStdString();
    EXPECT_EQ(form->state, "new");
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 1);
}

TEST_F(BaseTreeTest, AParentIsNotDeletedAndALeafOnlyAfterOk)
{
    Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('a', NULL, '01', N'食品'), ('b', 'a', '0101', N'饮料')");
    Open();
    Select("01");
    // 01 has a child, so one box says the data is in use and it cannot be deleted, with no
    // question asked.
    EXPECT_EQ(ClickAnswering("btnDelete", {QMessageBox::Ok}), QStringList{"数据有已被使用，不能删除！"});
    Select("0101");
    // The leaf gets the delete question, and Cancel keeps both rows.
    EXPECT_EQ(ClickAnswering("btnDelete", {QMessageBox::Cancel}), QStringList{"确定要执行删除操作？"});
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 2);
    ModalAnswer question([](QWidget *box) {
        // Cancel is the default button, so pressing Enter on the question deletes nothing.
        EXPECT_EQ(static_cast<QMessageBox *>(box)->defaultButton(),
                  static_cast<QMessageBox *>(box)->button(QMessageBox::Cancel));
        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    Click(form.get(), "btnDelete");
    EXPECT_TRUE(question.answered());
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 1);
    // The deleted row leaves both the table and the form's data set.
    EXPECT_EQ(Rows()->RecordCount(), 1);
}

TEST_F(BaseTreeTest, AFailedSaveKeepsTheStateAndTheRowsUntilCancel)
{
    // This SQLite trigger aborts every insert into the table, so any save of a new row fails in
    // the database.
    MainConn->Direct().executeNative("CREATE TRIGGER T_REFUSE BEFORE INSERT ON T_L_GOODSTYPE BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END");
    Open();
    Click(form.get(), "btnNew");
    Type(form.get(), "edtCODE", "03");
    Type(form.get(), "edtName", "家电");
    EXPECT_EQ(ClickAnswering("btnSave", {QMessageBox::Ok}), QStringList{"保存数据失败，请联系管理员！"});
    EXPECT_EQ(form->state, "new");
    // After the failure the form still repaints and can save again; the new row stays in the form
    // until Cancel.
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_TRUE(Enabled("btnSave"));
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 0);
    Click(form.get(), "btnCancel");
    EXPECT_EQ(form->state, "view");
    // Cancel drops the unsaved row, leaving the data set empty.
    EXPECT_EQ(Rows()->RecordCount(), 0);
}

TEST_F(BaseTreeTest, EveryCommandNeedsItsPrivilege)
{
    Run("insert into T_L_GOODSTYPE(ID, CODE, NAME) values('a', '01', N'食品')");
    // e1 is an employee with no privileges granted.
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e1', 'e1', N'店员', '-1')");
    AppInfo.Insert("UserID", "e1");
    Open();
    // Each command shows one refusal box, and none changes the state or the table.
    for (const char *control : {"btnNew", "btnEdit", "btnDelete", "btnExport"})
        EXPECT_EQ(ClickAnswering(control, {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"}) << control;
    EXPECT_EQ(form->state, "view");
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 1);
}

TEST_F(BaseTreeTest, EveryUnplacedParentStandsAtTheTopAndAHostileModuleReadsNothing)
{
    // PID is NULL, empty, '-1' or an unknown ID for the first four rows, and all four stand at the
    // top; only 0101 sits under 01.
    Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('a', NULL, '01', N'甲'), ('b', '', '02', N'乙'), "
        "('c', '-1', '03', N'丙'), ('d', 'gone', '04', N'丁'), ('e', 'a', '0101', N'戊')");
    Open();
    EXPECT_EQ(Find<TreeList>(form.get(), "lstTree")->model()->rowCount(), 4);
    form.reset();

    // A module name with a statement appended leaves the data set inactive and every listed button
    // disabled, and the count of five shows the appended delete never ran.
    Open("T_L_GOODSTYPE;delete from T_L_GOODSTYPE");
    EXPECT_FALSE(Rows()->Active());
    for (const char *name : {"btnNew", "btnEdit", "btnDelete", "btnRefresh", "btnSave"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_EQ(Count("select count(*) from T_L_GOODSTYPE"), 5);
}
