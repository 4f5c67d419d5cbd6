// What a batch proves and what it bounds, through a real server: the
// members' import credits only members its own batch inserted, whatever an
// earlier request left on the worker's connection; a points exchange's
// numbers are bounded, so that no line's points wrap.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/MemberImportRoutines.h"
#include "database/PointsExchangeRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class BatchProofServerTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // The importer, employee 107, gets only the T_L_CLIENT_IMPORT right inserted here, with no
        // shop of its own beyond '-1'. M10 is a member that exists before any batch runs, so no
        // batch below can have inserted it.
        MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
                                   "('107', 'IM', N'导入', PWDENCRYPT('PI'), 0, '-1') "
                                   "insert into T_L_USERPRI(ID, USERID, PRI) values('i1', '107', 'T_L_CLIENT_IMPORT') "
                                   "insert into T_L_CLIENT(ID, CODE, NAME) values('M10', 'C10', N'前台会员')");
    }
    // The rowid a member is stored under.
    qint64 RowIdOf(const QString &member)
    {
        // The rowid is what the tests line up other rows against. A row of another table given
        // this number, when inserted last, stands where the member's own insert would have been.
        return MainConn->Direct()
            .query(QStringLiteral("select rowid from T_L_CLIENT where ID=:id"), {{QStringLiteral("id"), member}})
            .rows.value(0)
            .value(0)
            .toLongLong();
    }
    QString Balances(const QString &members)
    {
        // `members` is pasted into the `in` list as SQL text, so callers pass quoted IDs joined by
        // commas. RowsText gives one "ID AMT JF | " per row in ID order, for example "M11 12.34 7
        // | ".
        return RowsText(QStringLiteral("select ID, AMT, JF from T_L_CLIENT where ID in (%1) order by ID").arg(members));
    }
};

// An Execsql_D of the server at `serverPort` with the token; its result text.
QString SendStatement(int serverPort, const QByteArray &token, const QString &sql)
{
    // Counts across every call in the process, so each request this file sends carries an ID
    // ("batch-proof-1", "batch-proof-2", …) that none sent before had.
    static int request = 0;
    const RawAnswer answer = RawPost(serverPort, QStringLiteral("/method/Execsql_D"),
                                     ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()}), token,
                                     QByteArrayLiteral("batch-proof-") + QByteArray::number(++request));
    // A refused statement still answers 200. The refusal comes back as the text of the first
    // field, and an empty text means the batch was saved.
    EXPECT_EQ(answer.status, 200) << sql.toStdString();
    return QString::fromUtf8(answer.fields.value(0));
}

}   // namespace

TEST_F(BatchProofServerTest, TheImportCreditsOnlyMembersItsOwnBatchInserted)
{
    const auto importer = LogIn(QStringLiteral("IM"), QStringLiteral("PI"));
    // A row of another table made under the front desk member's rowid.
    const QString forged = QStringLiteral("insert into T_L_SMSLOG(ID, NAME) values(%1, 'x') ").arg(RowIdOf("M10"));
    // Each case pairs a batch with whether its import should be saved. The cases run in order, so
    // M14, inserted by the fourth, is only imported by the fifth, a later batch.
    const struct {
        const char *what;
        QString sql;
        bool saved;
    } cases[] = {
        {"the front desk's member after a forged last insert",
         forged + QStringLiteral("exec PRO_IMPORTCLIENTAMT 'M10', 5000, 500, '-1', '107'"), false},
        {"a member the batch inserted, another insert after it",
         QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME) values('M11', 'C11', 'Fa') ") + forged
             + QStringLiteral("exec PRO_IMPORTCLIENTAMT 'M11', 12.34, 7, '-1', '107'"),
         true},
        {"two members of one batch",
         QStringLiteral(
             "insert into T_L_CLIENT(ID, CODE, NAME) values('M12', 'C12', 'Gu') "
             "insert into T_L_CLIENT(ID, CODE, NAME) values('M13', 'C13', 'Ho') "
             "exec PRO_IMPORTCLIENTAMT 'M12', 1, 2, '-1', '107' exec PRO_IMPORTCLIENTAMT 'M13', 3, 4, '-1', '107'"),
         true},
        {"a member alone", QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME) values('M14', 'C14', 'Iv')"), true},
        {"his balances by a later batch", QStringLiteral("exec PRO_IMPORTCLIENTAMT 'M14', 5, 5, '-1', '107'"), false},
    };
    for (const auto &c : cases) {
        // The forged insert reuses one ID, M10's rowid, in every case that has it. Emptying
        // T_L_SMSLOG first lets it go in again instead of failing as a duplicate.
        MainConn->Direct().execute("delete from T_L_SMSLOG");
        EXPECT_EQ(importer->Exec(c.sql), c.saved) << c.what << ": " << importer->error.toStdString();
        if (!c.saved) {
            // Every refused case must be refused as a member the batch did not insert, not for
            // some other reason.
            EXPECT_TRUE(importer->error.contains(MemberImportText::NotNew)) << c.what;
        }
    }
    // M10 and M14 stay at zero. M11 gets its own amounts even with the forged insert after it, and
    // M12 and M13 each get their own pair from one batch.
    EXPECT_EQ(Balances("'M10','M11','M12','M13','M14'").toStdString(),
              "M10 0 0 | M11 12.34 7 | M12 1 2 | M13 3 4 | M14 0 0 | ");
}

