/*
 * Drives a USB phone box: it opens and closes the device, turns the events the box reports into
 * call state, dials, records calls to mp3 files and stores one T_L_CALLRECORD row per finished
 * call. DeviceOpen starts a 100 ms poll timer, and Poll fires the deadlines that OnEvent, PickUp,
 * OutCall and DailNumber_TXJ arm as QDateTime values, where an invalid value means unarmed. The
 * call's flags, moments and number are shared through helpers such as SetCallFlag and
 * StampCallMoment, and windows get the calls through the PhoneWindows callbacks and the call
 * window's phone-message slot. When a call is hung up or missed, MakePhoneData saves the record
 * and ResetPhoneState clears the call for the next one.
 */
#include "core/shell/MainPhone.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/shell/Forms.h"
#include "core/shell/MainTimers.h"
#include "core/shell/PhoneHandover.h"
#include "core/shell/ShellHandover.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/devices/PhoneBox.h"
#include "platform/ui/MessageBus.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace {

// Deadlines are checked only on each poll, so any of them can fire up to about one poll period
// late.
constexpr int kPollMs = 100;
constexpr int kKeepAliveMs = 4000;
constexpr int kRingTimeOutMs = 6000;
constexpr int kDialTimeOutMs = 6000;
constexpr int kDialPauseMs = 500;
// The first eight characters of a caller-id frame are skipped; the rest is taken as the number.
constexpr int kFrameDateChars = 8;
// Sent after a call record is stored and its id has been handed over.
constexpr int WM_CALLRECORDSTORED = 1025;   // to the call window
constexpr int kOutputVolume = 45874;   // 70 per cent of 65535
constexpr int kInputVolume = 16383;   // 25 per cent
const QString kToastClass = QStringLiteral("TfrmF_CallHint");
const QString kAllCalls = QStringLiteral("所有通话录音");
const QString kOutgoingCalls = QStringLiteral("所有去电录音");
const QString kIncomingCalls = QStringLiteral("所有来电录音");

// The most recently constructed MainPhone. Only that instance's destructor clears it.
MainPhone *currentDriver = nullptr;

// Indexed by the key index from the box. value() gives an empty name for an index outside the
// list, which KeyDown then ignores.
const QStringList kKeyNames = {
    QStringLiteral("0"),    QStringLiteral("1"),      QStringLiteral("2"),        QStringLiteral("3"),
    QStringLiteral("4"),    QStringLiteral("5"),      QStringLiteral("6"),        QStringLiteral("7"),
    QStringLiteral("8"),    QStringLiteral("9"),      QStringLiteral(" *号"),     QStringLiteral(" #号"),
    QStringLiteral(" p"),   QStringLiteral("上翻"),   QStringLiteral("下翻"),     QStringLiteral("重拨"),
    QStringLiteral("免提"), QStringLiteral("删除/R"), QStringLiteral("拨出记录"), QStringLiteral("闪断"),
    QStringLiteral("暂停"), QStringLiteral("VOIP"),   QStringLiteral("录音"),     QStringLiteral("未接来电"),
    QStringLiteral("回拨"), QStringLiteral("亮度"),   QStringLiteral("M1"),       QStringLiteral("M2"),
    QStringLiteral("M3"),   QStringLiteral("M4"),     QStringLiteral("M5"),       QStringLiteral("M6"),
    QStringLiteral("M7"),   QStringLiteral("M8"),     QStringLiteral("M9"),       QStringLiteral("M10"),
    QStringLiteral("MUTE"), QStringLiteral("VOL"),    QStringLiteral("设置"),     QStringLiteral("铃声"),
    QStringLiteral("*"),    QStringLiteral("#"),      QStringLiteral("A"),        QStringLiteral("B"),
    QStringLiteral("C"),    QStringLiteral("D"),      QStringLiteral("P"),        QStringLiteral("无效按键")};

