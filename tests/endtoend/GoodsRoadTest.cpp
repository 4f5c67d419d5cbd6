// Goods and a timed item made from the menu in the running program, on a
// fresh shipped database with a second shop: the goods item offered in one
// of the two shops at its own price, shown in the list, its shop rows and
// log line stored, its values back on reopening.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The data of the edit form's shop grid, with one row per shop.
DataSet *ShopGrid(QWidget *form)
{
    return Find<GridView>(form, QStringLiteral("grdShop"))->Data();
}

// The new goods item: code, name, price, and its own price in shop s2 only.
void NewGoodsOfferedInOneShop(QWidget *form)
{
    Type(form, QStringLiteral("edtCODE"), QStringLiteral("g1"));
    Type(form, QStringLiteral("edtNAME"), QStringLiteral("洗发"));
    Type(form, QStringLiteral("edtSPRICE"), QStringLiteral("12.5"));
    // Ticks chkSHOPPRI before the s2 row is edited. The stored rows later show SHOW, SHOWSPRICE
    // and SPRICE 9.9 for s2 only.
    Click(form, QStringLiteral("chkSHOPPRI"));
    DataSet *shops = ShopGrid(form);
    // If s2 is missing from the grid, the ASSERT returns only from this step, before OK is
    // clicked.
    ASSERT_TRUE(shops->Locate(QStringLiteral("T_L_SHOP_ID"), {QStringLiteral("s2")}));
    shops->Edit();
    shops->FieldByName(QStringLiteral("SHOW")).SetValue(1);
    shops->FieldByName(QStringLiteral("SHOWSPRICE")).SetValue(1);
    // The price is set as the text "9.9"; the stored row is later compared with SPRICE=9.9.
    shops->FieldByName(QStringLiteral("SPRICE")).SetValue(QVariant(QStringLiteral("9.9")));
    shops->Post();
    Click(form, QStringLiteral("btnOK"));
}

// Walks the data set from First to Eof, so the current record is past the last row afterwards.
QStringList FieldValues(DataSet *rows, const QString &field)
{
    QStringList values;
    for (rows->First(); !rows->Eof(); rows->Next())
        values << rows->FieldByName(field).AsString();
    return values;
}

// Returns one entry per answered window, in order: the message box text, or empty for the edit
// form.
QStringList Answer(QWidget *list, const QString &button, QList<std::function<void(QWidget *)>> steps)
{
    ModalChain chain(std::move(steps));
    Click(list, button);
    return chain.Texts();
}

}   // namespace

TEST(GoodsRoad, AGoodsItemForOneShopAndATimedItemFromTheMenu)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    // The connection is opened while the program runs. s2 is inserted before the goods list opens,
    // and the new goods form is expected to list both shops. The same connection is queried again
    // after exit.
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->execute(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东城店')"));

    TfrmBaseList *goods = OpenListFromMenu(window, QStringLiteral("商品档案"));
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(Answer(goods, QStringLiteral("btnNew"), {NewGoodsOfferedInOneShop, Press(QMessageBox::Ok)}),
              (QStringList{"", "恭喜，数据保存成功"}));
    // The list holds only the new goods.
    EXPECT_EQ(FieldValues(goods->pData->GetDS(), QStringLiteral("NAME")), QStringList{"洗发"});

    QString name;
    QStringList shown, prices;
    bool restricted = false;
    // btnEdit opens the list's current row, the one new goods item.
    Answer(goods, QStringLiteral("btnEdit"), {[&](QWidget *form) {
               name = Find<QLineEdit>(form, QStringLiteral("edtNAME"))->text();
               restricted = Find<QCheckBox>(form, QStringLiteral("chkSHOPPRI"))->isChecked();
               shown = FieldValues(ShopGrid(form), QStringLiteral("SHOW"));
               prices = FieldValues(ShopGrid(form), QStringLiteral("SPRICE"));
               Click(form, QStringLiteral("btnCancel"));
           }});
    EXPECT_EQ(name, QStringLiteral("洗发"));
    EXPECT_TRUE(restricted);
    // Two shop rows in grid order: the first shop not shown with price 0, and s2 shown at 9.9.
    EXPECT_EQ(shown, (QStringList{"0", "1"}));
    EXPECT_EQ(prices, (QStringList{"0", "9.9"}));

    TfrmBaseList *timed = OpenListFromMenu(window, QStringLiteral("计时项目"));
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(Answer(timed, QStringLiteral("btnNew"),
                     {[](QWidget *form) {
                          Type(form, QStringLiteral("edtCODE"), QStringLiteral("J1"));
                          Type(form, QStringLiteral("edtNAME"), QStringLiteral("台球"));
                          Type(form, QStringLiteral("edtCOST1"), QStringLiteral("20"));
                          Click(form, QStringLiteral("btnOK"));
                      },
                      Press(QMessageBox::Ok)}),
              (QStringList{"", "恭喜，数据保存成功"}));
    EXPECT_EQ(FieldValues(timed->pData->GetDS(), QStringLiteral("NAME")), QStringList{"台球"});

    ASSERT_TRUE(run.Exit());
    const auto count = [&db](const QString &sql) { return db->query(sql).rows.first().value(0).toInt(); };
    // Two T_L_GOODS_SHOP rows are stored for g1, one per shop, though only s2 was edited.
    EXPECT_EQ(count("select count(*) from T_L_GOODS_SHOP S join T_L_GOODS G on G.ID=S.T_L_GOODS_ID where G.CODE='g1'"),
              2);
    EXPECT_EQ(
        count("select count(*) from T_L_GOODS_SHOP where T_L_SHOP_ID='s2' and SHOW=1 and SHOWSPRICE=1 and SPRICE=9.9"),
        1);
    EXPECT_EQ(count("select count(*) from T_L_LOG where LOGTYPE=3 and "
                    "DESCRIPTION=N'用户进行了[商品档案--新增]操作，操作的数据为：[洗发]'"),
              1);
    // The timed item is stored with its code J1 and the COST1 of 20 typed on its form.
    EXPECT_EQ(count("select count(*) from T_L_GOODS_JS where CODE='J1' and COST1=20"), 1);
}
