// The older checkout dialogs offscreen, with the real pay windows against
// the fake peer on a virtual clock.
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "members/MemberPassword.h"
#include "platform/ui/NumericEdit.h"
#include "services/PayFlow.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using Script = FakePayPeer::Script;

namespace {

// The confirmation question a successful OK click ends with; answering Cancel keeps the dialog
// open and unsettled, while answering Ok accepts it with ModalResult 1.
const QString kConfirm = QStringLiteral("确定支付信息无误并且结账？");

}   // namespace

// Fixture for the older checkout dialogs. SetUp seeds one member and blanks the dialog options,
// and Open shows a dialog modally and runs a test's steps inside it. Scan and Amount are small
// drivers those steps share. Options a test needs are set before Open, and results are read from
// Param once Open returns.
class OldCheckoutTest : public VirtualClockPayTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, so the member row and option values below are written on top
        // of what it prepares.
        VirtualClockPayTest::SetUp();
        // Member M1 has a balance of 30 and 300 points; Open passes the same AMT and JF in Param,
        // and the first test expects both on the dialog's labels.
        Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', 'C1', N'张三', 30, 300)"));
        QString error;
        // The first test's "abd" fails against this password and its "ABC" passes; a failed reset
        // stops the test with the reported error.
        ASSERT_TRUE(ResetClientPassword(QStringLiteral("M1"), QStringLiteral("abc"), error)) << error.toStdString();
        // Every option the dialogs read is blanked, so each test starts with passwords off and no
        // preferred pay way, and sets only what it checks.
        for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CanTouZhi", "GoodsCostPass", "FastCostPass", "JFDXPass",
                                "JCCZPass", "CZCZPass", "PayWay"})
            AccOpt.Insert(QLatin1String(key), QString());
        // Points may pay part of the bill. With JFDXNUM at 100, the member's 300 points are worth
        // 300 / 100 = 3 yuan, the figure lblJF shows in the first test.
        AccOpt.Insert(QStringLiteral("CANJFDX"), QStringLiteral("1"));
        AccOpt.Insert(QStringLiteral("JFDXNUM"), QStringLiteral("100"));
    }

    // The dialog opened for the member with steps run on it; cancelled when they leave it open.
    void Open(const char *className, const char *callType, double due, const std::function<void(QWidget *)> &steps)
    {
        // The call type picks the dialog's mode; the tests use SPXF, CZCZ and KSXF, and the CZCZ
        // dialog has no balance box.
        Param.Insert(QStringLiteral("CallType"), QLatin1String(callType));
        Param.Insert(QStringLiteral("CostAmt"), due);
        Param.Insert(QStringLiteral("ClientID"), QStringLiteral("M1"));
        Param.Insert(QStringLiteral("ClientName"), QStringLiteral("张三"));
        Param.Insert(QStringLiteral("AMT"), 30.0);
        Param.Insert(QStringLiteral("JF"), 300);
        Param.Insert(QStringLiteral("Title"), QStringLiteral("商品消费"));
        // Runs the steps once the modal dialog is up. A dialog the steps leave open is cancelled,
        // so ShowFormModal returns instead of blocking the test.
        ModalAnswer dialog([&](QWidget *form) {
            steps(form);
            if (form->isVisible())
                Click(form, QStringLiteral("btnCancel"));
        });
        // Blocks until the dialog closes; Param then holds ModalResult and the amounts the dialog
        // wrote back.
        ShowFormModal(QLatin1String(className));
        // Proves the steps ran at all; a dialog that never opened would otherwise skip every
        // expectation inside the lambda and still pass.
        EXPECT_TRUE(dialog.answered());
    }

    // Imitates a scanner: the code is typed into the box and Return is sent to it, which starts a
    // payment from the scan boxes.
    static void Scan(QWidget *form, const char *box, const QString &code)
    {
        SetText(form, QLatin1String(box), code);
        QTest::keyClick(Find<QLineEdit>(form, QLatin1String(box)), Qt::Key_Return);
    }

    // MoneyEdit text is compared as shown, so a whole amount reads "30".
    static QString Amount(QWidget *form, const char *box) { return Find<MoneyEdit>(form, QLatin1String(box))->text(); }
};

