// The phone driver on the simulated box and a fixed clock: caller IDs, dial
// strings, the box's command journal, call scenarios and the call records.
#include "core/shell/MainPhone.h"
#include "PhoneWitness.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/MainTimers.h"
#include "platform/devices/PhoneBox.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "support/ShopDatabaseFixture.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

// Each test gets a MainPhone on a SimulatedPhoneBox. The box's clock and the timer clock both
// return the member now, so time passes only through Advance. The PhoneWindows callbacks append
// text to seen, which lets a test check the order of the driver's UI reactions.
class PhoneDriverTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, and the PhoneBox folder in the home directory exists before
        // Start opens the device.
        ShopDatabaseTest::SetUp();
        QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
        Start();
    }
    void TearDown() override
    {
        // The bus handler is cleared before the driver is destroyed. The handler calls
        // driver->OnEvent, so a message arriving after driver.reset() would go through a null
        // pointer.
        MainBus().setHandler(nullptr);
        driver.reset();
        // The timer clock lambda captures this, so it is removed before the fixture goes away.
        SetTimerClock(nullptr);
        ShopDatabaseTest::TearDown();
    }

    // Each test begins with the device open, its start-up journal and UI log cleared, and the dial
    // and record options at the neutral values below.
    void Start()
    {
        auto device = std::make_unique<SimulatedPhoneBox>();
        box = device.get();
        // Both clocks read the same now, so record times, ring timeouts and keep-alive intervals
        // all follow Advance.
        box->SetClock([this] { return now; });
        InstallPhoneBox(std::move(device));
        SetTimerClock([this] { return now; });
        // These values turn off every dial prefix (OutNumber, IP, AddZero, AddJIN) and set
        // DailWait to 0. PhoneCallTime 0 stores calls of any length, as RecordRules shows with 100
        // ms calls.
        for (const auto &[key, value] : {std::pair{"MustRecord", "1"},
                                         {"RecordType", "所有通话录音"},
                                         {"PhoneCallTime", "0"},
                                         {"OutNumber", ""},
                                         {"IP", ""},
                                         {"AddZero", "0"},
                                         {"AddJIN", "0"},
                                         {"DailWait", "0"}})
            AccOpt.Insert(QLatin1String(key), QString::fromUtf8(value));
        // An empty CallNumber is the idle state. Caller ID and Dial fill it, and a test clears it
        // to stand for a closed call window.
        Param.Insert(QStringLiteral("CallNumber"), QString());
        PhoneWindows windows;
        // The bool goes into arg as a number, so entries read "glyph 1" or "glyph 0".
        windows.availableChanged = [this](bool on) { seen << QStringLiteral("glyph %1").arg(on); };
        // This logs whatever pnlCaption holds when the driver asks for the busy hint, so tests
        // compare against the caption text itself.
        windows.showBusyHint = [this] { seen << Param.GetString(QStringLiteral("pnlCaption")); };
        windows.openToast = [this] { seen << QStringLiteral("toast"); };
        windows.closeToast = [this] { seen << QStringLiteral("toast closed"); };
        windows.sendToToast = [this](int msg, int w, int l) {
            seen << QStringLiteral("toast %1 %2 %3").arg(msg).arg(w).arg(l);
        };
        // The order is construct, mark started, open the device, deliver the posted events, then
        // attach the call window.
        driver = std::make_unique<MainPhone>(windows);
        driver->SetStarted(true);
        OpenDevice();
        Settle();
        driver->SetCallWindow(&window);
        // Clearing the journal and seen last means tests see only what they cause, never the
        // opening sequence.
        box->ClearJournal();
        seen.clear();
    }
    void OpenDevice()
    {
        // Only WM_USBCOMMAND reaches the driver, with w taken as the event and l as the key. Every
        // message returns 0.
        MainBus().setHandler([this](int msg, qintptr w, qintptr l) {
            if (msg == WM_USBCOMMAND)
                driver->OnEvent(int(w), int(l));
            return qintptr(0);
        });
        driver->DeviceOpen();
    }
    // Box events travel to the driver as posted events, so nothing happens until this delivers
    // them. Each helper calls it after acting.
    static void Settle() { QCoreApplication::sendPostedEvents(); }
    void Event(int event, int key = 0)
    {
        box->Inject(event, key);
        Settle();
    }
    // The driver's timers compare against now when Poll runs, so one call to Advance can pass any
    // number of milliseconds without real waiting.
    void Advance(int ms)
    {
        now = now.addMSecs(ms);
        driver->Poll();
        Settle();
    }
    bool On(const char *key) const { return Param.GetBool(QLatin1String(key)); }
    // Picks the newest record by BEGINDATE, with ID breaking ties. The column text goes into the
    // SQL as it stands, so callers may pass expressions such as isnull(...).
    QString Last(const char *column)
    {
        return Scalar(
            QStringLiteral("select %1 from T_L_CALLRECORD order by BEGINDATE desc, ID").arg(QLatin1String(column)));
    }
    // The member's ID is "M" plus mobile plus phone, and its CODE is "C" plus that ID. NOTLOCAL
    // sets whether a trunk zero is dialled (see DialStrings). BLINK starts at 0 so a test can see
    // the call set it.
    QString AddMember(const QString &mobile, const QString &phone = {}, int notLocal = 0)
    {
        const QString id = QStringLiteral("M") + mobile + phone;
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, PHONE, NOTLOCAL, BLINK) "
                           "values('%1', 'C%1', N'王五', '%2', '%3', %4, 0)")
                .arg(id, mobile, phone)
                .arg(notLocal));
        return id;
    }
    // Fills the two parameters a call window would fill, then starts the outgoing call the same
    // way the window does.
    void Dial(const QString &number, const QString &client = {})
    {
        Param.Insert(QStringLiteral("CallNumber"), number);
        Param.Insert(QStringLiteral("CallClient"), client);
        driver->OutCall();
        Settle();
    }

    // The starting time of both clocks. The recording names expected below are built from it plus
    // the milliseconds the test has advanced.
    QDateTime now{QDate(2026, 12, 5), QTime(10, 0)};
    SimulatedPhoneBox *box = nullptr;
    std::unique_ptr<MainPhone> driver;
    PhoneWitness window;
    QStringList seen;
};

}

