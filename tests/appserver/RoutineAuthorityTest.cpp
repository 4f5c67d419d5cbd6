// Routines fail closed on the server: each has an entry naming the rights of
// its desktop callers, a call stands under the session's operator exactly as
// stored, operators' passwords and deletions keep the administrator, and a
// request id names one request. Each refusal is shown through a real server
// with the protocol, next to the same call of an operator holding the right.
#include "ServerFixture.h"

#include "appserver/RoutineRights.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/DirectoryDatabase.h"
#include "database/ShopAdmission.h"
#include "database/ShopDatabase.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <memory>

namespace {

QString StoredValueTopUp(const QString &bill, const QString &userId)
{
    return QStringLiteral("exec PRO_SAVECHARGEAMT '%1','c1','-1','%2',1000001,1000000,1,'',1,1,0,'',0,'',0")
        .arg(bill, userId);
}

QString Handover(const QString &id, const QString &userId)
{
    QStringList zeros;
    for (int i = 0; i < 26; ++i)
        zeros << QStringLiteral("0");
    return QStringLiteral("exec PRO_JBSUM '%1','-1','%2','2000-01-01','2000-01-02',").arg(id, userId)
           + zeros.join(QLatin1Char(','));
}

QString PackageTopUp(const QString &bill, const QString &userId)
{
    return QStringLiteral("exec PRO_SAVECHARGEJC_TC '%1','c1','-1','%2','p1',150,'',150,0,0,150,0,'',0,'',0,'',0,0,'',"
                          "0,''")
        .arg(bill, userId);
}

QString IssueBill(const QString &bill, const QString &creator)
{
    const QString text = QStringLiteral(
                             "insert into T_B_S_BILL(BILLID,BILLCODE,BILLDATE,CREATEUSER,T_L_SHOP_ID,OUTTYPE) "
                             "values(''%1'',''%1'',''2026-12-14'',''%2'',''s1'',N''领用'') insert into "
                             "T_B_S_BILLD(ID,BILLID,T_L_GOODS_ID,QTY,PRICE,BILLAMT) values(''%1-1'',''%1'','"
                             "'g1'',2,1,0)")
                             .arg(bill, creator);
    return QStringLiteral("exec PRO_SAVESTOCKBILL 'T_B_S_BILL','%1',0,'%2'").arg(bill, text);
}

// The list's cancel under the cashier, who leaves the cancel record.
QString CancelIssueBill(const QString &bill)
{
    return QStringLiteral("exec PRO_CANCELSTOCKBILL 'T_B_S_BILL','%1','102'").arg(bill);
}

}   // namespace

class RoutineAuthorityTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('lv', 'gold', 1, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 0, "
            "'lv') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', 'pack', 150) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'j1', 5) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, '-1'), ('102', 'B2', 'Cashier', PWDENCRYPT('PB'), 0, '-1'), ('103', 'C3', 'Clerk', "
            "PWDENCRYPT('PC'), 0, '-1') "
            "insert into T_L_SHOP_PRI(T_L_EMPLOY_ID, T_L_SHOP_ID) values('102', 's1'), ('103', 's1')");
    }

    static void Grant(const QString &operatorId, const QString &code)
    {
        MainConn->Direct().execute(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), :u, :p)"),
                                   {{QStringLiteral("u"), operatorId}, {QStringLiteral("p"), code}});
    }
};

// Every routine the shop database and the cloud directory register has its
// entry, and every code the entries name is a privilege of the shipped
// database: a code missing from T_L_PRI would admit the administrator alone.
TEST_F(RoutineAuthorityTest, EveryRoutineHasAnEntryAndEveryNamedCodeIsAShippedPrivilege)
{
    RoutineCatalog catalog;
    ShopDatabase::RegisterRoutines(catalog, QStringLiteral("SHOP"));
    DirectoryDatabase::RegisterRoutines(catalog);
    QStringList missing;
    for (const QString &database : {QStringLiteral("SHOP"), QString::fromLatin1(DirectoryDatabase::kName)})
        for (const Routine &routine : catalog.database(database).all())
            if (!RoutineRights::EntryOf(routine.name))
                missing << routine.name;
    EXPECT_EQ(missing.join(' ').toStdString(), "");

    QStringList unknown;
    for (const QString &code : RoutineRights::NamedCodes())
        if (Count(QStringLiteral("select count(*) from T_L_PRI where PRI='%1'").arg(code)) != 1)
            unknown << code;
    EXPECT_EQ(unknown.join(' ').toStdString(), "");
    EXPECT_TRUE(RoutineRights::NamedCodes().contains("T_B_S_BILL_DELETE"));
}

