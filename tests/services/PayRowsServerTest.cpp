// The pay windows in network mode through a real tessvik-server: a cashier
// holding a checkout's right records the payment rows, one holding a payment
// report's delete right refunds them, each through the routines; an operator
// without those rights writes no journal row, no payment row and no refund
// marking, whether through the windows or by calling the routines himself.
#include "PayTestSupport.h"
#include "VirtualPayClock.h"

#include "../appserver/ServerFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/ReportQuery.h"
#include "services/PayJournal.h"
#include "services/PayReconcile.h"
#include "services/PaySign.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

namespace {

const QString kNoRight = QStringLiteral("您无权限执行此操作！");

struct Operator {
    const char *id;
    const char *password;
    QStringList privileges;
};

const Operator kCashier{"C1", "PC", {QStringLiteral("TfrmF_Cost")}};
const Operator kRefunder{"R1",
                         "PR",
                         {QStringLiteral("RPT_ALIPAY_DETAIL_DELETE"), QStringLiteral("RPT_WXPAY_DETAIL_DELETE"),
                          QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")}};
const Operator kNobody{"N1", "PN", {}};
// Another cashier of the same shop, and one of the branch "b1".
const Operator kCashier2{"C2", "PC", {QStringLiteral("TfrmF_Cost")}};
const Operator kBranchCashier{"B1", "PB", {QStringLiteral("TfrmF_Cost")}};

// Each refund right alone.
const Operator kAlipayRefunder{"RA", "PR", {QStringLiteral("RPT_ALIPAY_DETAIL_DELETE")}};
const Operator kWXPayRefunder{"RW", "PR", {QStringLiteral("RPT_WXPAY_DETAIL_DELETE")}};
const Operator kPavlenRefunder{"RP", "PR", {QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")}};

QString ShopOf(const Operator &one)
{
    return qstrcmp(one.id, kBranchCashier.id) == 0 ? QStringLiteral("b1") : QStringLiteral("-1");
}

struct WindowCase {
    const char *className;
    const char *table;
    const char *refundNumber;   // the column a refund names
    const char *rowKey;
    const char *tender;   // the sale's tender of the service
    const char *report;   // the payment report's module
};

const WindowCase kWindows[] = {
    {"TfrmF_Alipay", "T_L_ALIPAY", "trade_no", "AlipayID", "@ALIPAYCOST", "RPT_ALIPAY_DETAIL"},
    {"TfrmF_WXPay", "T_L_WXPAY", "transaction_id", "AlipayID", "@WXPAYCOST", "RPT_WXPAY_DETAIL"},
    {"TfrmF_PavlenPay", "T_L_PAVLENPAY", "out_trade_no", "PavlenPayID", "@PAVLENCOST", "RPT_PAVLENPAY_DETAIL"},
};

}   // namespace

class PayRowsServerTest : public VirtualClockPayTest {
protected:
    void SetUp() override
    {
        VirtualClockPayTest::SetUp();
        Exec("insert into T_L_SHOP(ID, CODE, NAME) values('b1', 'B1', '分店')");
        for (const Operator &one : {kCashier, kRefunder, kNobody, kCashier2, kBranchCashier, kAlipayRefunder,
                                    kWXPayRefunder, kPavlenRefunder}) {
            Exec(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('%1', "
                                "'%1', 'x', PWDENCRYPT('%2'), 0, '%3')")
                     .arg(QLatin1String(one.id), QLatin1String(one.password), ShopOf(one)));
            for (const QString &privilege : one.privileges)
                Exec(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '%1', '%2')")
                         .arg(QLatin1String(one.id), privilege));
        }
        server = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0);
        port = server->Start();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        ConnectDirectly();
        server.reset();
        VirtualClockPayTest::TearDown();
    }

    // The desktop in network mode as that operator.
    void LogIn(const Operator &one)
    {
        MainConn->Close();
        MainConn->Tag = 0;
        MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        MainConn->SetParam(QStringLiteral("Port"), QString::number(port));
        MainConn->SetParam(QStringLiteral("User_Name"), ShopDatabase::kName);
        MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
        MainConn->SetParam(QStringLiteral("Password"), QLatin1String(one.id));
        MainConn->SetParam(QStringLiteral("OperatorPassword"), QLatin1String(one.password));
        MainConn->Open();
        WorkDB->SetConn(MainConn);
        AppInfo.Insert(QStringLiteral("UserID"), QLatin1String(one.id));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), ShopOf(one));
    }
    // The shipped administrator logged in at the branch.
    void LogInAsAdministratorAt(const QString &shop)
    {
        LogIn({"001", "306142", {}});
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), shop);
    }
    // What the login's reconciliation leaves: its warning.
    QString ReconcileAfterLogin()
    {
        bool reconciled = false;
        QObject owner;
        ReconcileOpenTrades(&owner, [&] { reconciled = true; });
        EXPECT_TRUE(WaitFor([&] { return reconciled; }));
        return UnsettledWarning();
    }
    // A payment the service booked while this workstation lost its answer:
    // its journal row open under the operator logged in.
    QString BookedButOpen(PayService service, const QString &tradeNo)
    {
        PayOrder order;
        order.service = service;
        order.tradeNo = tradeNo;
        order.amount = Yuan("12.5");
        QString error;
        EXPECT_EQ(PayJournal::Open(order, error), PayJournal::Opened::Yes) << error.toStdString();
        peer->Book({PayJournal::ServiceName(service), tradeNo, QStringLiteral("S") + tradeNo, 1250});
        return order.journalId;
    }
    // MainConn on the database itself, to look at what was stored.
    static void ConnectDirectly()
    {
        MainConn->Close();
        MainConn->Tag = 1;
        MainConn->Open();
        WorkDB->SetConn(MainConn);
    }

    void Pay(const WindowCase &window, const QString &tradeNo)
    {
        PutPayWindowPayment(tradeNo);
        ShowFormModal(QLatin1String(window.className));
    }

    // The refund of the row the report would hand over.
    void Refund(const WindowCase &window, const QString &rowId, const QString &number)
    {
        Param.Insert(QStringLiteral("bAlipayReturn"), true);
        Param.Insert(QStringLiteral("Title"), QStringLiteral("申请交易退款"));
        Param.Insert(QStringLiteral("TradeNo"), number);
        Param.Insert(QStringLiteral("Amt"), 12.5);
        Param.Insert(QLatin1String(window.rowKey), rowId);
        ShowFormModal(QLatin1String(window.className));
    }

    QString Stored()
    {
        return RowsText({QStringLiteral("select * from T_L_ALIPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_WXPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_PAVLENPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_PAYJOURNAL order by ID")});
    }

    std::unique_ptr<ServerProcess> server;
    int port = 0;
};

