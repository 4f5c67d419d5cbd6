// The checkout dialog, the goods picker and the price dialog offscreen on the
// shipped database, driven as an operator would.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// One record per pay window built: the window's class name, and the TradeNo, Amt, UserKey and
// Title that Param held at that moment; refund holds bAlipayReturn.
struct Attempt {
    QString window, tradeNo, amt, userKey, title;
    bool refund = true;
};
// Shared by every test and appended by each StandInPayWindow constructor, so PrepareScans clears
// it and tests read it only after Checkout has returned.
QList<Attempt> attempts;
QList<int> answers;   // the results the stand-ins give, in order

// Notes the hand-off and closes with the next scripted result.
class StandInPayWindow : public QDialog {
public:
    // The snapshot is taken in the constructor, so it shows exactly what the checkout put into
    // Param just before it opened this window.
    StandInPayWindow(const QString &name, QWidget *owner) : QDialog(owner)
    {
        attempts << Attempt{name,
                            Param.GetString(QStringLiteral("TradeNo")),
                            Param.GetString(QStringLiteral("Amt")),
                            Param.GetString(QStringLiteral("UserKey")),
                            Param.GetString(QStringLiteral("Title")),
                            Param.GetBool(QStringLiteral("bAlipayReturn"))};
        // Results are used front first; once the script runs out, each further window answers 2,
        // which the failed-scan test treats as a payment that did not go through.
        const int result = answers.isEmpty() ? 2 : answers.takeFirst();
        // done is deferred through a zero-delay timer because calling it here, before the caller's
        // exec has started its loop, would not end that loop.
        QTimer::singleShot(0, this, [this, result] { done(result); });
    }
};

