/*
 * Keeps the current call's shared state in the global Param under fixed key names, so the phone
 * driver, the main window and the call windows all work on one set of values. CallFlagKey and
 * CallMomentKey map the enums to those keys. ResetCallState clears the call between calls.
 * RequestDial and RequestPlayRecord write their data first and then send a message on MainBus, so
 * the handler finds it already in Param.
 */
#include "core/shell/PhoneHandover.h"

#include "core/data/Globals.h"
#include "platform/base/Pkg.h"
#include "platform/ui/MessageBus.h"

namespace {

const QString kPhoneHandsetLifted = QStringLiteral("EVT_HAND_HOOK_ON");
const QString kPhoneKeyPressed = QStringLiteral("BKEYDOWN");
const QString kPhoneCallNumber = QStringLiteral("CallNumber");
const QString kPhoneCallClient = QStringLiteral("CallClient");
const QString kPhoneRecordToPlay = QStringLiteral("RecordID");
const QString kPhoneStoredCall = QStringLiteral("NewCallID");
const QString kPhoneAvailable = QStringLiteral("bIsAvailable");
const QString kPhoneDeviceOpen = QStringLiteral("bDeviceOpen");

// Each enumerator has its own key. The trailing empty return is reached only for a value outside
// the enum.
QString CallFlagKey(CallFlag flag)
{
    switch (flag) {
    case CallFlag::CallIn:
        return QStringLiteral("bCallIn");
    case CallFlag::CallOut:
        return QStringLiteral("bCallOut");
    case CallFlag::CallInStop:
        return QStringLiteral("bCallInStop");
    case CallFlag::TalkBegin:
        return QStringLiteral("bTalkBegin");
    case CallFlag::Record:
        return QStringLiteral("bRecord");
    case CallFlag::DialRules:
        return QStringLiteral("bDailNumber");
    case CallFlag::HandsFree:
        return QStringLiteral("BMIANTI");
    }
    return {};
}

QString CallMomentKey(CallMoment moment)
{
    switch (moment) {
    case CallMoment::CallIn:
        return QStringLiteral("CallInTime");
    case CallMoment::CallInStop:
        return QStringLiteral("CallInStopTime");
    case CallMoment::TalkBegin:
        return QStringLiteral("TalkBeginTime");
    case CallMoment::CallOut:
        return QStringLiteral("CallOutTime");
    case CallMoment::Hangup:
        return QStringLiteral("HangupTime");
    }
    return {};
}

}

bool CallFlagOn(CallFlag flag)
{
    return Param.GetBool(CallFlagKey(flag));
}

void SetCallFlag(CallFlag flag, bool on)
{
    Param.Insert(CallFlagKey(flag), on);
}

bool CallRunning()
{
    // Either direction counts: an incoming or an outgoing call.
    return CallFlagOn(CallFlag::CallIn) || CallFlagOn(CallFlag::CallOut);
}

QDateTime CallMomentOf(CallMoment moment)
{
    return Param.GetValue(CallMomentKey(moment)).toDateTime();
}

void StampCallMoment(CallMoment moment, const QDateTime &at)
{
    Param.Insert(CallMomentKey(moment), at);
}

void MarkHandsetLifted()
{
    Param.Insert(kPhoneHandsetLifted, 1);
}

bool HandsetLifted()
{
    // Only the integer 1 counts as lifted. ResetCallState writes 0, which reads as not lifted.
    return Param.GetInteger(kPhoneHandsetLifted) == 1;
}

void MarkKeyPressed()
{
    Param.Insert(kPhoneKeyPressed, 1);
}

bool KeyPressed()
{
    return Param.GetInteger(kPhoneKeyPressed) == 1;
}

void ResetCallState()
{
    // The five call flags are cleared. DialRules is set true, so the next dial request goes
    // through the dial-string rules.
    for (const CallFlag flag :
         {CallFlag::CallIn, CallFlag::CallOut, CallFlag::CallInStop, CallFlag::TalkBegin, CallFlag::Record})
        SetCallFlag(flag, false);
    SetCallFlag(CallFlag::DialRules, true);
    // Hands-free is stored as the integer 0, like the two marks, and is not written through
    // SetCallFlag.
    for (const QString &key : {kPhoneHandsetLifted, CallFlagKey(CallFlag::HandsFree), kPhoneKeyPressed})
        Param.Insert(key, 0);
    // The member is cleared here, but CallNumber is left as it was.
    Param.Insert(kPhoneCallClient, QString());
}

QString CallNumber()
{
    return Param.GetString(kPhoneCallNumber);
}

void SetCallNumber(const QString &number)
{
    Param.Insert(kPhoneCallNumber, number);
}

void DialRequest::ToParam(Pkg &param) const
{
    param.Insert(kPhoneCallNumber, number);
    // The member is written only when given, so a dial without one keeps the previous CallClient.
    if (client)
        param.Insert(kPhoneCallClient, *client);
}

DialRequest DialRequest::FromParam(const Pkg &param)
{
    // FromParam always fills client, even when CallClient is empty.
    return {param.GetString(kPhoneCallNumber), param.GetString(kPhoneCallClient)};
}

void RequestDial(const DialRequest &request)
{
    // The request is written before the message is sent, so the main window's handler reads the
    // new number.
    request.ToParam(Param);
    MainBus().send(WM_DIALNUMBER);
}

void RequestPlayRecord(const QString &recordId)
{
    // The ID is stored before WM_PLAYRECORD is sent, so RecordToPlay() in the handler returns it.
    Param.Insert(kPhoneRecordToPlay, recordId);
    MainBus().send(WM_PLAYRECORD);
}

QString RecordToPlay()
{
    return Param.GetString(kPhoneRecordToPlay);
}

void HandOverStoredCall(const QString &recordId)
{
    // The ID stays in NewCallID until another stored call overwrites it.
    Param.Insert(kPhoneStoredCall, recordId);
}

QString StoredCallId()
{
    return Param.GetString(kPhoneStoredCall);
}

int PhoneAvailability()
{
    return Param.GetInteger(kPhoneAvailable);
}

void SetPhoneAvailability(int flag)
{
    // A present box is written as the integer 1. Other values are stored as they are given.
    Param.Insert(kPhoneAvailable, flag);
}

// Read as the flag it was written: a missing key is false, never an error.
bool PhoneDeviceOpen()
{
    return Param.GetValue(kPhoneDeviceOpen).toBool();
}

void SetPhoneDeviceOpen(bool open)
{
    Param.Insert(kPhoneDeviceOpen, open);
}
