// The payment reports against the fake peer: a refund through the report's
// button gives the money back at the peer, marks the row and cancels the
// bill; refusals, doubts, a cancel failing after the refund, a second
// workstation's claim and a bill of another kind each leave what they should.
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/ScreensDatabaseTest.h"
#include "services/PayJournal.h"
#include "services/PaymentReports.h"
#include "services/forms/F_RPT_Alipay.h"
#include "services/forms/F_RPT_PavlenPay.h"
#include "services/forms/F_RPT_WXpay.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QToolButton>

#include <gtest/gtest.h>

using Script = FakePayPeer::Script;

namespace {

// Answers the remark dialog with a reason.
std::function<void(QWidget *)> Remark(const QString &reason)
{
    // The reason is captured by value because the returned answerer runs later, when the dialog
    // appears.
    return [reason](QWidget *dialog) {
        SetText(dialog, QStringLiteral("edtRemark"), reason);
        Click(dialog, QStringLiteral("btnOK"));
    };
}

// Answerers that press a message box's OK or Cancel button, shared by every test here.
const auto Ok = Press(QMessageBox::Ok);
const auto Cancel = Press(QMessageBox::Cancel);

}   // namespace

// Adds a member c1 at level lv, goods g1 with 10 in stock at shop -1, and the report modules. Pay,
// Sell and Open build a refundable payment and focus it, and PressDelete drives the report's
// refund button through its dialogs.
class PaymentReportsTest : public VirtualClockPayTest {
protected:
    void SetUp() override
    {
        VirtualClockPayTest::SetUp();
        // One batch of four inserts. Its values are the state that Sale compares before and after
        // a refund: the member's amount and points, and the stock of g1.
        Exec(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 100, "
            "'lv') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 10)"));
        // The report modules' rows, as the login loads them.
        ASSERT_TRUE(LoadModDict());
    }

    void TearDown() override
    {
        // The report form is destroyed before the base fixture's TearDown runs, so its data set
        // does not outlive the database.
        form.reset();
        VirtualClockPayTest::TearDown();
    }

    // A payment of 25 through the service's pay window; the row's ID.
    QString Pay(const QString &window, const QString &table, const QString &tradeNo)
    {
        // bAlipayReturn false makes the window take a payment rather than a refund. An empty
        // LastTradeNo leaves no earlier trade to settle first.
        Param.Insert(QStringLiteral("bAlipayReturn"), false);
        Param.Insert(QStringLiteral("Title"), QStringLiteral("商品消费"));
        Param.Insert(QStringLiteral("TradeNo"), tradeNo);
        Param.Insert(QStringLiteral("Amt"), QStringLiteral("25"));
        Param.Insert(QStringLiteral("UserKey"), QStringLiteral("28763443825664394"));
        Param.Insert(QStringLiteral("LastTradeNo"), QString());
        ShowFormModal(window);
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
        // The row is found by trade number in the service's own table, so callers pass the table
        // that matches the window.
        return Scalar(QStringLiteral("select ID from %1 where out_trade_no='%2'").arg(table, tradeNo));
    }

    // 2.5 of the goods at 10 for the member, paid by the scan of the service.
    void Sell(const QString &bill, const QString &tradeNo, const char *tender = "@ALIPAYCOST")
    {
        // Saves bill bill for member c1 with one detail line of 2.5 at 10, so 2.5 × 10 = 25. The
        // full 25 goes on the tender parameter that names the service, and TRADENO ties the bill
        // to the payment so the refund can find and cancel it. Quotes inside DETAILSQL are doubled
        // because it is a string within the exec string.
        Exec(QStringLiteral("exec PRO_SAVECOSTGOODSAMT @ID='%1',@T_L_CLIENT_ID='c1',@T_L_SHOP_ID='-1',@USERID='-1',"
                            "@T_L_YEWUYUAN_ID='',@DETAILSQL=' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, "
                            "DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''g1'',10,1,2.5,10,25)',@COSTAMT=25,"
                            "@REMARK='',@ACTUALAMT=25,@CARDCOST=0,@JFCOST=0,@COSTJF=0,@CASHCOST=0,@BANKCOST=0,"
                            "@BANKNO='',@OTHERCOST=0,@OTHERREMARK='',@ZHAOLING=0,@TRADENO='%2',%3=25")
                 .arg(bill, tradeNo, QLatin1String(tender)));
    }

    // Opens the module's report, runs its query with btnFind and moves the data set to the row.
    // The focused row is the one btnDelete acts on.
    template <typename Form> void Open(const QString &module, const QString &rowId)
    {
        form = OpenModuleForm<Form>(module);
        Click(form.get(), QStringLiteral("btnFind"));
        ASSERT_TRUE(form->pData->GetDS()->Locate(QStringLiteral("ID"), {rowId}));
    }

    // A field of the report's focused row, as text.
    QString Focused(const char *column) { return form->pData->GetDS()->FieldByName(QLatin1String(column)).AsString(); }

    // The member, the stock and the bills.
    QString Sale()
    {
        // The member's amount, points and times, the stock of g1 and every bill ID, as one text.
        // An equal text after a refund means the sale was undone.
        return RowsText({QStringLiteral("select AMT, JF, isnull(COSTTIMES,0) from T_L_CLIENT where ID='c1'"),
                         QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'"),
                         QStringLiteral("select ID from T_L_COST order by ID")});
    }

    int RefundsAtPeer()
    {
        int refunds = 0;
        // A request counts as a refund when its path contains refund or its method field is
        // alipay.trade.refund. The bool adds 0 or 1.
        for (const auto &request : peer->Requests())
            refunds += request.path.contains(QStringLiteral("refund"))
                       || request.fields.value(QStringLiteral("method")) == QLatin1String("alipay.trade.refund");
        return refunds;
    }

    QStringList PressDelete(QList<std::function<void(QWidget *)>> steps)
    {
        // Cleared first so that the texts collected after the pay window belong to this press
        // only.
        afterPayWindow.clear();
        // The chain answers each modal in turn with the next step, and Done checks that every step
        // was used.
        ModalChain chain(std::move(steps));
        Click(form.get(), QStringLiteral("btnDelete"));
        EXPECT_TRUE(chain.Done());
        // With the pay window there are four texts: the question, the remark dialog's (empty), the
        // pay window's, and the result box reached after it.
        return chain.Texts() + afterPayWindow;
    }

    // The pay window left to work; the box it leaves answered with OK.
    std::function<void(QWidget *)> PayWindowThenOk() { return AfterSelfClosing(Ok, afterPayWindow); }

    // Filled by PayWindowThenOk with the text of the box answered after the pay window has closed
    // itself.
    QStringList afterPayWindow;

    // The open report. It is kept as a member so that PressDelete and TearDown can reach it.
    std::unique_ptr<TfrmBaseReport> form;
};

