// "制作电子券" from the menu after a list's 编辑 (closed with Esc) and after a
// list's 新增 (saved) in the running program: each time the menu's editor
// makes a new coupon type, whatever ID the list left behind.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

void Prepare(const TempProgramFolder &home)
{
    RunTool(home, QStringLiteral(
                      "insert into T_L_GOODS(ID, CODE, NAME, SPRICE, DISCRATE) values('G1', '1001', N'可乐', 3, 1)"));
}

// Opens the list's editor with a real click and runs the step on it.
void OnEditor(QWidget *list, const QString &button, const std::function<void(QWidget *)> &step)
{
    ModalAnswer editor(step);
    MouseClick(list, button);
    EXPECT_TRUE(editor.answered()) << button.toStdString();
}

void PressEscape(QWidget *form)
{
    QWidget *focused = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(focused, Qt::Key_Escape);
}

// The menu's editor: name, amount and least spend typed, OK clicked; the
// caption and text of the box it answers.
QString MakeCouponType(TfrmF_Main *window, const QString &name)
{
    QString box;
    OnMenuForm(window, QStringLiteral("TfrmF_T_L_COUPON_TYPE"), [&box, &name](QWidget *form) {
        KeyIn(form, QStringLiteral("edtNAME"), name);
        KeyIn(form, QStringLiteral("edtAMT"), QStringLiteral("10"));
        KeyIn(form, QStringLiteral("edtAMTLIMIT"), QStringLiteral("20"));
        ModalChain answer({[&box](QWidget *modal) {
            box = modal->windowTitle() + QLatin1Char('|') + MessageBoxText(modal);
            Press(QMessageBox::Ok)(modal);
        }});
        MouseClick(form, QStringLiteral("btnOK"));
        if (form->isVisible())
            Click(form, QStringLiteral("btnCancel"));
    });
    return box;
}

}   // namespace

TEST(CouponTypeRoad, TheMenusEditorMakesANewTypeAfterAListsEditOrNew)
{
    LoggedInProgram run(Prepare);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    TfrmBaseList *goods = OpenListFromMenu(window, QStringLiteral("商品档案"));
    ASSERT_NE(goods, nullptr);
    ASSERT_TRUE(WaitFor([goods] { return goods->pData->GetDS()->RecordCount() == 1; }));
    OnEditor(goods, QStringLiteral("btnEdit"), PressEscape);
    EXPECT_EQ(MakeCouponType(window, QStringLiteral("十元券")), QStringLiteral("提示|电子券创建成功！"));

    TfrmBaseList *shops = OpenListFromMenu(window, QStringLiteral("门店档案"));
    ASSERT_NE(shops, nullptr);
    {
        ModalAnswers newShop([](QWidget *modal) {
            if (qobject_cast<QMessageBox *>(modal))
                return Press(QMessageBox::Ok)(modal);
            KeyIn(modal, QStringLiteral("edtCODE"), QStringLiteral("002"));
            KeyIn(modal, QStringLiteral("edtNAME"), QStringLiteral("东城店"));
            MouseClick(modal, QStringLiteral("btnOK"));
        });
        MouseClick(shops, QStringLiteral("btnNew"));
    }
    EXPECT_EQ(MakeCouponType(window, QStringLiteral("二十元券")), QStringLiteral("提示|电子券创建成功！"));

    ASSERT_TRUE(run.Exit());
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    QStringList names;
    for (const QVariantList &row : db->query(QStringLiteral("select NAME from T_L_COUPON_TYPE order by NAME")).rows)
        names << row.value(0).toString();
    EXPECT_EQ(names, (QStringList{"二十元券", "十元券"}));
    EXPECT_EQ(db->query(QStringLiteral("select count(*) from T_L_SHOP where CODE='002'")).rows.first().value(0).toInt(),
              1);
}
