// What the desk's windows write through a real tessvik-server beyond the
// road table: the call window's member save carries no column past its
// own for an operator without the member rights, a held sale resumed by
// another operator and left unsaved is held again, a sale is held in the
// session's login shop, and 数据初始化 empties the shop database for the
// administrator alone.
#include "ServerFixture.h"

#include "cashier/GoodsCost.h"
#include "core/data/CallerColumns.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "core/shell/PhoneHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

const QString kProceduresOnly = QStringLiteral("written only by the database's procedures");

// What any save stamps.
const QStringList kStamps{"CREATEDATE", "CREATEUSER"};
// A new caller's columns: the boxes the call window shows enabled (the
// member edit layout's) and the stamps.
const QSet<QString> kNewCallerColumns = [] {
    const QStringList columns = CallerColumns::kDetails + CallerColumns::kMemberFormOnly + kStamps;
    return QSet<QString>(columns.cbegin(), columns.cend());
}();
// The phone box's last call, which any operator's session writes.
const QSet<QString> kPhoneBoxColumns{"BLINK", "LASTLINKTIME"};

// The call window opened on a caller's number, as the toast's 查看会员详细信息 opens it.
QWidget *OpenCallWindow(const QString &number)
{
    SetCallNumber(number);
    ShowMDIForm(QStringLiteral("TfrmF_ComingCall"), false);
    QWidget *found = nullptr;
    WaitFor([&found] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && qstrcmp(window->metaObject()->className(), "TfrmF_ComingCall") == 0)
                found = window;
        return found != nullptr;
    });
    return found;
}

// A lookup box's first row picked in its dialog.
void PickFirst(QWidget *form, const char *box)
{
    ModalAnswer pick([](QWidget *lookup) { Click(lookup, "btnOK"); });
    QTest::mouseClick(Find<TMycxDBLookupEdit>(form, QLatin1String(box))->Button(), Qt::LeftButton);
    EXPECT_TRUE(pick.answered()) << box;
}

// A value the column's default is not.
QVariant SomeValue(const QString &type)
{
    if (type.contains(QLatin1String("DATE"), Qt::CaseInsensitive))
        return QDateTime(QDate(2031, 1, 1), QTime(0, 0));
    if (type.contains(QLatin1String("CHAR"), Qt::CaseInsensitive))
        return QStringLiteral("x");
    return 7;
}

}   // namespace

class DeskWritesServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_CLIENTLEVEL(ID, NAME) values('lv', 'gold') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID) values('c1', '001', "
            "'Ann', 50, 5, 'lv', '-1') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, '-1'), ('102', 'B2', 'Everything', PWDENCRYPT('PB'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) select newid(), '102', PRI from T_L_PRI");
    }

    // Two cashiers of the shop holding the goods sale, a cola to sell, and the sale's options.
    static void PrepareGoodsSale()
    {
        MainConn->Direct().execute(
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE, BTEJIA, TEJIA) values('g1', '1001', "
            "N'可乐', '690001', 3, 1, 0, 0) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('201', 'HA', 'Holder', "
            "PWDENCRYPT('PHA'), 0, '-1'), ('202', 'HB', 'Resumer', PWDENCRYPT('PHB'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '201', 'TfrmF_Cost'), (newid(), '202', "
            "'TfrmF_Cost')");
        for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "GoodsCostPass",
                                "MUTIGOODS", "ZEROOUT", "COSTNOTEXIT", "TICHENG", "VIW_PRINT_GOODSCOST", "SMSCOST"})
            AccOpt.Insert(QLatin1String(key), QString());
    }

    // The goods sale of c1, resuming the held sale `held` when it names one.
    static void InSale(const QString &held, const std::function<void(QWidget *)> &steps)
    {
        Param.Insert(QStringLiteral("CostClientID"), QStringLiteral("c1"));
        Param.Insert(QStringLiteral("bHangup"), held.isEmpty() ? 0 : 1);
        Param.Insert(QStringLiteral("HangupID"), held);
        ModalAnswer window(steps);
        ShowFormModal(QStringLiteral("TfrmF_Cost"));
        EXPECT_TRUE(window.answered());
    }

    // Two colas scanned and the sale held.
    static void HoldTwoColas(QWidget *form)
    {
        Type(form, QStringLiteral("edtGoods"), QStringLiteral("690001"));
        Click(form, QStringLiteral("btnFind"));
        Type(form, QStringLiteral("edtGoods"), QStringLiteral("690001"));
        Click(form, QStringLiteral("btnFind"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnHangup"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("挂单成功！")});
    }

    QString Member() const
    {
        QStringList values;
        for (const QVariant &value : MainConn->Direct().query("select * from T_L_CLIENT where ID='c1'").rows.value(0))
            values << value.toString();
        return values.join('|');
    }

    // The call window's change packet of T_L_CLIENT, made by `edit` on the rows read.
    static bool Save(Workstation &station, const QString &select, const std::function<void(DataSet &)> &edit)
    {
        DBPkg rows;
        rows.SetConn(&station.connection);
        if (!rows.DBSQL(select, station.error))
            return false;
        edit(*rows.GetDS());
        return rows.SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), station.error);
    }
};