TEST_F(PayRowsServerTest, TheCashierRecordsThePaymentsAndTheRefunderMarksTheirRefunds)
{
    for (int i = 0; i < 3; ++i) {
        const WindowCase &window = kWindows[i];
        SCOPED_TRACE(window.className);
        const QString tradeNo = QStringLiteral("N2026121500%1").arg(i);
        LogIn(kCashier);
        Pay(window, tradeNo);
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
        ConnectDirectly();
        EXPECT_EQ(RowsText(QStringLiteral("select CREATEUSER, T_L_SHOP_ID, isnull(IsReturn,0) from %1 where "
                                          "out_trade_no='%2'")
                               .arg(QLatin1String(window.table), tradeNo)),
                  QStringLiteral("C1 -1 0 | "));
        EXPECT_EQ(Scalar(QStringLiteral("select STATE from T_L_PAYJOURNAL where TRADENO='%1'").arg(tradeNo)),
                  QStringLiteral("paid"));
        const QString rowId = Scalar(
            QStringLiteral("select ID from %1 where out_trade_no='%2'").arg(QLatin1String(window.table), tradeNo));
        const QString number = Scalar(QStringLiteral("select %1 from %2 where ID='%3'")
                                          .arg(QLatin1String(window.refundNumber), QLatin1String(window.table), rowId));

        LogIn(kRefunder);
        Refund(window, rowId, number);
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
        ConnectDirectly();
        EXPECT_EQ(RowsText(QStringLiteral("select IsReturn, ReturnAmt, ReturnEmploy from %1 where ID='%2'")
                               .arg(QLatin1String(window.table), rowId)),
                  QStringLiteral("1 12.5 R1 | "));
    }
}

