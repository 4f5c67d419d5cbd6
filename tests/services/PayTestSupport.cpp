/*
 * Fixtures and helpers for the payment tests: a process-wide RSA test key, helpers that open
 * payment and refund journals, and PayServiceTest, which points a FakePayPeer at the shop
 * database. SetUp stores every payment option through SetOption, which reloads the option cache
 * after each update. TearDown scans everything under Data plus the error log (StoredBytes) for
 * plaintext keys before the base fixture tears down. VirtualClockPayTest adds a virtual pay clock
 * and a short answer timeout and removes both in reverse order.
 */
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "core/data/AccountOptions.h"
#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "services/PayJournal.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Writes the key to a memory BIO, either the unencrypted private key or the public key, and copies
// the bytes out before BIO_free, because the data pointer points into the BIO's memory.
QByteArray Pem(EVP_PKEY *key, bool privatePart)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (privatePart)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, length);
    BIO_free(bio);
    return pem;
}

}   // namespace

Currency Yuan(const char *text)
{
    Currency amount;
    // Whether parsing succeeded is not checked.
    Currency::Parse(QString::fromLatin1(text), amount);
    return amount;
}

QString PaymentJournal(PayService service, const QString &tradeNo, const char *amount, const QString &title)
{
    PayOrder order;
    order.service = service;
    order.tradeNo = tradeNo;
    order.amount = Yuan(amount);
    order.title = title;
    QString error;
    // When the trade number already has a payment, that payment's journal id is returned, so
    // repeated calls with one trade number share a journal.
    if (PayJournal::Open(order, error) == PayJournal::Opened::TradeTaken)
        return PayJournal::PaymentOf(tradeNo)->order.journalId;
    return order.journalId;
}

QString RefundClaim(PayService service, const QString &serviceTradeNo, const char *amount)
{
    // Gives, for each service, the column of its payment table that holds the service's trade
    // number.
    static const QHash<PayService, QString> numbers{{PayService::Alipay, QStringLiteral("trade_no")},
                                                    {PayService::WXPay, QStringLiteral("transaction_id")},
                                                    {PayService::Pavlen, QStringLiteral("out_trade_no")}};
    PayOrder order;
    order.service = service;
    order.refund = true;
    order.tradeNo = serviceTradeNo;
    order.amount = Yuan(amount);
    // The refund is tied to the payment row found by that number; if no row matches, the value
    // lookups give an empty id.
    order.payRowId = MainConn->Direct()
                         .query(QStringLiteral("select ID from %1 where %2=:n")
                                    .arg(PayJournal::PaymentTable(service), numbers.value(service)),
                                {{QStringLiteral("n"), serviceTradeNo}})
                         .rows.value(0)
                         .value(0)
                         .toString();
    QString error;
    EXPECT_EQ(PayJournal::Open(order, error), PayJournal::Opened::Yes) << error.toStdString();
    return order.journalId;
}

void PutPayWindowPayment(const QString &tradeNo)
{
    Param.Insert(QStringLiteral("bAlipayReturn"), false);
    Param.Insert(QStringLiteral("Title"), QStringLiteral("会员消费"));
    Param.Insert(QStringLiteral("TradeNo"), tradeNo);
    Param.Insert(QStringLiteral("Amt"), 12.5);
    Param.Insert(QStringLiteral("UserKey"), QStringLiteral("28763443825664394"));
    Param.Insert(QStringLiteral("LastTradeNo"), QString());
}

// Counts the peer's requests that have any field containing the trade number as a substring, so
// "T1" also counts requests for "T10".
int RequestsFor(const FakePayPeer &peer, const QString &tradeNo)
{
    const QList<FakePayPeer::Request> requests = peer.Requests();
    return int(std::count_if(requests.cbegin(), requests.cend(), [&tradeNo](const FakePayPeer::Request &request) {
        const QList<QString> values = request.fields.values();
        return std::any_of(values.cbegin(), values.cend(),
                           [&tradeNo](const QString &value) { return value.contains(tradeNo); });
    }));
}

const TestRsaKey &TestKey()
{
    // Generated once per process on first use; the static initialisation also makes concurrent
    // first calls wait for a single key.
    static const TestRsaKey key = [] {
        EVP_PKEY *pair = EVP_RSA_gen(2048);
        TestRsaKey made{Pem(pair, true), Pem(pair, false)};
        EVP_PKEY_free(pair);
        return made;
    }();
    return key;
}

