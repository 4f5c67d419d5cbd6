// 商品档案's category at a network workstation of a real tessvik-server: the
// lookup rows read through the server carry the key the goods store, so the
// category picked is saved and shown again; an operator who may not edit
// goods changes nothing.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "platform/ui/TreeList.h"
#include "support/FormDriver.h"

#include <QMessageBox>

namespace {

class GoodsCategoryServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '01', N'Tea'), ('t2', '-1', '02', "
            "N'咖啡') "
            "insert into T_L_GOODS(ID, CODE, NAME, T_L_GOODSTYPE_ID) values('g1', 'G101', N'红茶', 't1') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
            "('103', 'ED', N'编辑', PWDENCRYPT('PE'), 0, '-1'), ('104', 'VW', N'查看', PWDENCRYPT('PV'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values ('r1', '103', 'T_L_GOODS'), "
            "('r2', '103', 'T_L_GOODS_EDIT'), ('r3', '104', 'T_L_GOODS')");
    }

    QString StoredCategory() const { return Stored("select T_L_GOODSTYPE_ID from T_L_GOODS where ID='g1'"); }
};

// Opens the goods item, notes the category shown, picks 咖啡 and saves; the
// category shown first and the texts of the boxes the save shows.
std::pair<QString, QStringList> PickCoffee()
{
    Param.Insert("ModName", "T_L_GOODS");
    Param.Insert("SelID", "g1");
    QString shown;
    QStringList texts;
    ModalAnswer editor(
        [&](QWidget *form) {
            auto *category = Find<TMycxDBLookupEdit>(form, "edtT_L_GOODSTYPE_ID");
            shown = category->currentText();
            ModalAnswer pick([](QWidget *dialog) {
                EXPECT_TRUE(Find<TreeList>(dialog, "lstTree")->Data()->Locate("ID", {"t2"}));
                Click(dialog, "btnOK");
            });
            category->Button()->click();
            EXPECT_EQ(category->currentText(), "咖啡");
            texts = ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
            if (form->isVisible())
                Click(form, "btnCancel");
        },
        30000);
    ShowFormModal("TfrmF_T_L_GOODS");
    EXPECT_TRUE(editor.answered());
    return {shown, texts};
}

}   // namespace

TEST_F(GoodsCategoryServerTest, TheCategoryIsShownAndSavedThroughTheServerByAnOperatorWhoMayEditGoods)
{
    WorkAt("VW", "PV", "104");
    const auto [viewerSees, viewerTexts] = PickCoffee();
    EXPECT_EQ(viewerSees, "Tea");
    EXPECT_NE(viewerTexts.value(0), "恭喜，数据保存成功");
    EXPECT_EQ(StoredCategory(), "t1");

    WorkAt("ED", "PE", "103");
    const auto [editorSees, editorTexts] = PickCoffee();
    EXPECT_EQ(editorSees, "Tea");
    EXPECT_EQ(editorTexts.value(0), "恭喜，数据保存成功");
    EXPECT_EQ(StoredCategory(), "t2");
}