QString OptionText(const char *key)
{
    return AccOpt.GetString(QLatin1String(key)).trimmed();
}

QDateTime Now()
{
    // The same clock the timers use, so every deadline and call moment is compared on one time
    // base.
    return TimerClockNow();
}

QWidget *OpenToast()
{
    // Only a visible top-level window whose class name is TfrmF_CallHint is found, so a hidden
    // toast counts as closed.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && QString::fromLatin1(window->metaObject()->className()) == kToastClass)
            return window;
    }
    return nullptr;
}

QString RecordFolder()
{
    return ProgramPath(QStringLiteral("Record"));
}

// A name that no earlier recording holds: calls starting in one second
// would otherwise share a file.
QString FreeRecordName(const QDateTime &start)
{
    // The names tried in turn are stem.mp3, stem-1.mp3, stem-2.mp3 and so on, until one does not
    // yet exist in the Record folder.
    const QString stem = start.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString name = stem + QStringLiteral(".mp3");
    for (int n = 1; QFileInfo::exists(RecordFolder() + QLatin1Char('/') + name); ++n)
        name = stem + QStringLiteral("-%1.mp3").arg(n);
    return name;
}

// Only a plain file name of a recording is handed to the desktop.
bool IsPlainRecordName(const QString &name)
{
    // A name with a slash, a backslash or a leading dot is refused, and so is one that does not
    // end in .mp3 (case ignored).
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive);
}

QString StripTrunkZero(const QString &number)
{
    // Only a 12-character number starting with "01" loses its zero: "013812345678" becomes
    // "13812345678", and other lengths stay unchanged.
    return number.size() == 12 && number.startsWith(QStringLiteral("01")) ? number.mid(1) : number;
}

}

// Availability changes and the busy hint do nothing by default. The toast callbacks raise, open,
// close or message the TfrmF_CallHint window, and openToast opens a new one modelessly only when
// none is visible.
PhoneWindows DefaultPhoneWindows()
{
    PhoneWindows windows;
    windows.availableChanged = [](bool) {};
    windows.showBusyHint = [] {};
    windows.openToast = [] {
        if (QWidget *toast = OpenToast())
            toast->raise();
        else
            ShowMDIForm(kToastClass, false);
    };
    windows.closeToast = [] {
        if (QWidget *toast = OpenToast())
            toast->close();
    };
    windows.sendToToast = [](int msg, int wParam, int lParam) {
        if (QWidget *toast = OpenToast())
            QMetaObject::invokeMethod(toast, kPhoneMessageSlot, Qt::DirectConnection, Q_ARG(int, msg),
                                      Q_ARG(int, wParam), Q_ARG(int, lParam));
    };
    return windows;
}

MainPhone *PhoneDriver()
{
    return currentDriver;
}

// The poll timer is owned by this object and starts only in DeviceOpen. pCall works on MainConn
// and is used only to save call records.
MainPhone::MainPhone(PhoneWindows windows, QObject *parent)
    : QObject(parent), windows_(std::move(windows)), poll_(new QTimer(this)), pCall(std::make_unique<DBPkg>(this))
{
    pCall->SetConn(MainConn);
    connect(poll_, &QTimer::timeout, this, &MainPhone::Poll);
    currentDriver = this;
}

MainPhone::~MainPhone()
{
    if (currentDriver == this)
        currentDriver = nullptr;
}

void MainPhone::SendCmd(int command, const QByteArray &data)
{
    PhoneBox().SendCmd(command, data);
}

void MainPhone::DeviceOpen()
{
    // Call state is cleared before the box starts reporting, so no earlier call leaks into the
    // first event.
    ResetPhoneState();
    PhoneBoxDevice &box = PhoneBox();
    // Box events are not handled inside this callback; each is posted as WM_USBCOMMAND with its
    // event and key index onto the main bus.
    box.InitWJUsb(0, [](int event, int keyIndex) { MainBus().post(WM_USBCOMMAND, event, keyIndex); });
    box.InitPhoneAudModule();
    box.PhoneSetDeviceProp(QStringLiteral("HOLTEK USB PHONE"));
    box.PhoneSetCurInputDevice(0);
    box.PhoneSetCurOutputDevice(0);
    box.SetPhoneVolume(kOutputVolume, kInputVolume);
    poll_->start(kPollMs);
}