// An operator holding no right at a network workstation changes a calling
// member's name and address in the call window, which shows his card keys,
// level, type and shop read-only, and saves an unknown caller as a new
// member, his level and shop picked with the boxes' lookups, as every
// operator may.
TEST_F(DeskWritesServerTest, AnOperatorWithoutRightsSavesTheCallersMemberInTheCallWindow)
{
    const QString saved = QStringLiteral("恭喜，数据保存成功");
    MainConn->Direct().execute("update T_L_CLIENT set MOBILE='13900000001' where ID='c1'");
    WorkAt("A1", "PA", "101");
    QWidget *call = OpenCallWindow(QStringLiteral("13900000001"));
    ASSERT_NE(call, nullptr);
    for (const QString &column : CallerColumns::kMemberFormOnly) {
        if (const auto *box = call->findChild<QWidget *>(QStringLiteral("edt") + column)) {
            EXPECT_FALSE(box->isEnabled()) << column.toStdString();
        }
    }
    EXPECT_FALSE(Find<QWidget>(call, QStringLiteral("edtMOBILE"))->isEnabled());
    KeyIn(call, "edtNAME", QStringLiteral("Ann's"));
    KeyIn(call, "edtADDRESS", QStringLiteral("来电路1号"));
    EXPECT_EQ(ClickAndAnswer(call, "btnSave"), saved);
    EXPECT_EQ(Stored("select NAME from T_L_CLIENT where ID='c1'"), "Ann's");
    EXPECT_EQ(Stored("select ADDRESS from T_L_CLIENT where ID='c1'"), QStringLiteral("来电路1号"));
    EXPECT_EQ(Stored("select MOBILE from T_L_CLIENT where ID='c1'"), "13900000001");
    EXPECT_EQ(Stored("select AMT from T_L_CLIENT where ID='c1'").toDouble(), 50);
    call->close();

    call = OpenCallWindow(QStringLiteral("13911112222"));
    ASSERT_NE(call, nullptr);
    KeyIn(call, "edtCODE", QStringLiteral("8001"));
    KeyIn(call, "edtNAME", QStringLiteral("新来电"));
    PickFirst(call, "edtT_L_CLIENTLEVEL_ID");
    PickFirst(call, "edtT_L_SHOP_ID");
    EXPECT_EQ(ClickAndAnswer(call, "btnSave"), saved);
    const QString caller = QStringLiteral(" from T_L_CLIENT where MOBILE='13911112222'");
    EXPECT_EQ(Stored("select NAME" + caller), QStringLiteral("新来电"));
    EXPECT_EQ(Stored("select CREATEUSER" + caller), "101");
    EXPECT_EQ(Stored("select T_L_SHOP_ID" + caller), "-1");
    EXPECT_EQ(Stored("select AMT" + caller).toDouble(), 0);
    call->close();
}

// The walk-in member's record is the member form's: the call window on his
// number saves nothing for an operator without its rights, and does for one
// holding them.
TEST_F(DeskWritesServerTest, TheCallWindowSavesTheWalkInMemberOnlyForTheMemberFormsHolders)
{
    MainConn->Direct().execute("update T_L_CLIENT set MOBILE='13900000009' where ID='-1'");
    for (const auto &[code, password, id, savable] :
         {std::tuple{"A1", "PA", "101", false}, std::tuple{"B2", "PB", "102", true}}) {
        SCOPED_TRACE(code);
        WorkAt(QLatin1String(code), QLatin1String(password), QLatin1String(id));
        QWidget *call = OpenCallWindow(QStringLiteral("13900000009"));
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(Find<QPushButton>(call, QStringLiteral("btnSave"))->isEnabled(), savable);
        call->close();
    }
}

