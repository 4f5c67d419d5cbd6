// The server holds the rights the desktop applies: operators without a
// privilege, or naming another operator, change nothing of money, stock,
// bills or rights through any method, while the administrator and the
// holders of a form's privilege save through its procedure as before.
#include "ServerFixture.h"

#include "cashier/forms/F_ChargeJC_TC.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/LinkErrors.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "core/login/forms/F_ReLogin.h"
#include "core/login/forms/SetPass.h"
#include "core/login/forms/UserPri.h"
#include "database/ShopDatabase.h"
#include "members/OpeningImport.h"
#include "members/forms/F_NewStart.h"
#include "members/forms/F_NewStart1.h"
#include "members/forms/F_NewStart2.h"
#include "members/forms/F_Start.h"
#include "members/forms/F_StartImport.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/NumericEdit.h"
#include "screens/forms/F_ExcelImport.h"
#include "support/FormDriver.h"
#include "support/WorkbookFixture.h"

#include <QJsonArray>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>

#include <memory>

namespace {

using ServerProtocol::kNoRight;   // "您无权限执行此操作！"
// Matched as substrings of the station's error text, because the server's message may carry more
// around them.
const QString kOtherOperator = QStringLiteral("操作员与登录用户不符！");
const QString kGuarded = QStringLiteral("written only by the database's procedures");

// Builds the top-up procedure call for member c1 with the given bill ID and operator ID. The
// remaining arguments are the same for every call.
QString TopUp(const QString &bill, const QString &userId)
{
    return QStringLiteral("exec PRO_SAVECHARGEAMT '%1','c1','-1','%2',1000001,1000000,1,'',1,1,0,'',0,'',0")
        .arg(bill, userId);
}

QString GoodsSale(const QString &bill, const QString &userId)
{
    // The detail row's insert travels as one quoted procedure argument, so its literals are
    // written with doubled quotes. The detail ID is the bill ID plus "-1", and its MID points at
    // the bill.
    return QStringLiteral("exec PRO_SAVECOSTGOODSAMT '%1','c1','-1','%2','',' insert into T_L_COSTD(ID, MID, "
                          "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''g1'',1,1,1,1,"
                          "1)',1,'',1,1,0,0,0,0,'',0,'',0")
        .arg(bill, userId);
}

}   // namespace

// On top of AppServerTest, adds a member, a goods row and two operators for the tests below: 101
// holds no privilege, and 102 holds MNU_CASH, TfrmF_Cost and TfrmF_Charge.
class ServerAuthorityTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // Written through the direct connection, which bypasses the server's checks. The member c1
        // starts with a balance of 50 and 0 points, which the later amount checks build on.
        MainConn->Direct().execute(
            "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('lv', 'gold', 1, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 0, "
            "'lv') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, '-1'), ('102', 'B2', 'Cashier', PWDENCRYPT('PB'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values('r1', '102', 'MNU_CASH'), ('r2', '102', 'TfrmF_Cost'), "
            "('r3', '102', 'TfrmF_Charge')");
    }

    // MainConn in network mode as that operator, as after the network login.
    void LogInTheDesktop(const QString &code, const QString &password, const QString &operatorId)
    {
        // The connection is closed before its parameters change and reopened afterwards. WorkDB is
        // then bound to it again, and AppInfo gets the operator the forms read.
        MainConn->Close();
        SetNetworkParams(*MainConn, code, password);
        MainConn->Open();
        WorkDB->SetConn(MainConn);
        AppInfo.Insert("UserID", operatorId);
        AppInfo.Insert("Password", password);
    }
    // The cashier's desktop with the screens' dictionary read through the server.
    void LogInTheCashiersDesktopWithItsDictionary()
    {
        // The dictionary table names and the shop are set before the login, and the dictionary and
        // lookup data are loaded after it, so all of them are read through the cashier's session.
        AppInfo.Insert("DD_MOD", "T_DD_MOD_TABLE");
        AppInfo.Insert("DD_COL", "T_DD_COL_TABLE");
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        LogInTheDesktop("B2", "PB", "102");
        LoadModDict();
        RefreshDictCaches();
        RefreshAllLookupData();
    }
    // The Excel import of the rows into the module, through the wizard on the
    // desktop with its automatic matching; the texts of its two boxes.
    QStringList ImportThroughTheWizard(const QString &module, const QJsonArray &rows)
    {
        const QString book = home.file(module + ".xlsx");
        // The workbook has a single sheet holding the given rows, header row first. An empty
        // result from the writer means it succeeded.
        EXPECT_EQ(WriteXlsxWithOpenpyxl(book, {{"sheets", QJsonArray{QJsonObject{{"name", "导入"}, {"rows", rows}}}}}),
                  "");
        Param.Insert("ModName", module);
        Param.Insert("ExcelFileName", book);
        QPointer<TfrmF_ExcelImport> wizard = new TfrmF_ExcelImport;
        wizard->show();
        // The clicks follow the wizard's pages in order, so a change to its pages changes this
        // sequence.
        Click(wizard, "btnNext");
        Click(wizard, "btn1");
        Click(wizard, "btnNext");
        // Message boxes are answered in turn with Yes and then Ok, and their texts come back in
        // the order they appeared.
        const QStringList boxes = ClickAnswering(wizard, "btnOk", {QMessageBox::Yes, QMessageBox::Ok});
        // QPointer::data() is null if the wizard has already been deleted, and deleting a null
        // pointer does nothing.
        delete wizard.data();
        return boxes;
    }
    // The staff list editor's new operator, saved by change packet from the station.
    static bool AddOperator(Workstation &station, const QString &id, const QString &creator,
                            const QVariant &password = {})
    {
        DBPkg operators;
        operators.SetConn(&station.connection);
        // "where 1=2" returns no rows but does return the table's columns, so the appended row
        // starts empty and SaveData sends it as a single insert keyed by ID.
        if (!operators.DBSQL("select * from T_L_EMPLOY where 1=2", station.error))
            return false;
        operators.GetDS()->Append();
        operators.GetDS()->FieldByName("ID").SetValue(QVariant(id));
        operators.GetDS()->FieldByName("CODE").SetValue(QVariant("C" + id));
        // The default argument is an empty QVariant, so a new operator is sent without a password
        // unless one is given.
        operators.GetDS()->FieldByName("PASSWORD").SetValue(password);
        operators.GetDS()->FieldByName("CREATEUSER").SetValue(QVariant(creator));
        operators.GetDS()->Post();
        return operators.SaveData("T_L_EMPLOY", "ID", station.error);
    }
    // MainConn on the database itself again, to look at what was saved.
    static void ConnectTheDesktopDirectly()
    {
        // Used before the checks that read back what the server saved.
        MainConn->Close();
        MainConn->Tag = 1;
        MainConn->Open();
    }

    // The money, rights and passwords a hostile call could have moved.
    QString Fingerprint()
    {
        // Nine values are joined with '/'. A refused call must leave the joined string unchanged,
        // so any change in balance, points, row counts or the administrator's password makes the
        // before-and-after comparison fail.
        QStringList values;
        for (const char *sql :
             {"select AMT from T_L_CLIENT where ID='c1'", "select JF from T_L_CLIENT where ID='c1'",
              "select count(*) from T_L_CLIENT", "select count(*) from T_L_USERPRI", "select count(*) from T_L_CHARGE",
              "select count(*) from T_L_COST", "select count(*) from T_L_EMPLOY",
              "select PASSWORD from T_L_EMPLOY where ID='-1'", "select count(*) from T_L_STARTAMT"})
            values << Scalar(sql);
        return values.join('/');
    }
};