// Declares a class with the given name on top of StandInPayWindow, passes that name as the
// recorded window name, and registers it with the form registry, so a window asked for by that
// name is built from this class, as Attempt::window later shows.
#define STAND_IN(Class)                                                                                                \
    class Class : public StandInPayWindow {                                                                            \
    public:                                                                                                            \
        explicit Class(QWidget *owner) : StandInPayWindow(QStringLiteral(#Class), owner) { }                           \
    };                                                                                                                 \
    TESSVIK_REGISTER_FORM(Class)

// The three scan windows; the tests tell which one the checkout opened by the recorded window
// name.
STAND_IN(TfrmF_Alipay);
STAND_IN(TfrmF_WXPay);
STAND_IN(TfrmF_PavlenPay);

class CheckoutFormsTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database exists before the rows below are inserted into
        // it.
        ShopDatabaseTest::SetUp();
        // One member M1 with balance 100 and the password the member test types later, plus three
        // goods; only G3 has CANJF 0 and only G2 has BTEJIA set.
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, PASSWORD) values('M1', 'C1', N'张三', 100, 0, '123') "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE, BTEJIA, TEJIA, CANJF) values"
            "('G1', '1001', N'可乐', '690001', 3, 1, 0, 0, 1), ('G2', '1002', N'雪碧', '690002', 3.5, 0.9, 1, 3, 1),"
            "('G3', '1003', N'矿泉水', '690003', 2, 1, 0, 0, 0)"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        // Every listed option starts empty, so each test switches on only what it checks, such as
        // GoodsCostPass or APAppID.
        for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "GoodsCostPass",
                                "FastCostPass", "JFDHPass", "CHARGEFUZHI", "APAppID", "WXSHOPID", "WXSubShop"})
            AccOpt.Insert(QLatin1String(key), QString());
    }

    // Fills Param with the checkout's inputs, opens TfrmF_CostCash_Sale modally and runs steps on
    // the shown form. A member of "-1" is a walk-in with no code and AMT 0; any other value gets
    // code C1 and AMT 100. JF is always 0 and due is parsed as a double.
    void Checkout(const char *callType, const char *due, const char *member,
                  const std::function<void(QWidget *)> &steps)
    {
        const bool walkIn = qstrcmp(member, "-1") == 0;
        Param.Insert(QStringLiteral("CallType"), QLatin1String(callType));
        Param.Insert(QStringLiteral("CostAmt"), QString::fromLatin1(due).toDouble());
        Param.Insert(QStringLiteral("ClientID"), QLatin1String(member));
        Param.Insert(QStringLiteral("ClientName"), walkIn ? QStringLiteral("散客") : QStringLiteral("张三"));
        Param.Insert(QStringLiteral("ClientCode"), walkIn ? QString() : QStringLiteral("C1"));
        Param.Insert(QStringLiteral("AMT"), walkIn ? 0.0 : 100.0);
        Param.Insert(QStringLiteral("JF"), 0);
        // Armed before ShowFormModal so it runs on the form that call shows; if steps leave the
        // form open it is cancelled, so a test that never presses OK still lets the call return.
        ModalAnswer dialog([&](QWidget *form) {
            steps(form);
            if (form->isVisible())
                Click(form, QStringLiteral("btnCancel"));
        });
        ShowFormModal(QStringLiteral("TfrmF_CostCash_Sale"));
        // Fails the test if no form was shown at all, which would otherwise let steps silently
        // never run.
        EXPECT_TRUE(dialog.answered());
    }

    // Stand-in pay windows answering these results; Title and bAlipayReturn as a caller leaves them.
    static void PrepareScans(const QList<int> &results)
    {
        // attempts is global, so clearing it here makes its count cover only the windows opened in
        // this test.
        attempts.clear();
        answers = results;
        // These are set to what a caller leaves behind, so a test can see whether the checkout
        // overwrote them before opening a window; the mobile-pay test sees another title and the
        // Alipay test sees refund false.
        Param.Insert(QStringLiteral("Title"), QStringLiteral("商品消费"));
        Param.Insert(QStringLiteral("bAlipayReturn"), true);
    }

    // Types the whole code and then presses Return in the box, the way a scan arrives.
    static void Scan(QWidget *form, const char *box, const QString &code)
    {
        SetText(form, QLatin1String(box), code);
        QTest::keyClick(Find<QLineEdit>(form, QLatin1String(box)), Qt::Key_Return);
    }

    // Waits until focus has really moved, because the keypad types into the tender box that last
    // had focus and offscreen focus can lag behind setFocus.
    static void Focus(QWidget *form, const char *name)
    {
        auto *box = Find<QLineEdit>(form, QLatin1String(name));
        box->setFocus();
        EXPECT_TRUE(WaitFor([box] { return box->hasFocus(); }));
    }
};

