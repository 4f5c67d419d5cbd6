// The counts road through the real program on a fresh shipped database with
// the PDF printer: log in as 001, make the count goods "洗车" with its rule
// "10次卡" (100 元, 10 次) in "计次商品", sell a member 2 units of it in
// "会员计次充值" (a receipt naming the member), spend 3 in "会员计次消费",
// make a package of 5 counts of it in "计次套餐" and sell it in
// "计次套餐充值"; 22 counts are left, with the payment rows and one
// consumption log line.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// A registered member; the count top-up's receipt is printed.
void PrepareCountsRoad(const TempProgramFolder &home)
{
    // Runs before login on the program folder's Data database. Card 8001 is what SwipeCard types
    // later, and setting VIW_PRINT_CHARGEJC to '1' comes before the single PDF checked at the end.
    auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '8001', N'张三', 0, 0)"));
    db->execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='VIW_PRINT_CHARGEJC'"));
}

// Answers the card dialog that each member menu item here opens first: it types 8001, the card of
// member c1, and confirms.
std::function<void(QWidget *)> SwipeCard()
{
    return [](QWidget *dialog) {
        SetText(dialog, QStringLiteral("edtCODE"), QStringLiteral("8001"));
        Click(dialog, QStringLiteral("btnOK"));
    };
}

// Clicks OK, accepts the checkout as it proposes (cash) and the message.
QStringList PayAndConfirm(QWidget *form)
{
    // The two steps run in order: the checkout dialog is accepted with what it proposes, then the
    // message box it raises is answered with OK.
    ModalChain chain({[](QWidget *checkout) { Click(checkout, QStringLiteral("btnOk")); }, Press(QMessageBox::Ok)});
    Click(form, QStringLiteral("btnOK"));
    // The expectation fails unless both steps have run within WaitFor's limit.
    EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
    // Texts holds one entry per answered window; mid(1) drops the checkout dialog's entry and
    // keeps only the message box text.
    return chain.Texts().mid(1);
}

// Clicks the list's button and answers the windows it opens with the steps, one each in order. It
// returns their texts, which are empty for a form, as the expected {"", …} results show.
QStringList Answer(QWidget *list, const QString &button, QList<std::function<void(QWidget *)>> steps)
{
    ModalChain chain(std::move(steps));
    Click(list, button);
    return chain.Texts();
}

void NewCountGoods(QWidget *form)
{
    Type(form, QStringLiteral("edtCODE"), QStringLiteral("XC"));
    Type(form, QStringLiteral("edtNAME"), QStringLiteral("洗车"));
    // btnAddRule adds a row to the rule grid. Edit and Post fill and store that current row before
    // OK saves the goods.
    Click(form, QStringLiteral("btnAddRule"));
    DataSet *rules = Find<GridView>(form, QStringLiteral("grdRule"))->Data();
    rules->Edit();
    rules->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("10次卡"));
    rules->FieldByName(QStringLiteral("AMT")).SetValue(100);
    rules->FieldByName(QStringLiteral("NUMBER")).SetValue(10);
    rules->Post();
    Click(form, QStringLiteral("btnOK"));
}

}   // namespace