TEST_F(OldCheckoutTest, TickFillTheChecksThePasswordPanelAndTheConfirmation)
{
    // Turns on the password panel for goods payments and makes the balance the preferred pay way,
    // which ticks chkCARD on open.
    AccOpt.Insert(QStringLiteral("GoodsCostPass"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("PayWay"), QStringLiteral("余额"));
    // The dialog must clear a stale coupon amount left in Param when it opens, as the first step
    // checks.
    Param.Insert(QStringLiteral("COUPONCOST"), 8.0);
    Open("TfrmF_CostCash", "SPXF", 50, [&](QWidget *form) {
        EXPECT_EQ(Param.GetFloat(QStringLiteral("COUPONCOST")), 0.0);
        EXPECT_TRUE(Find<QCheckBox>(form, "chkCARD")->isChecked());
        // The card takes the member's whole balance of 30, not the 50 due, since the balance is
        // all there is.
        EXPECT_EQ(Amount(form, "edtECARD"), "30");
        EXPECT_EQ(Find<QLabel>(form, "lblAMT")->text(), QStringLiteral("（当前会员余额：30）"));
        EXPECT_EQ(Find<QLabel>(form, "lblJF")->text(), QStringLiteral("（当前会员积分：300，可抵现3元）"));
        EXPECT_TRUE(Find<QGroupBox>(form, "pnlPassword")->isVisible());
        // 30 paid against 50 due, so OK is refused before the password or the confirmation is
        // asked.
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}),
                  QStringList{QStringLiteral("支付金额不能小于应付金额！")});

        // Ticking cash fills it with what is still due: 50 - 30 = 20.
        Click(form, "chkCASH");
        EXPECT_EQ(Amount(form, "edtECASH"), "20");
        // Typing a bank amount ticks chkBANK by itself; 30 + 20 + 5 = 55 paid on 50 due leaves 5
        // change, which lblZhaoLing shows.
        SetText(form, "edtEBANK", "5");
        SetText(form, "edtBANKNO", "6222001");
        EXPECT_TRUE(Find<QCheckBox>(form, "chkBANK")->isChecked());
        EXPECT_EQ(Find<QLabel>(form, "lblZhaoLing")->text(), QStringLiteral("5元（合计支付金额55元）"));
        // A wrong password is refused before the confirmation is shown.
        SetText(form, "edtPassword", "abd");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}),
                  QStringList{QStringLiteral("会员密码不正确，请重新输入！")});
        // The member's password is checked by the database, whatever letter case.
        SetText(form, "edtPassword", "ABC");
        // Cancel on the confirmation leaves the dialog open, so OK can be pressed again.
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Cancel}), QStringList{kConfirm});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{kConfirm});
    });
    // ModalResult 1 is acceptance. The amounts come back per pay way, with the 5 over as ZHAOLING
    // and the card number as typed; no scan was made, so no trade number comes back.
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("CARDCOST")), 30.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("CASHCOST")), 20.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("BANKCOST")), 5.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("ZHAOLING")), 5.0);
    EXPECT_EQ(Param.GetString(QStringLiteral("BANKNO")), QStringLiteral("6222001"));
    EXPECT_EQ(Param.GetString(QStringLiteral("TRADENO")), QString());
}