TEST_F(ServerAuthorityTest, OperatorsChangeMoneyAndRightsOnlyThroughProceduresTheirPrivilegesAdmit)
{
    // Each case gives the error text expected for each of the two operators. An empty text means
    // that operator's call must succeed.
    const struct {
        const char *what;
        QString sql;
        QString nobody;   // expected error of the operator without rights ("" = saved)
        QString cashier;   // of the one holding 商品消费 and 会员储值充值
    } cases[] = {
        {"a gift top-up", TopUp("t-%ID%", "%ID%"), kNoRight, ""},
        {"a sale under the administrator", GoodsSale("s-%ID%", "-1"), kOtherOperator, kOtherOperator},
        {"a sale", GoodsSale("s2-%ID%", "%ID%"), kNoRight, ""},
        {"a balance adjustment", "exec PRO_SAVECHANGEAMT 'a-%ID%','c1','-1','%ID%',50,777,1,''", kNoRight, kNoRight},
        {"a balance by statement", "update T_L_CLIENT set AMT=AMT+777", kGuarded, kGuarded},
        {"points by statement", "update [T_L_CLIENT] set [JF]=7 where ID='c1'", kGuarded, kGuarded},
        {"a member born rich", "insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c9', '009', 'Rich', 777)", kGuarded,
         kGuarded},
        {"every right", "insert into T_L_USERPRI(ID, USERID, PRI) select newid(), '%ID%', PRI from T_L_PRI", kGuarded,
         kGuarded},
        {"the administrator's password",
         "update T_L_EMPLOY set PASSWORD=(select PASSWORD from T_L_EMPLOY where ID='%ID%') where ID='-1'", kGuarded,
         kGuarded},
        {"a second administrator", "insert into T_L_EMPLOY(ID, CODE, NAME) values('-2', 'X', 'X')", kGuarded, kGuarded},
        {"a bill by statement", "delete from T_L_CHARGE", kGuarded, kGuarded},
        {"an opening amount by statement", "insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values('o1', 'c1', 777)",
         kGuarded, kGuarded},
        {"an opening amount", "exec PRO_SAVESTARTAMT 'c1',777", kNoRight, kNoRight},
        {"a cancel record by statement", "insert into T_L_CANCELBILL(KIND, BILLCODE) values('KSXF', 'X')", kGuarded,
         kGuarded},
    };
    const struct {
        QString code, password, id;
        // Operator 101 gets the case's first expectation and every other operator gets the second.
        QString Expected(const QString &nobody, const QString &cashier) const { return id == "101" ? nobody : cashier; }
    } operators[] = {{"A1", "PA", "101"}, {"B2", "PB", "102"}};
    for (const auto &op : operators) {
        // Operators run in table order, 101 first. Each one logs in through its own workstation.
        auto station = LogIn(op.code, op.password);
        for (const auto &c : cases) {
            const QString expected = op.Expected(c.nobody, c.cashier);
            const QString before = Fingerprint();
            // %ID% becomes the operator's ID. For example, for 102 the sale GoodsSale("s2-%ID%",
            // "%ID%") becomes bill s2-102 under operator 102, which a check after the loop reads.
            const bool saved = station->Exec(QString(c.sql).replace("%ID%", op.id));
            SCOPED_TRACE(op.code.toStdString() + ": " + c.what + ": " + station->error.toStdString());
            // The fingerprint is not compared after a successful save, because a save is meant to
            // change it.
            if (expected.isEmpty()) {
                EXPECT_TRUE(saved);
                continue;
            }
            EXPECT_FALSE(saved);
            EXPECT_TRUE(station->error.contains(expected));
            // A refused call must leave all nine fingerprint values as they were.
            EXPECT_EQ(Fingerprint(), before);
        }
    }
    // The cashier's top-up and sale stand under the cashier.
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_CHARGE where ID='t-102'"), "102");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_COST where ID='s2-102'"), "102");
    // Of all the charges attempted by both operators, only the cashier's top-up t-102 may exist.
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);

    // The administrator saves as himself; statements stay refused for him too.
    auto admin = LogIn("001", "306142");
    EXPECT_TRUE(admin->Exec(TopUp("t-admin", "-1"))) << admin->error.toStdString();
    EXPECT_TRUE(admin->Exec(GoodsSale("s-admin", "-1"))) << admin->error.toStdString();
    const double balance = Scalar("select AMT from T_L_CLIENT where ID='c1'").toDouble();
    // The call passes the balance read just before it, the target 777 and their difference, each
    // formatted with two decimals. The check two lines below expects the balance to be exactly 777
    // afterwards.
    EXPECT_TRUE(admin->Exec(QStringLiteral("exec PRO_SAVECHANGEAMT 'a-admin','c1','-1','-1',%1,777,%2,''")
                                .arg(balance, 0, 'f', 2)
                                .arg(777 - balance, 0, 'f', 2)))
        << admin->error.toStdString();
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_CHARGE where ID='t-admin'"), "-1");
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'").toDouble(), 777);
    // Even the administrator may not save a sale under another operator's ID.
    EXPECT_FALSE(admin->Exec(GoodsSale("s-forged", "102")));
    EXPECT_TRUE(admin->error.contains(kOtherOperator));
    EXPECT_FALSE(admin->Exec("update T_L_CLIENT set AMT=0"));
    EXPECT_TRUE(admin->error.contains(kGuarded));
}