void MainPhone::DeviceClose()
{
    // The timer is stopped first, so no deadline fires against a closed box.
    poll_->stop();
    PhoneBox().EndWJUsb();
}

void MainPhone::Dev_OnAvailableChanged(int flag)
{
    // The availability is always stored, but windows hear of the change only once started_ is set.
    SetPhoneAvailability(flag);
    if (started_)
        windows_.availableChanged(flag == 1);
}

void MainPhone::ResetPhoneState()
{
    // The keep-alive, ring and dial deadlines are not touched here, so keep-alives go on across
    // calls.
    ResetCallState();
    hangup_ = false;
    // The call window is forgotten with each call, so it must be set again through SetCallWindow
    // before it gets the next one.
    callWindow_ = nullptr;
    outKey_.clear();
    callNumber_.clear();
    callClient_.clear();
    remark_.clear();
    recordFile_.clear();
    dialPauseDue_ = {};
}

void MainPhone::SetCallWindow(QObject *window)
{
    callWindow_ = window;
}

void MainPhone::SendToCallWindow(int msg, int wParam, int lParam)
{
    if (callWindow_)
        QMetaObject::invokeMethod(callWindow_, kPhoneMessageSlot, Qt::DirectConnection, Q_ARG(int, msg),
                                  Q_ARG(int, wParam), Q_ARG(int, lParam));
}

QString MainPhone::CallerNumber(const QByteArray &frame, int length)
{
    // A length outside zero to the buffer size gives no number. A length under eight also gives an
    // empty number through mid, which OnEvent ignores. For example, a length of 19 gives 11
    // characters.
    if (length < 0 || length > int(PhoneBoxDevice::CallIdBuffer().size()))
        return {};
    return QString::fromLatin1(frame.left(length).mid(kFrameDateChars));
}

void MainPhone::OnEvent(int event, int keyIndex)
{
    switch (event) {
    case PhoneEvent::Present:
        // Presence arms the keep-alive four seconds ahead and tells the box it was seen at once.
        // Gone disarms it.
        keepAliveDue_ = Now().addMSecs(kKeepAliveMs);
        SendCmd(PhoneCommand::KeepAlive);
        SendCmd(PhoneCommand::Appeared);
        Dev_OnAvailableChanged(1);
        break;
    case PhoneEvent::Gone:
        keepAliveDue_ = {};
        Dev_OnAvailableChanged(0);
        break;
    case PhoneEvent::HandsetLifted:
    case PhoneEvent::HandsetLifted2:
        MarkHandsetLifted();
        PickUp();
        break;
    case PhoneEvent::LineTaken:
        PickUp();
        break;
    case PhoneEvent::HandsetDown:
    case PhoneEvent::HandsetDown2:
        // With hands-free on, putting the handset down does not end the call.
        if (!CallFlagOn(CallFlag::HandsFree))
            Ph_OnHangup();
        break;
    case PhoneEvent::HangUp:
        Ph_OnHangup();
        break;
    case PhoneEvent::Ring:
        // Each ring pushes the deadline six seconds further. Once no ring has come for six
        // seconds, Poll treats the incoming call as missed.
        ringDue_ = Now().addMSecs(kRingTimeOutMs);
        break;
    case PhoneEvent::Key:
    case PhoneEvent::Key2:
        KeyDown(keyIndex);
        break;
    case PhoneEvent::CallerId: {
        PhoneBoxDevice::CallIdBuffer buffer{};
        const int length = PhoneBox().ReadCallId(buffer);
        const QString number = CallerNumber(QByteArray(buffer.data(), int(buffer.size())), length);
        if (!number.isEmpty())
            Ph_OnCallIn(number);
        break;
    }
    default:
        break;
    }
}

