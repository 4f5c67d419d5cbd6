// The two style dialogs on the shipped database, driven as an operator would.
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/GridView.h"
#include "screens/DictGrid.h"
#include "support/FormDriver.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

class StyleDialogsTest : public ScreensDatabaseTest {
protected:
    // Puts the module, the column, its lookup field and the grid handle into Param, then shows
    // TfrmSetStyle modally with the given handler.
    void OpenColumnStyle(const QString &module, const QString &field, const QString &lookupField, qint64 grid,
                         std::function<void(QWidget *)> operate)
    {
        Param.Insert("ModName", module);
        Param.Insert("SelectedFieldName", field);
        Param.Insert("SelectedFKFieldName", lookupField);
        Param.Insert("grdAddress", grid);
        ModalAnswer dialog(std::move(operate));
        ShowFormModal("TfrmSetStyle");
        EXPECT_TRUE(dialog.answered());
    }

    // Filled only while the last test has the observer installed.
    QStringList statements;
};

}   // namespace

TEST_F(StyleDialogsTest, OneColumnTakesOrderZeroRefusesAnEmptyOrderAndTheGridShowsTheNewCaption)
{
    GridView view;
    DBPkg *data = CreateDictGrid(&view, "T_L_SHOP", &view);
    QString error;
    ASSERT_TRUE(data->DBSQL("select * from T_L_SHOP", error));
    // The current cell is put in the NAME column, since EditFocusedColumnStyle opens the dialog
    // for the focused column.
    view.Table()->setCurrentIndex(view.Table()->model()->index(0, view.Layout().FindColumn("NAME")));
    QStringList boxes;
    ModalAnswer dialog([&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "修改显示样式");
        EXPECT_EQ(Find<QLineEdit>(form, "edtCOL")->text(), "NAME");
        EXPECT_EQ(Find<QLineEdit>(form, "edtLBL")->text(), "门店名称");
        EXPECT_EQ(Find<QLineEdit>(form, "edtSEQ")->text(), "1");
        // An empty order is refused first. Order 0 with a new label is then saved, and the label
        // goes to both dictionary tables and to the style row.
        SetText(form, "edtSEQ", "");
        boxes << ClickAndAnswer(form, "btnOK");
        SetText(form, "edtSEQ", "0");
        SetText(form, "edtLBL", "店名");
        boxes << ClickAndAnswer(form, "btnOK");
    });
    EditFocusedColumnStyle(&view, "T_L_SHOP");
    EXPECT_TRUE(dialog.answered());
    EXPECT_EQ(boxes, (QStringList{"请输入顺序！", "样式修改成功！"}));
    EXPECT_EQ(Scalar("select LBL from T_DD_COL_TABLE where MOD='T_L_SHOP' and COL='NAME'"), "店名");
    EXPECT_EQ(Scalar("select LBL from T_DD_BASEEDIT where MOD='T_L_SHOP' and COL='NAME'"), "店名");
    EXPECT_EQ(Scalar("select SEQ from T_L_STYLE where MOD='T_L_SHOP' and COL='NAME'"), "0");

    // The grid took the new styles.
    const GridLayout layout = view.Layout();
    const int name = layout.FindColumn("NAME");
    EXPECT_EQ(view.Column(name).caption, "店名");
    EXPECT_EQ(layout.PositionOf(name), 0);
}

TEST_F(StyleDialogsTest, AnOperatorWithoutTheStylePrivilegeIsRefused)
{
    // An operator id that the shipped data gives no style privilege, so opening the design dialog
    // brings only the refusal box.
    AppInfo.Insert("UserID", "E9");
    GridView view;
    CreateDictGrid(&view, "T_L_SHOP", &view);
    ModalAnswer refusal([](QWidget *box) {
        EXPECT_EQ(MessageBoxText(box), "您无权限执行此操作！");
        static_cast<QDialog *>(box)->accept();
    });
    DesignGridStyles(&view, "T_L_SHOP");
    EXPECT_TRUE(refusal.answered());
}