// An unknown caller saved as a new member from the call window takes the
// member editor's defaults (the shop from the login, a default of the
// dictionary) in the boxes it shows, for an operator holding no right; a
// default of a column it does not show is left to the table.
TEST_F(DeskWritesServerTest, TheCallWindowsNewMemberTakesTheEditorsDefaultsInItsBoxes)
{
    MainConn->Direct().execute("update T_DD_COL_TABLE set DEFVAL=N'女' where MOD='T_L_CLIENT' and COL='SEX' "
                               "update T_DD_COL_TABLE set DEFVAL='1' where MOD='T_L_CLIENT' and COL='ISSTOP'");
    WorkAt("A1", "PA", "101");
    QWidget *call = OpenCallWindow(QStringLiteral("13922223333"));
    ASSERT_NE(call, nullptr);
    KeyIn(call, "edtCODE", QStringLiteral("8002"));
    KeyIn(call, "edtNAME", QStringLiteral("默认来电"));
    PickFirst(call, "edtT_L_CLIENTLEVEL_ID");
    EXPECT_EQ(ClickAndAnswer(call, "btnSave"), QStringLiteral("恭喜，数据保存成功"));
    const QString caller = QStringLiteral(" from T_L_CLIENT where MOBILE='13922223333'");
    EXPECT_EQ(Stored("select T_L_SHOP_ID" + caller), "-1");
    EXPECT_EQ(Stored("select SEX" + caller), QStringLiteral("女"));
    EXPECT_EQ(Stored("select ISNULL(ISSTOP, 0)" + caller), "0");
    call->close();
}

// Every column of the member table beyond the call window's, sent by its
// save as a new member's, and every one beyond the caller's details on a
// stored member (his card keys, level, type and shop, his salesman, 退卡's
// BBACK), is refused to an operator holding no right, and nothing changes; a
// column added to the table later is refused until a rule opens it.
TEST_F(DeskWritesServerTest, TheCallWindowsSaveCarriesNoOtherColumnForAnOperatorWithoutMemberRights)
{
    auto nobody = LogIn("A1", "PA");
    const ResultSet columns = MainConn->Direct().query(
        "select name, typename from syscolumns where id=object_id('T_L_CLIENT')");
    ASSERT_GT(columns.rows.size(), kNewCallerColumns.size());
    // A flag's odd value is refused for what it is.
    const auto refused = [&nobody] {
        return nobody->error.contains(ServerProtocol::kNoRight) || nobody->error.contains(kProceduresOnly)
               || nobody->error.contains(QStringLiteral("takes 0 or 1 only"));
    };
    for (const QVariantList &column : columns.rows) {
        const QString name = column.value(0).toString().toUpper();
        if (name == QLatin1String("ID") || CallerColumns::kDetails.contains(name) || kStamps.contains(name))
            continue;
        const QVariant value = SomeValue(column.value(1).toString());
        SCOPED_TRACE(name.toStdString());
        if (!kPhoneBoxColumns.contains(name)) {
            const QString before = Member();
            EXPECT_FALSE(Save(*nobody, "select * from T_L_CLIENT where ID='c1'", [&](DataSet &rows) {
                rows.Edit();
                rows.FieldByName(name).SetValue(value);
                rows.Post();
            }));
            EXPECT_TRUE(refused()) << nobody->error.toStdString();
            EXPECT_EQ(Member(), before);
        }
        if (kNewCallerColumns.contains(name))
            continue;
        const QString members = Stored("select count(*) from T_L_CLIENT");
        EXPECT_FALSE(Save(*nobody, "select * from T_L_CLIENT where 1=2", [&](DataSet &rows) {
            rows.Append();
            rows.FieldByName("ID").SetValue("n-" + name);
            rows.FieldByName("CODE").SetValue("n-" + name);
            rows.FieldByName("NAME").SetValue(QStringLiteral("来电"));
            rows.FieldByName("CREATEUSER").SetValue(QStringLiteral("101"));
            rows.FieldByName(name).SetValue(value);
            rows.Post();
        }));
        EXPECT_TRUE(refused()) << nobody->error.toStdString();
        EXPECT_EQ(Stored("select count(*) from T_L_CLIENT"), members);
    }
}