// Every routine that takes a shop declares the shop it is bound to, and
// every saving routine that takes an operator declares him as its writer:
// the list below is what the server binds, read from the registered routines.
TEST_F(RoutineAuthorityTest, EveryRoutineTakingAShopOrAnOperatorDeclaresIt)
{
    using Procedure::ShopBinding;
    RoutineCatalog catalog;
    ShopDatabase::RegisterRoutines(catalog, QStringLiteral("SHOP"));
    const auto takes = [](const Routine &routine, const char *name) {
        return std::any_of(routine.parameters.cbegin(), routine.parameters.cend(), [&](const RoutineParameter &p) {
            return p.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    };
    const QHash<ShopBinding, QString> bindings{{ShopBinding::None, "none"},
                                               {ShopBinding::AnyShop, "any"},
                                               {ShopBinding::LoginShop, "login"},
                                               {ShopBinding::VisibleShops, "seen"},
                                               {ShopBinding::LoginAndVisibleShops, "login+seen"}};
    QStringList shopTakers;
    QStringList undeclaredWriters;
    for (const Routine &routine : catalog.database(QStringLiteral("SHOP")).all()) {
        const Procedure::Declaration *declared = Procedure::DeclarationOf(routine.name);
        ASSERT_NE(declared, nullptr) << routine.name.toStdString();
        if (takes(routine, "@T_L_SHOP_ID"))
            shopTakers << routine.name + ':' + bindings.value(declared->shop);
        // A read may act for its @USERID (the shops he sees) and then declares him too.
        const bool takesUser = routine.kind == Routine::Procedure && takes(routine, "@USERID");
        const bool writesUnderUser = takesUser && !routine.readOnly;
        const bool declaresUser = declared->writer == Procedure::Writer::UserId;
        const bool declaresCreator = declared->writer == Procedure::Writer::StockBillCreator;
        if ((writesUnderUser && !declaresUser && !declaresCreator) || (declaresUser && !takesUser))
            undeclaredWriters << routine.name;
    }
    shopTakers.sort();
    EXPECT_EQ(shopTakers.join(' ').toStdString(),
              "FUN_GETDISCRATE:any FUN_VIW_SELGOODS:any FUN_VIW_SELGOODS_ALL:any PRO_GETCALCSUM_BYALL:any "
              "PRO_GET_T_B_P_BILL_GOODS:any PRO_IMPORTCLIENTAMT:login PRO_JBSUM:login PRO_JXC_QTYWARN:any "
              "PRO_PAYJOURNAL_OPEN:login PRO_REFUNDCLAIM_ALIPAY:login+seen PRO_REFUNDCLAIM_PAVLEN:login+seen "
              "PRO_REFUNDCLAIM_WXPAY:login+seen PRO_RESETJF:login PRO_SAVECHANGEAMT:login PRO_SAVECHANGEJC:login "
              "PRO_SAVECHANGEJF:login PRO_SAVECHANGERECORD:login PRO_SAVECHANGESHOP:login PRO_SAVECHARGEAMT:login "
              "PRO_SAVECHARGEJC:login PRO_SAVECHARGEJC_TC:login PRO_SAVECLEARJF:login PRO_SAVECOSTAMT:login "
              "PRO_SAVECOSTGOODSAMT:login PRO_SAVECOSTJC:login PRO_SAVECOSTJS:login PRO_SAVEJFDH:login "
              "PRO_SAVEMOVEAMT:login PRO_SAVEMOVEJF:login PRO_SAVENEWCLIENTCASH:login PRO_SAVERETURNCARD:login");
    EXPECT_FALSE(shopTakers.join(' ').contains(":none")) << "a routine taking a shop without a declared binding";
    EXPECT_EQ(undeclaredWriters.join(' ').toStdString(), "");
}

// The server reads the shops every routine bound to the shops the operator
// sees acts on: one it could not read would be refused to all but the
// administrator.
TEST_F(RoutineAuthorityTest, EveryRoutineBoundToTheVisibleShopsHasAShopReader)
{
    using Procedure::ShopBinding;
    QStringList unread;
    for (const Procedure::Declaration &declared : Procedure::Declared::kAll) {
        const QString name = QString::fromLatin1(declared.name);
        const bool seen = declared.shop == ShopBinding::VisibleShops
                          || declared.shop == ShopBinding::LoginAndVisibleShops;
        if (seen && !ReadsShopsOf(name))
            unread << name;
    }
    EXPECT_EQ(unread.join(' ').toStdString(), "");
}

// A routine nobody entered is refused even to the administrator, and one
// whose code is not in T_L_PRI admits only the administrator.
TEST_F(RoutineAuthorityTest, ARoutineWithoutAnEntryOrWithACodeOutsideThePrivilegesIsRefused)
{
    RoutineCatalog::global()
        .database(ShopDatabase::kName)
        .addProcedure(QStringLiteral("PRO_TEST_UNLISTED"), {}, [](RoutineCall &call) {
            call.connection().execute(QStringLiteral("update T_TEST set NAME='written' where ID='A'"));
        });
    auto admin = LogIn("001", "306142");
    EXPECT_FALSE(admin->Exec("exec PRO_TEST_UNLISTED"));
    EXPECT_TRUE(admin->error.contains(ServerProtocol::kNoRight)) << admin->error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='A'"), "甲");

    // 会员储值充值 taken out of the privileges: the operator without it is no
    // longer let through, the administrator still is.
    MainConn->Direct().execute("delete from T_L_PRI where PRI='TfrmF_Charge'");
    auto nobody = LogIn("A1", "PA");
    EXPECT_FALSE(nobody->Exec(StoredValueTopUp("t-101", "101")));
    EXPECT_TRUE(nobody->error.contains(ServerProtocol::kNoRight)) << nobody->error.toStdString();
    EXPECT_TRUE(admin->Exec(StoredValueTopUp("t-admin", "-1"))) << admin->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);
}

// A saving call's operator is the session's exactly as stored: a blank or a
// tab after it is another operator, and 交班 (no privilege of its own) is
// checked too.
TEST_F(RoutineAuthorityTest, ACallStandsUnderTheSessionsOperatorExactlyAsStored)
{
    Grant("102", "TfrmF_Charge");
    auto cashier = LogIn("B2", "PB");
    const struct {
        const char *what;
        QString sql;
        bool saved;
    } cases[] = {
        {"a top-up under '102 '", StoredValueTopUp("t1", "102 "), false},
        {"a top-up under '102<TAB>'", StoredValueTopUp("t2", "102\t"), false},
        {"a top-up under '-1'", StoredValueTopUp("t3", "-1"), false},
        {"a handover under the administrator", Handover("j1", "-1"), false},
        {"a handover under '102 '", Handover("j2", "102 "), false},
        {"a top-up of his own", StoredValueTopUp("t4", "102"), true},
        {"a handover of his own", Handover("j3", "102"), true},
    };
    for (const auto &c : cases) {
        const bool saved = cashier->Exec(c.sql);
        EXPECT_EQ(saved, c.saved) << c.what << ": " << cashier->error.toStdString();
        if (!c.saved) {
            EXPECT_TRUE(cashier->error.contains(ServerProtocol::kOtherOperator))
                << c.what << ": " << cashier->error.toStdString();
        }
    }
    EXPECT_EQ(Scalar("select CREATEUSER + '|' from T_L_CHARGE"), "102|");
    EXPECT_EQ(Scalar("select CREATEUSER + '|' from T_L_JBSUM"), "102|");
    EXPECT_EQ(Count("select count(*) from T_L_JBSUM"), 1);
}

// 套餐充值 is called from its own menu row and from the member form's
// button under 计次充值: either right admits it.
TEST_F(RoutineAuthorityTest, APackageTopUpIsAdmittedByTheRightOfEitherScreenThatCallsIt)
{
    auto nobody = LogIn("A1", "PA");
    EXPECT_FALSE(nobody->Exec(PackageTopUp("tc-101", "101")));
    EXPECT_TRUE(nobody->error.contains(ServerProtocol::kNoRight)) << nobody->error.toStdString();
    Grant("102", "TfrmF_ChargeJC");
    Grant("103", "TfrmF_ChargeJC_Batch");
    auto cashier = LogIn("B2", "PB");
    EXPECT_TRUE(cashier->Exec(PackageTopUp("tc-102", "102"))) << cashier->error.toStdString();
    auto clerk = LogIn("C3", "PC");
    EXPECT_TRUE(clerk->Exec(PackageTopUp("tc-103", "103"))) << clerk->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE where CHARGETYPE='TCCZ'"), 2);
}

// A stock bill is saved with its module's _NEW, under the session's
// operator, and cancelled with its _DELETE, not with the list's code.
TEST_F(RoutineAuthorityTest, StockBillsNeedTheirModulesNewToSaveAndDeleteToCancel)
{
    Grant("102", "T_B_S_BILL");
    auto cashier = LogIn("B2", "PB");
    EXPECT_FALSE(cashier->Exec(IssueBill("b0", "102")));
    EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
    Grant("102", "T_B_S_BILL_NEW");
    for (const char *creator : {"-1", "102 ", "102\t", ""}) {
        EXPECT_FALSE(cashier->Exec(IssueBill("b1", creator))) << creator;
        EXPECT_TRUE(cashier->error.contains(ServerProtocol::kOtherOperator))
            << creator << ": " << cashier->error.toStdString();
    }
    EXPECT_TRUE(cashier->Exec(IssueBill("b1", "102"))) << cashier->error.toStdString();
    EXPECT_EQ(Scalar("select CREATEUSER + '|' from T_B_S_BILL where BILLID='b1'"), "102|");
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'").toDouble(), 8);

    EXPECT_FALSE(cashier->Exec(CancelIssueBill("b1")));
    EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'").toDouble(), 8);
    Grant("102", "T_B_S_BILL_DELETE");
    EXPECT_TRUE(cashier->Exec(CancelIssueBill("b1"))) << cashier->error.toStdString();
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'").toDouble(), 10);
}

// A payment's reversal needs 撤销单据 or the payment report's _DELETE; an
// empty trade number names no bill, so a forged refunded row without one
// reverses nothing.
TEST_F(RoutineAuthorityTest, APaymentsReversalNeedsItsRightAndAnEmptyTradeNumberCarriesNoBill)
{
    MainConn->Direct().execute(
        "insert into T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, AMT, TRADENO, T_L_SHOP_ID) values('cash', 'KSXF', 'c1', 30, "
        "'', '-1') "
        "insert into T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, AMT, TRADENO, T_L_SHOP_ID) values('paid', 'KSXF', 'c1', 20, "
        "'T1', '-1') "
        "insert into T_L_ALIPAY(ID, out_trade_no, IsReturn, total_amount, T_L_SHOP_ID) values('A0', '', 1, 0, '-1') "
        "insert into T_L_ALIPAY(ID, out_trade_no, IsReturn, total_amount, T_L_SHOP_ID) values('A1', 'T1', 1, 20, "
        "'-1')");
    auto nobody = LogIn("A1", "PA");
    EXPECT_FALSE(nobody->Exec("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'A0','101'"));
    EXPECT_TRUE(nobody->error.contains(ServerProtocol::kNoRight)) << nobody->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 2);

    Grant("102", "CancelBill");
    Grant("103", "RPT_ALIPAY_DETAIL_DELETE");
    auto cashier = LogIn("B2", "PB");
    EXPECT_TRUE(cashier->Exec("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'A0','102'")) << cashier->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 2);
    auto clerk = LogIn("C3", "PC");
    EXPECT_TRUE(clerk->Exec("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'A1','103'")) << clerk->error.toStdString();
    EXPECT_EQ(Scalar("select ID from T_L_COST"), "cash");
}