void MainPhone::Poll()
{
    const QDateTime now = Now();
    // The keep-alive re-arms itself, and the other deadlines are one-shot. A fired dial pause
    // sends the digits and arms the dial deadline, and six seconds later Tk_OnTalkBegin takes the
    // outgoing call as talking.
    if (keepAliveDue_.isValid() && now >= keepAliveDue_) {
        keepAliveDue_ = now.addMSecs(kKeepAliveMs);
        SendCmd(PhoneCommand::KeepAlive);
    }
    if (dialPauseDue_.isValid() && now >= dialPauseDue_) {
        dialPauseDue_ = {};
        SendCmd(PhoneCommand::Dial, pendingDial_);
        dialDue_ = now.addMSecs(kDialTimeOutMs);
    }
    if (ringDue_.isValid() && now >= ringDue_) {
        ringDue_ = {};
        Ph_OnCallInStop();
    }
    if (dialDue_.isValid() && now >= dialDue_) {
        dialDue_ = {};
        Tk_OnTalkBegin();
    }
}

void MainPhone::PickUp()
{
    const bool callIn = CallFlagOn(CallFlag::CallIn);
    // Lifting the handset with no call arms the dial deadline. When it passes, Tk_OnTalkBegin
    // reads the digits keyed so far as a hand-dialled outgoing call.
    if (!CallFlagOn(CallFlag::CallOut) && !callIn)
        dialDue_ = Now().addMSecs(kDialTimeOutMs);
    // An incoming call that is not yet talking starts talking at once, and its ring deadline is
    // dropped so it is not also counted as missed.
    if (callIn && !CallFlagOn(CallFlag::TalkBegin)) {
        ringDue_ = {};
        Tk_OnTalkBegin();
    }
}

void MainPhone::KeyDown(int keyIndex)
{
    // Any key press is marked, which makes OutCall report the device as busy.
    MarkKeyPressed();
    const QString name = kKeyNames.value(keyIndex);
    // Only single-digit names are collected. Hands-free toggles only while the handset is lifted,
    // and every other key is ignored.
    if (name.size() == 1 && name.at(0).isDigit())
        outKey_ += name;
    else if (name == QStringLiteral("免提") && HandsetLifted())
        SetCallFlag(CallFlag::HandsFree, !CallFlagOn(CallFlag::HandsFree));
}

void MainPhone::Ph_OnCallIn(const QString &number)
{
    // Ignored before started_ is set, while an incoming call is already flagged, or for a number
    // of four characters or fewer.
    if (!started_ || CallFlagOn(CallFlag::CallIn) || number.size() <= 4)
        return;
    callNumber_ = StripTrunkZero(number);
    SetCallFlag(CallFlag::CallIn, true);
    StampCallMoment(CallMoment::CallIn, Now());
    SetCallNumber(callNumber_);
    windows_.openToast();
}

void MainPhone::Ph_OnCallInStop()
{
    // Runs once per incoming call and only while it is ringing. The missed call is stored at once.
    if (!started_ || !CallFlagOn(CallFlag::CallIn) || CallFlagOn(CallFlag::CallInStop))
        return;
    SetCallFlag(CallFlag::CallInStop, true);
    StampCallMoment(CallMoment::CallInStop, Now());
    windows_.closeToast();
    SendToCallWindow(WM_SETCALLWINDOW, 0, 0);
    MakePhoneData();
}

void MainPhone::Ph_OnHangup()
{
    if (!started_)
        return;
    // hangup_ lets MakePhoneData store an answered or outgoing call.
    hangup_ = true;
    StampCallMoment(CallMoment::Hangup, Now());
    SendToCallWindow(WM_SETCALLWINDOW, 0, 0);
    windows_.closeToast();
    StopRecord();
    MakePhoneData();
}