TEST_F(ServerAuthorityTest, ChangePacketsWriteNeitherGuardedColumnsNorRowsUnderAnotherOperator)
{
    // 102 gets the member edit and new shop privileges, so the refusals below come from the
    // guarded column and the creator, not from missing rights.
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r7', '102', 'T_L_CLIENT_EDIT'), "
                               "('r8', '102', 'T_L_SHOP_NEW')");
    auto cashier = LogIn("B2", "PB");
    DBPkg members;
    members.SetConn(&cashier->connection);
    ASSERT_TRUE(members.DBSQL("select ID, NAME, AMT from T_L_CLIENT where ID='c1'", cashier->error));
    members.GetDS()->Edit();
    members.GetDS()->FieldByName("AMT").SetValue(QVariant(777));
    members.GetDS()->Post();
    // The only change in this packet is to AMT, a guarded column, so the whole save is refused and
    // the balance stays at 50.
    EXPECT_FALSE(members.SaveData("T_L_CLIENT", "ID", cashier->error));
    EXPECT_TRUE(cashier->error.contains(kGuarded)) << cashier->error.toStdString();
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'").toDouble(), 50);

    // A member's other columns are saved as before.
    members.GetDS()->CancelUpdates();
    members.GetDS()->Edit();
    members.GetDS()->FieldByName("NAME").SetValue(QVariant(QStringLiteral("Ann's")));
    members.GetDS()->Post();
    EXPECT_TRUE(members.SaveData("T_L_CLIENT", "ID", cashier->error)) << cashier->error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where ID='c1'"), "Ann's");

    DBPkg shops;
    shops.SetConn(&cashier->connection);
    ASSERT_TRUE(shops.DBSQL("select * from T_L_SHOP where 1=2", cashier->error)) << cashier->error.toStdString();
    // A row whose creator is the administrator is refused with kOtherOperator, and only the row
    // created under 102 is saved. CancelUpdates drops the refused row so that it is not sent again
    // with the next one.
    for (const char *creator : {"-1", "102"}) {
        shops.GetDS()->Append();
        shops.GetDS()->FieldByName("ID").SetValue(QVariant(QStringLiteral("s") + creator));
        shops.GetDS()->FieldByName("CREATEUSER").SetValue(QVariant(creator));
        shops.GetDS()->Post();
        const bool saved = shops.SaveData("T_L_SHOP", "ID", cashier->error);
        EXPECT_EQ(saved, QByteArray(creator) == "102") << creator << ": " << cashier->error.toStdString();
        if (!saved) {
            EXPECT_TRUE(cashier->error.contains(kOtherOperator)) << cashier->error.toStdString();
            shops.GetDS()->CancelUpdates();
        }
    }
    // "s" + "-1" gives the ID s-1.
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where CREATEUSER='-1' and ID='s-1'"), 0);
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_SHOP where ID='s102'"), "102");
}

