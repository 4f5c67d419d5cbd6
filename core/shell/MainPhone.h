#pragma once
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DBPkg;
class QTimer;

// What the phone driver asks of the windows around it. The defaults of
// DefaultPhoneWindows() act on the real toast; the main window adds the
// glyph and the hint toast.
struct PhoneWindows {
    std::function<void(bool available)> availableChanged;
    std::function<void()> showBusyHint;
    std::function<void()> openToast;
    std::function<void()> closeToast;
    std::function<void(int msg, int wParam, int lParam)> sendToToast;
};
PhoneWindows DefaultPhoneWindows();

// The call windows take the driver's messages through this invokable slot
// name: PhoneMessage(int msg, int wParam, int lParam).
inline constexpr char kPhoneMessageSlot[] = "PhoneMessage";

inline constexpr int kRecordSampleRate = 11025;

// The caller-ID box's driver of the main window: the events of the box, the
// state of the one current call (shared through PhoneHandover, but the
// call's own number, member, remark and end flag stay here), dialling,
// recording and the call record. Its timers run on TimerClockNow(): Poll() fires what is due.
class MainPhone : public QObject {
    Q_OBJECT
public:
    explicit MainPhone(PhoneWindows windows, QObject *parent = nullptr);
    ~MainPhone() override;

    // The post-login start-up has run (the main window's bShow).
    void SetStarted(bool started) { started_ = started; }
    void DeviceOpen();
    void DeviceClose();
    void OnEvent(int event, int keyIndex);
    void OutCall();
    // Opens the recording of RecordToPlay() with the desktop's player; the
    // text to show when the player could not be started, else empty.
    QString PlayRecord();
    void SetCallWindow(QObject *window);
    // The main window's hang-up command: commands 1 and 12, the running
    // call ended as a hang-up ends it, then the state reset.
    void HangUpCommand();
    void ResetPhoneState();
    void Dev_OnAvailableChanged(int flag);
    // Runs the timers that are due on the clock.
    void Poll();

    bool Hangup() const { return hangup_; }
    // A remark of the call window that closes before the record is stored.
    void KeepRemark(const QString &remark) { remark_ = remark; }
    QString OutKey() const { return outKey_; }
    bool RingTimerActive() const { return ringDue_.isValid(); }
    bool DialTimerActive() const { return dialDue_.isValid(); }
    bool KeepAliveActive() const { return keepAliveDue_.isValid(); }

    // The dial string for a number by the account options and, for an
    // 11-digit mobile number with AddZero 1, the member's NOTLOCAL.
    static QString GetDailNumber(const QString &number);
    // The caller's number in a caller-ID frame of the given length; empty
    // for a length outside 0-128.
    static QString CallerNumber(const QByteArray &frame, int length);

private:
    void PickUp();
    void KeyDown(int keyIndex);
    void Ph_OnCallIn(const QString &number);
    void Ph_OnCallInStop();
    void Ph_OnHangup();
    void Tk_OnTalkBegin();
    void DailNumber_TXJ(const QString &dialString);
    void StartRecord();
    void StopRecord();
    void MakePhoneData();
    void SendToCallWindow(int msg, int wParam, int lParam);
    void SendCmd(int command, const QByteArray &data = {});

    PhoneWindows windows_;
    bool started_ = false;
    bool hangup_ = false;
    QString callNumber_, callClient_, remark_, recordFile_, outKey_;
    QByteArray pendingDial_;
    QDateTime keepAliveDue_, ringDue_, dialDue_, dialPauseDue_;
    QPointer<QObject> callWindow_;
    int playhand = 0;
    int playerrorcode = 0;
    QTimer *poll_ = nullptr;
    std::unique_ptr<DBPkg> pCall;
};

// The main window's driver while it exists, else nullptr.
MainPhone *PhoneDriver();
