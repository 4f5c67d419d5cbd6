// The settings forms' plain rules: the bill number preview and refusals,
// the option values per kind of control, secrets and the SMS balance texts.
#include "admin/SettingsRules.h"
#include "admin/OptionValues.h"
#include "core/data/SmsGateway.h"
#include "core/data/WebUtils.h"

#include <gtest/gtest.h>

namespace {

// A fixed date keeps the previews the same on any day.
const QDate kMay8Date(2019, 5, 8);

TEST(SettingsRules, TheBillPreviewShowsThePeriodsFirstNumber)
{
    // Each case holds a format and the preview expected on kMay8Date: 0 digits gives an unpadded
    // 1, 8 digits pad to eight places, and with both flags set the day drops out and a '-' comes
    // before the number.
    struct Case {
        BillCodeFormat format;
        QString expected;
    } cases[] = {
        {{"XS", false, false, 4, ""}, "XS201905080001"},
        {{"XS", false, false, 0, ""}, "XS201905081"},
        {{"XS", false, false, 8, ""}, "XS2019050800000001"},
        {{"XS", true, true, 4, "A"}, "XS201905-0001A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillCodePreview(c.format, kMay8Date), c.expected) << c.expected.toStdString();
}

TEST(SettingsRules, AFormatWithoutPrefixOrDigitsIsRefused)
{
    // A prefix of only a space counts as empty.
    EXPECT_EQ(BillCodeRefusal({" ", false, false, 4, ""}), "单号前缀不允许为空！");
    EXPECT_FALSE(BillCodeRefusal({"XS", false, false, 0, ""}).isEmpty());
    EXPECT_TRUE(BillCodeRefusal({"XS", false, false, 1, ""}).isEmpty());
    // The quote in the module name is doubled within the SQL text.
    EXPECT_EQ(BillCodeRowSql("a'b"), "select * from T_F_BILLCODE where [MOD]='a''b'");
}

TEST(SettingsRules, OptionValuesFollowTheKindOfControl)
{
    // Any text but "0" and the empty one counts as ticked.
    EXPECT_TRUE(OptionTicked("1"));
    EXPECT_TRUE(OptionTicked("x"));
    EXPECT_FALSE(OptionTicked("0"));
    EXPECT_FALSE(OptionTicked(""));
    EXPECT_EQ(TickedValue(true), "1");
    EXPECT_EQ(TickedValue(false), "0");
    // An empty colour gives 16777215, and text that is no number gives 0.
    EXPECT_EQ(OptionColour(""), 16777215);
    EXPECT_EQ(OptionColour("255"), 255);
    EXPECT_EQ(OptionColour("red"), 0);
    EXPECT_EQ(OptionNumber("12.5"), 12.5);
    EXPECT_EQ(OptionNumber("12,5元"), 0);
    EXPECT_EQ(OptionWholeNumber("20.00"), 20);
    // Whole numbers drop the fraction, so 12.5 gives 12.
    EXPECT_EQ(OptionWholeNumber("12.5"), 12);
    EXPECT_EQ(OptionWholeNumber("x"), 0);
    const QStringList items{" ", "余额", "现金"};
    EXPECT_EQ(ListedIndex(items, "现金"), 2);
    EXPECT_EQ(ListedIndex(items, "支付宝"), -1);
    // With no item chosen, the stored text is saved again.
    EXPECT_EQ(ListedValueToSave(-1, "", "支付宝"), "支付宝");
    EXPECT_EQ(ListedValueToSave(1, "余额", "支付宝"), "余额");
    // Names match across letter case and surrounding spaces.
    EXPECT_TRUE(SameOptionName(" minhide ", "MinHide"));
    EXPECT_EQ(OptionNameOf("chkMinHide"), "MinHide");
}

TEST(SettingsRules, SecretsKeepTheStoredValueUnlessTyped)
{
    // An empty typed secret keeps the stored one; only Md5Digest stores a typed secret as "MD5:"
    // and its digest.
    EXPECT_EQ(SecretToStore("", "MD5:ABC", SecretForm::Md5Digest), "MD5:ABC");
    EXPECT_EQ(SecretToStore("pw", "old", SecretForm::Md5Digest), "MD5:" + Md5Hex("pw"));
    // SmsPasswordDigest turns the stored form back into the bare hex digest.
    EXPECT_EQ(SmsPasswordDigest(SecretToStore("pw", "", SecretForm::Md5Digest)), Md5Hex("pw"));
    EXPECT_EQ(SecretToStore("key", "old", SecretForm::AsTyped), "key");
}

TEST(SettingsRules, TheSmsBalanceAnswerGivesItsMessage)
{
    // "100||500" gives a valid answer of 500 messages, "101" gives the account error, and anything
    // else gives the network message.
    EXPECT_EQ(SmsBalanceNotice(JudgeSmsBalanceReply("100||500")).text, "剩余短信：500条！");
    EXPECT_TRUE(SmsBalanceNotice(JudgeSmsBalanceReply("100||500")).valid);
    EXPECT_EQ(SmsBalanceNotice(JudgeSmsBalanceReply("101")).text, "验证失败，请检查帐号或者密码是否正确！");
    EXPECT_EQ(SmsBalanceNotice(JudgeSmsBalanceReply("error")).text, "验证失败，请检查网络是否正常！");
    EXPECT_EQ(MobileRepeatSql(true), "update T_DD_COL_TABLE set ISNOTREPEAT=1 where MOD='T_L_CLIENT' and COL='MOBILE'");
}

}   // namespace