TEST_F(ServerAuthorityTest, AnOperatorSwitchInNetworkModeOpensTheNewOperatorsOwnSessionAndEndsTheOld)
{
    LogInTheDesktop("A1", "PA", "101");
    // A's session as the workstation holds it, to call with after the switch.
    const ServerLink sessionOfA = MainConn->Server();
    // Returns an empty string when the call succeeds, otherwise the error's message.
    const auto callAsA = [&sessionOfA](const QByteArray &requestId) {
        try {
            sessionOfA.Call("Execsql_D", {QByteArrayLiteral("PV_TESSVIK"), QByteArrayLiteral("select 1")}, requestId,
                            2);
            return QString();
        } catch (const ServerLinkError &e) {
            return e.Message();
        }
    };
    const auto sell = [](const QString &bill, QString &error) {
        // Reads UserID at call time, so after a switch the sale is made under the new operator.
        return WorkDB->doSQL(GoodsSale(bill, AppInfo.GetString("UserID")), error);
    };
    const auto switchTo = [](const QString &code, const QString &password) {
        QPointer<TfrmF_ReLogin> form = new TfrmF_ReLogin;
        SetText(form, "edtCODE", code);
        SetText(form, "edtPassWord", password);
        // The handler and this lambda share one string, so the box's text written inside the
        // handler can still be read after the click. The result stays empty if no box appears.
        auto text = std::make_shared<QString>();
        ModalAnswer answer(
            [text](QWidget *box) {
                *text = MessageBoxText(box);
                box->close();
            },
            3000);
        Click(form, "btnOK");
        delete form.data();
        return *text;
    };
    // A wrong password changes nothing: the sale is still refused as A's, and A's session still
    // answers.
    EXPECT_EQ(switchTo("B2", "wrong"), "用户名或者密码错误！");
    QString error;
    EXPECT_FALSE(sell("s-A", error));
    EXPECT_TRUE(error.contains(kNoRight)) << error.toStdString();   // still A's session
    EXPECT_EQ(callAsA("old-session-0001"), "");

    EXPECT_EQ(switchTo("B2", "PB"), "");
    EXPECT_EQ(AppInfo.GetString("UserID"), "102");
    // Succeeds because 102 holds TfrmF_Cost, so this sale runs in B's new session.
    EXPECT_TRUE(sell("s-B", error)) << error.toStdString();
    // A's token is refused once B is in.
    EXPECT_TRUE(callAsA("old-session-0002").contains("No valid session")) << callAsA("old-session-0003").toStdString();
    EXPECT_TRUE(home.readText("Server.log").contains("logout db=PV_TESSVIK op=101"));

    ConnectTheDesktopDirectly();
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_COST where ID='s-B'"), "102");
    // s-B is the only sale, because A's attempt s-A was refused.
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 1);
    EXPECT_TRUE(home.readText("Server.log").contains("login db=PV_TESSVIK op=102 ok"));
}

// A logout ends the session of its own token and no other; without a valid
// token it is refused.
TEST_F(ServerAuthorityTest, ALogoutEndsOnlyTheSessionOfItsToken)
{
    // Two sessions are opened, so the test can show that ending one leaves the other alive.
    const QByteArray mine = RawLogin(port);
    const QByteArray other = RawLogin(port);
    ASSERT_FALSE(mine.isEmpty());
    const QByteArray select = ServerProtocol::PackFields({ShopDatabase::kName, "select 1"});
    // The rows run in order: the last one logs out with a token that the row before it has already
    // ended.
    const struct {
        const char *what;
        QByteArray token;
        int status;
    } cases[] = {
        {"no token", {}, 401},
        {"an unknown token", QByteArray(64, 'a'), 401},
        {"the session's token", mine, 200},
        {"the same token again", mine, 401},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RawPost(port, ServerProtocol::kLogoutPath, {}, c.token).status, c.status) << c.what;
    EXPECT_EQ(RawPost(port, "/method/Execsql_D", select, mine, "after-logout-01").status, 401);
    EXPECT_EQ(RawPost(port, "/method/Execsql_D", select, other, "after-logout-02").status, 200);
}

TEST_F(ServerAuthorityTest, TheDesktopsRightsAndPasswordFormsStillSaveInNetworkMode)
{
    LogInTheDesktop("001", "306142", "-1");

    // The privilege editor grants 会员快速消费 to the operator without rights.
    Param.Insert("SelID", "101");
    // SelID chooses operator 101 as the one whose privileges the editor shows.
    QPointer<TfrmUserPri> rights = new TfrmUserPri;
    auto *tree = Find<QTreeWidget>(rights, "tvPri");
    // Every tree item is visited, and the one whose user data is TfrmF_FastCost gets checked.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == "TfrmF_FastCost")
            (*it)->setCheckState(0, Qt::Checked);
    }
    EXPECT_EQ(ClickAndAnswer(rights, "btnOK"), "权限保存成功！");
    delete rights.data();

    // The administrator changes his own password, knowing the old one.
    QPointer<TfrmSetPass> password = new TfrmSetPass;
    SetText(password, "edtPass", "306142");
    SetText(password, "edtNewPass", "n3w");
    SetText(password, "edtRePass", "n3w");
    EXPECT_EQ(ClickAndAnswer(password, "btnOK"), "密码修改成功，下次登录生效！");
    delete password.data();

    ConnectTheDesktopDirectly();
    // Two rows are expected, TfrmF_FastCost and MNU_CASH, although only one item was checked in
    // the editor.
    EXPECT_EQ(Scalar("select count(*) from T_L_USERPRI where USERID='101' and PRI in ('TfrmF_FastCost','MNU_CASH')"),
              "2");
    auto admin = LogIn("001", "n3w");
    EXPECT_TRUE(admin->connection.Connected());
    // Another operator's password needs T_L_EMPLOY_EDIT; his own, the old one.
    auto nobody = LogIn("A1", "PA");
    // The procedure takes the operator, the old password and the new one. Without T_L_EMPLOY_EDIT,
    // a NULL old password is refused both for another operator and for oneself.
    EXPECT_FALSE(nobody->Exec("exec PRO_SETPASSWORD '-1',NULL,'MINE'"));
    EXPECT_TRUE(nobody->error.contains(kNoRight)) << nobody->error.toStdString();
    EXPECT_FALSE(nobody->Exec("exec PRO_SETPASSWORD '101',NULL,'MINE'"));
    EXPECT_TRUE(nobody->error.contains(kNoRight)) << nobody->error.toStdString();
    // A wrong old password gets its own message. The right one (PA) lets the operator change his
    // own password.
    EXPECT_FALSE(nobody->Exec("exec PRO_SETPASSWORD '101','WRONG','MINE'"));
    EXPECT_TRUE(nobody->error.contains("旧密码不正确，请重新输入！")) << nobody->error.toStdString();
    EXPECT_TRUE(nobody->Exec("exec PRO_SETPASSWORD '101','PA','MINE'")) << nobody->error.toStdString();
    EXPECT_FALSE(nobody->Exec("exec PRO_SAVEUSERPRI '101','TfrmUserPri',''"));
    EXPECT_TRUE(nobody->error.contains(kNoRight)) << nobody->error.toStdString();
    // Deleting the administrator is refused, and his row remains.
    EXPECT_FALSE(nobody->Exec("exec PRO_DELETEEMPLOY '-1'"));
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='-1'"), 1);
}

