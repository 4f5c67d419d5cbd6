// The goods consumption window and the suspended-sales list offscreen on the
// shipped database, with the real checkout dialog and saving procedure.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/kit/Texts.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/PrintService.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Fixture for the consumption window: seeds members M1 (balance 100, level LV) and M2 (balance 0,
// no level), goods G1 at 3 yuan and G2 at 5 yuan, and 5 units of G1 in shop -1. The helpers below
// open the window modally and drive it.
class GoodsCostFormsTest : public ShopDatabaseTest {
protected:
    // While on, the database refuses every consumption bill.
    static void RefuseSales(bool on)
    {
        // The trigger aborts each insert into T_L_COST, so the saving procedure fails after the
        // checkout has been accepted. Calls pair: the off call drops the trigger that the on call
        // created.
        MainConn->Direct().executeNative(
            on ? QStringLiteral("CREATE TRIGGER REFUSE_SALES BEFORE INSERT ON T_L_COST BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END")
               : QStringLiteral("DROP TRIGGER REFUSE_SALES"));
    }
    void SetUp() override
    {
        // Base setup runs first, so the rows inserted below go into the database it prepares.
        ShopDatabaseTest::SetUp();
        // The expected numbers in the tests come from these rows. Two scans of 690001 and one of
        // 1002 cost 3+3+5 = 11. G2 has no stock row, so only G1's stock falls on a sale.
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('LV', 'gold', 1, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', 'C1', N'张三', 100, 0, "
            "'LV') insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M2', 'C2', N'李四', 0, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE, BTEJIA, TEJIA) values"
            "('G1', '1001', N'可乐', '690001', 3, 1, 0, 0), ('G2', '1002', N'雪碧', '690002', 5, 1, 0, 0) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'G1', 5)"));
        // Shop -1 matches the stock row above. User -1 is the operator that restored holds are
        // expected to carry.
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // Each option is blanked, so every test starts from the same settings and turns on only
        // the ones it checks.
        for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "GoodsCostPass",
                                "MUTIGOODS", "ZEROOUT", "COSTNOTEXIT", "TICHENG", "VIW_PRINT_GOODSCOST", "SMSCOST"})
            AccOpt.Insert(QLatin1String(key), QString());
    }

    void TearDown() override
    {
        // Removes any PDF printer from PrintReceiptsAsPdf before the base teardown, so it does not
        // carry over into the next test.
        InstallPrintService(nullptr);
        ShopDatabaseTest::TearDown();
    }

    // Each sale prints one receipt, into a folder of PDF files; its path.
    QString PrintReceiptsAsPdf()
    {
        // The printer writes PDF files under the fixture's home folder.
        auto printer = std::make_unique<PdfPrintService>(home.file(QStringLiteral("pdf")));
        // Read before the next line moves the unique_ptr, which leaves printer empty.
        const QString folder = printer->Folder();
        InstallPrintService(std::move(printer));
        // Turns receipt printing on, one copy per sale. This is why each printing test expects
        // exactly one PDF.
        AccOpt.Insert(QStringLiteral("VIW_PRINT_GOODSCOST"), 1);
        AccOpt.Insert(QStringLiteral("VIW_PRINT_GOODSCOSTTIMES"), 1);
        return folder;
    }

    // Opens the window for the member and runs the steps in it; closes it if still open.
    void InSale(const std::function<void(QWidget *)> &steps, const QString &member = QStringLiteral("M1"))
    {
        // Tells the window which member is buying. The first test expects this entry to be empty
        // again once the window has closed.
        Param.Insert(QStringLiteral("CostClientID"), member);
        // The callback runs while the modal window is shown. If the steps left it open, it is
        // cancelled and any question is answered Ok, so ShowFormModal below always returns.
        ModalAnswer window([&](QWidget *form) {
            steps(form);
            if (form->isVisible())
                ClickAnswering(form, QStringLiteral("btnCancel"), {QMessageBox::Ok});
        });
        ShowFormModal(QStringLiteral("TfrmF_Cost"));
        // Fails the test if the window never appeared and the steps never ran.
        EXPECT_TRUE(window.answered());
    }

    static void Scan(QWidget *form, const char *text)
    {
        // The search accepts a barcode (690001) or a goods code (1002), as the tests use both.
        Type(form, QStringLiteral("edtGoods"), QLatin1String(text));
        Click(form, QStringLiteral("btnFind"));
    }

    // The total as the window shows it, e.g. "11" or "8.55".
    static QString Amount(QWidget *form) { return Find<QLineEdit>(form, QStringLiteral("edtCOSTAMT"))->text(); }

    // The checkout accepted as it opens (a member's card pays what it can).
    static void PayInCash(QWidget *checkout) { Click(checkout, QStringLiteral("btnOk")); }

    // Each row comes out as its values separated by spaces and ends with " | ", e.g. "G1 2 3 6 |
    // G2 0.51 5 2.55 | ".
    QString Rows(const char *sql) { return RowsText(QString::fromUtf8(sql)); }

    // A five-yuan coupon, OK1, for sales of 10 yuan and more.
    static void IssueCoupon()
    {
        // The coupon is created already issued (ISSEND 1), so the checkout can accept it by its
        // code.
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('CT', N'五元券', 5, 10) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('CT', 'OK1', 1, getdate())"));
    }

    // Sells M1 two 可乐 and a 雪碧 (11 yuan): the checkout takes coupon OK1,
    // then the rest as `rest` enters it.
    void SellElevenYuanPaying(const std::function<void(QWidget *)> &rest)
    {
        // The three scans add up to 3+3+5 = 11 yuan, which clears the coupon's 10-yuan limit.
        InSale([&rest](QWidget *form) {
            Scan(form, "690001");
            Scan(form, "690001");
            Scan(form, "1002");
            // The chain answers modal windows in order: first the checkout, then the message box
            // that follows the save.
            ModalChain chain({[&rest](QWidget *checkout) {
                                  MouseClick(checkout, QStringLiteral("imgCOUPON"));
                                  KeyIn(checkout, QStringLiteral("edtECOUPONCODE"), QStringLiteral("OK1"));
                                  // Return in the code field applies the coupon before `rest`
                                  // enters the remaining payment.
                                  QTest::keyClick(Find<QLineEdit>(checkout, QStringLiteral("edtECOUPONCODE")),
                                                  Qt::Key_Return);
                                  rest(checkout);
                                  MouseClick(checkout, QStringLiteral("btnOk"));
                                  if (checkout->isVisible())   // refused: the test fails instead of waiting
                                      checkout->close();
                              },
                              Press(QMessageBox::Ok)});
            // The window's OK opens the checkout, so the chain must be set up before this click.
            MouseClick(form, QStringLiteral("btnOK"));
            // Text 1 is the message box after the checkout. The join shows every text the chain
            // saw if it does not match.
            EXPECT_EQ(chain.Texts().value(1), QStringLiteral("恭喜，消费成功！"))
                << chain.Texts().join('|').toStdString();
        });
    }

    // Opens the window on the suspended sale, as 挂单列表's 编辑[O] does.
    void Resume(const QString &hangupId, const std::function<void(QWidget *)> &steps)
    {
        // With these two entries the window loads the hold instead of starting empty. A later test
        // expects bHangup to be 0 again after the window closes.
        Param.Insert(QStringLiteral("bHangup"), 1);
        Param.Insert(QStringLiteral("HangupID"), hangupId);
        InSale(steps);
    }

    // The rows 挂单列表 offers with all members shown, as another till sees them.
    static int OfferedHolds()
    {
        // Stays -1 if the list never opened.
        int rows = -1;
        ModalAnswer list([&rows](QWidget *form) {
            // Shows the holds of every member, not only the member in T_L_CLIENT_ID.
            MouseClick(form, QStringLiteral("chkALL"));
            rows = Find<QTableWidget>(form, QStringLiteral("grdData"))->rowCount();
            MouseClick(form, QStringLiteral("btnCancel"));
        });
        ShowFormModal(QStringLiteral("TfrmF_HangupList"));
        return rows;
    }
};

