// A till killed (SIGKILL) at the three points where a payment can be lost:
// before its request, while the peer holds its answer after booking, and
// after the answer before the payment row commits. The next program start
// asks the open trades again; the peer's ledger and the database then agree.
#include "PayTestSupport.h"

#include "services/PayReconcile.h"
#include "support/FormDriver.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using Script = FakePayPeer::Script;

// Fixture that starts the till as a child program, waits for it to stop at a named statement,
// kills it, and then reads the journal and the peer's ledger.
class PayCrashTest : public PayServiceTest {
protected:
    std::unique_ptr<QProcess> Till(const QStringList &args)
    {
        auto till = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets the fixture's home path, so it works on the same setup the checks below
        // read.
        environment.insert(QStringLiteral("TESSVIK_HOME"), home.path());
        till->setProcessEnvironment(environment);
        till->start(QStringLiteral(TESSVIK_BUILD_DIR "/tests/test_paychild"), args);
        // Returns the process even if it failed to start; the expectation records that failure.
        EXPECT_TRUE(till->waitForStarted(kProcessWaitMs));
        return till;
    }

    // Whether the till reported it stopped at its statement, within 20 s.
    static bool Stopped(QProcess &till)
    {
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        // Collects output until "stopped" appears, the child exits, or 20 s pass. Each wait lasts
        // at most 1 s, so the deadline is checked at least once a second.
        while (!out.contains("stopped") && till.state() == QProcess::Running && waited.elapsed() < 20000) {
            till.waitForReadyRead(1000);
            out += till.readAllStandardOutput();
        }
        return out.contains("stopped");
    }

    static void Kill(QProcess &till)
    {
        // Only a running child is killed. SIGKILL cannot be caught, so the child runs no cleanup,
        // and CrashExit confirms it died by the signal.
        ASSERT_EQ(till.state(), QProcess::Running);
        ::kill(pid_t(till.processId()), SIGKILL);
        ASSERT_TRUE(till.waitForFinished(kProcessWaitMs));
        EXPECT_EQ(till.exitStatus(), QProcess::CrashExit);
    }

    QString JournalState(const QString &tradeNo)
    {
        return Scalar(QStringLiteral("select STATE from T_L_PAYJOURNAL where TRADENO='%1'").arg(tradeNo));
    }

    bool Booked(const QString &tradeNo) const
    {
        // Only a Paid ledger entry counts; a trade the peer never booked, or later refunded, is
        // not booked.
        for (const FakePayPeer::Trade &trade : peer->Ledger())
            if (trade.outTradeNo == tradeNo && trade.state == FakePayPeer::State::Paid)
                return true;
        return false;
    }
};

TEST_F(PayCrashTest, TheNextStartMakesTheLedgerAndTheDatabaseAgree)
{
    struct Case {
        const char *name;
        QString service, table, tradeNo;
        QString stopAt;   // empty: killed once the peer holds the request
        bool booked;
    };
    const QList<Case> cases{
        {"killed before the request", QStringLiteral("alipay"), QStringLiteral("T_L_ALIPAY"),
         QStringLiteral("K202612150001"), QStringLiteral("PRO_PAYREQUEST_ALIPAY"), false},
        {"killed while the peer holds its answer after booking",
         QStringLiteral("wxpay"),
         QStringLiteral("T_L_WXPAY"),
         QStringLiteral("K202612150002"),
         {},
         true},
        {"killed after the answer, before the row commits", QStringLiteral("alipay"), QStringLiteral("T_L_ALIPAY"),
         QStringLiteral("K202612150003"), QStringLiteral("exec PRO_SAVEPAYROW_ALIPAY"), true},
    };
    // Each case starts a child, stops it at its point and kills it. Before reconciliation the
    // journal must still be open with no payment row, whatever the peer booked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int seen = peer->Requests().size();
        // With no stopping statement, the peer holds its answer after booking, and the child is
        // killed as soon as its request is seen.
        if (c.stopAt.isEmpty())
            peer->Next(Script::Hold());
        QStringList args{QStringLiteral("pay"), c.service, c.tradeNo};
        if (!c.stopAt.isEmpty())
            args << c.stopAt;
        const std::unique_ptr<QProcess> till = Till(args);
        if (c.stopAt.isEmpty())
            ASSERT_TRUE(WaitFor([&] { return peer->Requests().size() > seen; }, 20000));
        else
            ASSERT_TRUE(Stopped(*till)) << till->readAllStandardError().toStdString();
        Kill(*till);
        EXPECT_EQ(JournalState(c.tradeNo), QStringLiteral("open"));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(c.table)), 0);
        EXPECT_EQ(Booked(c.tradeNo), c.booked);
    }

    // The next start is a child run in reconcile mode, and it must end normally with exit code 0.
    const std::unique_ptr<QProcess> nextStart = Till({QStringLiteral("reconcile")});
    ASSERT_TRUE(nextStart->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(nextStart->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nextStart->exitCode(), 0) << nextStart->readAllStandardError().toStdString();

    const QString warning = UnsettledWarning();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Booked(c.tradeNo), c.booked);
        // A booked trade becomes paid with one row and a warning that 12.5 was received without a
        // document; an unbooked one fails with no row.
        EXPECT_EQ(JournalState(c.tradeNo), c.booked ? QStringLiteral("paid") : QStringLiteral("failed"));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where out_trade_no='%2'").arg(c.table, c.tradeNo)),
                  c.booked ? 1 : 0);
        EXPECT_EQ(warning.contains(c.tradeNo + QStringLiteral(" 金额 12.5：已收款，但没有单据")), c.booked)
            << warning.toStdString();
    }
}