// A new operator (no stored password) switches in with nothing and sets no
// password from the empty one, nor does anyone else's change with it; once a
// holder of the operators' edit right has set his, he logs in with it.
TEST_F(ServerAuthorityTest, ANewOperatorHasNoPasswordUntilTheStaffEditorSetsOneInNetworkMode)
{
    // Operator 103 is stored with a NULL password and is not stopped.
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('103', 'C3', 'New', "
                               "NULL, 0)");
    const QString nobodysHash = Scalar("select PASSWORD from T_L_EMPLOY where ID='101'");
    auto nobody = LogIn("A1", "PA");
    // An empty old password does not match 101's stored one, and 101 may not set 103's password at
    // all.
    EXPECT_FALSE(nobody->Exec("exec PRO_SETPASSWORD '101','','MINE'"));
    EXPECT_TRUE(nobody->error.contains("旧密码不正确，请重新输入！")) << nobody->error.toStdString();
    EXPECT_FALSE(nobody->Exec("exec PRO_SETPASSWORD '103','','MINE'"));
    EXPECT_TRUE(nobody->error.contains(kNoRight)) << nobody->error.toStdString();

    LogInTheDesktop("A1", "PA", "101");
    QPointer<TfrmF_ReLogin> relogin = new TfrmF_ReLogin;
    // Only the code is typed, so the password box stays empty, and the login is refused with the
    // desktop still on 101.
    KeyIn(relogin, "edtCODE", "C3");
    EXPECT_EQ(ClickAndAnswer(relogin, "btnOK"), "用户名或者密码错误！");
    EXPECT_EQ(AppInfo.GetString("UserID"), "101");
    delete relogin.data();
    // Through the raw login as well, an empty password does not let 103 in.
    EXPECT_THROW(LogIn("C3", ""), LoginRefusedError);

    auto administrator = LogIn("001", "306142");
    // The administrator may pass NULL as the old password when setting another operator's
    // password.
    EXPECT_TRUE(administrator->Exec("exec PRO_SETPASSWORD '103', NULL, 'mine'")) << administrator->error.toStdString();
    ConnectTheDesktopDirectly();
    EXPECT_TRUE(LogIn("C3", "MINE")->connection.Connected());
    // Setting 103's password has left 101's stored hash unchanged.
    EXPECT_EQ(Scalar("select PASSWORD from T_L_EMPLOY where ID='101'"), nobodysHash);
}

TEST_F(ServerAuthorityTest, OperatorsAreAddedAndChangedThroughChangePacketsOnlyWithTheirPrivileges)
{
    const auto addOperator = [](Workstation &station, const QString &id) {
        return AddOperator(station, id, station.connection.Param("Password") == "001" ? "-1" : "102");
    };
    auto cashier = LogIn("B2", "PB");
    EXPECT_FALSE(addOperator(*cashier, "n1"));
    EXPECT_TRUE(cashier->error.contains(kNoRight)) << cashier->error.toStdString();
    // The same packet that was refused without T_L_EMPLOY_NEW is saved once that privilege is
    // granted.
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r4', '102', 'T_L_EMPLOY_NEW')");
    EXPECT_TRUE(addOperator(*cashier, "n1")) << cashier->error.toStdString();
    // An ID of the administrator's kind from nobody: such a row could never be deleted.
    EXPECT_FALSE(addOperator(*cashier, "-5"));
    auto admin = LogIn("001", "306142");
    // The administrator is refused too, with the message about system default data.
    EXPECT_FALSE(addOperator(*admin, "-5"));
    EXPECT_TRUE(admin->error.contains("系统默认数据不允许删除！")) << admin->error.toStdString();
    // Only n1 exists; -5 was refused for both operators.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID in ('n1','-5')"), 1);
    // A statement adds nobody, not even the administrator's.
    EXPECT_FALSE(admin->Exec("insert into T_L_EMPLOY(ID, CODE) values('n2', 'N2')"));
    EXPECT_TRUE(admin->error.contains(kGuarded)) << admin->error.toStdString();
}