// One sale end to end: scanning, quantity edits, the save, the receipt and the SMS.
TEST_F(GoodsCostFormsTest, ScansChangesQuantitiesAndSavesTheSaleOnceThenPrintsItsReceipt)
{
    // Receipt printing has to be installed before the window opens, so the sale prints into this
    // folder.
    const QString receipts = PrintReceiptsAsPdf();
    AccOpt.Insert(QStringLiteral("SMSCOST"), 1);
    MainConn->Direct().execute(QStringLiteral("update T_L_CLIENT set MOBILE='13800138000' where ID='M1'"));
    QStringList sms;
    // Records the number and text of each WM_SENDSMS the save posts. It answers 0 to every
    // message.
    MainBus().setHandler([&sms](int msg, qintptr, qintptr) -> qintptr {
        if (msg == WM_SENDSMS)
            sms << Param.GetString(QStringLiteral("SMSNumber")) << Param.GetString(QStringLiteral("SMSContent"));
        return 0;
    });
    InSale([this](QWidget *form) {
        Scan(form, "690001");
        Scan(form, "690001");
        Scan(form, "1002");
        // 3 + 3 + 5 from the three scans.
        EXPECT_EQ(Amount(form), QStringLiteral("11"));
        auto *qty = Find<MoneyEdit>(form, QStringLiteral("edtQty"));
        // btnEditQty works on the current line, the last one scanned (G2). 0.5 and 0 are each
        // refused with the same message.
        for (const char *refused : {"0.5", "0"}) {
            qty->setText(QLatin1String(refused));
            EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnEditQty"), {QMessageBox::Ok}),
                      QStringList{QStringLiteral("请输入正确的数量！")})
                << refused;
        }
        // Accepted, and G2's line becomes 0.51 × 5 = 2.55, so the total is 6 + 2.55 = 8.55.
        qty->setText(QStringLiteral("0.51"));
        Click(form, QStringLiteral("btnEditQty"));
        EXPECT_EQ(Amount(form), QStringLiteral("8.55"));
        auto *grid = Find<GridView>(form, QStringLiteral("grdData"));
        // The grid's footer sum of AMT agrees with the total box.
        EXPECT_EQ(grid->FooterText(grid->Layout().FindColumn(QStringLiteral("AMT"))), QStringLiteral("8.55"));
        Shot(form, "goods-cost.png");
        // PayInCash accepts the checkout as it opens, so M1's card pays all 8.55.
        ModalChain chain({PayInCash, Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOK"));
        EXPECT_EQ(chain.Texts().value(1), QStringLiteral("恭喜，消费成功！"));
        // Without COSTNOTEXIT the window closes after a successful sale.
        EXPECT_FALSE(form->isVisible());
    });
    // The window closed with result 1 and cleared the member parameter.
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Param.GetString(QStringLiteral("CostClientID")), QString());
    // The card pays the whole 8.55, and the bill earns 8 points under level LV.
    EXPECT_EQ(Rows("select COSTTYPE, T_L_CLIENT_ID, AMT, ACTUALAMT, CARDCOST, JF from T_L_COST").toStdString(),
              "SPXF M1 8.55 8.55 8.55 8 | ");
    // 100 − 8.55 = 91.45. The 8 points are added to the member's JF.
    EXPECT_EQ(Rows("select AMT, JF from T_L_CLIENT where ID='M1'").toStdString(), "91.45 8 | ");
    EXPECT_EQ(Rows("select T_L_GOODS_ID, QTY, PRICE, AMT from T_L_COSTD order by T_L_GOODS_ID").toStdString(),
              "G1 2 3 6 | G2 0.51 5 2.55 | ");
    EXPECT_EQ(Rows("select PAYTYPE, AMT from T_D_COSTCASH").toStdString(), "CARD 8.55 | ");
    // 5 − 2 sold = 3. G2 has no stock row to change.
    EXPECT_EQ(Rows("select QTY from T_L_STOCK where T_L_GOODS_ID='G1'").toStdString(), "3 | ");
    // Exactly one operation log line for the sale, naming card C1.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=3 and "
                                   "DESCRIPTION='用户进行了[商品消费]操作，会员卡号为：[C1]'")),
              1);
    // One sale with VIW_PRINT_GOODSCOSTTIMES at 1 gives one PDF.
    const QStringList printed = QDir(receipts).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(QDir(receipts).filePath(printed.first()));
    for (const char *text : {"张三", "C1", "可乐", "雪碧", "8.55", "91.45"})
        EXPECT_TRUE(receipt.contains(QString::fromUtf8(text))) << text << "\n" << receipt.toStdString();
    // One message, held as number then content.
    ASSERT_EQ(sms.size(), 2);
    EXPECT_EQ(sms[0], QStringLiteral("13800138000"));
    EXPECT_TRUE(sms[1].startsWith(QStringLiteral("尊敬的张三，"))) << sms[1].toStdString();
    EXPECT_TRUE(sms[1].contains(QStringLiteral("消费8.55元，卡内余额91.45元"))) << sms[1].toStdString();
    // Undoes the handler and the SMS option, so later tests send no SMS.
    MainBus().setHandler(nullptr);
    AccOpt.Insert(QStringLiteral("SMSCOST"), QVariant());
}

