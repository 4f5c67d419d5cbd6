// The call list and quick dial queries on the shop database, and the call
// toast offscreen.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/MainPhone.h"
#include "platform/dataset/DataSet.h"
#include "platform/devices/PhoneBox.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/TreeList.h"
#include "services/CallQueries.h"
#include "services/forms/CallLists.h"
#include "support/FormDriver.h"
#include "support/FormSwap.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"
#include "tests/services/QueryIds.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

namespace {

// Adds raw SQL on the shop database and a call-record inserter to ShopDatabaseTest.
class CallWindowsTest : public ShopDatabaseTest {
protected:
    // Runs the statement directly on the main connection and checks no result.
    void Exec(const QString &sql) { MainConn->Direct().execute(sql); }
    void AddCall(const QString &id, const QString &begin, const QString &type, const QString &number,
                 const QString &shop = QStringLiteral("-1"))
    {
        // Only the number has its single quotes doubled, so numbers such as 1390000'000 can be
        // stored. The other arguments go in as they are and must not contain quotes. CREATEUSER
        // '-1' is what the view shows as the administrator's name.
        Exec(QStringLiteral("insert into T_L_CALLRECORD(ID, BEGINDATE, CALLTYPE, NUMBER, T_L_SHOP_ID, CREATEUSER) "
                            "values('%1', '%2', N'%3', '%4', '%5', '-1')")
                 .arg(id, begin, type, QString(number).replace(QLatin1Char('\''), QStringLiteral("''")), shop));
    }
};

}

