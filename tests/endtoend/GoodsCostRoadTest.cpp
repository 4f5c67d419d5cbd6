// A goods sale through the running program on a fresh shipped database: a
// level, a member holding 50 and two goods set with tessvik-sql; "商品消费",
// the card number typed, both goods scanned, F10, the card's 50 and cash for
// the rest; "查询会员信息" with the balance, points and the sale's goods, then
// the tenders, the log line and the printed receipt.
#include "RoadSupport.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "support/PdfText.h"

#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void PrepareGoodsCostRoad(const TempProgramFolder &home)
{
    // One tool run before login sets up level LV1 and member M1 on card 8001 with 50 on the card.
    // It adds goods at 3.5 and 60 with barcodes 690001 and 690002 and turns on the goods sale
    // receipt option.
    RunTool(home,
            QStringLiteral(
                "insert into T_L_CLIENTLEVEL(ID, CODE, NAME, DISCRATE, JFCOST, JFGET) values('LV1', '01', N'金卡', "
                "1, 10, 1) insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', "
                "'8001', N'张三', 50, 0, 'LV1') insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE) "
                "values('G1', '1001', N'可乐', '690001', 3.5, 1), ('G2', '1002', N'薯片', '690002', 60, 1) "
                "update T_F_ACCOPT set VALUE='1' where NAME='VIW_PRINT_GOODSCOST'"));
    // The pdf folder and the TESSVIK_PDF_PRINTER variable pointing at it are set before the
    // program starts; the variable is removed after exit.
    QDir(home.path()).mkpath(QStringLiteral("pdf"));
    qputenv("TESSVIK_PDF_PRINTER", home.file(QStringLiteral("pdf")).toLocal8Bit());
}

// Answers the card dialog by typing the given card number into edtCODE and confirming.
std::function<void(QWidget *)> TypeCard(const QString &card)
{
    return [card](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), card);
        Click(form, QStringLiteral("btnOK"));
    };
}

// Scans both goods and checks out with the card's 50 and cash for the rest.
std::function<void(QWidget *)> SellBothGoods(QStringList &seen)
{
    return [&seen](QWidget *form) {
        // Each barcode typed, followed by Return, adds one goods line.
        for (const char *code : {"690001", "690002"}) {
            Type(form, QStringLiteral("edtGoods"), QLatin1String(code));
            QTest::keyClick(Find<QLineEdit>(form, QStringLiteral("edtGoods")), Qt::Key_Return);
        }
        // edtCOSTAMT is expected to read 63.5, i.e. 3.5 + 60.
        seen << Find<QLineEdit>(form, QStringLiteral("edtCOSTAMT"))->text();
        ModalChain checkout({[&seen](QWidget *dialog) {
                                 // The checkout first proposes 50 from the card and 0 cash. Typing
                                 // 20 cash leaves 63.5 − 50 = 13.5 to pay and 6.5 change.
                                 seen << Find<QLineEdit>(dialog, QStringLiteral("edtECARD"))->text()
                                      << Find<QLineEdit>(dialog, QStringLiteral("edtECASH"))->text();
                                 Type(dialog, QStringLiteral("edtECASH"), QStringLiteral("20"));
                                 Click(dialog, QStringLiteral("btnOk"));
                             },
                             Press(QMessageBox::Ok)});
        // F10 is sent only after the form is active; if it never becomes active, the assertion
        // ends this step.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F10);
        // Entry 1 is the message box that follows the checkout.
        seen << checkout.Texts().value(1);
    };
}