// A coupon that pays part of a sale (the card the rest) is used by that sale
// and names it.
TEST_F(GoodsCostFormsTest, ACouponPayingPartOfASaleCarriesTheSalesId)
{
    // With the coupon paying 5 of 11, the card must pay 6.
    IssueCoupon();
    SellElevenYuanPaying([](QWidget *checkout) { KeyIn(checkout, QStringLiteral("edtECARD"), QStringLiteral("6")); });
    const QString sale = Scalar(QStringLiteral("select ID from T_L_COST"));
    ASSERT_FALSE(sale.isEmpty());
    // ISUSED is 1 and USEBILLID holds the ID of the one saved bill.
    EXPECT_EQ(Rows("select isnull(ISUSED,0), USEBILLID from T_L_COUPON where CODE='OK1'"), "1 " + sale + " | ");
    // 100 − 6 = 94: the card paid only what the coupon left.
    EXPECT_EQ(Rows("select AMT from T_L_CLIENT where ID='M1'"), QStringLiteral("94 | "));
}

// The receipt of a sale paid by a coupon and the rest in cash shows the
// coupon, the cash the customer gave and the change, each on its own row.
TEST_F(GoodsCostFormsTest, TheReceiptOfASalePaidByCouponAndCashShowsTheCouponTheCashGivenAndTheChange)
{
    // The receipt folder and printing have to be set before the sale.
    const QString receipts = PrintReceiptsAsPdf();
    IssueCoupon();
    SellElevenYuanPaying([](QWidget *checkout) {
        // Clicking the card icon and then the cash icon moves the payment to cash, where the
        // customer gives 10.
        MouseClick(checkout, QStringLiteral("imgCARD"));
        MouseClick(checkout, QStringLiteral("imgCASH"));
        KeyIn(checkout, QStringLiteral("edtECASH"), QStringLiteral("10"));
    });
    // 11 − 5 coupon = 6 in cash. 10 given − 6 = 4 change. CASHCOST records the 6 kept, not the 10
    // given.
    EXPECT_EQ(Rows("select CARDCOST, COUPONCOST, CASHCOST, ZHAOLING from T_L_COST"), QStringLiteral("0 5 6 4 | "));
    const QStringList printed = QDir(receipts).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(printed.size(), 1);
    const QStringList rows = PdfRows(QDir(receipts).filePath(printed.first()));
    // Each string is a whole row of the PDF text, so each pair of labels must share a row.
    for (const char *row : {"消费金额 11 实收 11", "储值支付 0 电子券 5", "现金 10 找零 4"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << rows.join('\n').toStdString();
}

// A failed save keeps the accepted checkout: OK saves again without a
// second payment, and closing first asks.
TEST_F(GoodsCostFormsTest, AFailedSaveIsRetriedWithoutASecondCheckout)
{
    // Every save is refused until the trigger is dropped below.
    RefuseSales(true);
    InSale([this](QWidget *form) {
        Scan(form, "690001");
        ModalChain failed({PayInCash, Press(QMessageBox::Ok)});
        // The checkout is accepted here, then the save fails.
        Click(form, QStringLiteral("btnOK"));
        EXPECT_EQ(failed.Texts().value(1), QStringLiteral("消费失败，请联系管理员！"));
        EXPECT_TRUE(form->isVisible());
        // Cancelling with a paid but unsaved sale asks first. Answering Cancel keeps the window
        // open.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnCancel"), {QMessageBox::Cancel}),
                  QStringList{QStringLiteral("本次消费已收款但未保存成功，确定要关闭吗？")});
        EXPECT_TRUE(form->isVisible());
        // Because the close was declined, nothing about an unsaved payment is logged yet.
        EXPECT_FALSE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("已收款未保存")));
        RefuseSales(false);
        // Only the success box answers this OK: no checkout opens, so the earlier payment is
        // reused.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("恭喜，消费成功！")});
    });
    // One bill and one payment row prove that the failed attempt left nothing behind and the
    // customer paid once.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH")), 1);
}