TEST_F(PaymentReportsTest, ARefundGivesTheMoneyBackCancelsTheBillAndLogsIt)
{
    const QString before = Sale();
    const QString row = Pay(QStringLiteral("TfrmF_Alipay"), QStringLiteral("T_L_ALIPAY"), QStringLiteral("T1"));
    Sell(QStringLiteral("k1"), QStringLiteral("T1"));
    // The sale must change the state; otherwise the equality after the refund would prove nothing.
    ASSERT_NE(Sale(), before);
    const QString billCode = Scalar(QStringLiteral("select BILLCODE from T_L_COST where ID='k1'"));
    Open<TfrmF_RPT_Alipay>(QStringLiteral("RPT_ALIPAY_DETAIL"), row);
    EXPECT_EQ(Find<QToolButton>(form.get(), QStringLiteral("btnDelete"))->text(), QStringLiteral("退款[&C]"));
    EXPECT_EQ(Focused("BILLCODE"), billCode);
    EXPECT_EQ(Focused("PAYSTATE"), QStringLiteral("已收款"));

    // Confirm the refund, give the reason, let the pay window refund, then OK the result box.
    const QStringList texts = PressDelete({Ok, Remark(QStringLiteral("顾客退货")), PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], RefundQuestion(AlipayReport()));
    EXPECT_EQ(texts[3], PaymentReportText::Cancelled);
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
    // The single row is marked refunded, with the 25 returned, by operator -1. RowsText ends each
    // row with " | ".
    EXPECT_EQ(RowsText(QStringLiteral("select IsReturn, ReturnAmt, ReturnEmploy from T_L_ALIPAY")), "1 25 -1 | ");
    EXPECT_EQ(Sale(), before);
    // Exactly one cancel log entry of type 3, carrying the bill code and the typed reason.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION=N'%1'")
                        .arg(CancelLogText(AlipayReport(), billCode, QStringLiteral("顾客退货")))),
              1);
    // The list was read again: the row stands refunded, and cannot be refunded twice.
    ASSERT_TRUE(form->pData->GetDS()->Locate(QStringLiteral("ID"), {row}));
    EXPECT_EQ(Focused("PAYSTATE"), QStringLiteral("已退款"));
    // A second press stops after the confirmation with the Gone text, and the peer has still seen
    // only one refund.
    EXPECT_EQ(PressDelete({Ok}), QStringList{PaymentReportText::Gone});
    EXPECT_EQ(RefundsAtPeer(), 1);
}

