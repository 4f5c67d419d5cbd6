// The shell's hand-over types keep the Param texts that the other windows
// read, and write only what they are given.
#include "core/data/Globals.h"
#include "core/shell/PhoneHandover.h"
#include "core/shell/SmsHandover.h"
#include "platform/base/Pkg.h"

#include <gtest/gtest.h>

// Works on the global Param, as the other windows do, so each flag and time must land under the
// exact key listed.
TEST(PhoneHandover, TheCallStateKeepsItsTexts)
{
    // Keys are kept in the spelling and letter case their readers use, such as bDailNumber and
    // BMIANTI.
    const std::pair<CallFlag, const char *> flags[] = {
        {CallFlag::CallIn, "bCallIn"},       {CallFlag::CallOut, "bCallOut"}, {CallFlag::CallInStop, "bCallInStop"},
        {CallFlag::TalkBegin, "bTalkBegin"}, {CallFlag::Record, "bRecord"},   {CallFlag::DialRules, "bDailNumber"},
        {CallFlag::HandsFree, "BMIANTI"},
    };
    for (const auto &[flag, key] : flags) {
        SCOPED_TRACE(key);
        SetCallFlag(flag, true);
        EXPECT_TRUE(Param.GetBool(QLatin1String(key)));
        // Writing false to the key directly must turn CallFlagOn off, which shows that the setter
        // and the reader share the one key.
        Param.Insert(QLatin1String(key), false);
        EXPECT_FALSE(CallFlagOn(flag));
    }
    const QDateTime at(QDate(2026, 12, 5), QTime(9, 30));
    const std::pair<CallMoment, const char *> moments[] = {
        {CallMoment::CallIn, "CallInTime"},       {CallMoment::CallInStop, "CallInStopTime"},
        {CallMoment::TalkBegin, "TalkBeginTime"}, {CallMoment::CallOut, "CallOutTime"},
        {CallMoment::Hangup, "HangupTime"},
    };
    for (const auto &[moment, key] : moments) {
        SCOPED_TRACE(key);
        StampCallMoment(moment, at);
        // Each moment is stored as a date-time value and read back with toDateTime.
        EXPECT_EQ(Param.GetValue(QLatin1String(key)).toDateTime(), at);
    }

    MarkHandsetLifted();
    MarkKeyPressed();
    SetCallFlag(CallFlag::HandsFree, true);
    Param.Insert(QStringLiteral("CallClient"), QStringLiteral("M1"));
    // The handset and key marks are stored as the text 1.
    EXPECT_EQ(Param.GetString(QStringLiteral("EVT_HAND_HOOK_ON")), QStringLiteral("1"));
    EXPECT_EQ(Param.GetString(QStringLiteral("BKEYDOWN")), QStringLiteral("1"));
    // ResetCallState sets the three marks to 0, empties CallClient and leaves CallRunning false.
    // It also turns DialRules on, even though the loop above left it off.
    ResetCallState();
    for (const char *key : {"EVT_HAND_HOOK_ON", "BMIANTI", "BKEYDOWN"})
        EXPECT_EQ(Param.GetString(QLatin1String(key)), QStringLiteral("0")) << key;
    EXPECT_FALSE(HandsetLifted());
    EXPECT_FALSE(KeyPressed());
    EXPECT_TRUE(CallFlagOn(CallFlag::DialRules));
    EXPECT_FALSE(CallRunning());
    EXPECT_EQ(Param.GetString(QStringLiteral("CallClient")), QString());
}

TEST(PhoneHandover, ADialRequestWithoutAMemberLeavesTheMemberAsItWas)
{
    Pkg param;
    param.Insert(QStringLiteral("CallClient"), QStringLiteral("M1"));
    // A request giving only the number writes CallNumber and leaves CallClient at M1.
    DialRequest{QStringLiteral("13800000001")}.ToParam(param);
    EXPECT_EQ(param.GetString(QStringLiteral("CallNumber")), QStringLiteral("13800000001"));
    EXPECT_EQ(param.GetString(QStringLiteral("CallClient")), QStringLiteral("M1"));
    // An explicitly empty client is still written, so CallClient reads empty afterwards.
    DialRequest{QStringLiteral("13900000002"), QString()}.ToParam(param);
    const DialRequest read = DialRequest::FromParam(param);
    EXPECT_EQ(read.number, QStringLiteral("13900000002"));
    EXPECT_EQ(read.client, QString());
}

TEST(SmsHandover, TheRequestsWriteTheTextsTheSendersRead)
{
    Pkg param;
    // The number list is stored as given, trailing comma included.
    SmsWindowRequest{QStringLiteral("13800000001,")}.ToParam(param);
    EXPECT_EQ(param.GetString(QStringLiteral("SmsMobile")), QStringLiteral("13800000001,"));
    EXPECT_FALSE(param.GetValue(QStringLiteral("SmsFlag")).isValid()) << "written only when set";
    // SmsFlag appears only once a request sets it, and then as 1.
    SmsWindowRequest{QStringLiteral("13900000002"), true}.ToParam(param);
    EXPECT_EQ(param.GetInteger(QStringLiteral("SmsFlag")), 1);
    EXPECT_EQ(SmsWindowRequest::FromParam(param).mobiles, QStringLiteral("13900000002"));
    // ClearSmsWindowNumbers empties SmsMobile.
    ClearSmsWindowNumbers(param);
    EXPECT_EQ(param.GetString(QStringLiteral("SmsMobile")), QString());

    // NoticeSms writes number, name and content under SMSNumber, SMSName and SMSContent, and
    // FromParam reads them back.
    NoticeSms{QStringLiteral("13800000001"), QStringLiteral("李四"), QStringLiteral("您好")}.ToParam(param);
    EXPECT_EQ(param.GetString(QStringLiteral("SMSNumber")), QStringLiteral("13800000001"));
    EXPECT_EQ(param.GetString(QStringLiteral("SMSName")), QStringLiteral("李四"));
    EXPECT_EQ(param.GetString(QStringLiteral("SMSContent")), QStringLiteral("您好"));
    const NoticeSms read = NoticeSms::FromParam(param);
    EXPECT_EQ(read.number + read.name + read.content, QStringLiteral("13800000001李四您好"));
}
