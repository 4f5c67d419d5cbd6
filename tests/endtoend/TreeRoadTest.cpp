// Goods categories in the running program, on a fresh shipped database
// started like main(): "商品类别" from the menu gets a node and a child picked
// under it, both saved, and they stand in the tree again once the window is
// closed and opened anew, and in the database after exit.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/TreeList.h"
#include "screens/forms/BaseTree.h"

#include <QCheckBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Types a new node, picks its parent by code when one is given, and saves;
// the texts of the boxes shown.
QStringList AddNode(TfrmBaseTree *tree, const QString &code, const QString &name, const QString &parentCode = {})
{
    Click(tree, QStringLiteral("btnNew"));
    Type(tree, QStringLiteral("edtCODE"), code);
    Type(tree, QStringLiteral("edtName"), name);
    if (!parentCode.isEmpty()) {
        ModalAnswer pick([parentCode](QWidget *dialog) {
            auto *nodes = Find<TreeList>(dialog, QStringLiteral("lstTree"));
            if (nodes->Data()->Locate(QStringLiteral("CODE"), {parentCode}))
                nodes->FocusRow(nodes->Data()->RecNo() - 1);
            Click(dialog, QStringLiteral("btnOK"));
        });
        Find<ButtonEdit>(tree, QStringLiteral("edtFATHERID"))->Button()->click();
    }
    return ClickAnswering(tree, QStringLiteral("btnSave"), {QMessageBox::Ok});
}

QStringList Codes(TfrmBaseTree *tree)
{
    QStringList codes;
    DataSet *rows = tree->pData->GetDS();
    for (int row : Find<TreeList>(tree, QStringLiteral("lstTree"))->PreOrderRows())
        codes << rows->ValueAt(row, rows->FindField(QStringLiteral("CODE"))).toString();
    return codes;
}

}   // namespace

TEST(TreeRoad, GoodsCategoriesMadeFromTheMenuStandAfterReopening)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    QPointer<TfrmBaseTree> tree = OpenFromMenu<TfrmBaseTree>(window, QStringLiteral("商品类别"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(AddNode(tree, QStringLiteral("01"), QStringLiteral("食品")), QStringList{"数据保存成功！"});
    EXPECT_EQ(AddNode(tree, QStringLiteral("0101"), QStringLiteral("饮料"), QStringLiteral("01")),
              QStringList{"数据保存成功！"});
    Click(tree, QStringLiteral("btnClose"));
    ASSERT_TRUE(WaitFor([&] { return !tree; })) << "the closed window stays";

    tree = OpenFromMenu<TfrmBaseTree>(window, QStringLiteral("商品类别"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Codes(tree), (QStringList{"01", "0101"}));
    ASSERT_TRUE(tree->pData->GetDS()->Locate(QStringLiteral("CODE"), {QStringLiteral("0101")}));
    EXPECT_EQ(Find<ButtonEdit>(tree, QStringLiteral("edtFATHERID"))->text(), QStringLiteral("[01]食品"));

    ASSERT_TRUE(run.Exit());

    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    EXPECT_EQ(db->query("select count(*) from T_L_GOODSTYPE c join T_L_GOODSTYPE p on p.ID=c.PID "
                        "where c.CODE='0101' and p.CODE='01' and p.PID is null and c.CREATEUSER='-1'")
                  .rows.first()
                  .value(0)
                  .toInt(),
              1);
}

// Esc after a save, where the main window sends it (its focused widget),
// closes the category tab, never asking whether to quit the program.
TEST(TreeRoad, EscAfterASaveClosesTheTabNotTheProgram)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    auto *pages = Find<QTabWidget>(window, QStringLiteral("pgcMain"));
    const int before = pages->count();
    QPointer<TfrmBaseTree> tree = OpenFromMenu<TfrmBaseTree>(window, QStringLiteral("商品类别"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(AddNode(tree, QStringLiteral("01"), QStringLiteral("食品")), QStringList{"数据保存成功！"});
    QWidget *focus = window->focusWidget();
    ASSERT_TRUE(focus && tree->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    QString asked;
    ModalAnswer quit(
        [&asked](QWidget *modal) {
            asked = MessageBoxText(modal);
            modal->close();
        },
        2000);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !tree || tree->isHidden(); }));
    EXPECT_TRUE(WaitFor([&] { return pages->count() == before; }));
    quit.Stop();
    EXPECT_EQ(asked, QString());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(run.Exit());
}