TEST_F(CheckoutFormsTest, KeypadTypesIntoTheLastTenderBoxOnly)
{
    // Walk-in with a due of 86.5: the card picture is off because there is no member, Alipay stays
    // available, and cash proposes the whole due.
    Checkout("SPXF", "86.5", "-1", [](QWidget *form) {
        EXPECT_FALSE(Find<QToolButton>(form, "imgCARD")->isEnabled());
        EXPECT_TRUE(Find<QToolButton>(form, "imgAlipay")->isEnabled());
        auto *cash = Find<MoneyEdit>(form, "edtECASH");
        EXPECT_EQ(cash->text(), "86.5");
        Shot(form, "checkout-walkin.png");
        Focus(form, "edtECASH");
        // With the text selected, btn100 replaces it rather than appending, giving 100.
        cash->selectAll();
        Click(form, "btn100");
        EXPECT_EQ(cash->text(), "100");
        Click(form, "btnDian");
        Click(form, "btn5");
        EXPECT_EQ(cash->text(), "100.5");
        // The two backspaces remove the "5" and then the ".", taking 100.5 back to 100.
        Click(form, "btnBack");
        Click(form, "btnBack");
        EXPECT_EQ(cash->text(), "100");
        // Change is 100 − 86.5 = 13.5, shown with the total paid.
        EXPECT_EQ(Find<QLabel>(form, "lblZhaoLing")->text(), QStringLiteral("13.5元（合计支付金额100元）"));
        // The due box is not a tender box: btn1 and btnClear there leave both it and the cash box
        // unchanged, as the next two checks prove.
        Focus(form, "edtCOSTAMT");
        Click(form, "btn1");
        Click(form, "btnClear");
        EXPECT_EQ(cash->text(), "100");
        EXPECT_EQ(Find<QLineEdit>(form, "edtCOSTAMT")->text(), "86.5");
        Focus(form, "edtECASH");
        Click(form, "btnClear");
        EXPECT_EQ(cash->text(), "");
        Click(form, "btn9");
        Click(form, "btn0");
        EXPECT_EQ(cash->text(), "90");
        // Return presses OK only while OK is enabled.
        Find<QPushButton>(form, "btnOk")->setEnabled(false);
        Click(form, "btnReturn");
        EXPECT_TRUE(form->isVisible());
        Find<QPushButton>(form, "btnOk")->setEnabled(true);
        // Return in the cash box accepts the form once OK is enabled again.
        QTest::keyClick(cash, Qt::Key_Return);
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // Change is 90 − 86.5 = 3.5, and CallType is emptied once the form has closed.
    EXPECT_EQ(Param.GetString("ZHAOLING"), "3.5");
    EXPECT_EQ(Param.GetString("CASHCOST"), "90");
    EXPECT_EQ(Param.GetString("CallType"), "");
}

TEST_F(CheckoutFormsTest, ShortPaymentIsRefusedAndCancelKeepsEarlierKeys)
{
    // A CASHCOST left over from before, used to show that a cancelled checkout writes no result.
    Param.Insert(QStringLiteral("CASHCOST"), 7.0);
    Checkout("SPXF", "50", "-1", [](QWidget *form) {
        Type(form, "edtECASH", "49");
        // Answers the short-payment message box that OK raises for 49 against a due of 50.
        ModalAnswer box([](QWidget *message) {
            EXPECT_EQ(MessageBoxText(message), QStringLiteral("支付金额不能小于应付金额！"));
            Press(QMessageBox::Ok)(message);
        });
        Click(form, "btnOk");
        EXPECT_TRUE(box.answered());
        EXPECT_TRUE(form->isVisible());
    });
    // The cancel that Checkout presses gives ModalResult 2, keeps the earlier CASHCOST of 7 and
    // still clears CallType.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    EXPECT_EQ(Param.GetString("CASHCOST"), "7");
    EXPECT_EQ(Param.GetString("CallType"), "");
}

TEST_F(CheckoutFormsTest, MemberPaysByCardAndCashAfterThePassword)
{
    // Turns on the password for goods sales by a member.
    AccOpt.Insert(QStringLiteral("GoodsCostPass"), 1);
    Param.Insert(QStringLiteral("AMT"), 100.0);
    Checkout("SPXF", "130", "M1", [](QWidget *form) {
        // The balance of 100 is below the due of 130, so the card proposes the whole balance, and
        // choosing cash then proposes the 30 that is left.
        EXPECT_EQ(Find<MoneyEdit>(form, "edtECARD")->text(), "100");
        Click(form, "imgCASH");
        EXPECT_EQ(Find<MoneyEdit>(form, "edtECASH")->text(), "30");
        Shot(form, "checkout-member.png");
        // OK opens the password dialog; the password typed here matches the one inserted in SetUp,
        // so the checkout goes on and closes with result 1.
        ModalAnswer password([](QWidget *dialog) {
            SetText(dialog, "edtPassword", "123");
            Click(dialog, "btnOK");
        });
        Click(form, "btnOk");
        EXPECT_TRUE(password.answered());
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("CARDCOST"), "100");
    EXPECT_EQ(Param.GetString("CASHCOST"), "30");
}

TEST_F(CheckoutFormsTest, CouponAmountLeavesOnlyWithTheCodeItWasFoundFor)
{
    // Coupon type CT is worth 10 with an AMTLIMIT of 10, and only the code OK1 exists, already
    // issued.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('CT', N'十元券', 10, 10) "
        "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('CT', 'OK1', 1, getdate())"));
    // Builds a handler that checks a message box's text and presses OK; each block below scopes
    // one handler to exactly one box.
    const auto warning = [](const QString &expected) {
        return [expected](QWidget *message) {
            EXPECT_EQ(MessageBoxText(message), expected);
            Press(QMessageBox::Ok)(message);
        };
    };
    Checkout("SPXF", "50", "-1", [&warning](QWidget *form) {
        Click(form, "imgCOUPON");
        auto *code = Find<QLineEdit>(form, "edtECOUPONCODE");
        SetText(form, "edtECOUPONCODE", "NOSUCH");
        {
            ModalAnswer box(warning(QStringLiteral("电子券信息不存在或已过期！")));
            // An unknown code is refused as soon as Return is pressed in the code box.
            QTest::keyClick(code, Qt::Key_Return);
            EXPECT_TRUE(box.answered());
        }
        SetText(form, "edtECOUPONCODE", "OK1");
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(Find<MoneyEdit>(form, "edtECOUPON")->text(), "10");
        // Cash still holds the proposed 50; with the coupon's 10 on top, 60 is paid against a due
        // of 50, leaving 10 change.
        EXPECT_EQ(Find<QLabel>(form, "lblZhaoLing")->text(), QStringLiteral("10元（合计支付金额60元）"));
        // The amount stays when the code is edited, but leaves only with its own code.
        SetText(form, "edtECOUPONCODE", "NOSUCH");
        {
            ModalAnswer box(warning(QStringLiteral("电子券信息不存在或已过期！")));
            // The code now differs from the one the amount was found for, so OK refuses with the
            // same message and the form stays open.
            Click(form, "btnOk");
            EXPECT_TRUE(box.answered());
        }
        EXPECT_TRUE(form->isVisible());
        SetText(form, "edtECOUPONCODE", "OK1");
        Click(form, "btnOk");
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("COUPONCODE"), "OK1");
    EXPECT_EQ(Param.GetString("COUPONCOST"), "10");
    // The result keys carry the code the amount was found for, its amount, and the 10 of change.
    EXPECT_EQ(Param.GetString("ZHAOLING"), "10");
}

TEST_F(CheckoutFormsTest, PickerReturnsTheGoodsInTheOrderPicked)
{
    Param.Insert(QStringLiteral("Input"), QString());
    Param.Insert(QStringLiteral("ClientGoods"), QString());
    Param.Insert(QStringLiteral("JFFILTER"), 0);
    // The picker is placed with its left at SelFormLeft and its top at SelFormTop, giving the
    // position (80, 120) checked below.
    Param.Insert(QStringLiteral("SelFormTop"), 120);
    Param.Insert(QStringLiteral("SelFormLeft"), 80);
    ModalAnswer picker([](QWidget *form) {
        EXPECT_EQ(form->pos(), QPoint(80, 120));
        auto *grid = Find<QTableWidget>(form, "grdData");
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_TRUE(grid->isColumnHidden(8));
        // Finds a row by the goods code in column 1 and returns -1 when no row has it.
        const auto rowOf = [grid](const QString &code) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (grid->item(row, 1)->text() == code)
                    return row;
            }
            return -1;
        };
        // Checked in an order that is not the grid's, so the result shows that the picking order
        // is kept.
        for (const char *code : {"1003", "1001", "1002"})
            grid->item(rowOf(QLatin1String(code)), 0)->setCheckState(Qt::Checked);
        Shot(form, "picker.png");
        QTest::keyClick(grid, Qt::Key_Return);
    });
    ShowFormModal(QStringLiteral("TfrmF_QueryGoods"));
    EXPECT_TRUE(picker.answered());
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // IDs come back comma separated in the order they were checked, G3 for 1003 first.
    EXPECT_EQ(Param.GetString("GoodsID"), "G3,G1,G2");
}