// Six calls cover the order, date, type, number, member name and shop filters of CallListQuery.
TEST_F(CallWindowsTest, CallListQueries)
{
    // M1 matches call A by its PHONE and call B by its MOBILE.
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, PHONE) values('M1', 'C001', N'王五', "
                        "'13800000001', '075512345678')"));
    AddCall(QStringLiteral("A"), QStringLiteral("2026-12-05 23:59:00"), QStringLiteral("已接来电"),
            QStringLiteral("075512345678"));
    AddCall(QStringLiteral("B"), QStringLiteral("2026-12-06 00:00:00"), QStringLiteral("未接来电"),
            QStringLiteral("13800000001"));
    AddCall(QStringLiteral("C"), QStringLiteral("2026-12-04 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("1390000'000"));
    // D is the only call in shop S9, so the shop filter below drops it.
    AddCall(QStringLiteral("D"), QStringLiteral("2026-12-05 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("139"), QStringLiteral("S9"));
    // E and F carry the LIKE wildcards _ and %, brackets and !, to show they are matched
    // literally.
    AddCall(QStringLiteral("E"), QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("81_%2"));
    AddCall(QStringLiteral("F"), QStringLiteral("2026-12-02 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("8[1!2"));
    // shopPri is a parenthesised list of visible shop ids; empty means no restriction. expected is
    // in query order.
    struct Case {
        const char *name;
        CallListFilter filter;
        QString shopPri;
        QStringList expected;
    } cases[] = {
        {"every call, newest first", {}, {}, {"B", "A", "D", "C", "F", "E"}},
        {"a to date of the 5th keeps its whole day",
         {.from = QDate(2026, 12, 5), .to = QDate(2026, 12, 5)},
         {},
         {"A", "D"}},
        {"a type", {.callType = QStringLiteral("呼出通话")}, {}, {"D", "C", "F", "E"}},
        {"a type not offered is no condition",
         {.callType = QStringLiteral("x' or 1=1 --")},
         {},
         {"B", "A", "D", "C", "F", "E"}},
        {"a quote in the number", {.number = QStringLiteral("0'0")}, {}, {"C"}},
        {"percent and underscore match themselves", {.number = QStringLiteral("1_%")}, {}, {"E"}},
        {"brackets and the escape mark match themselves", {.number = QStringLiteral("[1!")}, {}, {"F"}},
        {"the member by the phone number", {.name = QStringLiteral("王")}, {}, {"B", "A"}},
        {"the visible shops", {}, QStringLiteral("('-1')"), {"B", "A", "C", "F", "E"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // QueryIds runs the SQL and returns the ID column in row order.
        EXPECT_EQ(QueryIds(CallListQuery(c.filter, c.shopPri)), c.expected);
    }
    // The view shows CREATEUSER '-1' as the user's name and joins the member's CODE by the phone
    // number.
    EXPECT_EQ(Scalar(QStringLiteral("select CREATEUSER from VIW_T_L_CALLRECORD where ID='A'")),
              QStringLiteral("系统管理员"));
    EXPECT_EQ(Scalar(QStringLiteral("select CODE from VIW_T_L_CALLRECORD where ID='A'")), QStringLiteral("C001"));
    // The second id is quoted as a literal, so only A is deleted: six rows become five.
    Exec(DeleteCallsSql({QStringLiteral("A"), QStringLiteral("x')--")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 5);
}

// M1's card ends in 3 days, with type T1 in shop -1. M2's ends in 30 days, with a quoted name,
// type T2 and shop S9.
TEST_F(CallWindowsTest, QuickDialQueries)
{
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_CLIENTTYPE_ID, T_L_SHOP_ID, ENDDATE) "
                        "values('M1', 'C001', N'王五', '13800000001', 'T1', '-1', dateadd(day, 3, getdate()))"));
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_CLIENTTYPE_ID, T_L_SHOP_ID, ENDDATE) "
                        "values('M2', 'C002', N'赵六''s', '075512345678', 'T2', 'S9', dateadd(day, 30, getdate()))"));
    struct Case {
        const char *name;
        MemberFilter filter;
        QStringList expected;
    } cases[] = {
        {"a quote in the name", {.name = QStringLiteral("六'")}, {"M2"}},
        {"ticked types", {.tickedTypeIds = {QStringLiteral("T1"), QStringLiteral("x')--")}}, {"M1"}},
        {"cards ending within a week", {.endDateDays = QStringLiteral("7")}, {"M1"}},
        {"a shop", {.shopId = QStringLiteral("S9")}, {"M2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // MemberFilterQuery returns no value, and sets the error, when a day count is invalid.
        // Otherwise it returns the SQL.
        const auto sql = MemberFilterQuery(QStringLiteral("VIW_T_L_CLIENT_CALL"), c.filter, {}, error);
        ASSERT_TRUE(sql.has_value());
        // Ordered by ID so that the comparison doesn't depend on the database's row order.
        EXPECT_EQ(QueryIds(*sql + QStringLiteral(" order by ID")), c.expected);
    }
    // A day count must be a non-negative whole number. A negative value, letters, a statement and
    // a fraction all fail with the same message.
    for (const char *typed : {"-1", "abc", "1; drop table T_L_CLIENT", "2.5"}) {
        SCOPED_TRACE(typed);
        QString error;
        EXPECT_FALSE(
            MemberFilterQuery(QStringLiteral("VIW_T_L_CLIENT_CALL"), {.birthdayDays = QLatin1String(typed)}, {}, error)
                .has_value());
        EXPECT_EQ(error, QStringLiteral("请输入正确的数据！"));
    }
    // The landline and the repeated mobile are dropped. Each kept number is followed by a comma,
    // including the last.
    EXPECT_EQ(CallSmsMobiles({QStringLiteral("13800000001"), QStringLiteral("075512345678"),
                              QStringLiteral("13800000001"), QStringLiteral("13900000002")}),
              QStringLiteral("13800000001,13900000002,"));
}

TEST_F(CallWindowsTest, TheToastShowsTheMemberFoundByPhoneInsideTheScreen)
{
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, PHONE) values('M1', 'C001', N'王五', "
                        "'13800000001', '075512345678')"));
    // The toast reads the call's direction and number from Param when it is created.
    Param.Insert(QStringLiteral("bCallIn"), true);
    Param.Insert(QStringLiteral("bCallOut"), false);
    Param.Insert(QStringLiteral("CallNumber"), QStringLiteral("075512345678"));
    QDialog *toast = FormRegistry::Find(QStringLiteral("TfrmF_CallHint")).create(nullptr);
    toast->show();
    // The toast finds M1 by the PHONE column, not MOBILE.
    EXPECT_EQ(Find<QLineEdit>(toast, QStringLiteral("edtNAME"))->text(), QStringLiteral("王五"));
    // M1 has no level, so the level label shows its caption only.
    EXPECT_EQ(Find<QLabel>(toast, QStringLiteral("lblT_L_CLIENTLEVEL_NAME"))->text(), QStringLiteral("级别："));
    EXPECT_TRUE(toast->windowTitle().startsWith(QStringLiteral("来电【号码：075512345678，时间：")));
    EXPECT_FALSE(Find<QPushButton>(toast, QStringLiteral("btnHangUp"))->isVisible());
    // The window's frame at the bottom right, 24 pixels above the task bar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1, hence the +1. On an available width of 1920, x is 1920
    // minus the window width. The bottom edge sits 24 pixels higher.
    EXPECT_EQ(toast->pos(), QPoint(screen.right() + 1 - toast->width(), screen.bottom() + 1 - toast->height() - 24));
    EXPECT_TRUE(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    // Sends the call-window message through the toast's PhoneMessage slot. Afterwards its accept
    // button is disabled.
    QMetaObject::invokeMethod(toast, "PhoneMessage", Q_ARG(int, WM_SETCALLWINDOW), Q_ARG(int, 0), Q_ARG(int, 0));
    EXPECT_FALSE(Find<QPushButton>(toast, QStringLiteral("btnAccept"))->isEnabled());
    toast->close();
}

namespace {

// Owns one call-record form for a test and deletes it on destruction. form is declared before
// grid, so it is created before grid looks inside it.
struct CallListWindow {
    QDialog *form = FormRegistry::Find(QStringLiteral("TfrmF_CallRecord")).create(nullptr);
    GridView *grid = Find<GridView>(form, QStringLiteral("grdData"));
    ~CallListWindow() { delete form; }
    // Sets both date edits, then clicks find, which reloads the grid.
    void Search(const QDate &from, const QDate &to)
    {
        Find<QDateEdit>(form, QStringLiteral("edtS"))->setDate(from);
        Find<QDateEdit>(form, QStringLiteral("edtE"))->setDate(to);
        Click(form, QStringLiteral("btnFind"));
    }
    // Finds the column bound to field and returns that row's index. The index is invalid if no
    // column has that field.
    QModelIndex Cell(int row, const QString &field) const
    {
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            if (grid->Column(column).fieldName == field)
                return grid->Table()->model()->index(row, column);
        }
        return {};
    }
    void SelectAll() { grid->Table()->selectAll(); }
};

}

// Three calls on one day: A has a recording and a remark, and C is from a landline.
TEST_F(CallWindowsTest, TheCallListFindsPlaysCallsBackAndSendsSms)
{
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values('M1', 'C001', N'王五', '13800000001')"));
    AddCall(QStringLiteral("A"), QStringLiteral("2026-12-05 09:00:00"), QStringLiteral("已接来电"),
            QStringLiteral("13800000001"));
    AddCall(QStringLiteral("B"), QStringLiteral("2026-12-05 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("13800000001"));
    AddCall(QStringLiteral("C"), QStringLiteral("2026-12-05 11:00:00"), QStringLiteral("未接来电"),
            QStringLiteral("075512345678"));
    Exec(QStringLiteral("update T_L_CALLRECORD set RECORDFILENAME='a.mp3', REMARK=N'回电' where ID='A'"));
    QList<std::pair<int, QString>> sent;
    // Records each bus message with the Param value read when it is sent: RecordID for a play
    // request, CallNumber for any other.
    MainBus().setHandler([&sent](int msg, qintptr, qintptr) {
        sent.append({msg, msg == WM_PLAYRECORD ? Param.GetString(QStringLiteral("RecordID"))
                                               : Param.GetString(QStringLiteral("CallNumber"))});
        return qintptr(0);
    });
    CallListWindow list;
    list.Search(QDate(2026, 12, 5), QDate(2026, 12, 5));
    // Newest first, so C is row 0 and A is row 2.
    ASSERT_EQ(list.grid->Data()->RecordCount(), 3);
    EXPECT_EQ(RowValue(list.grid, 2, QStringLiteral("ID")), QStringLiteral("A"));
    // C has no recording file, so this click sends nothing. Only A's click below yields
    // WM_PLAYRECORD.
    emit list.grid->Table()->clicked(list.Cell(0, QStringLiteral("RECORD")));   // C: no recording
    emit list.grid->Table()->clicked(list.Cell(2, QStringLiteral("RECORD")));
    // Making A the current row shows its remark, and the call-back then dials A's number.
    list.grid->Table()->setCurrentIndex(list.Cell(2, QStringLiteral("NUMBER")));
    EXPECT_EQ(Find<QPlainTextEdit>(list.form, QStringLiteral("mmoREMARK"))->toPlainText(), QStringLiteral("回电"));
    Click(list.form, QStringLiteral("btnCallBack"));
    EXPECT_EQ(sent, (QList<std::pair<int, QString>>{{WM_PLAYRECORD, QStringLiteral("A")},
                                                    {WM_DIALNUMBER, QStringLiteral("13800000001")}}));
    Click(list.form, QStringLiteral("btnCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("13800000001"));

    QString handedOver;
    FormSwap smsWindow;
    // Swaps the SMS form for a factory that captures SmsMobile. Its dialog rejects itself on the
    // next event-loop turn, so the form's exec returns.
    smsWindow.Replace(QStringLiteral("TfrmF_SmsSend"), [&handedOver](QWidget *) -> QDialog * {
        handedOver = Param.GetString(QStringLiteral("SmsMobile"));
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    });
    list.SelectAll();
    Click(list.form, QStringLiteral("btnSms"));
    // All three rows are selected. A and B share one mobile and C is a landline, so one number is
    // handed over, with its trailing comma.
    EXPECT_EQ(handedOver, QStringLiteral("13800000001,"));
    // Cleared so that no later test's messages reach this lambda's dead captures.
    MainBus().setHandler(nullptr);
}

TEST_F(CallWindowsTest, DeletingCallsNeedsThePrivilege)
{
    AddCall(QStringLiteral("A"), QStringLiteral("2026-12-05 09:00:00"), QStringLiteral("已接来电"),
            QStringLiteral("13800000001"));
    AddCall(QStringLiteral("B"), QStringLiteral("2026-12-05 10:00:00"), QStringLiteral("呼出通话"),
            QStringLiteral("13800000002"));
    CallListWindow list;
    list.Search(QDate(2026, 12, 5), QDate(2026, 12, 5));
    list.SelectAll();
    // A user without the privilege gets the refusal and no confirmation.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("nobody"));
    EXPECT_EQ(ClickAnswering(list.form, QStringLiteral("btnDelete"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("您无权限执行此操作！")});
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    // As administrator, answering No keeps both rows.
    EXPECT_EQ(ClickAnswering(list.form, QStringLiteral("btnDelete"), {QMessageBox::No}),
              QStringList{QStringLiteral("确定要删除选中通话记录？")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 2);
    // Rows are selected again before the confirmed delete, which removes both rows and refreshes
    // the grid to empty.
    list.SelectAll();
    EXPECT_EQ(ClickAnswering(list.form, QStringLiteral("btnDelete"), {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{QStringLiteral("确定要删除选中通话记录？"), QStringLiteral("通话记录删除成功！")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 0);
    EXPECT_EQ(list.grid->Data()->RecordCount(), 0);
}

namespace {

// The driver on the simulated box with the real toast and call window.
class CallFlowTest : public CallWindowsTest {
protected:
    void SetUp() override
    {
        CallWindowsTest::SetUp();
        RefreshDictCaches();   // this database's dictionary, not one an earlier test relaxed
        // Creates a PhoneBox folder under the test home before the device is installed.
        QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
        // Ownership moves to InstallPhoneBox. box keeps a raw pointer so the test can ring and
        // inject events.
        auto device = std::make_unique<SimulatedPhoneBox>();
        box = device.get();
        InstallPhoneBox(std::move(device));
        // Sets MustRecord and PhoneCallTime to "0" in the account options before the driver is
        // built.
        for (const auto &[key, value] : {std::pair{"MustRecord", "0"}, {"PhoneCallTime", "0"}})
            AccOpt.Insert(QLatin1String(key), QString::fromUtf8(value));
        driver = std::make_unique<MainPhone>(DefaultPhoneWindows());
        driver->SetStarted(true);
        // Routes the bus like a running application: device commands go to OnEvent, and the call
        // window's pointer arrives in l.
        MainBus().setHandler([this](int msg, qintptr w, qintptr l) {
            if (msg == WM_USBCOMMAND)
                driver->OnEvent(int(w), int(l));
            else if (msg == WM_SETCALLWINDOW)
                driver->SetCallWindow(reinterpret_cast<QObject *>(l));
            return qintptr(0);
        });
        // Opens the device, then delivers the events it posted before any test starts.
        driver->DeviceOpen();
        QCoreApplication::sendPostedEvents();
    }
    // Windows close while the handler and the driver still exist. The handler is cleared before
    // the driver is reset, because it dereferences driver.
    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        MainBus().setHandler(nullptr);
        driver.reset();
        CallWindowsTest::TearDown();
    }
    // Returns the first visible top-level window whose exact class name matches, or nullptr.
    static QWidget *Window(const char *className)
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qstrcmp(window->metaObject()->className(), className) == 0)
                return window;
        }
        return nullptr;
    }
    // Returns nullptr if the window never appears, hence the ASSERT_NE after each call.
    static QWidget *WaitWindow(const char *className)
    {
        WaitFor([className] { return Window(className) != nullptr; });
        return Window(className);
    }

    SimulatedPhoneBox *box = nullptr;
    std::unique_ptr<MainPhone> driver;
};

}

TEST_F(CallFlowTest, ARingingMemberIsShownAnsweredAndTheEarlyRemarkStored)
{
    // The member has a level, a shop and an AMT of 50, so a later save can be checked for leaving
    // the money alone.
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, PHONE, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, AMT) "
                        "values('M1', 'C001', N'王五', '13800000001', '075512345678', 'L1', '-1', 50)"));
    box->Ring(QStringLiteral("075512345678"));
    QWidget *toast = WaitWindow("TfrmF_CallHint");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(Find<QLineEdit>(toast, QStringLiteral("edtNAME"))->text(), QStringLiteral("王五"));
    Click(toast, QStringLiteral("btnSeeDetail"));
    QWidget *call = WaitWindow("TfrmF_ComingCall");
    ASSERT_NE(call, nullptr);
    // Opening the call window through the toast's detail button closes the toast.
    EXPECT_TRUE(WaitFor([] { return Window("TfrmF_CallHint") == nullptr; }));
    EXPECT_EQ(Find<QLineEdit>(call, QStringLiteral("edtNAME"))->text(), QStringLiteral("王五"));
    // The bottom panel shows for a known member and stays hidden for an unknown caller, as the
    // next test checks.
    EXPECT_TRUE(Find<QWidget>(call, QStringLiteral("pnlButtom"))->isVisibleTo(call));
    // The edited name carries a quote. The save stores it as typed and leaves AMT at 50.
    Type(call, QStringLiteral("edtNAME"), QStringLiteral("王五'"));
    EXPECT_EQ(ClickAndAnswer(call, QStringLiteral("btnSave")), QStringLiteral("恭喜，数据保存成功"));
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from T_L_CLIENT where ID='M1'")), QStringLiteral("王五'"));
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='M1'")), QStringLiteral("50"));
    auto *accept = Find<QPushButton>(call, QStringLiteral("btnAccept"));
    auto *hangup = Find<QPushButton>(call, QStringLiteral("btnHangup"));
    // Hang-up stays disabled until the box reports talk has begun. Accept disables itself at once.
    EXPECT_FALSE(hangup->isEnabled());
    accept->click();
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_TRUE(WaitFor([hangup] { return hangup->isEnabled(); }));   // the box took the line: talk began
    EXPECT_TRUE(Param.GetBool(QStringLiteral("bTalkBegin")));
    // The remark, with quotes, is typed while the call is still open. After the window closes and
    // the handset goes down, it lands on the stored call record.
    Find<QPlainTextEdit>(call, QStringLiteral("mmoCallRemark"))->setPlainText(QStringLiteral("他说'明天再来'"));
    call->close();
    box->Inject(PhoneEvent::HandsetDown);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Scalar(QStringLiteral("select CALLTYPE from T_L_CALLRECORD")), QStringLiteral("已接来电"));
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_L_CALLRECORD")), QStringLiteral("他说'明天再来'"));
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from VIW_T_L_CALLRECORD")), QStringLiteral("王五'"));
}

TEST_F(CallFlowTest, AnUnknownCallerGetsANewMemberAndTheRemarkFollowsTheStoredRecord)
{
    box->Ring(QStringLiteral("13911112222"));
    QWidget *toast = WaitWindow("TfrmF_CallHint");
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(Find<QLineEdit>(toast, QStringLiteral("edtNAME"))->text().isEmpty());
    Click(toast, QStringLiteral("btnSeeDetail"));
    QWidget *call = WaitWindow("TfrmF_ComingCall");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Find<QLineEdit>(call, QStringLiteral("edtMOBILE"))->text(), QStringLiteral("13911112222"));
    Shot(call, "phone-call-window-new-caller.png");
    // Saving fails with a message because the required member columns are empty, and no member row
    // is written.
    EXPECT_FALSE(ClickAndAnswer(call, QStringLiteral("btnSave")).isEmpty());   // required columns are empty
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT where MOBILE='13911112222'")), 0);
    EXPECT_FALSE(Find<QWidget>(call, QStringLiteral("pnlButtom"))->isVisibleTo(call));
    // Lifting and hanging up completes a call, leaving exactly one record and hang-up disabled.
    box->Inject(PhoneEvent::HandsetLifted);
    QCoreApplication::sendPostedEvents();
    box->Inject(PhoneEvent::HangUp);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 1);
    EXPECT_FALSE(Find<QPushButton>(call, QStringLiteral("btnHangup"))->isEnabled());
    // This remark is typed after the record exists. Closing the window writes it onto that record,
    // and CallNumber is cleared.
    Find<QPlainTextEdit>(call, QStringLiteral("mmoCallRemark"))->setPlainText(QStringLiteral("新客户"));
    call->close();
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_L_CALLRECORD")), QStringLiteral("新客户"));
    EXPECT_TRUE(Param.GetString(QStringLiteral("CallNumber")).isEmpty());
}

// The call window's 保存会员 is open to every operator: a caller saved as a
// new member by a cashier holding no right takes 办卡缴纳押金 and 售卡缴纳金额
// under him and his shop, once, and his shop as the member's by default.
TEST_F(CallFlowTest, ANewCallerSavedAsAMemberTakesTheRegistrationsMoneyOnce)
{
    // The caller is saved with a code and a name only, so this shop lets a
    // member go without the other required columns while the test runs; the
    // dictionary is cached for the tests after it.
    const QStringList required = Column(
        QStringLiteral("select COL from T_DD_COL_TABLE where MOD='T_L_CLIENT' and ISNOTNULL=1"));
    Exec(QStringLiteral("update T_DD_COL_TABLE set ISNOTNULL=0 where MOD='T_L_CLIENT'"));
    RefreshDictCaches();
    // A null shared_ptr with a deleter acts as a scope guard: the deleter runs when the test ends,
    // even after a failed assertion. It restores ISNOTNULL on the recorded columns and refreshes
    // the caches.
    const std::shared_ptr<void> restore(nullptr, [this, required](void *) {
        for (const QString &column : required)
            Exec(QStringLiteral("update T_DD_COL_TABLE set ISNOTNULL=1 where MOD='T_L_CLIENT' and COL='%1'")
                     .arg(column));
        RefreshDictCaches();
    });
    // One batch adds shop s1 and switches on both YAJIN and SALECARD, with amounts of 20 and 5.
    Exec(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', N'分店') "
                        "update T_F_ACCOPT set VALUE='1' where NAME in ('YAJIN', 'SALECARD') "
                        "update T_F_ACCOPT set VALUE='20' where NAME='YAJINAMT' "
                        "update T_F_ACCOPT set VALUE='5' where NAME='SALECARDAMT'"));
    // Logs in as u2 with no rights in shop s1.
    LogInAs(QStringLiteral("u2"), {}, QStringLiteral("s1"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
    box->Ring(QStringLiteral("13911113333"));
    QWidget *toast = WaitWindow("TfrmF_CallHint");
    ASSERT_NE(toast, nullptr);
    Click(toast, QStringLiteral("btnSeeDetail"));
    QWidget *call = WaitWindow("TfrmF_ComingCall");
    ASSERT_NE(call, nullptr);
    KeyIn(call, QStringLiteral("edtCODE"), QStringLiteral("8101"));
    KeyIn(call, QStringLiteral("edtNAME"), QStringLiteral("来电客"));
    EXPECT_EQ(ClickAndAnswer(call, QStringLiteral("btnSave")), QStringLiteral("恭喜，数据保存成功"));
    // Two cash rows, CARDSALE 5 and NEWCLIENT 20, both under s1 and u2, with the member's YAJIN at
    // 20. RowsText joins columns with spaces and ends each row with " | ".
    const QString taken = QStringLiteral("8101 20 CARDSALE 5 s1 u2 | 8101 20 NEWCLIENT 20 s1 u2 | ");
    const auto kept = [this] {
        return RowsText(QStringLiteral("select C.CODE, C.YAJIN, T.CALLTYPE, T.AMT, T.T_L_SHOP_ID, T.CREATEUSER from "
                                       "T_L_CLIENT C join T_D_COSTCASH T on T.BILLID=C.ID order by T.CALLTYPE"));
    };
    EXPECT_EQ(kept().toStdString(), taken.toStdString());
    EXPECT_EQ(Scalar(QStringLiteral("select T_L_SHOP_ID from T_L_CLIENT where CODE='8101'")), QStringLiteral("s1"))
        << "the dictionary's default, as the member editor gives it";
    // Saved again, the member is only edited.
    EXPECT_EQ(ClickAndAnswer(call, QStringLiteral("btnSave")), QStringLiteral("恭喜，数据保存成功"));
    // The second save adds no cash rows.
    EXPECT_EQ(kept().toStdString(), taken.toStdString());
}

TEST_F(CallWindowsTest, QuickDialTicksTypesDialsAndSendsSms)
{
    // t2 is a child of t1, and t3 is a separate root. Each member has one of the types.
    Exec(QStringLiteral(
        "insert into T_L_CLIENTTYPE(ID, PID, CODE, NAME) values('t1', '-1', '01', N'根'), ('t2', 't1', '0101', N'子'), "
        "('t3', '-1', '02', N'另')"));
    Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_CLIENTTYPE_ID) values('M1', 'C1', N'甲', "
                        "'13800000001', 't1'), "
                        "('M2', 'C2', N'乙', '075512345678', 't2'), ('M3', 'C3', N'丙', '13800000003', 't3')"));
    LoadModDict();
    std::unique_ptr<QDialog> form(FormRegistry::Find(QStringLiteral("TfrmF_FastDail")).create(nullptr));
    form->show();
    auto *grid = Find<GridView>(form.get(), QStringLiteral("grdData"));
    // Guards against a grid with no dataset yet, and sorts so that the comparison ignores display
    // order.
    const auto ids = [grid] {
        QStringList found;
        for (int row = 0; grid->Data() && row < grid->Data()->RecordCount(); ++row)
            found << RowValue(grid, row, QStringLiteral("ID"));
        found.sort();
        return found;
    };
    auto *tree = Find<TreeList>(form.get(), QStringLiteral("lstTree"));
    // Finds the first item whose text equals the code at any depth, and sets its check box in
    // column 2.
    const auto tick = [tree](const char *code, bool on) {
        QAbstractItemModel *model = tree->model();
        for (const QModelIndex &index :
             model->match(model->index(0, 0), Qt::DisplayRole, QLatin1String(code), 1, Qt::MatchRecursive))
            model->setData(index.siblingAtColumn(2), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    // Ticking the root 01 includes its child's member M2.
    tick("01", true);
    EXPECT_TRUE(WaitFor([&] { return ids() == QStringList{"M1", "M2"}; }, 3000)) << ids().join(',').toStdString();
    Shot(form.get(), "phone-quick-dial-tree.png");
    // With nothing ticked there is no type condition, so all three members return.
    tick("01", false);
    EXPECT_TRUE(WaitFor([&] { return ids().size() >= 3; }, 3000));
    // In this mode, ticking 01 keeps only members of that exact type.
    Find<QRadioButton>(form.get(), QStringLiteral("rbSel1"))->setChecked(true);
    tick("01", true);
    EXPECT_TRUE(WaitFor([&] { return ids() == QStringList{"M1"}; }, 3000)) << ids().join(',').toStdString();

    // An invalid birthday count blocks the search with the validation message, then is cleared.
    SetText(form.get(), QStringLiteral("edtBirthday"), QStringLiteral("abc"));
    EXPECT_EQ(ClickAndAnswer(form.get(), QStringLiteral("btnFind")), QStringLiteral("请输入正确的数据！"));
    SetText(form.get(), QStringLiteral("edtBirthday"), QString());

    QStringList dialled;
    MainBus().setHandler([&dialled](int msg, qintptr, qintptr) {
        if (msg == WM_DIALNUMBER)
            dialled << Param.GetString(QStringLiteral("CallNumber")) + QLatin1Char('/')
                           + Param.GetString(QStringLiteral("CallClient"));
        return qintptr(0);
    });
    QStringList handedOver;
    FormSwap smsWindow;
    smsWindow.Replace(QStringLiteral("TfrmF_SmsSend"), [&handedOver](QWidget *) -> QDialog * {
        handedOver << Param.GetString(QStringLiteral("SmsMobile"));
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    });
    // Ticking 0101 and then 01 again gives both types, so M1 and M2 show.
    tick("01", false);
    tick("0101", true);
    tick("01", true);
    EXPECT_TRUE(WaitFor([&] { return ids() == QStringList{"M1", "M2"}; }, 3000)) << ids().join(',').toStdString();
    // Emits clicked on the cell of the row with that ID and the column bound to field.
    const auto click = [grid](const QString &id, const QString &field) {
        for (int row = 0; row < grid->Data()->RecordCount(); ++row) {
            if (RowValue(grid, row, QStringLiteral("ID")) != id)
                continue;
            for (int column = 0; column < grid->ColumnCount(); ++column) {
                if (grid->Column(column).fieldName == field)
                    emit grid->Table()->clicked(grid->Table()->model()->index(row, column));
            }
        }
    };
    click(QStringLiteral("M1"), QStringLiteral("DAIL"));
    click(QStringLiteral("M1"), QStringLiteral("SMS"));
    // M2's number is a landline, so its SMS click hands nothing over.
    click(QStringLiteral("M2"), QStringLiteral("SMS"));   // a landline
    MainBus().setHandler(nullptr);
    // The dial passes the number and the member ID through Param as number/ID.
    EXPECT_EQ(dialled, QStringList{QStringLiteral("13800000001/M1")});
    EXPECT_EQ(handedOver, QStringList{QStringLiteral("13800000001")});
}
