// The saving procedures' money rules through a real tessvik-server, as a
// client sends them with Execsql_D: real sales saved with exact balances,
// money that does not pay refused with the procedure's text and nothing
// stored.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/MemberImportRoutines.h"
#include "database/ShopDatabase.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"

#include <gtest/gtest.h>

// Every case goes through the server's Execsql_D path; the balances at the end are checked against
// the seeded rows.
TEST_F(AppServerTest, ThroughTheServerRealSalesAreSavedAndMoneyThatDoesNotPayIsRefused)
{
    // Seeds the level, two members and one issued coupon. M1 starts at AMT 100 and JF 100. M2 is
    // overdrawn at AMT -50 and JF -10. It also seeds an Alipay row 'TA' of 15 and a Pavlen row
    // 'TP' of 70, which the sales can name.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', 'C1', 'Ann', 100, 100, "
        "'lv') "
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M2', 'C2', 'Bo', -50, -10, 'lv') "
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('C5', N'五元券', 5, 5) "
        "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('C5', 'CP3', 1, getdate()) "
        "insert into T_L_ALIPAY(out_trade_no, total_amount) values('TA', 15) "
        "insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p1', 'TP', 70)"));
    StopServer();   // the folder is held by one server at a time
    ServerProcess process(home.file("Data"), 0);
    // Start returns the port the server listens on. A 0 stops the test here, because no later post
    // could reach a server.
    const int serverPort = process.Start();
    ASSERT_NE(serverPort, 0);
    // The one login token is reused for every post.
    const QByteArray token = RawLogin(serverPort);
    // Counts the posts so that each one gets its own request id: saving-rules-1, saving-rules-2
    // and so on.
    int request = 0;
    // The refusal text, empty when the call was saved.
    const auto send = [&](const QString &sql) {
        // The body packs two fields, the shop database's name and the SQL text. The answer's first
        // field carries the refusal text.
        const RawAnswer answer = RawPost(serverPort, QStringLiteral("/method/Execsql_D"),
                                         ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()}), token,
                                         QByteArrayLiteral("saving-rules-") + QByteArray::number(++request));
        // A refusal still comes back with status 200. The refusal travels in the text, not in the
        // status.
        EXPECT_EQ(answer.status, 200) << sql.toStdString();
        return QString::fromUtf8(answer.fields.value(0));
    };
    // Snapshots everything a saving call could touch: the two members' balances, every cost and
    // charge bill ID, the cash pay lines and coupon usage. A refused call must leave this snapshot
    // unchanged.
    const auto state = [this] {
        return RowsText({QStringLiteral("select ID, AMT, JF from T_L_CLIENT where ID in ('M1', 'M2') order by ID"),
                         QStringLiteral("select ID from T_L_COST union all select ID from T_L_CHARGE order by 1"),
                         QStringLiteral("select BILLID, PAYTYPE, AMT from T_D_COSTCASH order by BILLID, PAYTYPE"),
                         QStringLiteral("select CODE, isnull(ISUSED,0) from T_L_COUPON")});
    };
    const struct {
        const char *what;
        const char *call;
        QString refusal;   // empty: saved
    } cases[] = {
        {"a personal Alipay sale",
         "exec PRO_SAVECOSTAMT 'PA1','M1','-1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'',20,0,'',0,0",
         {}},
        {"personal Alipay 30 and a Pavlen scan of 70",
         "exec PRO_SAVECOSTAMT 'PX1','M1','-1','-1','',100,'',100,0,0,0,0,0,'',0,'',0,'TP',30,0,'',0,70",
         {}},
        {"a cash top-up of an overdrawn card",
         "exec PRO_SAVECHARGEAMT 'OD1','M2','-1','-1',20,0,20,'',20,20,0,'',0,'',0",
         {}},
        {"a 5-yuan coupon paying 500",
         "exec PRO_SAVECOSTAMT 'C1','M1','-1','-1','',500,'',500,0,0,0,0,0,'',0,'',0,'',0,0,'CP3',500,0",
         ConsumptionText::CouponAboveValue},
        {"Alipay with its row and WeChat Pay beside it",
         "exec PRO_SAVECOSTAMT 'R2','M1','-1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TA',15,15,'',0,0",
         PayWindowText::TwoWallets},
        {"a top-up credited 1000 for 10 in cash",
         "exec PRO_SAVECHARGEAMT 'D1','M1','-1','-1',1000,0,1000,'',10,10,0,'',0,'',0", ConsumptionText::DueMismatch},
        {"an amount of 10.00001", "exec PRO_SAVECOSTAMT 'F2','M1','-1','-1','',10.00001,'',10,0,0,0,10,0,'',0,'',0",
         ConsumptionText::NotANumber},
        {"a negative change", "exec PRO_SAVECOSTAMT 'N1','M1','-1','-1','',10,'',10,0,0,0,5,0,'',0,'',-5",
         ConsumptionText::ChangeBelowZero},
        {"a sale of -0.01", "exec PRO_SAVECOSTAMT 'F5','M1','-1','-1','',-0.01,'',-0.01,0,0,0,-0.01,0,'',0,'',0",
         ConsumptionText::AmountNotPositive},
        {"a bill ID a sale holds", "exec PRO_SAVECHARGEAMT 'PA1','M1','-1','-1',10,0,10,'',10,10,0,'',0,'',0",
         ConsumptionText::IdTaken},
        {"a member imported with balances",
         "insert into T_L_CLIENT(ID, CODE, NAME) values('M5', 'C5', 'Di') exec PRO_IMPORTCLIENTAMT 'M5', 12.34, 7, "
         "'-1', '-1'",
         {}},
        {"a member made by another request", "insert into T_L_CLIENT(ID, CODE, NAME) values('M6', 'C6', 'Ed')", {}},
        {"balances for it afterwards", "exec PRO_IMPORTCLIENTAMT 'M6', 5, 1, '-1', '-1'", MemberImportText::NotNew},
    };
    // The cases run in order and depend on each other. 'PA1' is saved first, so the later top-up
    // reusing 'PA1' hits IdTaken. M6 is inserted by one request, so the next request's import is
    // refused as not new.
    for (const auto &c : cases) {
        const QString before = state();
        const QString answer = send(QString::fromUtf8(c.call));
        // Saved cases only check for an empty answer. Their effects are checked all at once by the
        // totals below.
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(answer.isEmpty()) << c.what << ": " << answer.toStdString();
            continue;
        }
        // Matches with contains, so the answer may hold more text around the procedure's refusal.
        EXPECT_TRUE(answer.contains(c.refusal)) << c.what << ": " << answer.toStdString();
        EXPECT_EQ(state().toStdString(), before.toStdString()) << c.what;
    }
    // M1's AMT is back at 100, and JF is 100 + 12. The saved sales total 20 + 100 = 120, and the
    // level earns 1 point per 10. M2 is -50 + 20 = -30, with its points unchanged.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, AMT, JF from T_L_CLIENT where ID in ('M1', 'M2') order by ID"))
                  .toStdString(),
              "M1 100 112 | M2 -30 -10 | ");
    // M5 carries the imported 12.34 and 7. M6 keeps 0 and 0, because its import was refused.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, AMT, JF from T_L_CLIENT where ID in ('M5', 'M6') order by ID"))
                  .toStdString(),
              "M5 12.34 7 | M6 0 0 | ");
}