TEST_F(CheckoutFormsTest, PickerShowsTheFailureAndAnEmptyList)
{
    // Without this view the goods query fails, so the picker first shows an error box and then an
    // empty list.
    MainConn->Direct().executeNative(QStringLiteral("DROP VIEW VIW_SELGOODS"));
    Param.Insert(QStringLiteral("Input"), QStringLiteral("kl"));
    Param.Insert(QStringLiteral("JFFILTER"), 1);
    // The chain answers the modals in the order they appear: the error box first, then the picker
    // itself.
    ModalChain chain({[](QWidget *box) { Press(QMessageBox::Ok)(box); },
                      [](QWidget *form) {
                          EXPECT_EQ(Find<QTableWidget>(form, "grdData")->rowCount(), 0);
                          Click(form, "btnOK");
                          // OK is pressed on the empty list before cancel closes the picker, which
                          // then leaves ModalResult at 2.
                          Click(form, "btnCancel");
                      }});
    ShowFormModal(QStringLiteral("TfrmF_QueryGoods"));
    // value(0) gives an empty string when no box was seen, so a missing box fails the comparison
    // instead of going out of range.
    EXPECT_EQ(chain.Texts().value(0), QStringLiteral("查询商品信息失败，请联系管理员！"));
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(CheckoutFormsTest, PriceDialogShowsTheUnitPriceAndRefusesRatesAboveOne)
{
    Param.Insert(QStringLiteral("SCRPRICE"), 10.0);
    Param.Insert(QStringLiteral("DISCRATE"), 1.0);
    Param.Insert(QStringLiteral("PRICE"), 10.0);
    ModalAnswer dialog([](QWidget *form) {
        auto *rate = Find<QLineEdit>(form, "edtDISCRATE");
        rate->clear();
        // Typed key by key, the final 5 is refused because 1.5 would be a rate above one, so "1."
        // remains.
        QTest::keyClicks(rate, "1.5");
        EXPECT_EQ(rate->text(), "1.");
        rate->clear();
        QTest::keyClicks(rate, "0.85");
        // The price is derived from the rate: 10 × 0.85 = 8.5, and the price box cannot be edited
        // directly.
        EXPECT_EQ(Find<QLineEdit>(form, "edtPRICE")->text(), "8.5");
        EXPECT_TRUE(Find<QLineEdit>(form, "edtPRICE")->isReadOnly());
        Shot(form, "price.png");
        Click(form, "btnOK");
    });
    ShowFormModal(QStringLiteral("TfrmF_EditPrice"));
    EXPECT_TRUE(dialog.answered());
    // OK writes the new rate and price back into Param.
    EXPECT_EQ(Param.GetFloat("DISCRATE"), 0.85);
    EXPECT_EQ(Param.GetFloat("PRICE"), 8.5);
}

// The scan boxes show their whole hint ("扫描支付宝付款码"), never an elided one.
TEST_F(CheckoutFormsTest, TheScanBoxesShowTheirWholeHints)
{
    Checkout("SPXF", "86.5", "-1", [](QWidget *form) {
        // Waits until the window is exposed so the boxes have their laid-out widths; the returned
        // bool is discarded, so the width checks run even if the wait times out.
        static_cast<void>(QTest::qWaitForWindowExposed(form));
        for (const char *name : {"edtAlipayText", "edtWexinText", "edtPavlenText"}) {
            auto *box = Find<QLineEdit>(form, name);
            // Each box must be wider than its placeholder drawn in the box's own font.
            EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->placeholderText())) << name;
        }
        // The form is closed here, so Checkout's own cancel is skipped because the form is no
        // longer visible.
        Click(form, "btnCancel");
    });
}