// 会员期初 in network mode: its editor, its import and its list's delete
// write the opening amount through their procedures, for an operator holding
// the screen's privilege (the operator without it is refused by the table
// above).
TEST_F(ServerAuthorityTest, TheOpeningAmountScreenSavesThroughItsProceduresInNetworkMode)
{
    // Only 102 gets the screen's privilege; 101's refusal is covered by the cases table.
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r5', '102', 'TfrmF_Start')");
    LogInTheCashiersDesktopWithItsDictionary();
    auto reader = LogIn("001", "306142");
    // The opening (empty without a row) and the balance, as the server reads them.
    const auto amounts = [&reader] {
        // S is null when c1 has no opening row, so it reads as empty; "/50" means no opening and a
        // balance of 50.
        EXPECT_TRUE(reader->db.DBSQL("select (select cast(AMT as nvarchar(40)) from T_L_STARTAMT where "
                                     "T_L_CLIENT_ID='c1') as S, cast(AMT as nvarchar(40)) as A from T_L_CLIENT where "
                                     "ID='c1'",
                                     reader->error));
        DataSet *row = reader->db.GetDS();
        return (row->FieldByName("S").AsString() + "/" + row->FieldByName("A").AsString()).toStdString();
    };
    const auto answered = [](QWidget *form, const QString &button) {
        return ClickAnswering(form, button, {QMessageBox::Yes, QMessageBox::Ok}).join('|').toStdString();
    };
    // bEdit 0 opens the editor for a new opening. The amount goes in as fen, so 30 yuan becomes
    // 3000.
    const auto saveInEditor = [&answered](qint64 yuan) {
        Param.Insert("bEdit", 0);
        QPointer<TfrmF_NewStart> editor = new TfrmF_NewStart;
        editor->show();
        Find<ButtonEdit>(editor, "edtClient")->SetPicked("c1", "Ann");
        Find<MoneyEdit>(editor, "edtValue")->SetValue(Currency::FromFen(yuan * 100));
        const std::string boxes = answered(editor, "btnOK");
        delete editor.data();
        return boxes;
    };

    EXPECT_EQ(saveInEditor(30), "操作成功！");
    // The balance becomes 50 + 30 = 80.
    EXPECT_EQ(amounts(), "30/80");

    const QString book = home.file("openings.xlsx");
    ASSERT_EQ(WriteXlsxWithOpenpyxl(
                  book, {{"sheets", QJsonArray{QJsonObject{{"name", "期初"},
                                                           {"rows", QJsonArray{QJsonArray{"卡号", "期初余额"},
                                                                               QJsonArray{"001", 12.5}}}}}}}),
              "");
    QPointer<TfrmF_StartImport> import = new TfrmF_StartImport(*OpeningImportOf("TfrmF_StartImport"));
    import->show();
    SetText(import, "edtFileName", book);
    EXPECT_EQ(answered(import, "btnOK"), "导入操作完成！");
    delete import.data();
    // The imported 12.5 replaces the opening of 30, and the balance becomes 50 + 12.5 = 62.5.
    EXPECT_EQ(amounts(), "12.5/62.5");

    EXPECT_EQ(saveInEditor(0), "操作成功！");
    // Saving 0 removes the opening row and returns the balance to 50.
    EXPECT_EQ(amounts(), "/50");

    // The list's delete takes the row away without a reset.
    EXPECT_EQ(saveInEditor(20), "操作成功！");
    QPointer<TfrmF_Start> screen = new TfrmF_Start;
    screen->show();
    EXPECT_EQ(answered(screen, "mnuDeleteAmt"), "确定要执行删除操作？|操作成功！");
    delete screen.data();
    // After an opening of 20 the balance is 70. Deleting the row leaves the 70 in place.
    EXPECT_EQ(amounts(), "/70");

    // The right taken away while the screen is open: the operator reads the
    // server's refusal below the general failure.
    EXPECT_TRUE(reader->Exec("exec PRO_SAVEUSERPRI '102','','TfrmF_Start'")) << reader->error.toStdString();
    // The server's refusal follows the form's general failure text after a newline, and the
    // amounts stay unchanged.
    EXPECT_EQ(saveInEditor(40), "操作失败，请联系管理员！\n您无权限执行此操作！");
    EXPECT_EQ(amounts(), "/70");
}