TEST_F(OldCheckoutTest, TopUpDialogShowsThePasswordAtOnceAndTheFunctionKeysSwitchPages)
{
    AccOpt.Insert(QStringLiteral("CZCZPass"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("PayWay"), QStringLiteral("现金"));
    // A stale card amount must be reset on open; the top-up dialog has no card box at all.
    Param.Insert(QStringLiteral("CARDCOST"), 7.0);
    Open("TfrmF_CostCash1", "CZCZ", 100, [&](QWidget *form) {
        EXPECT_EQ(Param.GetFloat(QStringLiteral("CARDCOST")), 0.0);
        EXPECT_EQ(form->findChild<QCheckBox *>(QStringLiteral("chkCARD")), nullptr);
        EXPECT_TRUE(Find<QGroupBox>(form, "pnlPassword")->isVisible());
        // Cash is the preferred pay way here, so it takes the whole 100 at once.
        EXPECT_EQ(Amount(form, "edtECASH"), "100");
        auto *pages = Find<QTabWidget>(form, "pgcCost");
        // F2 opens the Alipay page, ticks Alipay and moves the whole amount to it, clearing and
        // unticking cash.
        QTest::keyClick(form, Qt::Key_F2);
        EXPECT_EQ(pages->currentIndex(), 1);
        EXPECT_TRUE(Find<QCheckBox>(form, "chkAlipay")->isChecked());
        EXPECT_EQ(Amount(form, "edtEAlipay"), "100");
        EXPECT_EQ(Amount(form, "edtECASH"), "0");
        EXPECT_FALSE(Find<QCheckBox>(form, "chkCASH")->isChecked());
        QTest::keyClick(form, Qt::Key_F3);
        EXPECT_EQ(pages->currentIndex(), 1);   // closed while Alipay takes the amount
        // Unticking Alipay frees the amount, so F3 can then open the WeChat page and tick it.
        Click(form, "chkAlipay");
        EXPECT_EQ(Amount(form, "edtEAlipay"), "0");
        QTest::keyClick(form, Qt::Key_F3);
        EXPECT_EQ(pages->currentIndex(), 2);
        EXPECT_TRUE(Find<QCheckBox>(form, "chkWXPay")->isChecked());
        // Personal mode: no scan, OK runs the checks, the password and the confirmation.
        Click(form, "chkWeixinPersonal");
        // Personal mode takes no customer code, so the scan box is disabled.
        EXPECT_FALSE(Find<QLineEdit>(form, "edtWXPayInput")->isEnabled());
        SetText(form, "edtPassword", "abc");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{kConfirm});
    });
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("WXPAYCOST")), 100.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("CASHCOST")), 0.0);
    EXPECT_EQ(Param.GetString(QStringLiteral("TRADENO")), QString());
    // In personal mode the amount is recorded on confirmation alone; the peer receives no request
    // and no trade number comes back.
    EXPECT_TRUE(peer->Requests().isEmpty());
}

TEST_F(OldCheckoutTest, ScansGoOutUnderTheDialogsTradeNumberAndARefusedOneIsNeverReused)
{
    QString shown;
    Open("TfrmF_CostCash", "SPXF", 86.5, [&](QWidget *form) {
        // The trade number the dialog drew when it opened; the first scan goes out under it.
        const QString dialogNo = Param.GetString(QStringLiteral("TradeNo"));
        QTest::keyClick(form, Qt::Key_F2);
        // Focus reaches the scan box through the event loop, so the test waits for it instead of
        // reading it at once.
        EXPECT_TRUE(WaitFor([form] { return Find<QLineEdit>(form, "edtAlipayInput")->hasFocus(); }));
        // Points are not ticked on their own, although the member has 300 of them.
        EXPECT_FALSE(Find<QCheckBox>(form, "chkJF")->isChecked());
        // With the Alipay page open and nothing scanned, OK asks for the customer's code instead
        // of confirming.
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{QStringLiteral("请扫描客户付款码！")});
        EXPECT_EQ(Find<QLabel>(form, "lblTradeNo")->text(), QStringLiteral("订单号:") + dialogNo);

        // The next pay request is refused as an invalid auth code; the window shows the failure
        // and offers the manual query.
        peer->Next(Script::Code("40004", "ACQ.PAYMENT_AUTH_CODE_INVALID"));
        Scan(form, "edtAlipayInput", QStringLiteral("28763443825664394"));
        EXPECT_TRUE(Find<QLabel>(form, "lblInfo")->text().startsWith(QStringLiteral("支付失败，原因：")));
        EXPECT_TRUE(Find<QPushButton>(form, "btnQueryResult")->isVisible());
        EXPECT_FALSE(Param.GetBool(QStringLiteral("bAlipayReturn")));
        ASSERT_EQ(peer->Requests().size(), 1);
        // The refused request carried the dialog's trade number inside biz_content.
        EXPECT_TRUE(peer->Requests().first().fields.value(QStringLiteral("biz_content")).contains(dialogNo));
        Shot(form, "old-checkout-alipay.png");

        // With no script queued, the peer pays. The second scan must go out under a fresh trade
        // number, because a refused one is not reused.
        Scan(form, "edtAlipayInput", QStringLiteral("28763443825664395"));
        shown = Find<QLabel>(form, "lblTradeNo")->text();
        EXPECT_NE(shown, QStringLiteral("订单号:") + dialogNo);
    });
    // The dialog closes accepted after the paid scan. The trade number it hands back is the one it
    // last showed, with one Alipay row and one paid journal entry.
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    const QString tradeNo = Param.GetString(QStringLiteral("TRADENO"));
    EXPECT_EQ(QStringLiteral("订单号:") + tradeNo, shown);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("ALIPAYCOST")), 86.5);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("WXPAYCOST")), 0.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("CARDCOST")), 0.0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='%1'").arg(tradeNo)), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_PAYJOURNAL where STATE='paid'")), 1);
}