TEST(CountsRoad, ACountGoodsSoldSpentAndSoldAgainInAPackage)
{
    const QTemporaryDir pdfs;
    // Printing goes to PDF files in the temporary directory, which are counted once the program
    // has exited.
    InstallPrintService(std::make_unique<PdfPrintService>(pdfs.path()));
    LoggedInProgram run(PrepareCountsRoad);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    TfrmBaseList *goods = OpenListFromMenu(window, QStringLiteral("计次商品"));
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(Answer(goods, QStringLiteral("btnNew"), {NewCountGoods, Press(QMessageBox::Ok)}),
              (QStringList{"", "恭喜，数据保存成功"}));
    // After the save, the list's current record is the new goods, and its ID is handed to the
    // package form's goods picker below.
    const QString goodsId = goods->pData->GetDS()->FieldByName(QStringLiteral("ID")).AsString();

    QStringList charged;
    PickItem(window, QStringLiteral("会员计次充值"),
             {SwipeCard(), [&charged](QWidget *form) {
                  // 2 units of the 100 元 rule make 200 due, checked in edtYingFu before paying;
                  // the payment row is later expected as JCCZ CASH 200.
                  Type(form, QStringLiteral("edtQTY"), QStringLiteral("2"));
                  EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtYingFu"))->text(), QStringLiteral("200"));
                  charged = PayAndConfirm(form);
              }});
    EXPECT_EQ(charged, QStringList{"恭喜，计次充值成功！"});

    PickItem(window, QStringLiteral("会员计次消费"), {SwipeCard(), [](QWidget *form) {
                                                          Type(form, QStringLiteral("edtQTY"), QStringLiteral("3"));
                                                          EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")),
                                                                    QStringLiteral("恭喜，计次消费成功！"));
                                                      }});

    TfrmBaseList *packages = OpenListFromMenu(window, QStringLiteral("计次套餐"));
    ASSERT_NE(packages, nullptr);
    EXPECT_EQ(
        Answer(
            packages, QStringLiteral("btnNew"),
            {[&goodsId](QWidget *form) {
                 Type(form, QStringLiteral("edtNAME"), QStringLiteral("洗车套餐"));
                 Type(form, QStringLiteral("edtPRICE"), QStringLiteral("450"));
                 // Sets the picker to the saved goods ID with its name as display text, without
                 // opening a lookup. With edtTIMES at 5, btnAdd adds the goods line before OK
                 // saves the package.
                 Find<ButtonEdit>(form, QStringLiteral("edtT_L_GOODS_JC"))->SetPicked(goodsId, QStringLiteral("洗车"));
                 Find<QSpinBox>(form, QStringLiteral("edtTIMES"))->setValue(5);
                 Click(form, QStringLiteral("btnAdd"));
                 Click(form, QStringLiteral("btnOK"));
             },
             Press(QMessageBox::Ok)}),
        (QStringList{"", "恭喜，数据保存成功"}));
    QStringList sold;
    PickItem(window, QStringLiteral("计次套餐充值"),
             {SwipeCard(), [&sold](QWidget *form) { sold = PayAndConfirm(form); }});
    EXPECT_EQ(sold, QStringList{"恭喜，计次套餐充值成功！"});

    ASSERT_TRUE(run.Exit());
    // Removes the PDF service only after the program has exited.
    InstallPrintService(nullptr);
    // A new connection reads the same database file after the program has closed.
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    // Turns a query into one string per row with values joined by spaces, e.g. "JCCZ CASH 200".
    const auto rows = [&db](const QString &sql) {
        QStringList texts;
        for (const QVariantList &row : db->query(sql).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            texts << values.join(QLatin1Char(' '));
        }
        return texts;
    };
    // 22 = 2 units × 10 counts bought, − 3 spent, + 5 from the package.
    EXPECT_EQ(rows("select TIMES from T_L_JC_LAST where T_L_CLIENT_ID='c1'"), QStringList{"22"});
    // Ordering by amount puts the 200 count top-up before the 450 package.
    EXPECT_EQ(rows("select CALLTYPE, PAYTYPE, AMT from T_D_COSTCASH order by AMT"),
              (QStringList{"JCCZ CASH 200", "TCCZ CASH 450"}));
    // The one consumption must leave exactly one type-3 log row naming card 8001.
    EXPECT_EQ(rows("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION like N'%会员卡号为：[8001]%'"),
              QStringList{"1"});
    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Exactly one PDF is expected: the count top-up receipt, whose text must hold the member's
    // name 张三.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(PdfText(QDir(pdfs.path()).filePath(printed.first())).contains(QStringLiteral("张三")));
}
