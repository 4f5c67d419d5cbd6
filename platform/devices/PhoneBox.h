#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QTimer;

// The caller-ID phone box and its audio module, as the vendor's two
// libraries offer them. The box reports what happens on the line through the
// event sink given at InitWJUsb (event, key index for key events).
class PhoneBoxDevice {
public:
    using EventSink = std::function<void(int event, int keyIndex)>;
    using CallIdBuffer = std::array<char, 128>;

    virtual ~PhoneBoxDevice() = default;
    virtual void InitWJUsb(int mode, EventSink sink) = 0;
    virtual void EndWJUsb() = 0;
    virtual void SendCmd(int command, const QByteArray &data = {}) = 0;
    // Copies the caller-ID frame; its length, which the caller checks.
    virtual int ReadCallId(CallIdBuffer &buffer) = 0;

    virtual void InitPhoneAudModule() = 0;
    virtual void PhoneSetDeviceProp(const QString &deviceName) = 0;
    virtual void PhoneSetCurInputDevice(int device) = 0;
    virtual void PhoneSetCurOutputDevice(int device) = 0;
    virtual void SetPhoneVolume(int output, int input) = 0;
    // Starts recording into the file; the handle, errorCode set on failure.
    virtual int PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode) = 0;
    virtual void PhoneStopRecord(int handle) = 0;
    virtual void PhoneStopPlay(int handle) = 0;
};

// Box events and commands the driver relies on.
namespace PhoneEvent {
enum : int {
    Present = 1,
    Gone = 2,
    HandsetLifted = 5,
    HandsetDown = 6,
    LineTaken = 7,
    HangUp = 8,
    HandsetLifted2 = 9,
    HandsetDown2 = 10,
    Ring = 11,
    Key = 12,
    Key2 = 34,
    CallerId = 14,
};
}
namespace PhoneCommand {
enum : int {
    TakeLine = 0,
    HangUp = 1,
    HangUp2 = 12,
    Dial = 14,
    KeepAlive = 9,
    Appeared = 30,
    BeforeRecord = 6,
    BeforeRecord2 = 2,
    RecordStarted = 37,
    BeforeStopRecord = 3,
    RecordStopped = 38,
};
}

// No phone box: nothing answers and no event ever comes.
class NullPhoneBox : public PhoneBoxDevice {
public:
    void InitWJUsb(int, EventSink) override { }
    void EndWJUsb() override { }
    void SendCmd(int, const QByteArray &) override { }
    int ReadCallId(CallIdBuffer &) override { return 0; }
    void InitPhoneAudModule() override { }
    void PhoneSetDeviceProp(const QString &) override { }
    void PhoneSetCurInputDevice(int) override { }
    void PhoneSetCurOutputDevice(int) override { }
    void SetPhoneVolume(int, int) override { }
    int PhoneRecordFile(const QString &, int, int, int, int &errorCode) override;
    void PhoneStopRecord(int) override { }
    void PhoneStopPlay(int) override { }
};

// The simulated box: the folder PhoneBox of the program folder stands for
// the device, present only when the folder exists. Every library call is
// journalled with its time (in memory and appended to PhoneBox/journal).
// Tests inject events and the caller-ID frame; lines appended to
// PhoneBox/events do the same from outside ("<event> [key index]" or
// "callid <frame>", read every 200 ms once opened). Like a line it answers
// command 0 while ringing with event 7 and the hang-up commands 1 and 12
// with event 8. A recording is an MP3 file (11025 Hz mono as the driver
// asks) of a tone lasting the recorded time, ten minutes at most.
class SimulatedPhoneBox : public PhoneBoxDevice {
public:
    enum class Fault { None, NoBox, NoPresentEvent, RecordError, NoFile, BadFrameLength };
    static constexpr int kRecordError = 5;

    explicit SimulatedPhoneBox(QString folder = {});
    ~SimulatedPhoneBox() override;
    QString Folder() const;

    void InitWJUsb(int mode, EventSink sink) override;
    void EndWJUsb() override;
    void SendCmd(int command, const QByteArray &data = {}) override;
    int ReadCallId(CallIdBuffer &buffer) override;
    void InitPhoneAudModule() override;
    void PhoneSetDeviceProp(const QString &deviceName) override;
    void PhoneSetCurInputDevice(int device) override;
    void PhoneSetCurOutputDevice(int device) override;
    void SetPhoneVolume(int output, int input) override;
    int PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode) override;
    void PhoneStopRecord(int handle) override;
    void PhoneStopPlay(int handle) override;

    void InjectFault(Fault fault) { fault_ = fault; }
    // The clock of the journal and of the recordings; nullptr is the system's.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void SetAnswersLikeLine(bool on) { answersLikeLine_ = on; }
    // Reports the event as the box would.
    void Inject(int event, int keyIndex = 0);
    // A caller: the frame's first eight characters are the date and time,
    // then the number; event 14 follows.
    void Ring(const QString &number);
    void SetCallerFrame(const QByteArray &frame) { frame_ = frame; }
    // Reads the lines appended to PhoneBox/events since the last read.
    void ReadEventFile();
    bool IsOpen() const { return bool(sink_); }
    const QStringList &Journal() const { return journal_; }
    // The journal without times.
    QStringList Calls() const;
    void ClearJournal() { journal_.clear(); }

private:
    void Log(const QString &call);
    QDateTime Now() const;
    bool Present() const;

    QString folder_;
    Fault fault_ = Fault::None;
    std::function<QDateTime()> clock_;
    EventSink sink_;
    QTimer *eventPoll_ = nullptr;
    qint64 eventFileRead_ = 0;
    bool answersLikeLine_ = true;
    bool ringing_ = false;
    QByteArray frame_;
    QString recordFile_;
    QDateTime recordStart_;
    int recordHandle_ = 0;
    QStringList journal_;
};

// Writes a tone of the given length as an MP3 file (through LAME).
bool WriteToneMp3(const QString &fileName, int sampleRate, int channels, qint64 milliseconds);

// The process's phone box, by default the simulated one of the program
// folder (absent without its folder). Installing another replaces it.
PhoneBoxDevice &PhoneBox();
void InstallPhoneBox(std::unique_ptr<PhoneBoxDevice> device);