TEST_F(StyleDialogsTest, ALookupColumnWritesOnlyItsStyleRowAndAGoneGridIsNotEdited)
{
    auto view = std::make_unique<GridView>();
    CreateDictGrid(view.get(), "T_L_CLIENT", view.get());
    // The key of a lookup column is its reference column followed by the looked-up module and
    // field.
    const QString key = "T_L_SHOP_ID_T_L_SHOP_NAME";
    OpenColumnStyle("T_L_CLIENT", key, "T_L_SHOP_ID", view->Handle(), [&](QWidget *form) {
        SetText(form, "edtLBL", "会员_门店");
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "样式修改成功！");
    });
    // The dictionary label of the reference column is untouched. Only the lookup column's style
    // row takes the new label, with a 36-character ID.
    EXPECT_EQ(Scalar("select LBL from T_DD_COL_TABLE where MOD='T_L_CLIENT' and COL='T_L_SHOP_ID'"), "登记店面");
    EXPECT_EQ(Scalar("select LBL from T_L_STYLE where MOD='T_L_CLIENT' and COL='" + key + "'"), "会员_门店");
    EXPECT_EQ(Scalar("select len(ID) from T_L_STYLE where MOD='T_L_CLIENT' and COL='" + key + "'"), "36");

    // The handle is kept and the grid destroyed, so the dialog gets a handle with no grid behind
    // it and disables its style panel.
    const qint64 gone = view->Handle();
    view.reset();
    OpenColumnStyle("T_L_CLIENT", "NAME", "", gone, [](QWidget *form) {
        EXPECT_FALSE(Find<QGroupBox>(form, "pnlStyle")->isEnabled());
        Click(form, "btnOK");
        // The result is set to 2 by hand and read back in Param after the dialog ends.
        static_cast<TfrmBaseFormStyle *>(form)->SetModalResult(2);
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(StyleDialogsTest, AllColumnsWritesNothingWithoutChangesAndSavesAChangedLabel)
{
    Param.Insert("ModName", "T_L_EMPLOY");
    statements.clear();
    ModalAnswer dialog([&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "样式设计");
        // OK with no change runs no statement and leaves the dialog open.
        const int before = statements.size();
        Click(form, "btnOK");
        EXPECT_EQ(statements.size(), before);
        EXPECT_TRUE(form->isVisible());

        auto *grid = Find<GridView>(form, "grdM");
        ASSERT_NE(grid, nullptr);
        DataSet *rows = grid->Data();
        ASSERT_TRUE(rows->Locate("COL", {"MOBILE"}));
        rows->Edit();
        rows->FieldByName("NEWLBL").SetValue("手机号");
        rows->FieldByName("WIDTH").SetValue(140);
        rows->Post();
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "样式保存成功！");
    });
    // Installed just before ShowFormModal because the handler, with its statement counts, runs
    // inside that call.
    MainConn->SetStatementObserver([this](const QString &sql, const QStringList &) { statements << sql; });
    ShowFormModal("TfrmF_SetStyle");
    MainConn->SetStatementObserver({});
    EXPECT_TRUE(dialog.answered());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Scalar("select LBL from T_L_STYLE where MOD='T_L_EMPLOY' and COL='MOBILE'"), "手机号");
    EXPECT_EQ(Scalar("select WIDTH from T_L_STYLE where MOD='T_L_EMPLOY' and COL='MOBILE'"), "140");
    EXPECT_EQ(Scalar("select LBL from T_DD_COL_TABLE where MOD='T_L_EMPLOY' and COL='MOBILE'"), "手机号");
    // NAME was not edited, so its style label keeps its earlier value.
    EXPECT_EQ(Scalar("select LBL from T_L_STYLE where MOD='T_L_EMPLOY' and COL='NAME'"), "员工姓名");
}
