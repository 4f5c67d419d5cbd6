/*
 * Drives the three pay windows modally against the fake peer on the virtual pay clock, then checks
 * what each opening leaves in Param, LastErrMsg and the service tables. Open shows a window by
 * class name. When it is given an action, that action runs through a ModalAnswer while the window
 * works, so the test can read labels or send keys before the window closes itself. Every case
 * calls PutPayWindowPayment first, because the window takes its amount and trade number from
 * Param. Queued peer scripts decide whether a request pays, is refused, is held or stays pending.
 */
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/ProgramFolder.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Script = FakePayPeer::Script;

namespace {

// One window opening: the form's class, the peer answers queued before it opens, the ModalResult
// expected and the lblInfo text. With no scripts the cases expect the peer's default answer to
// pay.
struct WindowCase {
    const char *name;
    QString className;
    bool refund;
    QList<Script> scripts;
    int modalResult;
    QString info;   // lblInfo at the end
};

}   // namespace

class PayWindowsTest : public VirtualClockPayTest {
protected:
    // The window shown, action run on it while it works, then closed by itself.
    void Open(const QString &className, const std::function<void(QWidget *)> &whileRunning = {})
    {
        // Without an action the window simply runs until it closes itself. With one, the
        // ModalAnswer is built before the blocking modal call so it is in place when the window
        // appears, and answered() afterwards proves the action really ran.
        if (!whileRunning)
            return ShowFormModal(className);
        ModalAnswer answer(whileRunning);
        ShowFormModal(className);
        EXPECT_TRUE(answer.answered());
    }
};

TEST_F(PayWindowsTest, OnePaymentOrRefundPerOpeningAndTheReturnFlagCleared)
{
    const QList<WindowCase> cases{
        {"alipay paid", QStringLiteral("TfrmF_Alipay"), false, {}, 1, QStringLiteral("恭喜，支付成功！")},
        {"wechat refused",
         QStringLiteral("TfrmF_WXPay"),
         false,
         {Script::Code("AUTHCODEEXPIRE")},
         2,
         QStringLiteral("请求失败，原因：业务出错")},
        {"pavlen paid", QStringLiteral("TfrmF_PavlenPay"), false, {}, 1, QStringLiteral("恭喜，支付成功！")},
    };
    // The index makes each case's trade number distinct. Index 2, the Pavlen case, gives the
    // number that the refund at the end of this test names.
    for (int i = 0; i < cases.size(); ++i) {
        const WindowCase &c = cases[i];
        SCOPED_TRACE(c.name);
        // Scripts are queued before the window opens so that its requests find them.
        for (const Script &script : c.scripts)
            peer->Next(script);
        PutPayWindowPayment(QStringLiteral("W2026121500%1").arg(i));
        QString info;
        QString amount;
        bool movie = true;
        Open(c.className, [&](QWidget *window) {
            // The window shows imgR or imgW once the outcome is known. The labels are read at that
            // moment, before the window closes itself.
            WaitFor([&] {
                return Find<QLabel>(window, QStringLiteral("imgR"))->isVisible()
                       || Find<QLabel>(window, QStringLiteral("imgW"))->isVisible();
            });
            info = Find<QLabel>(window, QStringLiteral("lblInfo"))->text();
            amount = Find<QLabel>(window, QStringLiteral("lblAMT"))->text();
            // By the time the outcome shows, the wait picture must hold no movie.
            movie = Find<QLabel>(window, QStringLiteral("imgWait"))->movie() != nullptr;
        });
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), c.modalResult);
        EXPECT_EQ(info, c.info);
        EXPECT_EQ(amount, QStringLiteral("12.50"));
        EXPECT_FALSE(movie);
        // Every opening, whether paid or refused, must leave bAlipayReturn false.
        EXPECT_FALSE(Param.GetBool(QStringLiteral("bAlipayReturn")));
        // Only a refused opening (ModalResult 2) is expected to copy the shown reason into
        // LastErrMsg.
        if (c.modalResult == 2) {
            EXPECT_EQ(LastErrMsg, c.info);
        }
    }

    // A Pavlen refund clears the flag too.
    const QString rowId = Scalar(QStringLiteral("select ID from T_L_PAVLENPAY"));
    // A refund opening: bAlipayReturn is set true, and PavlenPayID names the row paid by the
    // Pavlen case above.
    Param.Insert(QStringLiteral("bAlipayReturn"), true);
    Param.Insert(QStringLiteral("Title"), QStringLiteral("移动支付申请交易退款"));
    Param.Insert(QStringLiteral("TradeNo"), QStringLiteral("W20261215002"));
    Param.Insert(QStringLiteral("Amt"), 12.5);
    Param.Insert(QStringLiteral("PavlenPayID"), rowId);
    Open(QStringLiteral("TfrmF_PavlenPay"));
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_FALSE(Param.GetBool(QStringLiteral("bAlipayReturn")));
    // IsReturn 1 marks the row refunded, and ReturnEmploy records the operator -1.
    EXPECT_EQ(Scalar(QStringLiteral("select IsReturn from T_L_PAVLENPAY where ID='%1'").arg(rowId)),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("select ReturnEmploy from T_L_PAVLENPAY where ID='%1'").arg(rowId)),
              QStringLiteral("-1"));
}

TEST_F(PayWindowsTest, CloseAndEscAreRefusedWhileTheWindowWorks)
{
    // Hold keeps the peer from answering, so the window is still waiting on its first request when
    // Esc and close arrive.
    peer->Next(Script::Hold());
    PutPayWindowPayment(QStringLiteral("W202612150090"));
    bool stayedOpen = false;
    Open(QStringLiteral("TfrmF_Alipay"), [&](QWidget *window) {
        // Waiting for exactly one request makes sure the window is working before the keys are
        // sent.
        WaitFor([&] { return peer->Requests().size() == 1; });
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &esc);
        window->close();
        // processEvents lets any close the window accepted take effect before isVisible is read.
        QApplication::processEvents();
        stayedOpen = window->isVisible();
        Shot(window, "paywindow-querying.png");
    });
    EXPECT_TRUE(stayedOpen);
    // The time-out was a doubt: the query found the booked payment.
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    // Exactly one row for the trade number: the query after the time-out booked the payment once.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='W202612150090'")), 1);
}