TEST_F(PayRowsServerTest, AnOperatorWithoutTheRightsWritesNoPaymentRowJournalRowOrRefund)
{
    const WindowCase &wx = kWindows[1];
    LogIn(kCashier);
    Pay(wx, QStringLiteral("N202612150100"));
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1);
    ConnectDirectly();
    // An open journal row a forged answer could settle.
    Exec("insert into T_L_PAYJOURNAL(ID, SERVICE, KIND, TRADENO, AMT, COMPUTER, CREATEUSER, T_L_SHOP_ID) "
         "values('J9', 'wxpay', 'pay', 'N202612150109', 500, 'PC9', 'C1', '-1')");
    const QString rowId = Scalar("select ID from T_L_WXPAY");
    const QString number = Scalar("select transaction_id from T_L_WXPAY");
    const QString before = Stored();
    const int requests = peer->Requests().size();

    // The window of a nobody stops at the journal and sends nothing.
    LogIn(kNobody);
    Pay(wx, QStringLiteral("N202612150101"));
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_TRUE(LastErrMsg.contains(kNoRight)) << LastErrMsg.toStdString();
    Refund(wx, rowId, number);
    EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_EQ(peer->Requests().size(), requests);

    // Nor by the routines, nor may a cashier refund.
    const QString forgedRow = QStringLiteral("exec PRO_SAVEPAYROW_WXPAY 'J9','%1','wx1','mch1','o1','CFT','500','500',"
                                             "'CNY','','4209','N202612150109',''");
    const QString claim = QStringLiteral("exec PRO_REFUNDCLAIM_WXPAY 'R9','%1','%2',12.5,'x','PC9','%3','-1'")
                              .arg(rowId, number);
    for (const Operator &one : {kNobody, kCashier}) {
        LogIn(one);
        QStringList calls{claim.arg(QLatin1String(one.id)),
                          QStringLiteral("exec PRO_REFUNDPAYROW_WXPAY 'J9','%1'").arg(QLatin1String(one.id))};
        if (&one == &kNobody)
            calls << QStringLiteral("exec PRO_PAYJOURNAL_OPEN 'J8','wxpay','N8',1,'x','PC9','N1','-1'")
                  << forgedRow.arg(QLatin1String(one.id)) << QStringLiteral("exec PRO_PAYJOURNAL_FAILED 'J9','x'")
                  << QStringLiteral("select dbo.FUN_PAYSIGN_MATCHES('x','x')");
        for (const QString &call : calls) {
            QString error;
            EXPECT_FALSE(WorkDB->doSQL(call, error)) << one.id << ": " << call.toStdString();
            EXPECT_TRUE(error.contains(kNoRight)) << one.id << ": " << error.toStdString();
        }
    }
    ConnectDirectly();
    EXPECT_EQ(Stored(), before);
}

// Nothing signs a text the session sends: a cashier holding only the goods
// sale and a holder of the refund rights have no refund, cancel or fund
// transfer of theirs signed, nor a refund the engine makes without a claim.
TEST_F(PayRowsServerTest, NoTextOfACashierOrARefundHolderIsSigned)
{
    const QString texts[] = {
        QStringLiteral("app_id=2016000000000001&biz_content={\"trade_no\":\"A1\",\"refund_amount\":\"99\"}"
                       "&charset=utf-8&method=alipay.trade.refund&sign_type=RSA&timestamp=2026-12-15 10:00:00"),
        QStringLiteral("app_id=2016000000000001&biz_content={\"trade_no\":\"A1\"}&method=alipay.trade.cancel"),
        QStringLiteral("app_id=2016000000000001&biz_content={\"trans_amount\":\"99\"}"
                       "&method=alipay.fund.trans.uni.transfer"),
    };
    LogIn(kCashier);
    const QString journal = PaymentJournal(PayService::Alipay, QStringLiteral("N202612150300"), "12.5");
    for (const Operator &one : {kCashier, kRefunder}) {
        LogIn(one);
        for (const QString &text : texts) {
            QString error;
            EXPECT_FALSE(WorkDB->DBSQL(QStringLiteral("select dbo.FUN_PAYSIGN('APPKey','%1') as S").arg(text), error))
                << one.id;
        }
        QStringList lines;
        QString error;
        EXPECT_FALSE(EngineRequestLines(RequestCall(Procedure::kAlipayPayRequest, Procedure::kAlipayRefundRequest,
                                                    RequestStep::Refund, journal, {}),
                                        lines, error))
            << one.id;
    }
    // The cashier's own request of his payment is made.
    LogIn(kCashier);
    QStringList lines;
    QString error;
    EXPECT_TRUE(EngineRequestLines(
        RequestCall(Procedure::kAlipayPayRequest, Procedure::kAlipayRefundRequest, RequestStep::Query, journal, {}),
        lines, error))
        << error.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("method=alipay.trade.query")));
}