// Two cashiers of the shop, neither the administrator, each holding the
// goods sale: A holds a sale, B resumes it and closes the window without
// saving. The sale is held again, with its lines and date, under B; an
// operator without the sale's right cannot delete it, and B can.
TEST_F(DeskWritesServerTest, AHeldSaleResumedByAnotherCashierAndNotSavedIsHeldAgain)
{
    PrepareGoodsSale();
    const QString lines = QStringLiteral("select count(*) from T_L_HANGUPD D join T_L_HANGUP H on H.ID=D.MID");

    WorkAt("HA", "PHA", "201");
    InSale({}, HoldTwoColas);
    const QString held = Stored("select ID from T_L_HANGUP where CREATEUSER='201'");
    ASSERT_FALSE(held.isEmpty());
    const QString created = Stored("select CREATEDATE from T_L_HANGUP");

    WorkAt("HB", "PHB", "202");
    InSale(held, [&](QWidget *form) {
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtCOSTAMT"))->text(), QStringLiteral("6"));
        EXPECT_EQ(Stored("select count(*) from T_L_HANGUP"), "0") << "off every till's list while open";
        ExpectNoMessageBox([form] { MouseClick(form, QStringLiteral("btnCancel")); });
        EXPECT_TRUE(WaitFor([form] { return !form->isVisible(); }));
    });
    EXPECT_EQ(Stored("select count(*) from T_L_HANGUP where ID=" + QuotedStr(held)), "1");
    EXPECT_EQ(Stored(lines), "1");
    EXPECT_EQ(Stored("select QTY from T_L_HANGUPD"), "2");
    EXPECT_EQ(Stored("select CREATEDATE from T_L_HANGUP"), created);
    EXPECT_EQ(Stored("select CREATEUSER from T_L_HANGUP"), "202");

    auto nobody = LogIn("A1", "PA");
    EXPECT_FALSE(nobody->Exec(DeleteHangupSql(held)));
    EXPECT_TRUE(nobody->error.contains(ServerProtocol::kNoRight)) << nobody->error.toStdString();
    EXPECT_EQ(Stored(lines), "1");
    auto resumer = LogIn("HB", "PHB");
    EXPECT_TRUE(resumer->Exec(DeleteHangupSql(held))) << resumer->error.toStdString();
    EXPECT_EQ(Stored("select count(*) from T_L_HANGUP"), "0");
}

// A cashier whose shop is moved while he works holds a sale in the shop he
// logged in to: the session's shop is its login's, for held sales as for
// its checkouts.
TEST_F(DeskWritesServerTest, ACashierMovedToAnotherShopDuringHisSessionHoldsASaleInHisLoginShop)
{
    PrepareGoodsSale();
    MainConn->Direct().execute("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店')");
    WorkAt("HA", "PHA", "201");
    // The staff list moves him on another workstation, beside his session.
    SqlServer(home.file(QStringLiteral("Data")))
        .connect(QStringLiteral("PV_TESSVIK"))
        ->execute(QStringLiteral("update T_L_EMPLOY set T_L_SHOP_ID='s2' where ID='201'"));
    ASSERT_EQ(Stored("select T_L_SHOP_ID from T_L_EMPLOY where ID='201'"), "s2");
    InSale({}, HoldTwoColas);
    EXPECT_EQ(Stored("select T_L_SHOP_ID from T_L_HANGUP where CREATEUSER='201'"), "-1");
    EXPECT_EQ(Stored("select count(*) from T_L_HANGUPD"), "1");
}

// 数据初始化 (opened for the administrator alone, after his password) runs
// through the server for him; an operator holding every right is refused
// and nothing goes.
TEST_F(DeskWritesServerTest, ClearDataThroughTheServer)
{
    const QString clear = QStringLiteral("exec PRO_CLEARDATA 1");
    auto everything = LogIn("B2", "PB");
    EXPECT_FALSE(everything->Exec(clear));
    EXPECT_TRUE(everything->error.contains(ServerProtocol::kNoRight)) << everything->error.toStdString();
    EXPECT_EQ(Stored("select count(*) from T_L_CLIENT where ID='c1'"), "1");

    auto administrator = LogIn("001", "306142");
    EXPECT_TRUE(administrator->Exec(clear)) << administrator->error.toStdString();
    EXPECT_EQ(Stored("select count(*) from T_L_CLIENT where ID='c1'"), "0");
}