TEST_F(OldCheckoutTest, ManualQueryAsksTheTradeLeftInDoubt)
{
    // Per case: the page key, scan box, query button and info label of one pay service, its
    // payment table, how many waiting answers the peer gives, whether the dialog ends accepted,
    // and the info text expected when it does not.
    struct Case {
        const char *name;
        Qt::Key page;
        const char *input, *query, *info;
        QString table;
        int pending;   // queries the peer answers "waiting"
        bool accepted;
        QString text;
    };
    // For Alipay, 32 waiting answers cover the pay request and the window's 31 queries, so the
    // manual query is the first one answered paid. WeChat's 1000 keep the manual query waiting,
    // and the dialog is left open for Open to cancel.
    const QList<Case> cases{
        // The window gives up after 31 queries; the next one finds it paid.
        {"alipay paid",
         Qt::Key_F2,
         "edtAlipayInput",
         "btnQueryResult",
         "lblInfo",
         QStringLiteral("T_L_ALIPAY"),
         32,
         true,
         {}},
        {"wechat still confirming", Qt::Key_F3, "edtWXPayInput", "btnQueryResultWX", "lblInfoWX",
         QStringLiteral("T_L_WXPAY"), 1000, false, QStringLiteral("请求等待，原因：等待用户确认")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString info;
        QString tradeNo;
        Open("TfrmF_CostCash1", "KSXF", 12.5, [&](QWidget *form) {
            tradeNo = Param.GetString(QStringLiteral("TradeNo"));
            peer->Next(Script::Pending(c.pending));
            QTest::keyClick(form, c.page);
            Scan(form, c.input, QStringLiteral("134567890123456789"));
            // No payment row exists before the manual query, whichever way the trade ends.
            EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(c.table)), 0);
            Click(form, QLatin1String(c.query));
            info = Find<QLabel>(form, QLatin1String(c.info))->text();
        });
        // 1 when the manual query settled the trade; 2 when Open cancelled a dialog left open.
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), c.accepted ? 1 : 2);
        // Only a settled trade leaves a row, under the dialog's own trade number.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where out_trade_no='%2'").arg(c.table, tradeNo)),
                  c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(Param.GetString(QStringLiteral("TRADENO")), tradeNo);
        } else {
            EXPECT_EQ(info, c.text);
        }
    }
}