// Keeps the member form's balance and points, then its sales and the first
// sale's goods on the " 消费记录 " tab.
std::function<void(QWidget *)> SeeMemberHistory(QStringList &seen)
{
    return [&seen](QWidget *form) {
        // Balance and points after the sale are expected as 0 and 6; 0 is the 50 on the card less
        // the 50 paid with it.
        seen << Find<QLineEdit>(form, QStringLiteral("edtAMT"))->text()
             << Find<QLineEdit>(form, QStringLiteral("edtJF"))->text();
        // The tab is found by its exact caption, spaces included.
        auto *pages = Find<QTabWidget>(form, QStringLiteral("pgc1"));
        for (int page = 0; page < pages->count(); ++page)
            if (pages->tabText(page) == QStringLiteral(" 消费记录 "))
                pages->setCurrentIndex(page);
        auto *sales = Find<GridView>(form, QStringLiteral("grdCost"));
        auto *goods = Find<GridView>(form, QStringLiteral("grdD1"));
        // Waits for the one sale row; a timeout is not checked here but shows in the goods count
        // that follows.
        WaitFor([&] { return sales->Data() && sales->Data()->RecordCount() == 1; });
        // -1 stands for a goods grid with no data set.
        seen << QString::number(goods->Data() ? goods->Data()->RecordCount() : -1);
        // Only the T_L_GOODS_NAME column is kept, one name per goods line of the sale.
        for (int row = 0; goods->Data() && row < goods->Data()->RecordCount(); ++row)
            for (int column = 0; column < goods->ColumnCount(); ++column)
                if (goods->Column(column).fieldName == QStringLiteral("T_L_GOODS_NAME"))
                    seen << goods->DisplayText(row, column);
        form->close();
    };
}

}   // namespace

TEST(GoodsCostRoad, ACardAndCashSaleIsSavedLoggedAndPrinted)
{
    LoggedInProgram run(PrepareGoodsCostRoad);
    ASSERT_TRUE(run.window);
    QStringList seen;
    PickItem(run.window, QStringLiteral("商品消费"), {TypeCard(QStringLiteral("8001")), SellBothGoods(seen)});
    EXPECT_EQ(seen, (QStringList{"63.5", "50", "0", "恭喜，消费成功！"}));
    QStringList member;
    PickItem(run.window, QStringLiteral("查询会员信息"), {TypeCard(QStringLiteral("8001")), SeeMemberHistory(member)});
    EXPECT_EQ(member, (QStringList{"0", "6", "2", "可乐", "薯片"}));
    EXPECT_TRUE(run.Exit());
    // Removes the printer variable set in PrepareGoodsCostRoad once the program has exited.
    qunsetenv("TESSVIK_PDF_PRINTER");

    auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    // Joins each row's values by spaces and the rows by " | ", e.g. "CARD 50 | CASH 13.5".
    const auto rows = [&db](const char *sql) {
        QStringList texts;
        for (const QVariantList &row : db->query(QString::fromUtf8(sql)).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            texts << values.join(QLatin1Char(' '));
        }
        return texts.join(QStringLiteral(" | ")).toStdString();
    };
    EXPECT_EQ(rows("select AMT, JF from T_L_CLIENT where ID='M1'"), "0 6");
    // Ordering by PAYTYPE puts CARD before CASH. The cash row is 13.5, not the 20 typed at the
    // checkout.
    EXPECT_EQ(rows("select PAYTYPE, AMT from T_D_COSTCASH order by PAYTYPE"), "CARD 50 | CASH 13.5");
    EXPECT_EQ(rows("select count(*) from T_L_LOG where DESCRIPTION=N'用户进行了[商品消费]操作，会员卡号为：[8001]'"),
              "1");
    const QDir pdf(run.home.file(QStringLiteral("pdf")));
    const QStringList printed = pdf.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Exactly one receipt PDF is expected in the pdf folder.
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(pdf.filePath(printed.first()));
    for (const char *text : {"张三", "可乐", "薯片", "63.5", "50"})
        EXPECT_TRUE(receipt.contains(QString::fromUtf8(text))) << text << "\n" << receipt.toStdString();
    // The cash handed over and the change, not the 13.5 the till keeps.
    EXPECT_TRUE(PdfRows(pdf.filePath(printed.first())).contains(QStringLiteral("现金 20 找零 6.5")))
        << receipt.toStdString();
}
