// A commission template made from the menu in the running program: the
// template list "提成模版设置", a new template "标准提成", and its editor
// "提成设置" with a bill rate, a goods type's goods at a batch ratio and a
// count goods item at a fixed amount, saved together.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridView.h"
#include "platform/ui/TreeList.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Selects every row of the grid, as Ctrl+A does.
void SelectAll(QWidget *form, const QString &grid)
{
    Find<GridView>(form, grid)->Table()->selectAll();
}

// The batch edit's input box answered with the value.
void AnswerInput(QWidget *input, const QString &value)
{
    KeyIn(input, QStringLiteral("edtInput1"), value);
    Click(input, QStringLiteral("btnOk"));
}

// Ticks the goods type and moves every goods item it shows into the basket.
void PickGoodsOfType(QWidget *picker, const QString &typeId)
{
    DataSet *tree = Find<TreeList>(picker, QStringLiteral("lstTree"))->Data();
    DataSet *goods = Find<GridView>(picker, QStringLiteral("grdGoods"))->Data();
    ASSERT_TRUE(tree->Locate(QStringLiteral("ID"), {typeId}));
    tree->Edit();
    tree->FieldByName(QStringLiteral("SEL")).SetValue(1);
    tree->Post();
    ASSERT_TRUE(WaitFor([&] { return goods->RecordCount() == 2; }));
    Click(picker, QStringLiteral("btnAddAll"));
    Click(picker, QStringLiteral("btnOK"));
}

// The editor: the goods-consumption bill rule, the goods of type t1 at 0.1
// and the count goods c1 at 2, then OK.
void SetRules(QWidget *editor, QStringList &texts)
{
    Find<QCheckBox>(editor, QStringLiteral("chkBILLTICHENG"))->setChecked(true);
    KeyIn(editor, QStringLiteral("edtBILLRATE"), QStringLiteral("0.05"));
    ModalChain goods({[](QWidget *picker) { PickGoodsOfType(picker, QStringLiteral("t1")); }});
    Click(editor, QStringLiteral("btnAdd2"));
    SelectAll(editor, QStringLiteral("grdData2"));
    ModalChain ratio({[](QWidget *input) { AnswerInput(input, QStringLiteral("0.1")); }});
    Click(editor, QStringLiteral("btnBatch2"));
    ModalChain count({[](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); }});
    Click(editor, QStringLiteral("btnAdd4"));
    SelectAll(editor, QStringLiteral("grdData4"));
    ModalChain amount({[](QWidget *input) { AnswerInput(input, QStringLiteral("2")); }});
    Click(editor, QStringLiteral("btnBatch4"));
    ModalChain saved({Press(QMessageBox::Ok)});
    Click(editor, QStringLiteral("btnOK"));
    texts << saved.Texts();
}

}   // namespace

TEST(CommissionRoad, ATemplateWithBillGoodsAndCountRulesFromTheMenu)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->execute(QStringLiteral("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '1', N'洗护'), "
                               "('t2', '-1', '2', N'饮料')"));
    db->execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, T_L_GOODSTYPE_ID) values('g1', 'A01', N'洗发水', "
                               "'t1'), ('g2', 'A02', N'护发素', 't1'), ('g3', 'B01', N'可乐', 't2')"));
    db->execute(QStringLiteral("insert into T_L_GOODS_JC(ID, CODE, NAME) values('c1', 'J01', N'洗车')"));

    TfrmBaseList *templates = OpenListFromMenu(window, QStringLiteral("提成模版设置"));
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(templates->pData->GetDS()->RecordCount(), 0);
    ModalChain made({[](QWidget *form) {
                         Type(form, QStringLiteral("edtCODE"), QStringLiteral("01"));
                         Type(form, QStringLiteral("edtNAME"), QStringLiteral("标准提成"));
                         Click(form, QStringLiteral("btnOK"));
                     },
                     Press(QMessageBox::Ok)});
    Click(templates, QStringLiteral("btnNew"));
    EXPECT_EQ(made.Texts(), (QStringList{"", "恭喜，数据保存成功"}));
    ASSERT_EQ(templates->pData->GetDS()->RecordCount(), 1);

    QStringList texts;
    ModalChain editor({[&texts](QWidget *form) { SetRules(form, texts); }});
    Click(templates, QStringLiteral("btnOpe"));
    EXPECT_TRUE(editor.Done());
    EXPECT_EQ(texts, QStringList{"保存成功！"});

    ASSERT_TRUE(run.Exit());
    const auto values = [&db](const QString &sql) {
        QStringList rows;
        for (const QVariantList &row : db->query(sql).rows)
            rows << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
        return rows;
    };
    EXPECT_EQ(values("select BILLTICHENG, BILLRATE from T_L_TICHENG_BILL B join T_L_TICHENG T on T.ID=B.T_L_TICHENG_ID "
                     "where T.CODE='01'"),
              QStringList{"1:0.05"});
    EXPECT_EQ(values("select T_L_GOODS_ID, AMT from T_L_TICHENG_2 order by T_L_GOODS_ID"),
              (QStringList{"g1:0.1", "g2:0.1"}));
    EXPECT_EQ(values("select T_L_GOODS_JC_ID, AMT from T_L_TICHENG_4"), QStringList{"c1:2"});
}