TEST_F(CheckoutFormsTest, AFailedScanKeepsTheCheckoutOpenAndTheNextAttemptGetsANewTradeNumber)
{
    // With an Alipay app ID set, Alipay works by scanning instead of being personal.
    AccOpt.Insert(QStringLiteral("APAppID"), QStringLiteral("2016000000000001"));
    // The first scan window fails with 2 and the second succeeds with 1.
    PrepareScans({2, 1});
    Checkout("SPXF", "86.5", "-1", [](QWidget *form) {
        Click(form, "imgAlipay");
        // In scan mode OK and the amount box stay disabled until a scan succeeds.
        EXPECT_FALSE(Find<QPushButton>(form, "btnOk")->isEnabled());
        EXPECT_FALSE(Find<MoneyEdit>(form, "edtEALIPAY")->isEnabled());
        Shot(form, "checkout-alipay-scan.png");
        Scan(form, "edtAlipayText", QStringLiteral("2876"));
        // After the failed scan the checkout stays open and the scan box is emptied for the next
        // code.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Find<QLineEdit>(form, "edtAlipayText")->text().isEmpty());
        Scan(form, "edtAlipayText", QStringLiteral("2877"));
    });
    ASSERT_EQ(attempts.size(), 2);
    // Each attempt gets its own trade number, and the successful one is the trade number written
    // to the result.
    EXPECT_NE(attempts[0].tradeNo, attempts[1].tradeNo);
    EXPECT_EQ(attempts[1].amt, QStringLiteral("86.5"));
    EXPECT_EQ(attempts[1].userKey, QStringLiteral("2877"));
    EXPECT_EQ(attempts[1].title, QStringLiteral("商品消费"));
    // The checkout set bAlipayReturn to false before opening the window, over the true
    // PrepareScans left.
    EXPECT_FALSE(attempts[1].refund);
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("TRADENO"), attempts[1].tradeNo);
    EXPECT_EQ(Param.GetString("ALIPAYCOST"), "86.5");
}