TEST_F(PayWindowsTest, TheOutcomeStaysTwoSecondsWithTheWaitPicture)
{
    // Clears the virtual pay clock so that the outcome's display runs in wall time, which
    // QElapsedTimer can measure.
    SetPayClock(nullptr);
    // The window reads its wait picture from wait01.gif in the program folder. The file is written
    // here so a movie exists at the start, and it is removed at the end.
    QFile gif(QDir(ProgramFolder()).filePath(QStringLiteral("wait01.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    // A one-pixel GIF.
    gif.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    gif.close();
    // The test expects this refusal to produce the message checked in LastErrMsg below.
    peer->Next(Script::Code("40004", "ACQ.PAYMENT_AUTH_CODE_INVALID"));
    PutPayWindowPayment(QStringLiteral("W202612150091"));
    QElapsedTimer shown;
    qint64 outcomeMs = 0;
    bool movie = false;
    Open(QStringLiteral("TfrmF_Alipay"), [&](QWidget *window) {
        movie = Find<QLabel>(window, QStringLiteral("imgWait"))->movie() != nullptr;
        WaitFor([&] { return Find<QLabel>(window, QStringLiteral("imgW"))->isVisible(); });
        // Timing starts when the failure picture appears and ends when the window has closed
        // itself.
        shown.start();
        Shot(window, "paywindow-failed.png");
        WaitFor([&] { return !window->isVisible(); });
        outcomeMs = shown.elapsed();
    });
    EXPECT_TRUE(movie);
    // The bound of 1500 ms sits below the two seconds, leaving slack between imgW becoming visible
    // and the timer starting.
    EXPECT_GE(outcomeMs, 1500);
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_EQ(LastErrMsg, QStringLiteral("获取顾客账户信息失败，请顾客刷新付款码后重新收款"));
    QFile::remove(gif.fileName());
}

TEST_F(PayWindowsTest, ACheckoutsEarlierTradeInDoubtIsSettledBeforeANewOne)
{
    // Still confirming when the first window gives up, paid by the next query.
    peer->Next(Script::Pending(32));
    PutPayWindowPayment(QStringLiteral("W202612150080"));
    Open(QStringLiteral("TfrmF_Alipay"));
    // The first window gives up refused (2) while the peer still reports the trade as pending, so
    // the trade stays in doubt.
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2);
    PutPayWindowPayment(QStringLiteral("W202612150081"));
    // LastTradeNo tells the next window which earlier trade of this checkout to settle first.
    Param.Insert(QStringLiteral("LastTradeNo"), QStringLiteral("W202612150080"));
    // The window's reconciliation and its own settling ask the trade once between them.
    const int asked = RequestsFor(*peer, QStringLiteral("W202612150080"));
    Open(QStringLiteral("TfrmF_Alipay"));
    // The second opening asks about the earlier number exactly once more, and that single answer
    // settles it.
    EXPECT_EQ(RequestsFor(*peer, QStringLiteral("W202612150080")), asked + 1);
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    // TradeNo is rewritten to the earlier number, so the checkout is settled with the trade that
    // was actually paid. The new number is never charged, which is why the ledger holds one entry.
    EXPECT_EQ(Param.GetString(QStringLiteral("TradeNo")), QStringLiteral("W202612150080"));
    EXPECT_EQ(peer->Ledger().size(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_ALIPAY where out_trade_no='W202612150080'")), 1);

    // Still unknown: the operator decides; No pays nothing, Yes pays under the new number.
    peer->Next(Script::Pending(1000));
    PutPayWindowPayment(QStringLiteral("W202612150082"));
    // This window also gives up with the trade unknown. Both rounds below ask the operator about
    // this trade.
    Open(QStringLiteral("TfrmF_Alipay"));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Each round uses a fresh number, ending in 3 for No and 4 for Yes.
        PutPayWindowPayment(QStringLiteral("W20261215008%1").arg(answer == QMessageBox::No ? 3 : 4));
        Param.Insert(QStringLiteral("LastTradeNo"), QStringLiteral("W202612150082"));
        QString asked;
        const int requests = RequestsFor(*peer, QStringLiteral("W202612150082"));
        {
            // Every modal widget reaches this answerer. Only one that carries message text is the
            // question, which is recorded and answered with this round's button. The enclosing
            // braces end the answerer before the checks.
            ModalAnswers question([&](QWidget *box) {
                if (MessageBoxText(box).isEmpty())
                    return;   // the pay window itself
                asked = MessageBoxText(box);
                Press(answer)(box);
            });
            Open(QStringLiteral("TfrmF_Alipay"));
        }
        EXPECT_TRUE(asked.contains(QStringLiteral("W202612150082"))) << asked.toStdString();
        EXPECT_EQ(RequestsFor(*peer, QStringLiteral("W202612150082")), requests + 1);
        // No leaves the checkout refused (2) with nothing charged. Yes pays under the round's new
        // number.
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), answer == QMessageBox::No ? 2 : 1);
    }
    // The ledger holds three trades: the settled earlier one, the one left unknown, and the Yes
    // round's, which is last. The No round added none.
    EXPECT_EQ(peer->Ledger().size(), 3);
    EXPECT_EQ(peer->Ledger().last().outTradeNo, QStringLiteral("W202612150084"));
}