// Confirming the close of a paid, unsaved sale closes the window and writes the error log.
TEST_F(GoodsCostFormsTest, ClosingWithAPaidUnsavedSaleIsLogged)
{
    RefuseSales(true);
    InSale([](QWidget *form) {
        Scan(form, "690001");
        ModalChain failed({PayInCash, Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOK"));
        // Ok confirms the close question that the failed save causes.
        ClickAnswering(form, QStringLiteral("btnCancel"), {QMessageBox::Ok});
        EXPECT_FALSE(form->isVisible());
    });
    // The entry names the close as the way the unsaved sale ended.
    EXPECT_TRUE(
        home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("商品消费已收款未保存（关闭窗口）")));
    // The trigger refused the only save, so no bill exists.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
}

// A price typed in the grid derives the rate; a line's own salesmen empty
// the bill's; with COSTNOTEXIT the window stays for the walk-in customer.
TEST_F(GoodsCostFormsTest, GridPricesLineSalesmenAndTheNextSale)
{
    // M1 brings salesman -1, which would become the bill's salesman unless a line has its own.
    MainConn->Direct().execute(QStringLiteral("update T_L_CLIENT set T_L_YEWUYUAN_ID='-1' where ID='M1'"));
    // TICHENG shows the salesman button. COSTNOTEXIT keeps the window open after a sale.
    AccOpt.Insert(QStringLiteral("TICHENG"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("COSTNOTEXIT"), QStringLiteral("1"));
    InSale([this](QWidget *form) {
        EXPECT_TRUE(Find<QPushButton>(form, QStringLiteral("btnSelYeWuYuan"))->isVisible());
        Scan(form, "690002");
        auto *grid = Find<GridView>(form, QStringLiteral("grdData"));
        DataSet *lines = grid->Data();
        QAbstractItemModel *model = grid->Table()->model();
        // The model index of row 0 in the named column, as the grid's layout places it.
        const auto cell = [grid, model](const char *field) {
            return model->index(0, grid->Layout().FindColumn(QLatin1String(field)));
        };
        // AMT is derived, so the grid refuses to edit it.
        EXPECT_FALSE(model->setData(cell("AMT"), 1, Qt::EditRole));
        // G2's source price is 5, so a price of 4 gives a rate of 4 / 5 = 0.8.
        ASSERT_TRUE(model->setData(cell("PRICE"), 4, Qt::EditRole));
        EXPECT_EQ(lines->FieldByName(QStringLiteral("DISCRATE")).AsCurrency().ToText(), QStringLiteral("0.8"));
        EXPECT_EQ(Amount(form), QStringLiteral("4"));
        // 2.5 × 4 = 10.
        ASSERT_TRUE(model->setData(cell("QTY"), 2.5, Qt::EditRole));
        EXPECT_EQ(Amount(form), QStringLiteral("10"));
        // Gives the line its own salesman, E2, straight in the dataset.
        lines->Edit();
        lines->FieldByName(QStringLiteral("T_L_YEWUYUAN_ID")).SetValue(QStringLiteral("E2"));
        lines->Post();
        // Picking a bill salesman while a line has one asks first. No declines the pick.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnSelYeWuYuan"), {QMessageBox::No}),
                  QStringList{QStringLiteral("明细中已存在业务员数据，此处选择将视为无效，确认选择？")});
        ModalChain sale({PayInCash, Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOK"));
        EXPECT_EQ(sale.Texts().value(1), QStringLiteral("恭喜，消费成功！"));
        // Because of COSTNOTEXIT the window stays open and starts over empty for the walk-in
        // customer.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Amount(form), QStringLiteral("0"));
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtNAME"))->text(), QStringLiteral("散客"));
    });
    // The bill's salesman is empty, not M1's -1, because the line carried E2.
    EXPECT_EQ(Rows("select T_L_YEWUYUAN_ID, AMT from T_L_COST").toStdString(), " 10 | ");
    // The line keeps its salesman, the derived rate, the edited quantity and the typed price.
    EXPECT_EQ(Rows("select T_L_YEWUYUAN_ID, DISCRATE, QTY, PRICE from T_L_COSTD").toStdString(), "E2 0.8 2.5 4 | ");
}

TEST_F(GoodsCostFormsTest, ASearchFindingSeveralGoodsOpensThePickerWithItsText)
{
    // A prefix that matches both barcodes opens the goods picker instead of adding a line.
    InSale([](QWidget *form) {
        ModalAnswer picker([](QWidget *list) {
            // The picker receives the text that was searched.
            EXPECT_EQ(Param.GetString(QStringLiteral("Input")), QStringLiteral("69000"));
            auto *grid = Find<QTableWidget>(list, QStringLiteral("grdData"));
            EXPECT_EQ(grid->rowCount(), 2);
            // Row 1 here is the 5-yuan 雪碧, as the total checks below.
            grid->selectRow(1);
            Click(list, QStringLiteral("btnOK"));
        });
        Scan(form, "69000");
        EXPECT_TRUE(picker.answered());
        EXPECT_EQ(Amount(form), QStringLiteral("5"));
        // The search box is emptied after the pick.
        EXPECT_TRUE(Find<QLineEdit>(form, QStringLiteral("edtGoods"))->text().isEmpty());
    });
}

TEST_F(GoodsCostFormsTest, AnotherMemberRepricesTheLines)
{
    // Level LV's rate of 0.5 halves M1's prices: G2 costs 2.5.
    MainConn->Direct().execute(QStringLiteral("update T_L_CLIENTLEVEL set DISCRATE=0.5 where ID='LV'"));
    InSale([](QWidget *form) {
        Scan(form, "690002");
        EXPECT_EQ(Amount(form), QStringLiteral("2.5"));
        // F keys are the window's shortcuts: they need it active.
        form->activateWindow();
        // Fails the test rather than sending F1 to a window that is not active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // F1 switches to the walk-in customer, 散客, and the line goes back to G2's full 5 yuan.
        QTest::keyClick(form, Qt::Key_F1);
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtNAME"))->text(), QStringLiteral("散客"));
        EXPECT_EQ(Amount(form), QStringLiteral("5"));
    });
}

// The bill's salesmen come from the employee picker, and the saved bill keeps them.
TEST_F(GoodsCostFormsTest, TheBillsSalesmenArePickedFromTheEmployees)
{
    AccOpt.Insert(QStringLiteral("TICHENG"), QStringLiteral("1"));
    InSale([this](QWidget *form) {
        ModalAnswer pick([](QWidget *list) {
            // The picker is opened on the employee module.
            EXPECT_EQ(Param.GetString(QStringLiteral("SelModName")), QStringLiteral("T_L_YEWUYUAN"));
            // Selects every row the picker lists before confirming.
            list->findChild<QAction *>(QStringLiteral("mnuAllSel"))->trigger();
            Click(list, QStringLiteral("btnOK"));
        });
        Click(form, QStringLiteral("btnSelYeWuYuan"));
        EXPECT_TRUE(pick.answered());
        // The label shows employee -1's name, so the pick gave -1.
        EXPECT_EQ(Find<QLabel>(form, QStringLiteral("lblYEWUYUAN"))->text(),
                  Scalar(QStringLiteral("select NAME from T_L_EMPLOY where ID='-1'")));
        Scan(form, "690001");
        // Without a check on the chain's texts, only the saved row below proves the sale went
        // through.
        ModalChain sale({PayInCash, Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOK"));
    });
    EXPECT_EQ(Rows("select T_L_YEWUYUAN_ID from T_L_COST").toStdString(), "-1 | ");
}

// With negative stock forbidden, the stock check counts both lines of G1 together.
TEST_F(GoodsCostFormsTest, StockCheckAddsUpTheLinesOfOneGoods)
{
    // ZEROOUT turns the stock check on. MUTIGOODS gives each scan its own line instead of adding
    // to one.
    AccOpt.Insert(QStringLiteral("ZEROOUT"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("MUTIGOODS"), QStringLiteral("1"));
    InSale([](QWidget *form) {
        auto *qty = Find<MoneyEdit>(form, QStringLiteral("edtQty"));
        qty->setText(QStringLiteral("3"));
        for (int line = 0; line < 2; ++line) {
            Scan(form, "690001");
            Click(form, QStringLiteral("btnEditQty"));
        }
        // 2 lines × 3 × 3 yuan = 18.
        EXPECT_EQ(Amount(form), QStringLiteral("18"));
        // 6 units against G1's stock of 5 are refused before the checkout.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！")});
        // The grid moves to the line that failed the check, the second one.
        EXPECT_EQ(Find<GridView>(form, QStringLiteral("grdData"))->Data()->RecNo(), 2);
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
}

// 会员卡余额为0不允许消费: M2 at 0 is refused with the option's words before
// the checkout; M1 with a balance buys.
TEST_F(GoodsCostFormsTest, WithZeroNoCostAMemberWithoutBalanceIsRefusedBeforeTheCheckout)
{
    // The option is set both in the database table and in the loaded options.
    MainConn->Direct().execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='ZERONOCOST'"));
    AccOpt.Insert(QStringLiteral("ZERONOCOST"), QStringLiteral("1"));
    InSale(
        [](QWidget *form) {
            Scan(form, "690002");
            // M2 has a balance of 0, so OK is refused with the option's text and no checkout
            // opens.
            EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                      QStringList{ConsumptionText::ZeroBalance});
        },
        QStringLiteral("M2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
    // The default member, M1, with a balance of 100, still buys under the same option.
    InSale([](QWidget *form) {
        Scan(form, "690002");
        ModalChain chain({PayInCash, Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("btnOK"));
        EXPECT_EQ(chain.Texts().value(1), QStringLiteral("恭喜，消费成功！"));
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where T_L_CLIENT_ID='M1'")), 1);
}

// Holds a sale, then lists, filters, refuses, deletes and resumes holds in 挂单列表.
TEST_F(GoodsCostFormsTest, SuspendsListsResumesAndDeletesSales)
{
    InSale([](QWidget *form) {
        // A hold with no lines is refused.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnHangup"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("没有待挂单数据！")});
        Scan(form, "690001");
        Scan(form, "690001");
        // The two scans become one hold for M1. Closing the window afterwards leaves the hold in
        // place.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnHangup"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("挂单成功！")});
    });
    // A second hold, for M2 with one G2, dated 2001 so that a date filter can exclude it.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE) values('H2','M2','-1','-1', "
        "'2001-01-01 00:00:00') insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('H2','G2',1)"));
    const QString suspended = Scalar(QStringLiteral("select ID from T_L_HANGUP where T_L_CLIENT_ID='M1'"));
    // Lower case m1 still lists M1's hold, as the single row below shows.
    Param.Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("m1"));
    ModalAnswer list([](QWidget *form) {
        auto *grid = Find<QTableWidget>(form, QStringLiteral("grdData"));
        EXPECT_EQ(grid->rowCount(), 1);
        Find<QCheckBox>(form, QStringLiteral("chkALL"))->setChecked(true);
        // With all members shown, M2's older hold comes second, because the list is newest first.
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("李四"));
        Shot(form, "hangup-list.png");
        // A begin date of 2020 hides the hold from 2001.
        Find<QDateTimeEdit>(form, QStringLiteral("edtBeginDate"))->setDateTime(QDateTime(QDate(2020, 1, 1), {}));
        Click(form, QStringLiteral("btnFind"));
        EXPECT_EQ(grid->rowCount(), 1);
        Find<QDateTimeEdit>(form, QStringLiteral("edtBeginDate"))->setDateTime(QDateTime(QDate(2000, 1, 1), {}));
        Click(form, QStringLiteral("btnFind"));
        // Row 1 is M2's hold, which does not match the member in T_L_CLIENT_ID.
        grid->setCurrentCell(1, 0);
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnCall"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("所选挂单数据和扫描的会员信息不一致！")});
        ModalChain ask({Press(QMessageBox::Ok)});
        // A click in column 6 deletes the row's hold once Ok confirms.
        emit grid->cellClicked(1, 6);
        EXPECT_EQ(ask.Texts(), QStringList{QStringLiteral("确定要删除此条挂单数据？")});
        EXPECT_EQ(grid->rowCount(), 1);
        grid->setCurrentCell(0, 0);
        // Row 0 is M1's hold. Calling it closes the list with result 1.
        Click(form, QStringLiteral("btnCall"));
    });
    ShowFormModal(QStringLiteral("TfrmF_HangupList"));
    EXPECT_TRUE(list.answered());
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Param.GetString(QStringLiteral("HangupID")), suspended);
    // Deleting the hold removed its lines too.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD where MID='H2'")), 0);
    // The window opens on the hold the list returned: 2 × 3 yuan = 6.
    InSale([this](QWidget *form) {
        EXPECT_EQ(Amount(form), QStringLiteral("6"));
        // Resuming deletes the hold and its lines while the window is open.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUP")), 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD")), 0);
    });
    // The window clears the resume flag when it closes.
    EXPECT_EQ(Param.GetInteger(QStringLiteral("bHangup")), 0);
}

// A resumed sale, held by another operator, is off every till's list while
// it is open. Closed without saving it is held again under its ID with its
// lines, by this operator; saved, or held anew, the old hold is gone.
TEST_F(GoodsCostFormsTest, AResumedSaleComesBackUnlessItIsSavedOrHeldAgain)
{
    // H1 belongs to operator OA and holds 2 × G2 + 1 × G1 = 13 yuan.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE) values('H1','M1','-1','OA', "
        "'2026-01-02 03:04:05') insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('H1','G2',2), ('H1','G1',1)"));
    // One string per line: the hold's ID, member and date with the line's goods and quantity, in
    // line order.
    const QString holds = QStringLiteral("select H.ID+'|'+H.T_L_CLIENT_ID+'|'+convert(varchar, H.CREATEDATE, 120)+'|'"
                                         "+D.T_L_GOODS_ID+'|'+cast(D.QTY as varchar) from T_L_HANGUP H join "
                                         "T_L_HANGUPD D on D.MID=H.ID order by D.ID");
    const QStringList held = Column(holds);
    ASSERT_EQ(held.size(), 2);
    // The member the window checks resumed holds against.
    Param.Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("M1"));
    const struct {
        const char *name;
        std::function<void(QWidget *)> close;
    } closings[] = {
        {"取消", [](QWidget *form) { MouseClick(form, QStringLiteral("btnCancel")); }},
        {"the window closed", [](QWidget *form) { form->close(); }},
        {"Esc",
         [](QWidget *form) { QTest::keyClick(Find<QLineEdit>(form, QStringLiteral("edtGoods")), Qt::Key_Escape); }},
    };
    // Each way of closing without saving must put the hold back the same way.
    for (const auto &c : closings) {
        SCOPED_TRACE(c.name);
        Resume(QStringLiteral("H1"), [&](QWidget *form) {
            EXPECT_EQ(Amount(form), QStringLiteral("13"));
            // While the window is open, another till's list offers no hold.
            EXPECT_EQ(OfferedHolds(), 0);
            c.close(form);
            // Waits until the window is hidden before the hold is checked.
            EXPECT_TRUE(WaitFor([form] { return !form->isVisible(); }));
        });
        // The same ID, member, date, lines and order as before the resume.
        EXPECT_EQ(Column(holds), held);
        // The hold now belongs to the operator who closed the window.
        EXPECT_EQ(Scalar(QStringLiteral("select CREATEUSER from T_L_HANGUP")), QStringLiteral("-1"));
        EXPECT_EQ(OfferedHolds(), 1);
    }

    // Holding the resumed sale again creates a new hold and drops H1.
    Resume(QStringLiteral("H1"), [](QWidget *form) {
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnHangup"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("挂单成功！")});
    });
    // The new hold, under another ID, keeps H1's lines in their order.
    EXPECT_EQ(Column(QStringLiteral("select D.T_L_GOODS_ID+'|'+cast(D.QTY as varchar) from T_L_HANGUP H join "
                                    "T_L_HANGUPD D on D.MID=H.ID where H.ID<>'H1' order by D.ID")),
              (QStringList{"G2|2", "G1|1"}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUP")), 1);

    // The only hold left is the new one.
    const QString again = Scalar(QStringLiteral("select ID from T_L_HANGUP"));
    Resume(again, [](QWidget *form) {
        ModalChain chain({PayInCash, Press(QMessageBox::Ok)});
        // Saving the resumed sale removes its hold for good.
        MouseClick(form, QStringLiteral("btnOK"));
        EXPECT_EQ(chain.Texts().value(1), QStringLiteral("恭喜，消费成功！"));
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUP")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);
}

}   // namespace
