#pragma once
#include <QDateTime>
#include <QString>

#include <optional>

class Pkg;

// The phone box's state that the main window's driver (MainPhone), the main
// window and the call windows share in Param, and what the windows hand the
// driver with their messages.

// The flags of the one current call.
enum class CallFlag {
    CallIn,   // bCallIn
    CallOut,   // bCallOut
    CallInStop,   // bCallInStop: the incoming call rang out unanswered
    TalkBegin,   // bTalkBegin
    Record,   // bRecord: a recording runs
    DialRules,   // bDailNumber: a dial request goes through the dial-string rules
    HandsFree,   // BMIANTI
};
bool CallFlagOn(CallFlag flag);
void SetCallFlag(CallFlag flag, bool on);
// An incoming or outgoing call is in progress.
bool CallRunning();

// The moments of the call.
enum class CallMoment {
    CallIn,   // CallInTime
    CallInStop,   // CallInStopTime
    TalkBegin,   // TalkBeginTime
    CallOut,   // CallOutTime
    Hangup,   // HangupTime
};
QDateTime CallMomentOf(CallMoment moment);
void StampCallMoment(CallMoment moment, const QDateTime &at);

// The marks of the box's handset and keypad during the call, kept as the
// integer 1: EVT_HAND_HOOK_ON and BKEYDOWN.
void MarkHandsetLifted();
bool HandsetLifted();
void MarkKeyPressed();
bool KeyPressed();

// Every flag false but DialRules true, the marks and hands-free 0, and no
// member (CallClient) for the next call.
void ResetCallState();

// The other party's number (CallNumber).
QString CallNumber();
void SetCallNumber(const QString &number);

// A number for the driver to dial (message WM_DIALNUMBER) and, dialled from
// a member, the member's ID; the member is left as it was when not given.
struct DialRequest {
    QString number;   // CallNumber
    std::optional<QString> client = std::nullopt;   // CallClient
    void ToParam(Pkg &param) const;
    static DialRequest FromParam(const Pkg &param);
};
// Hands the request to the main window, which dials before this returns.
void RequestDial(const DialRequest &request);

// The call record whose recording the main window plays (RecordID, message
// WM_PLAYRECORD).
void RequestPlayRecord(const QString &recordId);
QString RecordToPlay();

// The ID of the call record the driver just stored (NewCallID), for the
// call window's remark.
void HandOverStoredCall(const QString &recordId);
QString StoredCallId();

// Whether the box is present (bIsAvailable, the integer 1 while it is).
int PhoneAvailability();
void SetPhoneAvailability(int flag);

// Whether a main window opened the box (bDeviceOpen).
bool PhoneDeviceOpen();
void SetPhoneDeviceOpen(bool open);