TEST_F(PhoneDriverTest, TheBoxAppearsOnOpenAndIsKeptAlive)
{
    // Reopening the device repeats the whole initialisation, and the journal records each box call
    // with its arguments in order.
    OpenDevice();
    Settle();
    EXPECT_EQ(
        box->Calls(),
        (QStringList{QStringLiteral("InitWJUsb 0"), QStringLiteral("InitPhoneAudModule"),
                     QStringLiteral("PhoneSetDeviceProp HOLTEK USB PHONE"), QStringLiteral("PhoneSetCurInputDevice 0"),
                     QStringLiteral("PhoneSetCurOutputDevice 0"), QStringLiteral("SetPhoneVolume 45874 16383"),
                     QStringLiteral("SendCmd 9"), QStringLiteral("SendCmd 30")}));
    // seen was cleared in Start, so exactly one "glyph 1" proves the reopen announced the device
    // once.
    EXPECT_EQ(seen, QStringList{QStringLiteral("glyph 1")});
    EXPECT_EQ(Param.GetInteger(QStringLiteral("bIsAvailable")), 1);
    box->ClearJournal();
    // The keep-alive period is 4000 ms. Nothing is sent at 3999, the 1 ms step sends command 9,
    // and the next 4000 ms sends it again.
    Advance(3999);
    EXPECT_TRUE(box->Calls().isEmpty());
    Advance(1);
    Advance(4000);
    EXPECT_EQ(box->Calls(), (QStringList{QStringLiteral("SendCmd 9"), QStringLiteral("SendCmd 9")}));
    // Losing the device clears the availability glyph and stops the keep-alive, so no further
    // command 9 follows.
    Event(PhoneEvent::Gone);
    EXPECT_EQ(seen.last(), QStringLiteral("glyph 0"));
    EXPECT_FALSE(driver->KeepAliveActive());
}