TEST_F(CheckoutFormsTest, PersonalAlipayWithAMobilePayScanAndTheChecksBeforeAnyWindow)
{
    PrepareScans({1});
    Checkout("SPXF", "100", "-1", [](QWidget *form) {
        Click(form, "imgAlipay");
        // With no merchant account set, Alipay starts as personal and OK stays available.
        EXPECT_TRUE(Find<QCheckBox>(form, "chkPersonalAlipay")->isChecked());
        EXPECT_TRUE(Find<QPushButton>(form, "btnOk")->isEnabled());
        SetText(form, "edtEALIPAY", "30");
        Click(form, "imgPAVLEN");
        // Mobile pay proposes what is left: 100 − 30 = 70, and it locks OK until its scan
        // succeeds.
        EXPECT_EQ(Find<MoneyEdit>(form, "edtEPAVLENPAY")->text(), "70");
        EXPECT_FALSE(Find<QPushButton>(form, "btnOk")->isEnabled());
        {
            ModalAnswer box([](QWidget *message) {
                EXPECT_EQ(MessageBoxText(message), QStringLiteral("请扫描客户付款码！"));
                Press(QMessageBox::Ok)(message);
            });
            // A blank code is refused with a message before any pay window is built, as the empty
            // attempts list shows.
            Scan(form, "edtPavlenText", QStringLiteral("  "));
            EXPECT_TRUE(box.answered());
        }
        EXPECT_TRUE(attempts.isEmpty());
        Scan(form, "edtPavlenText", QStringLiteral("134"));
    });
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].window, QStringLiteral("TfrmF_PavlenPay"));
    // The mobile-pay window gets its own title, not the one PrepareScans left in Param.
    EXPECT_EQ(attempts[0].title, QStringLiteral("云POS支付"));
    EXPECT_EQ(Param.GetString("ALIPAYCOST"), "30");
    EXPECT_EQ(Param.GetString("PAVLENCOST"), "70");
    EXPECT_EQ(Param.GetString("TRADENO"), attempts[0].tradeNo);
}

}   // namespace