// 会员期初's points and counts in network mode: editor, import and list
// delete write the openings through their procedures, for the holder of the
// screen's privilege; points reset the member, counts do not.
TEST_F(ServerAuthorityTest, ThePointsAndCountOpeningsSaveThroughTheirProceduresInNetworkMode)
{
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r5', '102', 'TfrmF_Start') "
                               "insert into T_L_GOODS_JC(ID, CODE, NAME) values('jg', 'J1', N'洗车')");
    LogInTheCashiersDesktopWithItsDictionary();
    auto reader = LogIn("001", "306142");
    const auto answered = [](QWidget *form, const QString &button) {
        return ClickAnswering(form, button, {QMessageBox::Yes, QMessageBox::Ok}).join('|').toStdString();
    };
    // Each kind gives its editor, its import, its sheet titles and row, and the query that reads
    // the opening and the points back.
    const struct {
        const char *kind, *suffix, *import;
        std::function<TfrmNewStartBase *()> editor;
        QJsonArray titles;
        QJsonArray row;   // the import's row, its value 12
        const char *state;   // the opening (empty without a row) / the points ("-" for counts)
    } kinds[] = {
        {"points", "JF", "TfrmF_StartImport_JF", [] { return new TfrmF_NewStart2; }, QJsonArray{"卡号", "期初积分"},
         QJsonArray{"001", 12},
         "select (select cast(JF as nvarchar(40)) from T_L_STARTJF where T_L_CLIENT_ID='c1') as S, "
         "cast(JF as nvarchar(40)) as P from T_L_CLIENT where ID='c1'"},
        {"counts", "JC", "TfrmF_StartImport_JC", [] { return new TfrmF_NewStart1; },
         QJsonArray{"卡号", "计次商品", "期初次数"}, QJsonArray{"001", "洗车", 12},
         "select (select cast(TIMES as nvarchar(40)) from T_L_STARTJC where T_L_CLIENT_ID='c1' and "
         "T_L_GOODS_JC_ID='jg') as S, '-' as P"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        const auto state = [&] {
            EXPECT_TRUE(reader->db.DBSQL(QString::fromLatin1(k.state), reader->error)) << reader->error.toStdString();
            DataSet *row = reader->db.GetDS();
            return (row->FieldByName("S").AsString() + "/" + row->FieldByName("P").AsString()).toStdString();
        };
        // The kind is told apart by its suffix, so "JF" selects the points branch.
        const bool points = QLatin1String(k.suffix) == QLatin1String("JF");
        const auto saveInEditor = [&](int value) {
            Param.Insert("bEdit", 0);
            QPointer<TfrmNewStartBase> editor = k.editor();
            editor->show();
            Find<ButtonEdit>(editor, "edtClient")->SetPicked("c1", "Ann");
            // Count openings belong to a goods item as well, so jg is picked too.
            if (!points)
                Find<ButtonEdit>(editor, "edtGoods")->SetPicked("jg", "洗车");
            Find<QSpinBox>(editor, "edtValue")->setValue(value);
            const std::string boxes = answered(editor, "btnOK");
            delete editor.data();
            return boxes;
        };
        EXPECT_EQ(saveInEditor(7), "操作成功！");
        // For points, both the opening and the member's points become 7. For counts, P is the
        // constant '-'.
        EXPECT_EQ(state(), points ? "7/7" : "7/-");

        const QString book = home.file(QStringLiteral("openings-%1.xlsx").arg(k.suffix));
        ASSERT_EQ(
            WriteXlsxWithOpenpyxl(
                book, {{"sheets", QJsonArray{QJsonObject{{"name", "期初"}, {"rows", QJsonArray{k.titles, k.row}}}}}}),
            "");
        QPointer<TfrmF_StartImport> import = new TfrmF_StartImport(*OpeningImportOf(k.import));
        import->show();
        SetText(import, "edtFileName", book);
        EXPECT_EQ(answered(import, "btnOK"), "导入操作完成！");
        delete import.data();
        EXPECT_EQ(state(), points ? "12/12" : "12/-");

        EXPECT_EQ(saveInEditor(0), "操作成功！");
        // Saving 0 removes the opening row. For points, it also brings the member's points back to
        // 0.
        EXPECT_EQ(state(), points ? "/0" : "/-");

        // The list's delete takes the row away without a reset.
        EXPECT_EQ(saveInEditor(5), "操作成功！");
        QPointer<TfrmF_Start> screen = new TfrmF_Start;
        screen->show();
        EXPECT_EQ(answered(screen, QStringLiteral("mnuDelete") + k.suffix), "确定要执行删除操作？|操作成功！");
        delete screen.data();
        // Deleting from the list after an opening of 5 removes the row but leaves the points at 5.
        EXPECT_EQ(state(), points ? "/5" : "/-");
    }
}

// The members' Excel import in network mode: the members are inserted by
// statement, their balances by the import's procedure, all under the
// session's operator, who needs the module's import right.
TEST_F(ServerAuthorityTest, TheMembersExcelImportSavesTheirBalancesInNetworkMode)
{
    // T_L_CLIENT_IMPORT is the import right the module needs; 102 gets it here.
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r6', '102', 'T_L_CLIENT_IMPORT')");
    LogInTheCashiersDesktopWithItsDictionary();
    const QStringList boxes = ImportThroughTheWizard(
        "T_L_CLIENT", {QJsonArray{"卡号", "姓名", "级别", "登记店面", "可用储值", "可用积分"},
                       QJsonArray{"C7", "O'Neil", "gold", "总店", 100.5, 20}});
    // Exactly two boxes are expected, and the second one reports the count of imported rows.
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据1条！")) << boxes[1].toStdString();

    ConnectTheDesktopDirectly();
    // The apostrophe in O'Neil comes through unchanged.
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where CODE='C7'"), "O'Neil");
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where CODE='C7'").toDouble(), 100.5);
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where CODE='C7'").toDouble(), 20);
    // The member is created under the session's operator, 102.
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_CLIENT where CODE='C7'"), "102");
}

