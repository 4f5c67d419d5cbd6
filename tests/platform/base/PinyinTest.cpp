#include "platform/base/Pinyin.h"
#include "platform/base/AnsiCodec.h"
#include "platform/base/PinyinExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(GetPinyinInitials, TurnsChineseIntoInitialsAndKeepsTheRest)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"0123456789", "0123456789"},
        {"abc XYZ-_.", "abc XYZ-_."},
        {"会员卡", "HYK"},   // level-1 characters: capitals
        {"啊座", "AZ"},   // the first and last level-1 characters
        {"丌丐丕丞", "jgpc"},   // level-2 characters: the stored small letters
        {"鑫靓", "XL"},   // level-2 characters stored with a capital
        {"焗啫", "JZ"},   // GBK characters outside GB2312, stored with a capital
        {"学雪迅压", "XXXY"},   // the xuan/xue/xun block before Y
        {"VIP会员2号", "VIPHY2H"},
        {"，！", "，！"},   // punctuation has no initial
        {"😀丌", "😀j"},   // not in GBK: kept whole
        {"ㄅ", "ㄅ"},   // in GBK, in no range and not in the table
    };
    for (const auto &[text, initials] : cases)
        EXPECT_EQ(GetPinyinInitials(U(text)), U(initials)) << text;
}

TEST(CharPinyinInitial, ReadsTheRangeOfTheTwoBytesThenTheTable)
{
    EXPECT_EQ(CharPinyinInitial(QByteArray("\xB0\xA1")), 'A');   // 啊
    EXPECT_EQ(CharPinyinInitial(QByteArray("\xD7\xF9")), 'Z');   // 座
    EXPECT_EQ(CharPinyinInitial(ToAnsi(U("丞"))), 'c');
    EXPECT_EQ(CharPinyinInitial(QByteArray("7")), std::nullopt);
    EXPECT_EQ(CharPinyinInitial(QByteArray()), std::nullopt);
    EXPECT_EQ(CharPinyinInitial(QByteArray("\xFF\xFF")), std::nullopt);   // not a GBK character
}

TEST(PinyinExceptionInitial, LooksTheCharacterUp)
{
    EXPECT_EQ(PinyinExceptionInitial(U("丌").at(0)), 'j');
    EXPECT_EQ(PinyinExceptionInitial(U("龠").at(0)), 'y');
    EXPECT_EQ(PinyinExceptionInitial(U("桉").at(0)), 'A');
    EXPECT_EQ(PinyinExceptionInitial(U("会").at(0)), std::nullopt);   // level-1: the ranges give it
    EXPECT_EQ(PinyinExceptionInitial(QLatin1Char('a')), std::nullopt);
}

TEST(PinyinExceptionTable, IsSortedWithOneLetterPerCharacter)
{
    const auto table = PinyinExceptionTable();
    EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(),
                                   [](const auto &a, const auto &b) { return a.character >= b.character; })
                == table.end());
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](const PinyinException &entry) {
        return (entry.letter >= 'a' && entry.letter <= 'z') || (entry.letter >= 'A' && entry.letter <= 'Z');
    }));
}

}