TEST_F(PaymentReportsTest, ARefusedRefundChangesNothingAndATimeOutIsSettledByAskingAgain)
{
    const QString row = Pay(QStringLiteral("TfrmF_Alipay"), QStringLiteral("T_L_ALIPAY"), QStringLiteral("T1"));
    Sell(QStringLiteral("k1"), QStringLiteral("T1"));
    const QString sold = Sale();
    Open<TfrmF_RPT_Alipay>(QStringLiteral("RPT_ALIPAY_DETAIL"), row);

    // Refused by the service; the remark dialog closed without OK.
    peer->Next(Script::Code("40004", "ACQ.TRADE_HAS_CLOSE"));
    // Cancel on the remark dialog does not stop the refund; it only leaves the reason empty.
    QStringList texts = PressDelete({Ok, Cancel, PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    EXPECT_FALSE(LastErrMsg.isEmpty());
    // The result box puts the peer's reason after RefundFailed, and LastErrMsg holds that same
    // reason.
    EXPECT_EQ(texts[3], PaymentReportText::RefundFailed + LastErrMsg);
    EXPECT_EQ(Sale(), sold);
    // isnull counts a never-set IsReturn as 0, so the row still stands unrefunded.
    EXPECT_EQ(Scalar(QStringLiteral("select isnull(IsReturn,0) from T_L_ALIPAY")), QStringLiteral("0"));

    // The peer refunds but its answer never comes: asked again, the refund is done once.
    peer->Next(Script::Hold());
    texts = PressDelete({Ok, Cancel, PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    // The lost answer is settled by asking the peer again. It reports the refund, so the bill is
    // cancelled as on a normal answer.
    EXPECT_EQ(texts[3], PaymentReportText::Cancelled);
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
    EXPECT_EQ(Scalar(QStringLiteral("select IsReturn from T_L_ALIPAY")), QStringLiteral("1"));
    // No bills remain: k1 was cancelled with the refund.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
    // The remark dialog, closed without OK, left no reason.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION like N'%原因是【】'")),
              1);
}

TEST_F(PaymentReportsTest, ACancelFailingAfterTheRefundLeavesTheBillForASecondPressToCancelAlone)
{
    const QString row = Pay(QStringLiteral("TfrmF_WXPay"), QStringLiteral("T_L_WXPAY"), QStringLiteral("T1"));
    Sell(QStringLiteral("k1"), QStringLiteral("T1"), "@WXPAYCOST");
    const QString sold = Sale();
    // The bill cannot be removed for a while.
    MainConn->Direct().executeNative(
        "create trigger T_L_COST_HELD before delete on T_L_COST begin select raise(abort, 'held'); end");
    Open<TfrmF_RPT_WXpay>(QStringLiteral("RPT_WXPAY_DETAIL"), row);
    QStringList texts = PressDelete({Ok, Remark(QStringLiteral("重复收款")), PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], RefundQuestion(WXPayReport()));
    // The money is back but the bill is kept: CancelFailed is shown, the sale is unchanged, and
    // the row is marked refunded.
    EXPECT_EQ(texts[3], PaymentReportText::CancelFailed);
    EXPECT_EQ(Sale(), sold);
    EXPECT_EQ(Scalar(QStringLiteral("select IsReturn from T_L_WXPAY")), QStringLiteral("1"));
    ASSERT_TRUE(form->pData->GetDS()->Locate(QStringLiteral("ID"), {row}));
    // The report shows the row as refunded with its bill not cancelled.
    EXPECT_EQ(Focused("PAYSTATE"), QStringLiteral("已退款，单据未撤销"));
    form->resize(1100, 300);
    Shot(form.get(), "payreport-refunded-bill-kept.png");

    // With the trigger gone, a second press on the same row cancels the bill alone. The first text
    // is CancelKeptBill, no pay window runs, and the peer still counts one refund.
    MainConn->Direct().executeNative("drop trigger T_L_COST_HELD");
    texts = PressDelete({Ok, Remark(QStringLiteral("重复收款")), Ok});
    EXPECT_EQ(texts, (QStringList{PaymentReportText::CancelKeptBill, QString(), PaymentReportText::Cancelled}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
    EXPECT_EQ(RefundsAtPeer(), 1);
}

TEST_F(PaymentReportsTest, WhatWouldStopTheRefundStopsItBeforeTheMoneyMoves)
{
    const QString row = Pay(QStringLiteral("TfrmF_Alipay"), QStringLiteral("T_L_ALIPAY"), QStringLiteral("T1"));
    Sell(QStringLiteral("k1"), QStringLiteral("T1"));
    const QString sold = Sale();
    Open<TfrmF_RPT_Alipay>(QStringLiteral("RPT_ALIPAY_DETAIL"), row);

    // Another workstation's refund of the row is under way.
    Exec(QStringLiteral("insert into T_L_PAYJOURNAL(SERVICE, KIND, TRADENO, PAYROWID, AMT, STATE, COMPUTER) "
                        "values('alipay', 'refund', '%1', '%2', 25, 'open', 'desk-2')")
             .arg(Focused("trade_no"), row));
    // An open refund claim for the same row from desk-2 makes the refund fail with kClaimed. The
    // zero refunds counted at the end show the peer was never asked.
    QStringList texts = PressDelete({Ok, Cancel, PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[3], PaymentReportText::RefundFailed + PayJournal::kClaimed);
    // The claim is removed so that the next case reaches its own refusal.
    Exec(QStringLiteral("delete from T_L_PAYJOURNAL where COMPUTER='desk-2'"));

    // A bill of a kind no routine cancels carries the trade too.
    Exec(QStringLiteral("insert into T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, AMT, TRADENO) values('o1', 'ZZXF', 'c1', 0, "
                        "'T1')"));
    // Bill o1, of type ZZXF, carries the same trade number and stops the press at once with no
    // question asked.
    EXPECT_EQ(PressDelete({Ok}), QStringList{QStringLiteral("该笔交易对应的单据类型不能撤销！")});
    Exec(QStringLiteral("delete from T_L_COST where ID='o1'"));

    // The confirmation declined.
    EXPECT_EQ(PressDelete({Cancel}), QStringList{RefundQuestion(AlipayReport())});

    // An operator without the right.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("nobody"));
    // Operator nobody lacks the right, so the refusal comes before any confirmation.
    EXPECT_EQ(PressDelete({Ok}), QStringList{PaymentReportText::NoRight});
    // None of these stops moved money or changed the sale.
    EXPECT_EQ(Sale(), sold);
    EXPECT_EQ(RefundsAtPeer(), 0);
}

TEST_F(PaymentReportsTest, ThePavlenReportCancelsWithTheOperator)
{
    const QString row = Pay(QStringLiteral("TfrmF_PavlenPay"), QStringLiteral("T_L_PAVLENPAY"), QStringLiteral("T1"));
    Sell(QStringLiteral("k1"), QStringLiteral("T1"), "@PAVLENCOST");
    Open<TfrmF_RPT_PavlenPay>(QStringLiteral("RPT_PAVLENPAY_DETAIL"), row);
    // The Pavlen report's button is captioned as a cancel, not a refund.
    EXPECT_EQ(Find<QToolButton>(form.get(), QStringLiteral("btnDelete"))->text(), QStringLiteral("撤销[&C]"));
    EXPECT_EQ(Focused("amt"), QStringLiteral("25"));
    const QStringList texts = PressDelete({Ok, Remark(QStringLiteral("x")), PayWindowThenOk()});
    ASSERT_EQ(texts.size(), 4);
    // Only the start of the question is checked.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("确定要执行移动支付退款及单据删除操作？")));
    EXPECT_EQ(texts[3], PaymentReportText::Cancelled);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);

    // The cancel record keeps the remark x and the operator -1.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CANCELBILL where REMARK='x' and CREATEUSER='-1'")), 1);
}