// One worker serves both requests on one connection, whose last insert
// (the request record of the first) is made to fall on the new member's rowid.
TEST_F(BatchProofServerTest, OneWorkerServingBothRequestsCreditsNoMemberOfAnEarlierOne)
{
    StopServer();   // the folder is held by one server at a time
    // One thread makes both requests go through the same worker, and so through the same
    // connection and its last insert.
    ServerProcess process(home.file("Data"), 0, {"--threads", "1"});
    const int serverPort = process.Start();
    ASSERT_NE(serverPort, 0);
    const QByteArray token = RawLogin(serverPort);
    // The rowid the next member is expected to take, one past M10's.
    const qint64 next = RowIdOf("M10") + 1;
    // The pad row sits at next−1. The request record the server writes after the first request
    // then takes rowid `next`, the same number M6 was stored under, so that record is the
    // connection's last insert.
    MainConn->Direct().executeNative(QStringLiteral("DELETE FROM T_S_REQUESTDONE; INSERT INTO T_S_REQUESTDONE(rowid, "
                                                    "ID, DONEAT) VALUES(%1, 'pad', %2)")
                                         .arg(next - 1)
                                         .arg(QDateTime::currentSecsSinceEpoch()));
    EXPECT_EQ(SendStatement(serverPort, token, "insert into T_L_CLIENT(ID, CODE, NAME) values('M6', 'C6', 'Ed')"), "");
    // Guards the setup: without M6 at `next`, the coincidence of rowids the test depends on would
    // not exist.
    ASSERT_EQ(RowIdOf("M6"), next);
    // The later request is refused even though the connection's last insert carries M6's rowid.
    EXPECT_TRUE(SendStatement(serverPort, token, "exec PRO_IMPORTCLIENTAMT 'M6', 5000, 500, '-1', '-1'")
                    .contains(MemberImportText::NotNew));
    // Inserting and importing in one request is still credited, so the refusal above comes from
    // the split across requests.
    EXPECT_EQ(SendStatement(serverPort, token,
                            "insert into T_L_CLIENT(ID, CODE, NAME) values('M7', 'C7', 'Fe') "
                            "exec PRO_IMPORTCLIENTAMT 'M7', 5, 1, '-1', '-1'"),
              "");
    EXPECT_EQ(Balances("'M6','M7'").toStdString(), "M6 0 0 | M7 5 1 | ");
}

TEST_F(BatchProofServerTest, APointsExchangeWhosePointsWouldWrapIsRefused)
{
    // p1 starts with 500 points. g1 can be exchanged (CANJF 1) at 100 points each.
    MainConn->Direct().execute(
        "insert into T_L_CLIENT(ID, CODE, NAME, JF) values('p1', 'P1', N'积分', 500) "
        "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('g1', 'G1', N'水杯', 1, 100, 0)");
    const QByteArray token = RawLogin(port);
    // Builds a PRO_SAVEJFDH call carrying one line of g1 at 100 points, with the given quantity
    // and points. The line's insert is a quoted argument, so its quotes are doubled. `points`
    // appears both in the line and as the exchange's total.
    const auto exchange = [&](const char *id, const char *qty, const char *points) {
        return SendStatement(
            port, token,
            QStringLiteral("exec PRO_SAVEJFDH '%1','p1','-1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, "
                           "DHJF, QTY, JF) values(''%1-1'',''%1'',''g1'',100,%2,%3)',%3,''")
                .arg(QLatin1String(id), QLatin1String(qty), QLatin1String(points)));
    };
    // 184467440737095517 times 100 is 84 modulo 2 to the 64th.
    EXPECT_TRUE(exchange("w1", "184467440737095517", "84").contains(ExchangeText::BadLines));
    // 1000000000 × 100 is 100000000000, so the line agrees with itself. It is still refused as a
    // bad line because the numbers pass the bound.
    EXPECT_TRUE(exchange("w2", "1000000000", "100000000000").contains(ExchangeText::BadLines));
    // 9999999 × 100 = 999999900 is consistent and within the bound, but far more than p1's 500
    // points.
    EXPECT_TRUE(exchange("w3", "9999999", "999999900").contains(ExchangeText::TooFewPoints));
    // 2 × 100 = 200 is saved. Only w4's line remains afterwards, and p1 has 500 − 200 = 300 points
    // left.
    EXPECT_EQ(exchange("w4", "2", "200"), "");
    EXPECT_EQ(RowsText("select MID, QTY, JF from T_L_COSTJFD").toStdString(), "w4 2 200 | ");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='p1'").toDouble(), 300.0);
}