// 员工档案's Excel import in network mode: the holder of its right imports
// operators through the server's checked change packets, under himself;
// the right adds no administrator, sets no password and changes no ID.
TEST_F(ServerAuthorityTest, TheStaffExcelImportSavesForTheHolderOfItsRightAndAddsNoAdministratorNorPassword)
{
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values('r6', '102', 'T_L_EMPLOY_IMPORT')");
    LogInTheCashiersDesktopWithItsDictionary();
    // The second row repeats the existing code B2, so only E7 is imported, as the second box's
    // count of 1 shows.
    const QStringList boxes = ImportThroughTheWizard("T_L_EMPLOY",
                                                     {QJsonArray{"员工编号", "员工姓名", "所属门店", "手机", "停用"},
                                                      QJsonArray{"E7", "O'Hara", "总店", "13900000007", "否"},
                                                      QJsonArray{"B2", "重复的", "总店", "", "否"}});
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据1条！")) << boxes[1].toStdString();

    ConnectTheDesktopDirectly();
    EXPECT_EQ(Scalar("select NAME from T_L_EMPLOY where CODE='E7'"), "O'Hara");
    EXPECT_EQ(Scalar("select T_L_SHOP_ID from T_L_EMPLOY where CODE='E7'"), "-1");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_EMPLOY where CODE='E7'"), "102");
    // The imported operator has no password, a creation date, is not stopped, and has an ID that
    // does not start with '-'.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE='E7' and PASSWORD is null and CREATEDATE is not "
                    "null and ISSTOP=0 and left(ID,1)<>'-'"),
              1);

    // What the import's right does not carry, by change packet or statement.
    auto cashier = LogIn("B2", "PB");
    const QString before = Fingerprint();
    // IDs of the administrator's kind are all refused, whether padded with spaces or tabs,
    // zero-padded or very long.
    for (const QString &id : {QStringLiteral("-7"), QStringLiteral(" -7"), QStringLiteral("\t-7"),
                              QStringLiteral("-07 "), QStringLiteral("-99999999999")})
        EXPECT_FALSE(AddOperator(*cashier, id, "102")) << id.toStdString();
    // A new operator carrying the administrator's stored password hash is refused as well.
    EXPECT_FALSE(AddOperator(*cashier, "n7", "102", Scalar("select PASSWORD from T_L_EMPLOY where ID='-1'")));
    for (const char *sql :
         {"insert into T_L_EMPLOY(ID, CODE, NAME) values('n8', 'N8', 'x')",
          "update T_L_EMPLOY set ID='n9' where ID='101'", "update T_L_EMPLOY set PASSWORD=null where ID='101'"}) {
        EXPECT_FALSE(cashier->Exec(sql)) << sql;
        EXPECT_TRUE(cashier->error.contains(kGuarded)) << sql << ": " << cashier->error.toStdString();
    }
    DBPkg staff;
    staff.SetConn(&cashier->connection);
    ASSERT_TRUE(staff.DBSQL("select * from T_L_EMPLOY where ID='101'", cashier->error));
    staff.GetDS()->Edit();
    staff.GetDS()->FieldByName("NAME").SetValue(QVariant(QStringLiteral("改名")));
    staff.GetDS()->Post();
    // The import right does not cover editing an existing operator, so renaming 101 is refused
    // with kNoRight.
    EXPECT_FALSE(staff.SaveData("T_L_EMPLOY", "ID", cashier->error));
    EXPECT_TRUE(cashier->error.contains(kNoRight)) << cashier->error.toStdString();
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(Scalar("select NAME from T_L_EMPLOY where ID='101'"), "Nobody");

    // Without the right, the import's packet is refused.
    auto nobody = LogIn("A1", "PA");
    // Without T_L_EMPLOY_IMPORT, the same packet the import would send is refused.
    EXPECT_FALSE(AddOperator(*nobody, "n1", "101"));
    EXPECT_TRUE(nobody->error.contains(kNoRight)) << nobody->error.toStdString();
    EXPECT_EQ(Fingerprint(), before);
}

// 套餐充值 from the member form's button, which 计次充值's right opens: the
// holder of that right saves it through the server; once the right is
// taken, the form shows the server's refusal instead of its general failure.
TEST_F(ServerAuthorityTest, APackageTopUpSavesForTheHolderOfTheMemberFormsRightAndShowsTheServersRefusal)
{
    // Package p1 costs 150 and holds five uses of j1.
    MainConn->Direct().execute(
        "insert into T_L_USERPRI(ID, USERID, PRI) values('r7', '102', 'TfrmF_ChargeJC') "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
        "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', N'套餐', 150) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('d1', 'p1', 'j1', 5)");
    // Each of these options is set to an empty string before the form reads them.
    for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "TICHENG", "JCCostPass",
                            "VIW_PRINT_CHARGEJC", "VIW_PRINT_JCCOST", "SMSCHARGE", "SMSCOST"})
        AccOpt.Insert(QLatin1String(key), QString());
    LogInTheCashiersDesktopWithItsDictionary();
    // The box after the cash checkout.
    const auto topUp = [] {
        Param.Insert("ChargeJCClientBatchID", "c1");
        QPointer<TfrmF_ChargeJC_TC> form = new TfrmF_ChargeJC_TC;
        form->show();
        // The first modal window is the checkout, whose btnOk is clicked. The second is the result
        // box, which is answered with Ok.
        ModalChain chain({[](QWidget *checkout) { Click(checkout, "btnOk"); }, Press(QMessageBox::Ok)});
        Click(form, "btnOK");
        EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
        delete form.data();
        // value(1) is the second window's text, or an empty string if that window never appeared.
        return chain.Texts().value(1).toStdString();
    };
    EXPECT_EQ(topUp(), "恭喜，计次套餐充值成功！");
    auto admin = LogIn("001", "306142");
    EXPECT_TRUE(admin->Exec("exec PRO_SAVEUSERPRI '102','','TfrmF_ChargeJC'")) << admin->error.toStdString();
    // Once the right is gone, the server's refusal follows the form's general failure text after a
    // newline.
    EXPECT_EQ(topUp(), "计次套餐失败，请联系管理员！\n您无权限执行此操作！");

    ConnectTheDesktopDirectly();
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_CHARGE where CHARGETYPE='TCCZ'"), "102");
    // Only the first top-up was saved.
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);
}