// Another operator's password needs T_L_EMPLOY_EDIT and ends his sessions;
// an administrator's is set only in his own session. Operators are deleted
// with T_L_EMPLOY_DELETE, never an administrator; rights pasted from an
// operator to himself change nothing.
TEST_F(RoutineAuthorityTest, OperatorsKeepTheAdministratorAndAPasswordSetEndsTheOperatorsOtherSessions)
{
    Grant("102", "T_L_EMPLOY_EDIT");
    Grant("102", "T_L_EMPLOY_DELETE");
    Grant("102", "TfrmUserPri");
    const QString adminHash = Scalar("select PASSWORD from T_L_EMPLOY where ID='-1'");
    auto cashier = LogIn("B2", "PB");
    for (const char *sql : {"exec PRO_SETPASSWORD '-1',NULL,'x'", "exec PRO_SETPASSWORD '-1 ',NULL,'x'",
                            "exec PRO_SETPASSWORD '-1','306142','x'"}) {
        EXPECT_FALSE(cashier->Exec(sql)) << sql;
        EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << sql << ": " << cashier->error.toStdString();
    }
    EXPECT_EQ(Scalar("select PASSWORD from T_L_EMPLOY where ID='-1'"), adminHash);
    for (const char *sql :
         {"exec PRO_DELETEEMPLOY '-1'", "exec PRO_DELETEEMPLOY '101, -1'", "exec PRO_DELETEEMPLOY ' -01'"}) {
        EXPECT_FALSE(cashier->Exec(sql)) << sql;
        EXPECT_TRUE(cashier->error.contains("系统默认数据不允许删除！")) << sql << ": " << cashier->error.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID in ('-1','101')"), 2);

    const int rightsBefore = Count("select count(*) from T_L_USERPRI where USERID='102'");
    EXPECT_TRUE(cashier->Exec("exec PRO_COPYUSERPRI '102','102'")) << cashier->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='102'"), rightsBefore);

    // The clerk's two workstations end when the cashier sets his password;
    // the cashier's own session goes on, and the clerk logs in anew.
    auto clerk = LogIn("C3", "PC");
    auto clerkElsewhere = LogIn("C3", "PC");
    auto cashierElsewhere = LogIn("B2", "PB");
    ASSERT_TRUE(clerk->Served());
    EXPECT_TRUE(cashier->Exec("exec PRO_SETPASSWORD '103',NULL,'NEW'")) << cashier->error.toStdString();
    EXPECT_FALSE(clerk->Served());
    EXPECT_FALSE(clerkElsewhere->Served());
    EXPECT_TRUE(cashier->Served());
    EXPECT_TRUE(cashierElsewhere->Served());
    EXPECT_TRUE(LogIn("C3", "new")->Served());

    // The administrator sets his own in his own session, which goes on.
    auto admin = LogIn("001", "306142");
    EXPECT_TRUE(admin->Exec("exec PRO_SETPASSWORD '-1',NULL,'MINE'")) << admin->error.toStdString();
    EXPECT_TRUE(admin->Served());
    EXPECT_TRUE(cashier->Exec("exec PRO_DELETEEMPLOY '101'")) << cashier->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID in ('-1','101')"), 1);
}

// A change packet's CREATEUSER spelled with blanks or in lower case is the
// column the save writes: it is checked like the plain one, on the value the
// save stores (blanks around trimmed).
TEST_F(RoutineAuthorityTest, AChangePacketsCreatorIsFoundHoweverItsFieldIsSpelled)
{
    Grant("102", "T_L_SHOP_NEW");
    auto cashier = LogIn("B2", "PB");
    int shopsTried = 0;
    for (const char *field : {"createuser ", " CreateUser", "CREATEUSER"}) {
        for (const char *creator : {"-1", "102 ", "102"}) {
            DBPkg shops;
            shops.SetConn(&cashier->connection);
            ASSERT_TRUE(shops.DBSQL(QStringLiteral("select ID, CREATEUSER as [%1] from T_L_SHOP where 1=2").arg(field),
                                    cashier->error))
                << cashier->error.toStdString();
            const QString id = QStringLiteral("pkt%1").arg(++shopsTried);
            shops.GetDS()->Append();
            shops.GetDS()->FieldByName("ID").SetValue(QVariant(id));
            shops.GetDS()->FieldAt(1).SetValue(QVariant(QString::fromUtf8(creator)));
            shops.GetDS()->Post();
            const bool saved = shops.SaveData("T_L_SHOP", "ID", cashier->error);
            const bool own = QByteArray(creator).trimmed() == "102";
            EXPECT_EQ(saved, own) << field << "/" << creator << ": " << cashier->error.toStdString();
            if (!own) {
                EXPECT_TRUE(cashier->error.contains(ServerProtocol::kOtherOperator)) << cashier->error.toStdString();
            }
        }
    }
    EXPECT_EQ(Scalar("select count(*) from T_L_SHOP where ID like 'pkt%'"), "6");
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where ID like 'pkt%' and CREATEUSER + '|'='102|'"), 6);
}

// A request id names one request: the same id with another statement is
// refused, in memory and after a restart from T_S_REQUESTDONE, while the
// repeat of the first statement is answered without running again.
TEST_F(RoutineAuthorityTest, ARequestIdReusedForAnotherBodyIsRefusedAlsoAfterARestart)
{
    const QByteArray token = RawLogin(port);
    const auto exec = [&](const QByteArray &token, const QString &sql) {
        const RawAnswer answer = RawPost(port, "/method/Execsql_D",
                                         ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()}), token,
                                         "reused-id-0001");
        EXPECT_EQ(answer.status, 200);
        return QString::fromUtf8(answer.fields.value(0));
    };
    EXPECT_EQ(exec(token, "update T_TEST set QTY=QTY+1 where ID='A'"), "");
    EXPECT_EQ(exec(token, "update T_TEST set QTY=QTY+100 where ID='A'"), "The request id was used for another request");
    EXPECT_EQ(exec(token, "update T_TEST set QTY=QTY+1 where ID='A'"), "");
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);

    StopServer();
    StartServer(Config());
    const QByteArray again = RawLogin(port);
    EXPECT_EQ(exec(again, "update T_TEST set QTY=QTY+100 where ID='A'"), "The request id was used for another request");
    EXPECT_EQ(exec(again, "update T_TEST set QTY=QTY+1 where ID='A'"), "");
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);
}