void MainPhone::HangUpCommand()
{
    SendCmd(PhoneCommand::HangUp);
    SendCmd(PhoneCommand::HangUp2);
    // Only a running call is stored. The state is cleared in every case.
    if (CallRunning())
        Ph_OnHangup();
    ResetPhoneState();
}

void MainPhone::Tk_OnTalkBegin()
{
    if (!started_ || CallFlagOn(CallFlag::TalkBegin))
        return;
    // For a running call, talking begins and recording starts. Otherwise this is the dial deadline
    // of a lifted handset.
    if (CallRunning()) {
        SetCallFlag(CallFlag::TalkBegin, true);
        StampCallMoment(CallMoment::TalkBegin, Now());
        StartRecord();
        windows_.sendToToast(WM_SETCALLWINDOW, 0, 0);
        SendToCallWindow(WM_SETCALLWINDOW, 1, 1);
        return;
    }
    // Two keyed digits or fewer are taken as no call.
    if (outKey_.size() <= 2)
        return;
    QString number = outKey_;
    const QString outside = OptionText("OutNumber");
    // The outside-line prefix is removed only when OutNumber is a single character equal to the
    // first digit. For example, OutNumber "9" and keys "9013812345678" give "013812345678", and
    // then "13812345678".
    if (!outside.isEmpty() && outside == number.left(1))
        number.remove(0, 1);
    callNumber_ = StripTrunkZero(number);
    SetCallNumber(callNumber_);
    SetCallFlag(CallFlag::CallOut, true);
    StampCallMoment(CallMoment::CallOut, Now());
    StartRecord();
    windows_.openToast();
}

void MainPhone::OutCall()
{
    const DialRequest request = DialRequest::FromParam(Param);
    const QString &number = request.number;
    // A number of two characters or fewer is ignored. An unavailable device just reports its
    // availability again.
    if (!started_ || number.size() <= 2)
        return;
    if (PhoneAvailability() != 1) {
        Dev_OnAvailableChanged(PhoneAvailability());
        return;
    }
    if (CallRunning() || KeyPressed()) {
        // The request must not take over the running call's number and member.
        DialRequest{callNumber_, callClient_}.ToParam(Param);
        SetHintToastText(QStringLiteral("设备忙！"));
        windows_.showBusyHint();
        return;
    }
    // Drops a dial deadline armed by lifting the handset, so the keyed digits are not dialled as a
    // second call.
    dialDue_ = {};
    const QString dialString = CallFlagOn(CallFlag::DialRules) ? GetDailNumber(number)
                                                               : OptionText("OutNumber") + number;
    // The call keeps the undecorated number. Only the dial string carries prefixes.
    callNumber_ = number;
    callClient_ = request.client.value_or(QString());
    DailNumber_TXJ(dialString);
    SetCallFlag(CallFlag::CallOut, true);
    StampCallMoment(CallMoment::CallOut, Now());
    windows_.openToast();
}

void MainPhone::DailNumber_TXJ(const QString &dialString)
{
    // An empty or blank dial string takes no line.
    if (dialString.trimmed().isEmpty())
        return;
    SendCmd(PhoneCommand::TakeLine);
    // The box needs the line before the digits: a pause, not a sleep.
    pendingDial_ = dialString.toLatin1();
    // A negative DailWait counts as zero. For example, DailWait 300 sends the digits 800 ms after
    // the line is taken.
    dialPauseDue_ = Now().addMSecs(kDialPauseMs + std::max(0, AccOpt.GetInteger(QStringLiteral("DailWait"))));
}

