/*
 * Tests the payment signing code: Base64 line breaking, RSA-SHA1 signatures, the signed lines of
 * an engine request, MD5 answer checks and how payment keys are stored. Results are checked
 * against outside programs (the openssl and python3 tools and the tessvik-sql binary) run through
 * RunTool, with files written by WriteFile into the fixture's home directory. The PayServiceTest
 * fixture installs a fresh RSA test key and the merchant keys before each test. After each test it
 * scans the stored bytes for any plaintext key.
 */
#include "PayTestSupport.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "database/PaySigning.h"
#include "platform/sqlengine/SqlConnection.h"
#include "services/PaySign.h"
#include "support/Waits.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Returns stdout followed by stderr, trimmed, so a failing tool's message shows up in the
// comparison; a run that does not finish within kProcessWaitMs gives a fixed text instead.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kProcessWaitMs))
        return QStringLiteral("(did not finish)");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}   // namespace

// Each case's numbers follow from 4 characters per 3 input bytes: 510 bytes give 680 characters,
// which is 8 lines of 76 (608) and 72 left over; 256 bytes give 344, which is 4 lines and 40 left
// over.
TEST(PayBase64, BreaksLinesEvery76CharactersOverTheWholeOutput)
{
    struct Case {
        QByteArray input;
        int lines;   // full lines of 76, each with CR LF
        int lastLength;   // characters after the last CR LF
    };
    // 57 bytes encode to exactly 76 characters, so the break comes last and the text after it is
    // empty; one byte encodes to the 4 characters of a padded group.
    const QList<Case> cases{{QByteArray(510, 'a'), 8, 72},
                            {QByteArray(57, '\x01'), 1, 0},   // exactly 76: CR LF at the very end
                            {QByteArray(256, '\0'), 4, 40},   // zero bytes encoded in full
                            {QByteArray(), 0, 0},
                            {QByteArray(1, '\0'), 0, 4}};
    for (const Case &c : cases) {
        const QByteArray text = PaySigning::Base64EncodeAnsi(c.input);
        // Splitting on LF leaves each CR at the end of its part, so a full line is 77 bytes.
        const QList<QByteArray> parts = text.split('\n');
        EXPECT_EQ(parts.size(), c.lines + 1) << c.input.size();
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(parts[i], QByteArray(parts[i].left(76)) + "\r") << c.input.size() << " line " << i;
        EXPECT_EQ(parts.last().size(), c.lastLength) << c.input.size();
        // Removing the breaks must give back the input exactly, zero bytes included.
        EXPECT_EQ(QByteArray::fromBase64(QByteArray(text).replace("\r\n", "")), c.input);
    }
}

