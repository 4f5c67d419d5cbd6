/*
 * Tests small helpers: the SQL input deny list, ASCII upper-casing, readers of the global AppInfo
 * keys, and INI reading and writing. AppInfo is global, so values set here outlive each test
 * unless reset.
 */
#include "core/data/Utils.h"
#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "support/TempProgramFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(IsSafeSqlInput, DenyListIsMatchedWithExactCase)
{
    const struct {
        const char *text;
        bool safe;
    } cases[] = {
        {"001", true},  {"ORDER BY", true}, {"order by", false}, {"door", false}, {"AND", true},
        {"a;b", false}, {"O'Brien", true},  {"x''y", false},     {"1=1", false},  {"a--", false},
        {"*", false},   {"306142", true},   {"张三", true},
    };
    // Matching is case-sensitive and by substring: "door" is refused while "ORDER BY" passes, and
    // a lone quote passes but a doubled one does not.
    for (const auto &c : cases)
        EXPECT_EQ(IsSafeSqlInput(QString::fromUtf8(c.text)), c.safe) << c.text;
}

TEST(TrimUpper, UpperCasesOnlyAsciiLettersAndTrims)
{
    // é stays lower-case because only ASCII letters change; tab and newline are trimmed as spaces.
    EXPECT_EQ(TrimUpper(QString::fromUtf8("  abcé张z\t\n")), QString::fromUtf8("ABCé张Z"));
    EXPECT_EQ(TrimUpper(""), "");
}

TEST(IsAdminUser, OnlyMinusOne)
{
    for (const auto &[id, admin] :
         std::vector<std::pair<QString, bool>>{{"-1", true}, {"-2", false}, {"", false}, {"1", false}}) {
        AppInfo.Insert("UserID", id);
        EXPECT_EQ(IsAdminUser(), admin) << id.toStdString();
    }
    // UserID is cleared because AppInfo persists into later tests.
    AppInfo.Insert("UserID", "");
}

TEST(AppInfoAccessors, ReadTheStoredKeys)
{
    // Only "1" turns the flags on; empty or other text reads as off.
    for (const auto &[value, on] :
         std::vector<std::pair<QString, bool>>{{"1", true}, {"0", false}, {"", false}, {"x", false}}) {
        AppInfo.Insert("bSingle", value);
        AppInfo.Insert("bYun", value);
        EXPECT_EQ(IsStandalone(), on) << value.toStdString();
        EXPECT_EQ(IsCloud(), on) << value.toStdString();
    }
    AppInfo.Insert("UserID", "E-1");
    AppInfo.Insert("CODE", "001");
    EXPECT_EQ(CurrentOperatorId(), "E-1");
    EXPECT_EQ(CurrentOperatorCode(), "001");
}

TEST(IniStrings, ReadDefaultsAndWriteInPlace)
{
    // The program folder is fresh, so Config.ini starts absent and the default is returned.
    TempProgramFolder home;
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "bSingle", "0"), "0");
    ASSERT_TRUE(WriteIniString("Config.ini", "Version", "bSingle", "1"));
    ASSERT_TRUE(WriteIniString("Config.ini", "Login", "ServerIP", "10.0.0.5"));
    // A differently cased section name writes into the existing [Version] section.
    ASSERT_TRUE(WriteIniString("Config.ini", "version", "SKINNAME", QString::fromUtf8("蓝色")));
    // Writing an existing key replaces its value in place.
    ASSERT_TRUE(WriteIniString("Config.ini", "Version", "bSingle", "0"));
    EXPECT_EQ(ReadIniString("Config.ini", "VERSION", "bsingle", "x"), "0");
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "SkinName", ""), QString::fromUtf8("蓝色"));
    // A new section is appended after a blank line, and keys keep the spelling they were first
    // written with.
    EXPECT_EQ(home.readText("Config.ini"),
              QString::fromUtf8("[Version]\nbSingle=0\nSKINNAME=蓝色\n\n[Login]\nServerIP=10.0.0.5\n"));
}