// After login the workstation's open trades are settled by a session that
// may settle them: another cashier of the shop, the shipped administrator at
// the branch; a cashier who does not see the branch leaves its trade open.
TEST_F(PayRowsServerTest, TheLoginsReconciliationSettlesOnlyWhatTheSessionMay)
{
    LogIn(kCashier);
    BookedButOpen(PayService::Alipay, QStringLiteral("N202612150400"));
    LogIn(kCashier2);
    QString warning = ReconcileAfterLogin();
    EXPECT_TRUE(warning.contains(QStringLiteral("N202612150400"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("已收款，但没有单据")));
    ConnectDirectly();
    EXPECT_EQ(RowsText(QStringLiteral("select CREATEUSER, T_L_SHOP_ID from T_L_ALIPAY where "
                                      "out_trade_no='N202612150400'")),
              QStringLiteral("C2 -1 | "));

    LogIn(kBranchCashier);
    BookedButOpen(PayService::WXPay, QStringLiteral("N202612150401"));
    const int requests = int(peer->Requests().size());
    LogIn(kCashier);
    warning = ReconcileAfterLogin();
    EXPECT_EQ(peer->Requests().size(), requests) << "the branch's trade is not asked";
    EXPECT_TRUE(warning.contains(QStringLiteral("N202612150401"))) << warning.toStdString();
    ConnectDirectly();
    EXPECT_EQ(Scalar(QStringLiteral("select STATE from T_L_PAYJOURNAL where TRADENO='N202612150401'")),
              QStringLiteral("open"));

    LogInAsAdministratorAt(QStringLiteral("b1"));
    ReconcileAfterLogin();
    ConnectDirectly();
    EXPECT_EQ(RowsText(QStringLiteral("select CREATEUSER, T_L_SHOP_ID from T_L_WXPAY where "
                                      "out_trade_no='N202612150401'")),
              QStringLiteral("-1 b1 | "));
    EXPECT_EQ(Scalar(QStringLiteral("select STATE from T_L_PAYJOURNAL where TRADENO='N202612150401'")),
              QStringLiteral("paid"));
}

// A refund left in doubt stays claimed through a cashier's login at that
// workstation (he may not have it signed) and is settled by the refunder's.
TEST_F(PayRowsServerTest, ARefundInDoubtStaysClaimedThroughACashiersLogin)
{
    const WindowCase &wx = kWindows[1];
    LogIn(kCashier);
    Pay(wx, QStringLiteral("N202612150500"));
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
    ConnectDirectly();
    const QString rowId = Scalar("select ID from T_L_WXPAY");
    const QString number = Scalar("select transaction_id from T_L_WXPAY");
    LogIn(kRefunder);
    for (int i = 0; i < 3; ++i)
        peer->Next(FakePayPeer::Script::Code("SYSTEMERROR"));
    Refund(wx, rowId, number);
    ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2);

    LogIn(kCashier);
    const int requests = int(peer->Requests().size());
    const QString warning = ReconcileAfterLogin();
    EXPECT_EQ(peer->Requests().size(), requests);
    EXPECT_TRUE(warning.contains(QStringLiteral("退款状态未知"))) << warning.toStdString();
    ConnectDirectly();
    EXPECT_EQ(Scalar("select STATE from T_L_PAYJOURNAL where KIND='refund'"), QStringLiteral("open"));

    LogIn(kRefunder);
    ReconcileAfterLogin();
    ConnectDirectly();
    EXPECT_EQ(Scalar("select STATE from T_L_PAYJOURNAL where KIND='refund'"), QStringLiteral("refunded"));
    EXPECT_EQ(RowsText(QStringLiteral("select IsReturn, ReturnEmploy from T_L_WXPAY where ID='%1'").arg(rowId)),
              QStringLiteral("1 R1 | "));
}