TEST(PayRsaSign, GivesA344CharacterTextForA2048BitKeyAndNothingForABadKey)
{
    // A 2048-bit key gives a 256-byte signature, which is ceil(256/3)*4 = 344 Base64 characters.
    const QString signature = PaySigning::RsaSha1Sign(TestKey().privatePem, "app_id=1&charset=utf-8");
    EXPECT_EQ(QString(signature).remove(QStringLiteral("\r\n")).size(), 344);
    // Each earlier CR LF shifts the next break by two: the break after 152 characters sits at
    // index 154, and the one after 304 at 310.
    for (int at : {76, 152, 228, 304})
        EXPECT_EQ(signature.mid(at + (at / 76 - 1) * 2, 2), QStringLiteral("\r\n")) << at;
    // 344 is not a multiple of 76, so no break comes after the last 40 characters.
    EXPECT_FALSE(signature.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(PaySigning::RsaSha1Sign("not a key", "x").isEmpty());
    // A public key cannot sign, so it gives an empty text just as a string that is not a key does.
    EXPECT_TRUE(PaySigning::RsaSha1Sign(TestKey().publicPem, "x").isEmpty());
}

using PaySignTest = PayServiceTest;

// The engine's request is signed over its own lines: the signature
// verifies with OpenSSL's tool and the public key.
TEST_F(PaySignTest, EngineSignatureVerifiesWithOpenSslAndThePublicKey)
{
    // The non-ASCII title shows how the subject is escaped in the JSON that gets signed.
    const QString journal = PaymentJournal(PayService::Alipay, QStringLiteral("T1"), "12.5", QStringLiteral("中"));
    QStringList lines;
    QString error;
    ASSERT_TRUE(EngineRequestLines(RequestCall(Procedure::kAlipayPayRequest, Procedure::kAlipayRefundRequest,
                                               RequestStep::Pay, journal, QStringLiteral("2876")),
                                   lines, error))
        << error.toStdString();
    // The last line carries the signature after a five-character prefix; what remains are exactly
    // the lines that were signed.
    const QString signature = lines.takeLast().mid(5);
    EXPECT_TRUE(lines.contains(QStringLiteral("biz_content={\"auth_code\":\"2876\",\"out_trade_no\":\"T1\","
                                              "\"scene\":\"bar_code\",\"subject\":\"\\u4e2d\","
                                              "\"total_amount\":\"12.5\",\"timeout_express\":\"1m\"}")))
        << lines.join(QLatin1Char('\n')).toStdString();
    // The signed text is the remaining lines joined with '&' as UTF-8.
    WriteFile(home.file(QStringLiteral("text.txt")), lines.join(QLatin1Char('&')).toUtf8());
    // Qt's default Base64 decoding skips the CR LF breaks inside the signature.
    WriteFile(home.file(QStringLiteral("sig.bin")), QByteArray::fromBase64(signature.toLatin1()));
    WriteFile(home.file(QStringLiteral("pub.pem")), TestKey().publicPem);
    // openssl dgst prints exactly this text when the SHA-1 signature verifies against the public
    // key.
    EXPECT_EQ(RunTool(QStringLiteral("openssl"),
                      {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                       home.file(QStringLiteral("pub.pem")), QStringLiteral("-signature"),
                       home.file(QStringLiteral("sig.bin")), home.file(QStringLiteral("text.txt"))}),
              QStringLiteral("Verified OK"));
}

// An answer's sign is checked against Python's MD5 with the key of the
// merchant mode; the check says only yes or no.
TEST_F(PaySignTest, AnAnswersSignMatchesPythonsMd5WithEitherKey)
{
    const QString text = QStringLiteral("appid=wx1&body=Tessvik Pay No:A1&mch_id=10000100&total_fee=29");
    // Computes the uppercase hex MD5 of the text followed by "&key=" and the key, independently of
    // the code under test.
    const auto python = [&text](const QString &key) {
        return RunTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest().upper())"),
             text + QStringLiteral("&key=") + key});
    };
    EXPECT_TRUE(PaySignMatches(text, python(kWxKey)));
    // Case does not matter when comparing the hex digest.
    EXPECT_TRUE(PaySignMatches(text, python(kWxKey).toLower()));
    // Without SpecialShop the provider key (WXSecretS) must not be accepted.
    EXPECT_FALSE(PaySignMatches(text, python(kWxProviderKey)));
    EXPECT_FALSE(PaySignMatches(text + QLatin1Char('0'), python(kWxKey)));
    // An empty sign never matches.
    EXPECT_FALSE(PaySignMatches(text, QString()));
    // Setting SpecialShop switches the check to the provider key, and the merchant key then fails.
    SetOption(QStringLiteral("SpecialShop"), QStringLiteral("1"));
    EXPECT_TRUE(PaySignMatches(text, python(kWxProviderKey)));
    EXPECT_FALSE(PaySignMatches(text, python(kWxKey)));
    QString answer;
    // The same check is reachable as an SQL function; a wrong sign yields the text "0".
    ASSERT_TRUE(WorkDB->DBSQL(QStringLiteral("select FUN_PAYSIGN_MATCHES('a=1','x') as V"), answer));
    EXPECT_EQ(WorkDB->GetDS()->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("0"));
}

