#pragma once
#include "support/FakePayPeer.h"
#include "support/ShopDatabaseFixture.h"

#include "platform/dataset/Currency.h"
#include "services/PayFlow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

#include <functional>
#include <memory>

// A test RSA key pair in PEM, made once per test program.
struct TestRsaKey {
    QByteArray privatePem;
    QByteArray publicPem;
};
const TestRsaKey &TestKey();

inline const QString kWxKey = QStringLiteral("wxTestKey0123456789abcdefghijklmn");
inline const QString kWxProviderKey = QStringLiteral("wxProviderKey9876543210zyxwvutsrq");
inline const QString kPavlenKey = QStringLiteral("pavlenTestKey-5f2b9c");

// The shop database with the merchant settings pointing at a fake peer that
// knows the test keys; Config.ini [Pay] CAFile trusts the peer's CA.
class PayServiceTest : public ShopDatabaseTest {
protected:
    void SetUp() override;
    // No test key in the data folder (database, journal, backups) or ErrorLog.txt.
    void TearDown() override;

    // Writes an account option through the engine (sealed when it is a key)
    // and reloads AccOpt.
    void SetOption(const QString &name, const QString &value);
    void Exec(const QString &sql);
    // Every file of the data folder but the seal key file, and ErrorLog.txt.
    QByteArray StoredBytes() const;

    std::unique_ptr<FakePayPeer> peer;
};

// An exact amount from its text.
Currency Yuan(const char *text);

// A payment of 12.50 under this trade number in Param, as a checkout hands
// it to a pay window.
void PutPayWindowPayment(const QString &tradeNo);

// How many of the peer's requests name this trade number.
int RequestsFor(const FakePayPeer &peer, const QString &tradeNo);

// The journal row of a payment of this trade number and amount, opened as
// the pay flow opens it (the one already there when the number is taken).
QString PaymentJournal(PayService service, const QString &tradeNo, const char *amount,
                       const QString &title = QStringLiteral("会员消费"));
// The open refund claim of the payment row that the service's number names,
// opened as the payment report's refund opens it.
QString RefundClaim(PayService service, const QString &serviceTradeNo, const char *amount);

// One row writer case: the journal row's trade number and amount, an answer
// and whether it makes a row.
struct RowCase {
    const char *name;
    QString tradeNo;
    const char *amount;
    QString answer;
    bool saved;
};
// Each answer through a fresh client's SaveDataToDB on the journal row of the
// case; a text exactly when no row is written.
template <typename Client> void ExpectRows(PayService service, const QList<RowCase> &cases)
{
    for (const RowCase &c : cases) {
        Client client;
        client.JournalId = PaymentJournal(service, c.tradeNo, c.amount);
        QString error;
        EXPECT_EQ(client.SaveDataToDB(c.answer, error), c.saved) << c.name;
        EXPECT_EQ(error.isEmpty(), c.saved) << c.name;
    }
}

// One request refused before it is sent: the change that causes it and the text.
template <typename Client> struct RefusalCase {
    const char *name;
    std::function<void(Client &)> change;
    QString text;
};
// Each case on a fresh client: call gives the refused result and the text.
template <typename Client, typename Result>
void ExpectRefusals(const QList<RefusalCase<Client>> &cases, Result refused,
                    const std::function<Result(Client &, QString &)> &call)
{
    for (const RefusalCase<Client> &c : cases) {
        Client client;
        c.change(client);
        QString error;
        EXPECT_EQ(call(client, error), refused) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
    }
}

// One step against the peer's next answer: what the call gives and the text
// it leaves (empty: not checked).
template <typename Result> struct StepCase {
    const char *name;
    FakePayPeer::Script script;
    Result result;
    QString text;
};
// Each case on a fresh client (1 s time-out) after the peer is given the
// case's answer, with the error text an earlier step left; more checks what
// else the client and the text hold.
template <typename Client, typename Result>
void ExpectStepResults(FakePayPeer &peer, const QList<StepCase<Result>> &cases,
                       const std::function<Result(Client &, QString &)> &call,
                       const std::function<void(const Client &, const StepCase<Result> &, const QString &)> &more = {},
                       const QString &earlier = {})
{
    for (const StepCase<Result> &c : cases) {
        peer.Next(c.script);
        Client client;
        client.Options.timeout = std::chrono::seconds(1);
        QString error = earlier;
        EXPECT_EQ(call(client, error), c.result) << c.name;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(error, c.text) << c.name;
        }
        if (more)
            more(client, c, error);
    }
}
// The same for steps coded 0 on success: a failed one also replaces the text
// an earlier step left.
template <typename Client>
void ExpectCodedStepResults(FakePayPeer &peer, const QList<StepCase<int>> &cases,
                            const std::function<int(Client &, QString &)> &call,
                            const std::function<void(const Client &, const StepCase<int> &)> &more = {})
{
    const QString earlier = QStringLiteral("an earlier step's text");
    ExpectStepResults<Client, int>(
        peer, cases, call,
        [&](const Client &client, const StepCase<int> &c, const QString &error) {
            if (c.result != 0) {
                EXPECT_NE(error, earlier) << c.name;
            }
            if (more)
                more(client, c);
        },
        earlier);
}