// A refund from each payment report by the holder of that report's right
// alone: the claim, the request the engine makes from it, the refund, the
// marking and the cancel of the bill the payment carried; a paid trade no
// bill carries is refunded and marked all the same. The holder of another
// service's refund right has nothing sent.
TEST_F(PayRowsServerTest, EachReportsRefundIsMadeForItsRightsHolderAlone)
{
    ConnectDirectly();
    Exec("insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c1', '001', 'Ann', 50) "
         "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
         "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 10)");
    const Operator *holders[] = {&kAlipayRefunder, &kWXPayRefunder, &kPavlenRefunder};
    for (int i = 0; i < 3; ++i) {
        const WindowCase &window = kWindows[i];
        SCOPED_TRACE(window.className);
        QStringList rows;
        for (const bool billed : {true, false}) {
            const QString tradeNo = QStringLiteral("N2026121506%1%2").arg(i).arg(int(billed));
            LogIn(kCashier);
            Pay(window, tradeNo);
            ASSERT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
            ConnectDirectly();
            if (billed)
                Exec(QStringLiteral("exec PRO_SAVECOSTGOODSAMT @ID='k%1',@T_L_CLIENT_ID='c1',@T_L_SHOP_ID='-1',"
                                    "@USERID='-1',@T_L_YEWUYUAN_ID='',@DETAILSQL=' insert into T_L_COSTD(ID, MID, "
                                    "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''k%1-1'',''k%1'',"
                                    "''g1'',12.5,1,1,12.5,12.5)',@COSTAMT=12.5,@REMARK='',@ACTUALAMT=12.5,"
                                    "@CARDCOST=0,@JFCOST=0,@COSTJF=0,@CASHCOST=0,@BANKCOST=0,@BANKNO='',"
                                    "@OTHERCOST=0,@OTHERREMARK='',@ZHAOLING=0,@TRADENO='%2',%3=12.5")
                         .arg(i)
                         .arg(tradeNo, QLatin1String(window.tender)));
            rows << Scalar(
                QStringLiteral("select ID from %1 where out_trade_no='%2'").arg(QLatin1String(window.table), tradeNo));
        }
        ASSERT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID='k%1'").arg(i)), 1);
        QStringList numbers;
        for (const QString &rowId : rows)
            numbers << Scalar(QStringLiteral("select %1 from %2 where ID='%3'")
                                  .arg(QLatin1String(window.refundNumber), QLatin1String(window.table), rowId));

        const Operator &other = *holders[(i + 1) % 3];
        LogIn(other);
        const int requests = int(peer->Requests().size());
        Refund(window, rows[0], numbers[0]);
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 2) << other.id;
        EXPECT_EQ(peer->Requests().size(), requests) << other.id;

        LogIn(*holders[i]);
        for (int n = 0; n < 2; ++n) {
            Refund(window, rows[n], numbers[n]);
            EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
        }
        QString error;
        EXPECT_TRUE(WorkDB->doSQL(CancelBillStatement(QLatin1String(window.report), rows[0],
                                                      QLatin1String(holders[i]->id), QStringLiteral("退款")),
                                  error))
            << error.toStdString();
        ConnectDirectly();
        for (const QString &rowId : rows)
            EXPECT_EQ(RowsText(QStringLiteral("select IsReturn, ReturnAmt, ReturnEmploy from %1 where ID='%2'")
                                   .arg(QLatin1String(window.table), rowId)),
                      QStringLiteral("1 12.5 %1 | ").arg(QLatin1String(holders[i]->id)));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID='k%1'").arg(i)), 0);
    }
}

// The checkout's payments by a cashier holding only the goods sale: a WeChat
// Pay answer whose sign is not the key's is in doubt and the trade is queried,
// its rightly signed answer books it; an Alipay payment the buyer is still
// confirming is queried, and booked the same.
TEST_F(PayRowsServerTest, ACashiersPaymentIsQueriedAfterADoubtAndBookedFromTheSignedAnswer)
{
    const struct {
        const WindowCase &window;
        FakePayPeer::Script first;
        QString tradeNo;
        int requests;   // the payment and its queries
    } cases[] = {
        {kWindows[1], FakePayPeer::Script::Override({{QStringLiteral("sign"), QStringLiteral("BAD")}}),
         QStringLiteral("N202612150700"), 2},
        {kWindows[0], FakePayPeer::Script::Pending(1), QStringLiteral("N202612150701"), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.className);
        LogIn(kCashier);
        peer->Next(c.first);
        const int before = int(peer->Requests().size());
        Pay(c.window, c.tradeNo);
        EXPECT_EQ(Param.GetInteger(QStringLiteral("ModalResult")), 1) << LastErrMsg.toStdString();
        EXPECT_EQ(peer->Requests().size(), before + c.requests);
        ConnectDirectly();
        EXPECT_EQ(RowsText(QStringLiteral("select CREATEUSER from %1 where out_trade_no='%2'")
                               .arg(QLatin1String(c.window.table), c.tradeNo)),
                  QStringLiteral("C1 | "));
    }
}