TEST_F(PaySignTest, RefusesMissingKeysAndAMissingSealKeyFile)
{
    const QString journal = PaymentJournal(PayService::Alipay, QStringLiteral("T2"), "1");
    const QString wxJournal = PaymentJournal(PayService::WXPay, QStringLiteral("W2"), "1");
    QStringList lines;
    QString error;
    // With SpecialShop set, the WX request needs the provider key, which is now empty, so the
    // request is refused with the message below.
    SetOption(QStringLiteral("WXSecretS"), QString());
    SetOption(QStringLiteral("SpecialShop"), QStringLiteral("1"));
    EXPECT_FALSE(EngineRequestLines(
        RequestCall(Procedure::kWXPayPayRequest, Procedure::kWXPayRefundRequest, RequestStep::Query, wxJournal, {}),
        lines, error));
    EXPECT_EQ(error, QStringLiteral("未设置支付密钥，请在系统设置中填写！"));
    // An MD5 sign made with an empty key is refused as well.
    EXPECT_FALSE(PaySignMatches(QStringLiteral("a=1"), PaySigning::Md5Sign(QStringLiteral("a=1"), QString())));
    // Without the seal key file the stored Alipay key cannot be unsealed, so the request fails and
    // yields no lines.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Data/PaySeal.key"))));
    EXPECT_FALSE(EngineRequestLines(
        RequestCall(Procedure::kAlipayPayRequest, Procedure::kAlipayRefundRequest, RequestStep::Query, journal, {}),
        lines, error));
    EXPECT_EQ(error, QStringLiteral("支付密钥无法读取，请在系统设置中重新填写！"));
    EXPECT_TRUE(lines.isEmpty());
    // Signing must not recreate the seal key file it found missing.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Data/PaySeal.key")))) << "signing never makes a key";
}

TEST_F(PaySignTest, KeysAreStoredSealedWhoeverWritesThem)
{
    const QFileInfo sealKey(home.file(QStringLiteral("Data/PaySeal.key")));
    ASSERT_TRUE(sealKey.exists());
    // The seal key file must carry no read or write permission for group or others.
    EXPECT_EQ(sealKey.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // As the settings form saves: the data set's change log through WorkDB.
    QString error;
    // The key is saved through the data set's edit and post, then SaveData, which is the same path
    // the settings form uses.
    ASSERT_TRUE(WorkDB->DBSQL(QStringLiteral("select * from T_F_ACCOPT where NAME='WXSecret'"), error));
    WorkDB->GetDS()->Edit();
    WorkDB->GetDS()->FieldByName(QStringLiteral("VALUE")).SetValue(kWxKey + QStringLiteral("-form"));
    WorkDB->GetDS()->Post();
    ASSERT_TRUE(WorkDB->SaveData(QStringLiteral("T_F_ACCOPT"), QStringLiteral("NAME"), error)) << error.toStdString();
    // As tessvik-sql does, in a process of its own.
    const QString before = Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='PavlenKey'"));
    // The main connection is closed while the separate process works on the same data directory
    // and reopened after it, so the following reads see the tool's update.
    MainConn->Close();
    const QString tool = QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql");
    // The tool prints nothing on success.
    EXPECT_EQ(
        RunTool(tool, {QStringLiteral("-d"), home.file(QStringLiteral("Data")), QStringLiteral("-D"),
                       QStringLiteral("PV_TESSVIK"), QStringLiteral("-Q"),
                       QStringLiteral("update T_F_ACCOPT set VALUE='pavlen-from-tool-0123' where NAME='PavlenKey'")}),
        QString());
    MainConn->Open();
    EXPECT_NE(Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='PavlenKey'")), before);
    // Whoever wrote them, all four key options are stored with the "sealed:v1:" prefix.
    for (const char *name : {"APPKey", "WXSecret", "WXSecretS", "PavlenKey"})
        EXPECT_TRUE(Scalar(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='%1'").arg(QLatin1String(name)))
                        .startsWith(QLatin1String("sealed:v1:")))
            << name;
    // The backup is written into Data so that its bytes are scanned too.
    Exec(QStringLiteral("BACKUP DATABASE [PV_TESSVIK] TO DISK = '%1'")
             .arg(home.file(QStringLiteral("Data/backup.bak"))));
    const QByteArray stored = StoredBytes();   // the test keys themselves are looked for after every test
    EXPECT_TRUE(stored.contains("sealed:v1:")) << "the database's bytes are read";
    // Neither key written in this test may appear in plaintext in any stored byte.
    for (const QString &secret : {kWxKey + QStringLiteral("-form"), QStringLiteral("pavlen-from-tool-0123")})
        EXPECT_FALSE(stored.contains(secret.toUtf8())) << secret.toStdString();
    // The key saved through the form must still unseal to its plaintext value for signing.
    EXPECT_TRUE(PaySignMatches(QStringLiteral("a=1"),
                               PaySigning::Md5Sign(QStringLiteral("a=1"), kWxKey + QStringLiteral("-form"))));
}