QString MainPhone::GetDailNumber(const QString &number)
{
    QString dial = number;
    const QString ip = OptionText("IP");
    // The IP prefix, and the zero for a member marked NOTLOCAL, apply only to an 11-digit number
    // starting with 1 when AddZero is "1" and the member query succeeds. With IP P and OutNumber
    // O, a non-local member's number N is dialled as O P 0 N, with # appended when AddJIN is "1".
    if (OptionText("AddZero") == QStringLiteral("1") && number.size() == 11 && number.startsWith(QLatin1Char('1'))) {
        QString error;
        const QString sql = QStringLiteral("select NOTLOCAL from T_L_CLIENT where MOBILE=") + QuotedStr(number)
                            + QStringLiteral(" or PHONE=") + QuotedStr(number);
        if (WorkDB->DBSQL(sql, error)) {
            DataSet &rows = *WorkDB->GetDS();
            const bool notLocal = !rows.IsEmpty() && rows.FieldByName(QStringLiteral("NOTLOCAL")).AsInteger() == 1;
            dial = ip + (notLocal ? QStringLiteral("0") : QString()) + dial;
        }
    }
    dial = OptionText("OutNumber") + dial;
    if (OptionText("AddJIN") == QStringLiteral("1"))
        dial += QLatin1Char('#');
    return dial;
}

void MainPhone::StartRecord()
{
    // Nothing is recorded unless MustRecord is "1". RecordType must match one of the three texts
    // for the call's direction.
    if (OptionText("MustRecord") != QStringLiteral("1"))
        return;
    QDir().mkpath(RecordFolder());
    const QString type = OptionText("RecordType");
    QDateTime start;
    if (CallFlagOn(CallFlag::TalkBegin) && CallFlagOn(CallFlag::CallIn)) {
        if (type != kAllCalls && type != kIncomingCalls)
            return;
        // The file is named from the moment the call started in its direction, so the name follows
        // the call and not the moment recording began.
        start = CallMomentOf(CallMoment::TalkBegin);
    } else if (CallFlagOn(CallFlag::CallOut)) {
        if (type != kAllCalls && type != kOutgoingCalls)
            return;
        start = CallMomentOf(CallMoment::CallOut);
    } else {
        return;
    }
    recordFile_ = FreeRecordName(start);
    SetCallFlag(CallFlag::Record, true);
    SendCmd(PhoneCommand::BeforeRecord);
    // Playback on the same handle is stopped before a recording opens, and the handle
    // PhoneRecordFile returns replaces it.
    PhoneBox().PhoneStopPlay(playhand);
    SendCmd(PhoneCommand::BeforeRecord2);
    playhand = PhoneBox().PhoneRecordFile(RecordFolder() + QLatin1Char('/') + recordFile_, kRecordSampleRate, 1, 0,
                                          playerrorcode);
    SendCmd(PhoneCommand::RecordStarted);
}

void MainPhone::StopRecord()
{
    // Only a call whose recording started is stopped.
    if (!CallFlagOn(CallFlag::Record))
        return;
    SendCmd(PhoneCommand::BeforeStopRecord);
    PhoneBox().PhoneStopRecord(playhand);
    SendCmd(PhoneCommand::RecordStopped);
}