TEST_F(PhoneDriverTest, CallerIdFrames)
{
    // Each frame is an eight-character prefix followed by the number. badLength makes the box
    // report a frame length larger than its buffer.
    struct Case {
        const char *name;
        QByteArray frame;
        bool badLength;
        QString number;   // empty: no call
    } cases[] = {
        {"four digits",
         "12050930"
         "1234",
         false,
         {}},
        {"five digits",
         "12050930"
         "12345",
         false, QStringLiteral("12345")},
        {"trunk zero of a mobile",
         "12050930"
         "013800000001",
         false, QStringLiteral("13800000001")},
        {"eleven digits",
         "12050930"
         "13800000001",
         false, QStringLiteral("13800000001")},
        {"too short a frame", "1205", false, {}},
        {"length beyond the buffer",
         "12050930"
         "13800000001",
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box->InjectFault(c.badLength ? SimulatedPhoneBox::Fault::BadFrameLength : SimulatedPhoneBox::Fault::None);
        box->SetCallerFrame(c.frame);
        Event(PhoneEvent::CallerId);
        // Four digits give no call, five give one, a twelve-digit mobile with a leading 0 loses
        // the zero, and eleven digits stay as they are. A four-character frame or a bad length
        // gives no call at all.
        EXPECT_EQ(On("bCallIn"), !c.number.isEmpty());
        if (!c.number.isEmpty()) {
            EXPECT_EQ(Param.GetString(QStringLiteral("CallNumber")), c.number);
        }
        // Without the reset, one case's bCallIn and CallNumber would carry into the next.
        driver->ResetPhoneState();
    }
    box->InjectFault(SimulatedPhoneBox::Fault::None);
    box->Ring(QStringLiteral("13800000001"));
    Settle();
    box->Ring(QStringLiteral("13900000002"));   // a second number during the call
    Settle();
    // Once a call is up, a second caller ID does not replace the number of the call in progress.
    EXPECT_EQ(Param.GetString(QStringLiteral("CallNumber")), QStringLiteral("13800000001"));
}

TEST_F(PhoneDriverTest, DialStrings)
{
    // The first number belongs to a member marked not local, the second to a local member.
    // 13900000009 matches no member.
    AddMember(QStringLiteral("13800000001"), {}, 1);
    AddMember(QStringLiteral("13800000002"), {}, 0);
    struct Case {
        const char *name, *addZero, *ip, *outNumber, *addJin;
        QString number, expected;
    } cases[] = {
        {"not local", "1", "17951", "9", "0", QStringLiteral("13800000001"), QStringLiteral("917951013800000001")},
        {"local", "1", "17951", "9", "0", QStringLiteral("13800000002"), QStringLiteral("91795113800000002")},
        {"no member", "1", "17951", "", "1", QStringLiteral("13900000009"), QStringLiteral("1795113900000009#")},
        {"AddZero off", "0", "17951", "9", "0", QStringLiteral("13800000001"), QStringLiteral("913800000001")},
        {"a landline", "1", "17951", "", "0", QStringLiteral("075512345678"), QStringLiteral("075512345678")},
        {"a quote in the number", "1", "17951", "", "0", QStringLiteral("1380000000'"),
         QStringLiteral("179511380000000'")},
    };
    // The options are global, so each case sets all four of them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccOpt.Insert(QStringLiteral("AddZero"), QLatin1String(c.addZero));
        AccOpt.Insert(QStringLiteral("IP"), QLatin1String(c.ip));
        AccOpt.Insert(QStringLiteral("OutNumber"), QLatin1String(c.outNumber));
        AccOpt.Insert(QStringLiteral("AddJIN"), QLatin1String(c.addJin));
        // Trace of "not local": OutNumber 9, then IP 17951, then the trunk 0, then the number,
        // giving 917951013800000001. A local member gets no 0. A non-member gets the IP but no 0,
        // plus "#" when AddJIN is 1. With AddZero off, the IP is left out as well. A number
        // already starting with 0 is dialled unchanged, and a quote in the number passes through
        // the member lookup.
        EXPECT_EQ(MainPhone::GetDailNumber(c.number), c.expected);
    }
}