void PayServiceTest::SetUp()
{
    ShopDatabaseTest::SetUp();
    peer = std::make_unique<FakePayPeer>(home.path());
    // The pay code reads the CA file from Config.ini, here the fake peer's own certificate
    // authority.
    ASSERT_TRUE(
        WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Pay"), QStringLiteral("CAFile"), peer->CaFile()));
    // The peer holds the same keys as the options below, so each side can check what the other
    // signs.
    peer->SetAlipayPublicKey(TestKey().publicPem);
    peer->SetWxKey(kWxKey);
    peer->SetPavlenKey(kPavlenKey);
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
    AppInfo.Insert(QStringLiteral("CODE"), QStringLiteral("001"));
    AppInfo.Insert(QStringLiteral("AccountID"), QString());
    // Each option goes through SetOption and is stored sealed; the Alipay key is the private PEM
    // text itself.
    for (const auto &[name, value] :
         QList<QPair<QString, QString>>{{QStringLiteral("APPKey"), QString::fromLatin1(TestKey().privatePem)},
                                        {QStringLiteral("APAppID"), QStringLiteral("2016000000000001")},
                                        {QStringLiteral("AlipayURL"), peer->Url()},
                                        {QStringLiteral("WXSecret"), kWxKey},
                                        {QStringLiteral("WXSecretS"), kWxProviderKey},
                                        {QStringLiteral("WXAppID"), QStringLiteral("wx2421b1c4370ec43b")},
                                        {QStringLiteral("WXSHOPID"), QStringLiteral("10000100")},
                                        {QStringLiteral("WXAppIDS"), QStringLiteral("wxprovider0000001")},
                                        {QStringLiteral("WXSHOPIDS"), QStringLiteral("19000001")},
                                        {QStringLiteral("WXPayURL"), peer->Url()},
                                        {QStringLiteral("PavlenURL"), peer->Url(QStringLiteral("/pavlen"))},
                                        {QStringLiteral("PavlenKey"), kPavlenKey},
                                        {QStringLiteral("ShopID"), QStringLiteral("S001")}})
        SetOption(name, value);
}

void PayServiceTest::TearDown()
{
    const QByteArray stored = StoredBytes();
    // PEM body lines are 64 characters, so lines over 40 that are not BEGIN/END markers cover the
    // whole key except perhaps a short final line.
    for (const QByteArray &line : TestKey().privatePem.split('\n')) {
        if (line.size() > 40 && !line.startsWith("-----")) {
            EXPECT_FALSE(stored.contains(line)) << "a line of the private key is stored";
        }
    }
    for (const QString &secret : {kWxKey, kWxProviderKey, kPavlenKey})
        EXPECT_FALSE(stored.contains(secret.toUtf8())) << secret.toStdString();
    // The scan runs before the base fixture's TearDown, while the data files are still in place.
    ShopDatabaseTest::TearDown();
}

void PayServiceTest::SetOption(const QString &name, const QString &value)
{
    // Values are quoted with QuotedStr, so an empty value stores an empty string; the options are
    // then reloaded so the code reads the new value.
    Exec(QStringLiteral("update T_F_ACCOPT set VALUE=%1 where NAME=%2").arg(QuotedStr(value), QuotedStr(name)));
    ASSERT_TRUE(LoadAccopt());
}

void PayServiceTest::Exec(const QString &sql)
{
    MainConn->Direct().execute(sql);
}

QByteArray PayServiceTest::StoredBytes() const
{
    QByteArray bytes;
    const QDir data(home.file(QStringLiteral("Data")));
    // Only top-level files in Data are read, the seal key file is skipped, and files that cannot
    // be opened are skipped silently.
    for (const QString &name : data.entryList(QDir::Files))
        if (name != QLatin1String("PaySeal.key")) {
            QFile file(data.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
    QFile log(home.file(QStringLiteral("ErrorLog.txt")));
    if (log.open(QIODevice::ReadOnly))
        bytes += log.readAll();
    return bytes;
}

void VirtualClockPayTest::SetUp()
{
    PayServiceTest::SetUp();
    // Pay code then reads time from the test's virtual clock and gives up on answers after 1.5
    // seconds.
    SetPayClock(&clock);
    SetPayAnswerTimeout(std::chrono::milliseconds(1500));
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
}

void VirtualClockPayTest::TearDown()
{
    // Both settings are reset before the base TearDown, so later tests see the real clock and a
    // zero timeout.
    SetPayClock(nullptr);
    SetPayAnswerTimeout(std::chrono::milliseconds(0));
    PayServiceTest::TearDown();
}