TEST_F(OldCheckoutTest, CouponIsFoundOnEnterWithoutPressingOkAndAnEditedCodeDropsIt)
{
    // A coupon type worth 10 with a limit of 10, and one issued coupon OK1 of that type, inserted
    // in one batch.
    Exec(QStringLiteral(
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('CT', N'十元券', 10, 10) "
        "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('CT', 'OK1', 1, getdate())"));
    // Cash is preferred, so cash takes the 50 due and the coupon turns into change.
    AccOpt.Insert(QStringLiteral("PayWay"), QStringLiteral("现金"));
    Open("TfrmF_CostCash", "SPXF", 50, [&](QWidget *form) {
        Click(form, "chkCOUPON");
        auto *code = Find<QLineEdit>(form, "edtECOUPONCODE");
        EXPECT_TRUE(WaitFor([code] { return code->hasFocus(); }));
        // Types a code and presses Return in the code box. anyWindow would answer Cancel to any
        // message box within 1000 ms, and it must see none, because Return there may only look the
        // coupon up and never press OK.
        const auto find = [&](const char *text) {
            SetText(form, "edtECOUPONCODE", QLatin1String(text));
            ModalAnswer anyWindow(Press(QMessageBox::Cancel), 1000);
            QTest::keyClick(code, Qt::Key_Return);
            EXPECT_FALSE(anyWindow.answered()) << "Enter in the code box pressed OK";
            // Stops watching, so the next message box, the confirmation, is answered by
            // ClickAnswering.
            anyWindow.Stop();
        };
        find("OK1");
        EXPECT_EQ(Amount(form, "edtECOUPON"), "10");
        // Coupon 10 on top of cash 50 against 50 due gives 10 change and 60 paid.
        EXPECT_EQ(Find<QLabel>(form, "lblZhaoLing")->text(), QStringLiteral("10元（合计支付金额60元）"));
        // Editing the code drops the coupon found for the old one, without any Return.
        SetText(form, "edtECOUPONCODE", "OK2");
        EXPECT_EQ(Amount(form, "edtECOUPON"), "0");
        find("OK1");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{kConfirm});
    });
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    // The code and amount of the coupon kept, with its 10 returned as change.
    EXPECT_EQ(Param.GetString(QStringLiteral("COUPONCODE")), QStringLiteral("OK1"));
    EXPECT_EQ(Param.GetFloat(QStringLiteral("COUPONCOST")), 10.0);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("ZHAOLING")), 10.0);
}

// The customer's code scanned again after a payment left in doubt: the
// dialog's trade is asked first and found paid, so nothing is charged twice.
TEST_F(OldCheckoutTest, ASecondScanAfterADoubtIsTheFirstPaymentNotASecond)
{
    QString tradeNo;
    Open("TfrmF_CostCash1", "KSXF", 12.5, [&](QWidget *form) {
        tradeNo = Param.GetString(QStringLiteral("TradeNo"));
        // 32 waiting answers run the first scan's window out and leave its trade in doubt.
        peer->Next(Script::Pending(32));
        QTest::keyClick(form, Qt::Key_F2);
        Scan(form, "edtAlipayInput", QStringLiteral("28763443825664394"));
        // An unknown outcome is shown as a failure with the unknown reason.
        EXPECT_EQ(Find<QLabel>(form, "lblInfo")->text(), QStringLiteral("支付失败，原因：") + PayTexts::Unknown);
        // The second scan asks about the trade in doubt first. It is now paid, so the dialog
        // closes accepted without a second pay request.
        Scan(form, "edtAlipayInput", QStringLiteral("28763443825664395"));
    });
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Param.GetString(QStringLiteral("TRADENO")), tradeNo);
    EXPECT_EQ(Param.GetFloat(QStringLiteral("ALIPAYCOST")), 12.5);
    // One trade is booked at the peer, and among all the requests there is exactly one
    // alipay.trade.pay.
    EXPECT_EQ(peer->Ledger().size(), 1);
    int payRequests = 0;
    for (const FakePayPeer::Request &request : peer->Requests())
        payRequests += request.fields.value(QStringLiteral("method")) == QLatin1String("alipay.trade.pay");
    EXPECT_EQ(payRequests, 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='%1'").arg(tradeNo)), 1);
}