void MainPhone::MakePhoneData()
{
    const bool callIn = CallFlagOn(CallFlag::CallIn);
    const bool talked = CallFlagOn(CallFlag::TalkBegin);
    struct Kind {
        QString type;
        CallMoment begin, end;
    };
    Kind kind{{}, CallMoment::CallIn, CallMoment::Hangup};
    // A missed call runs from call-in to ring stop, an answered call from talk begin to hang-up,
    // and an outgoing call from call-out to hang-up. Any other state stores nothing, for example
    // an incoming call hung up before talking.
    if (callIn && CallFlagOn(CallFlag::CallInStop))
        kind = {QStringLiteral("未接来电"), CallMoment::CallIn, CallMoment::CallInStop};
    else if (callIn && talked && hangup_)
        kind = {QStringLiteral("已接来电"), CallMoment::TalkBegin, CallMoment::Hangup};
    else if (!callIn && CallFlagOn(CallFlag::CallOut) && hangup_)
        kind = {QStringLiteral("呼出通话"), CallMoment::CallOut, CallMoment::Hangup};
    if (!kind.type.isEmpty()) {
        const QDateTime begin = CallMomentOf(kind.begin);
        const QDateTime end = CallMomentOf(kind.end);
        const auto length = qint64(std::nearbyint(double(begin.msecsTo(end)) / 1000.0));   // halves to even
        // Calls shorter than PhoneCallTime seconds are not stored. For example, 2500 ms rounds to
        // 2 and 3500 ms to 4.
        if (length >= AccOpt.GetInteger(QStringLiteral("PhoneCallTime"))) {
            const bool missed = kind.type == QStringLiteral("未接来电");
            const QString id = NewRecordId();
            QString error;
            // The always-false condition gives an empty result with the table's columns, onto
            // which one row is appended.
            bool saved = pCall->DBSQL(QStringLiteral("select * from T_L_CALLRECORD where 1=2"), error);
            if (saved) {
                DataSet &row = *pCall->GetDS();
                row.Append();
                const auto set = [&row](const char *field, const QVariant &value) {
                    row.FieldByName(QLatin1String(field)).SetValue(value);
                };
                set("ID", id);
                set("NUMBER", callNumber_);
                set("BEGINDATE", begin);
                set("ENDDATE", end);
                // A missed call stores no member. The recording name is stored only if the column
                // exists and the file is on disk.
                if (!missed)
                    set("T_L_CLIENT_ID", callClient_);
                set("T_L_SHOP_ID", AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")));
                set("CALLTIMELEN", length);
                if (!missed && !recordFile_.isEmpty() && row.FindField(QStringLiteral("RECORDFILENAME")) >= 0
                    && QFileInfo::exists(RecordFolder() + QLatin1Char('/') + recordFile_))
                    set("RECORDFILENAME", recordFile_);
                set("CREATEUSER", CurrentOperatorId());
                set("CALLTYPE", kind.type);
                if (!remark_.trimmed().isEmpty())
                    set("REMARK", remark_);
                row.Post();
                saved = pCall->SaveData(QStringLiteral("T_L_CALLRECORD"), QStringLiteral("ID"), error);
            }
            if (!saved) {
                LogDataError(QStringLiteral("通话记录保存失败：") + error);
            } else {
                // The stored id is handed over before the message, so the call window can read it
                // when the message arrives.
                if (callWindow_) {
                    HandOverStoredCall(id);
                    SendToCallWindow(WM_CALLRECORDSTORED, 0, 0);
                }
                // The member who was called or who called is flagged and stamped with the time. A
                // failure is only logged.
                if (!callClient_.isEmpty()
                    && !WorkDB->doSQL(QStringLiteral("update T_L_CLIENT set BLINK=1,LASTLINKTIME=getdate() where ID=")
                                          + QuotedStr(callClient_),
                                      error))
                    LogDataError(error);
            }
        }
    }
    // The state is cleared whether or not anything was stored.
    ResetPhoneState();
}

QString MainPhone::PlayRecord()
{
    // Only a failure to open the file returns a message. Every other miss returns an empty string
    // with no error.
    const QString recordId = RecordToPlay();
    if (recordId.isEmpty())
        return {};
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select RECORDFILENAME from T_L_CALLRECORD where ID=") + QuotedStr(recordId),
                       error)
        || WorkDB->GetDS()->IsEmpty())
        return {};
    const QString name = WorkDB->GetDS()->FieldByName(QStringLiteral("RECORDFILENAME")).AsString().trimmed();
    const QString path = RecordFolder() + QLatin1Char('/') + name;
    if (!IsPlainRecordName(name) || !QFileInfo(path).isFile())
        return {};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return QStringLiteral("无法播放录音文件：") + path;
    return {};
}