TEST_F(PhoneDriverTest, AnAnsweredCallIsRecordedAndStored)
{
    // The member is found through its landline, the number that rings, not through the mobile.
    AddMember(QStringLiteral("13811112222"), QStringLiteral("075588889999"));
    box->Ring(QStringLiteral("075588889999"));
    Settle();
    EXPECT_TRUE(On("bCallIn"));
    // A ring opens the toast and nothing else.
    EXPECT_EQ(seen, QStringList{QStringLiteral("toast")});
    // The handset goes up 2000 ms after the start, so the recording name carries second 02 of the
    // fixed clock.
    Advance(2000);
    Event(PhoneEvent::HandsetLifted);
    EXPECT_TRUE(On("bTalkBegin"));
    // Answering stops the ring timer, so the missed-call timeout cannot fire during the talk.
    EXPECT_FALSE(driver->RingTimerActive());
    // The call window and the toast get different values for the same message number, which the
    // two expectations keep apart.
    EXPECT_EQ(window.messages, QStringList{QStringLiteral("1024 1 1")});
    EXPECT_EQ(seen.last(), QStringLiteral("toast 1024 0 0"));
    // Element 0 is skipped. The record command takes the name built from the time of the lift,
    // followed by three fixed arguments.
    EXPECT_EQ(
        box->Calls().mid(1, 5),
        (QStringList{QStringLiteral("SendCmd 6"), QStringLiteral("PhoneStopPlay 0"), QStringLiteral("SendCmd 2"),
                     QStringLiteral("PhoneRecordFile 20261205100002.mp3 11025 1 0"), QStringLiteral("SendCmd 37")}));
    // The remark contains a quote, and REMARK below must come back unchanged.
    driver->KeepRemark(QStringLiteral("客户说'明天来'"));
    box->ClearJournal();
    // 9600 ms of talk is stored as CALLTIMELEN 10, rounded rather than cut, as RecordRules also
    // shows.
    Advance(9600);
    Event(PhoneEvent::HandsetDown);
    EXPECT_EQ(box->Calls(), (QStringList{QStringLiteral("SendCmd 9"), QStringLiteral("SendCmd 3"),
                                         QStringLiteral("PhoneStopRecord 1"), QStringLiteral("SendCmd 38")}));
    EXPECT_EQ(window.messages.mid(1), (QStringList{QStringLiteral("1024 0 0"), QStringLiteral("1025 0 0")}));
    // The record type, number, file, remark and the ID kept in NewCallID all describe the one
    // stored row.
    EXPECT_EQ(Last("CALLTYPE"), QStringLiteral("已接来电"));
    EXPECT_EQ(Last("CALLTIMELEN"), QStringLiteral("10"));
    EXPECT_EQ(Last("NUMBER"), QStringLiteral("075588889999"));
    EXPECT_EQ(Last("RECORDFILENAME"), QStringLiteral("20261205100002.mp3"));
    EXPECT_EQ(Last("REMARK"), QStringLiteral("客户说'明天来'"));
    EXPECT_EQ(Last("ID"), Param.GetString(QStringLiteral("NewCallID")));
    // The view resolves the member's name from the landline, and RECORD reads 1 for a row with a
    // file.
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from VIW_T_L_CALLRECORD")), QStringLiteral("王五"));
    EXPECT_EQ(Scalar(QStringLiteral("select RECORD from VIW_T_L_CALLRECORD")), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Record/20261205100002.mp3"))));
    EXPECT_FALSE(On("bCallIn"));
    // After the call has been stored, Hangup returns false.
    EXPECT_FALSE(driver->Hangup());
}

TEST_F(PhoneDriverTest, AMissedCallStoresTheRingingTimeWithoutMemberOrFile)
{
    box->Ring(QStringLiteral("13800000001"));
    Settle();
    // At 3000 ms another Ring event restarts the ring timeout. The timer is still active at 5999
    // ms after it and fires at 6000.
    Advance(3000);
    Event(PhoneEvent::Ring);
    Advance(5999);
    EXPECT_TRUE(driver->RingTimerActive());
    Advance(1);
    EXPECT_EQ(seen.last(), QStringLiteral("toast closed"));
    EXPECT_EQ(Last("CALLTYPE"), QStringLiteral("未接来电"));
    // The stored length is the whole ringing time: 3000 + 6000 ms = 9 s.
    EXPECT_EQ(Last("CALLTIMELEN"), QStringLiteral("9"));
    EXPECT_EQ(Last("isnull(T_L_CLIENT_ID,'-')"), QStringLiteral("-"));
    EXPECT_EQ(Last("isnull(RECORDFILENAME,'')"), QString());
    // A missed call makes no recording, so the Record folder is never created.
    EXPECT_FALSE(QDir(home.file(QStringLiteral("Record"))).exists());
}

TEST_F(PhoneDriverTest, ADialledMemberIsTalkingAfterSixSecondsAndMarked)
{
    const QString id = AddMember(QStringLiteral("13800000001"));
    // DailWait 300 delays the dial command to 800 ms after the request, 500 ms more than the wait.
    // With DailWait 0 the delay is 500 ms, as in the next test.
    AccOpt.Insert(QStringLiteral("DailWait"), QStringLiteral("300"));
    Dial(QStringLiteral("13800000001"), id);
    // The request alone journals command 0 and sets bCallOut. The number itself is not sent yet.
    EXPECT_EQ(box->Calls(), QStringList{QStringLiteral("SendCmd 0")});
    EXPECT_TRUE(On("bCallOut"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("toast")});
    // Dial overwrites CallNumber and CallClient, yet after the refusal they hold the first call's
    // values again.
    Dial(QStringLiteral("13999999999"), QStringLiteral("other"));   // the line is busy from the request on
    EXPECT_EQ(seen.last(), QStringLiteral("设备忙！"));
    EXPECT_EQ(Param.GetString(QStringLiteral("CallNumber")), QStringLiteral("13800000001"));
    EXPECT_EQ(Param.GetString(QStringLiteral("CallClient")), id);
    Advance(799);
    EXPECT_EQ(box->Calls().size(), 1);
    Advance(1);
    // The second field matches the dial string's length: 11 here, and 12 in the next test with the
    // "#".
    EXPECT_EQ(box->Calls().last(), QStringLiteral("SendCmd 14 11 13800000001"));
    Advance(5999);
    EXPECT_FALSE(On("bTalkBegin"));
    Advance(1);
    // Talk begins 6000 ms after the dial command, with no event from the box.
    EXPECT_TRUE(On("bTalkBegin"));
    Param.Insert(QStringLiteral("CallNumber"), QString());   // the call window closed
    Advance(4000);
    // The stored row keeps the number and client although CallNumber was cleared at 299.
    Event(PhoneEvent::HangUp);
    EXPECT_EQ(Last("CALLTYPE"), QStringLiteral("呼出通话"));
    EXPECT_EQ(Last("NUMBER"), QStringLiteral("13800000001"));
    EXPECT_EQ(Last("T_L_CLIENT_ID"), id);
    // 800 + 6000 + 4000 ms = 10800 ms from the request, rounded to 11.
    EXPECT_EQ(Last("CALLTIMELEN"), QStringLiteral("11"));   // from the dial request
    // A stored outgoing call to a member sets BLINK to 1 and fills LASTLINKTIME.
    EXPECT_EQ(Scalar(QStringLiteral("select BLINK from T_L_CLIENT where ID='%1'").arg(id)), QStringLiteral("1"));
    EXPECT_FALSE(Scalar(QStringLiteral("select LASTLINKTIME from T_L_CLIENT where ID='%1'").arg(id)).isEmpty());
}

TEST_F(PhoneDriverTest, TheFirstDialUsesTheDialRules)
{
    AccOpt.Insert(QStringLiteral("AddJIN"), QStringLiteral("1"));
    Dial(QStringLiteral("13800000001"));
    Advance(500);
    // With DailWait 0 the command goes out at 500 ms, and AddJIN adds "#" to the string sent to
    // the box.
    EXPECT_EQ(box->Calls().last(), QStringLiteral("SendCmd 14 12 13800000001#"));
}

TEST_F(PhoneDriverTest, AKeypadCallDropsTheOutsideDigit)
{
    AccOpt.Insert(QStringLiteral("OutNumber"), QStringLiteral("9"));
    // Lifting the handset while idle starts the dial timer that collects keypad digits.
    Event(PhoneEvent::HandsetLifted);
    EXPECT_TRUE(driver->DialTimerActive());
    // Keys 0 to 9 add their digit. Key 15 adds nothing to OutKey.
    for (const int key : {9, 1, 3, 8, 0, 0, 0, 0, 0, 0, 0, 1, 15})
        Event(PhoneEvent::Key, key);
    EXPECT_EQ(driver->OutKey(), QStringLiteral("913800000001"));
    // 6000 ms after the keys, the collected digits become an outgoing call whose CallNumber lacks
    // the OutNumber digit 9 but still has all eleven digits.
    Advance(6000);
    EXPECT_TRUE(On("bCallOut"));
    EXPECT_FALSE(On("bTalkBegin"));
    EXPECT_EQ(Param.GetString(QStringLiteral("CallNumber")), QStringLiteral("13800000001"));
    EXPECT_EQ(seen.last(), QStringLiteral("toast"));
    EXPECT_TRUE(box->Calls().contains(QStringLiteral("SendCmd 37")));
    Advance(3000);
    // HandsetDown2 ends a keypad call like a handset going down, and the row stores the number
    // without the 9.
    Event(PhoneEvent::HandsetDown2);
    EXPECT_EQ(Last("CALLTYPE"), QStringLiteral("呼出通话"));
    EXPECT_EQ(Last("NUMBER"), QStringLiteral("13800000001"));
}

TEST_F(PhoneDriverTest, HandsFreeKeepsTheCallWhenTheHandsetGoesDown)
{
    // Key 16 while idle does not set BMIANTI. Only during a call does it turn hands-free on.
    Event(PhoneEvent::Key, 16);   // 免提 with the handset down
    EXPECT_FALSE(On("BMIANTI"));
    box->Ring(QStringLiteral("13800000001"));
    Settle();
    Event(PhoneEvent::HandsetLifted2);
    Event(PhoneEvent::Key, 16);
    EXPECT_TRUE(On("BMIANTI"));
    // With BMIANTI set, the handset going down keeps bTalkBegin. Only HangUp ends the call and
    // stores its single row.
    Event(PhoneEvent::HandsetDown);
    EXPECT_TRUE(On("bTalkBegin"));
    Event(PhoneEvent::HangUp);
    EXPECT_FALSE(On("bTalkBegin"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 1);
}

TEST_F(PhoneDriverTest, BusyAbsentIdleAndTheHangUpCommand)
{
    // HangUp with no call in progress stores no row.
    Event(PhoneEvent::HangUp);   // idle: nothing stored
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 0);

    // A key press alone marks the line busy, so the next Dial shows the busy caption.
    Event(PhoneEvent::Key, 3);   // a key pressed: the line is busy
    Dial(QStringLiteral("13800000001"));
    EXPECT_EQ(seen.last(), QStringLiteral("设备忙！"));
    driver->ResetPhoneState();

    Event(PhoneEvent::Gone);
    box->ClearJournal();
    // With the device gone, Dial sends nothing to the box and shows the glyph turning off instead
    // of starting a call.
    Dial(QStringLiteral("13800000001"));
    EXPECT_EQ(seen.last(), QStringLiteral("glyph 0"));
    EXPECT_TRUE(box->Calls().isEmpty());
    Event(PhoneEvent::Present);

    box->Ring(QStringLiteral("13800000001"));
    Settle();
    Event(PhoneEvent::HandsetLifted);
    Advance(5000);
    // The box stops answering like a line, so the hang-up below runs with the box no longer
    // answering like one.
    box->SetAnswersLikeLine(false);
    box->ClearJournal();
    driver->HangUpCommand();
    // HangUpCommand journals command 1 and then 12. The 5000 ms of talk are stored as length 5,
    // and the incoming flag is cleared.
    EXPECT_EQ(box->Calls().mid(0, 2), (QStringList{QStringLiteral("SendCmd 1"), QStringLiteral("SendCmd 12")}));
    EXPECT_EQ(Last("CALLTYPE"), QStringLiteral("已接来电"));
    EXPECT_EQ(Last("CALLTIMELEN"), QStringLiteral("5"));
    EXPECT_FALSE(On("bCallIn"));
}

TEST_F(PhoneDriverTest, RecordRules)
{
    // PhoneCallTime 10: 9.4 s is too short, 9.6 s is stored as 10.
    AccOpt.Insert(QStringLiteral("PhoneCallTime"), QStringLiteral("10"));
    // With PhoneCallTime 10, a 9400 ms call rounds to 9 and is dropped, while 9600 ms rounds to 10
    // and is kept, so exactly one row exists.
    for (const int ms : {9400, 9600}) {
        box->Ring(QStringLiteral("13800000001"));
        Settle();
        Event(PhoneEvent::HandsetLifted);
        Advance(ms);
        Event(PhoneEvent::HandsetDown);
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD")), 1);
    EXPECT_EQ(Last("CALLTIMELEN"), QStringLiteral("10"));

    // Two calls beginning in one second keep both recordings.
    AccOpt.Insert(QStringLiteral("PhoneCallTime"), QStringLiteral("0"));
    // Two 100 ms calls begin within one second, yet they get different file names, so neither
    // recording overwrites the other.
    for (int call = 0; call < 2; ++call) {
        box->Ring(QStringLiteral("13800000001"));
        Settle();
        Event(PhoneEvent::HandsetLifted);
        Advance(100);
        Event(PhoneEvent::HandsetDown);
    }
    EXPECT_EQ(Count(QStringLiteral("select count(distinct RECORDFILENAME) from T_L_CALLRECORD where CALLTIMELEN=0")),
              2);

    // RecordType empty: the folder is made, nothing recorded.
    QDir(home.file(QStringLiteral("Record"))).removeRecursively();
    AccOpt.Insert(QStringLiteral("RecordType"), QString());
    box->ClearJournal();
    box->Ring(QStringLiteral("13800000001"));
    Settle();
    Event(PhoneEvent::HandsetLifted);
    EXPECT_TRUE(QDir(home.file(QStringLiteral("Record"))).exists());
    // Joining the journal lets one contains() check every entry for a record command.
    EXPECT_FALSE(box->Calls().join(QLatin1Char(' ')).contains(QStringLiteral("PhoneRecordFile")));
    Event(PhoneEvent::HandsetDown);
    // The call is still stored, with an empty file name.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CALLRECORD where isnull(RECORDFILENAME,'')=''")), 1);
}

TEST_F(PhoneDriverTest, PlayRecordOpensOnlyAPlainExistingRecording)
{
    QDir(home.path()).mkdir(QStringLiteral("Record"));
    QFile real(home.file(QStringLiteral("Record/20261205100000.mp3")));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.close();
    QFile outside(home.file(QStringLiteral("x.mp3")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // openUrl for file URLs goes to the Open slot of window, which records the URL instead of
    // launching a player.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &window, "Open");
    // These are a parent path, a sub-folder, a non-mp3 name and a missing file, each refused, and
    // finally a real recording.
    const QString names[] = {QStringLiteral("../x.mp3"), QStringLiteral("a/b.mp3"), QStringLiteral("x.wav"),
                             QStringLiteral("missing.mp3"), QStringLiteral("20261205100000.mp3")};
    int n = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString id = QStringLiteral("R%1").arg(++n);
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CALLRECORD(ID, RECORDFILENAME) values('%1', '%2')").arg(id, name));
        Param.Insert(QStringLiteral("RecordID"), id);
        // PlayRecord returns empty text for every name, so refusals are visible only in which URLs
        // reached the handler.
        EXPECT_TRUE(driver->PlayRecord().isEmpty());
    }
    // The handler is removed before the ASSERT below, which could otherwise return early and leave
    // it installed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(window.opened.size(), 1);
    // The only URL opened is the recording inside the Record folder.
    EXPECT_EQ(window.opened.first().toLocalFile(), real.fileName());
}
