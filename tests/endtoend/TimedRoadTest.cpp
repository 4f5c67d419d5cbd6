// The timed items desk and the points exchange in the real program, login
// 001: a check-in moved back 90 minutes with tessvik-sql, found by "查询[&F]"
// and checked out in cash with its receipt; a goods made exchangeable with
// tessvik-sql taken for points.
#include "RoadSupport.h"

#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"

#include <QDir>
#include <QLineEdit>

namespace {

// Opens a fresh connection on the program's Data folder and joins the first row's values with
// spaces. A query with no rows gives an empty string.
QString Row(const TempProgramFolder &home, const QString &sql)
{
    const auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    QStringList values;
    for (const QVariant &value : db->query(sql).rows.value(0))
        values << value.toString();
    return values.join(QLatin1Char(' '));
}

}   // namespace

TEST(TimedRoad, CheckInNinetyMinutesAgoThenCheckOutInCash)
{
    // Prepares the folder before login: a member with no balance, an hourly timed item and both
    // receipt-print options switched on.
    LoggedInProgram run([](const TempProgramFolder &home) {
        RunTool(home,
                QStringLiteral(
                    "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '8001', N'李雷', 0, 0) "
                    // Hourly periods after the first hour: a run a few seconds slow still prices 90 minutes at 15.
                    "insert into T_L_GOODS_JS(ID, CODE, NAME, JF, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2) "
                    "values('js', 'J1', N'台球', 2, 60, N'分钟', 10, 60, N'分钟', 5) "
                    "update T_F_ACCOPT set VALUE='1' where NAME in ('VIW_PRINT_JSCOST', 'VIW_PRINT_JSCOSTTIMES')"));
        // Receipts are written as PDFs into the pdf folder, where they are counted and read below.
        // The variable is unset after exit.
        qputenv("TESSVIK_PDF_PRINTER", home.file(QStringLiteral("pdf")).toLocal8Bit());
        InstallPrintService(nullptr);
    });
    ASSERT_NE(run.window, nullptr) << "the login did not lead to the main window";
    QStringList texts;
    bool deskRan = false;
    // The desk is modal, so the whole check-in and check-out run inside this answer.
    ModalAnswer desk([&](QWidget *form) {
        deskRan = true;
        // Check-in steps: confirm the item picker, type the member card 8001, then Ok the box. The
        // box is the third modal, hence value(2).
        ModalChain checkIn({[](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); },
                            [](QWidget *card) {
                                Type(card, QStringLiteral("edtCODE"), QStringLiteral("8001"));
                                Click(card, QStringLiteral("btnOK"));
                            },
                            Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnIn"));
        texts << checkIn.Texts().value(2);
        // Moves the start back 90 minutes in the database. The query that follows reloads the desk
        // so the checkout sees it.
        RunTool(run.home, QStringLiteral("update T_L_COST_JS set BEGINDATE=dateadd(minute, -90, BEGINDATE)"));
        Click(form, QStringLiteral("btnQuery"));
        ModalChain checkOut({[&](QWidget *checkout) {
                                 // 90 minutes price as the first 60-minute block at 10 plus one
                                 // started 60-minute block at 5, giving 15.
                                 texts << Find<QLineEdit>(checkout, QStringLiteral("edtCOSTAMT"))->text();
                                 Click(checkout, QStringLiteral("btnOk"));
                             },
                             Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOut"));
        texts << checkOut.Texts().value(1);
        // Closing the desk ends the modal run and lets the menu trigger return.
        form->close();
    });
    // The desk's whole modal run happens inside this call, so deskRan is already decided when it
    // returns.
    run.window->FindMenuItemByCode(QStringLiteral("TfrmF_JSCost"))->trigger();
    EXPECT_TRUE(deskRan);
    EXPECT_EQ(texts, QStringList({"会员成功进场！", "15", "恭喜，消费成功！"}));
    ASSERT_TRUE(run.Exit());
    qunsetenv("TESSVIK_PDF_PRINTER");
    EXPECT_EQ(Row(run.home, "select count(*) from T_L_COST_JS where ENDDATE is null"), "0");
    // The points come from the timed item's JF column, which is 2.
    EXPECT_EQ(Row(run.home, "select COSTTYPE, AMT, JF from T_L_COST"), "JSXF 15 2");
    EXPECT_EQ(Row(run.home, "select count(*) from T_L_LOG where DESCRIPTION like '%计时项目消费%8001%'"), "1");
    const QDir pdfs(run.home.file(QStringLiteral("pdf")));
    const QStringList printed = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(pdfs.filePath(printed.first()));
    for (const QString &shown :
         {QStringLiteral("计时消费小票"), QStringLiteral("李雷"), QStringLiteral("8001"), QStringLiteral("15")})
        EXPECT_TRUE(receipt.contains(shown)) << shown.toStdString() << " in " << receipt.toStdString();
}

TEST(TimedRoad, APointsExchangeOfAGoodsMadeExchangeable)
{
    LoggedInProgram run([](const TempProgramFolder &home) {
        // The goods item is inserted as not exchangeable and the member holds 500 points.
        RunTool(home, QStringLiteral(
                          "insert into T_L_CLIENT(ID, CODE, NAME, JF) values('c1', '8001', N'李雷', 500) "
                          "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, CANJF, DHJF, SERVICE) values('g1', 'G1', "
                          "N'水杯', '690001', 0, 0, 1)"));
        // A separate update makes the item exchangeable for 120 points.
        RunTool(home, QStringLiteral("update T_L_GOODS set CANJF=1, DHJF=120 where ID='g1'"));
    });
    ASSERT_NE(run.window, nullptr) << "the login did not lead to the main window";
    QString saved;
    // The member card comes first, then the exchange form.
    ModalChain chain({[](QWidget *card) {
                          Type(card, QStringLiteral("edtCODE"), QStringLiteral("8001"));
                          Click(card, QStringLiteral("btnOK"));
                      },
                      [&](QWidget *form) {
                          SetText(form, QStringLiteral("edtGoods"), QStringLiteral("690001"));
                          Click(form, QStringLiteral("btnQuery"));
                          // value(0) yields an empty string if no box appeared, and the comparison
                          // below then fails.
                          saved = ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}).value(0);
                      }});
    run.window->FindMenuItemByCode(QStringLiteral("TfrmF_JFDH"))->trigger();
    EXPECT_TRUE(chain.Done());
    EXPECT_EQ(saved, QStringLiteral("恭喜，积分兑换成功！"));
    ASSERT_TRUE(run.Exit());
    // 500 points minus the exchange price of 120 leaves 380.
    EXPECT_EQ(Row(run.home, "select JF from T_L_CLIENT where ID='c1'"), "380");
    // The exchange is recorded as a single negative points entry.
    EXPECT_EQ(Row(run.home, "select JFTYPE, JF from T_L_JF"), "积分兑换 -120");
    EXPECT_EQ(Row(run.home, "select count(*) from T_L_LOG where DESCRIPTION like '%积分兑换商品%8001%'"), "1");
}
