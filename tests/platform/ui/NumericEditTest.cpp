// The whole-number box: its ",0;(,0)" text, what it reads back, and the
// reformatting when the operator leaves it.
#include "platform/ui/NumericEdit.h"

#include <QValidator>

#include <gtest/gtest.h>

TEST(WholeNumberEditTest, ShowsAndReadsGroupedNumbersWithNegativesInBrackets)
{
    const QList<std::pair<qlonglong, QString>> shown = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "(1,234,567)"}, {999999999999999, "999,999,999,999,999"}};
    for (const auto &[value, text] : shown) {
        EXPECT_EQ(WholeNumberEdit::Formatted(value), text);
        EXPECT_EQ(WholeNumberEdit::Parsed(text), value) << text.toStdString();
    }
    EXPECT_EQ(WholeNumberEdit::Parsed(" -12 "), -12);
    EXPECT_EQ(WholeNumberEdit::Parsed("12345678901234567890"), 123456789012345);
}

TEST(WholeNumberEditTest, MayStayBlankAndTakesOnlyNumbers)
{
    WholeNumberEdit box;
    EXPECT_TRUE(box.IsBlank());
    EXPECT_EQ(box.Value(), 0);
    for (const char *refused : {"12a", "1.5", "--1", "1e3"}) {
        int at = 0;
        QString text = QString::fromLatin1(refused);
        EXPECT_NE(box.validator()->validate(text, at), QValidator::Acceptable) << refused;
    }
    box.setText("-1234");
    emit box.editingFinished();
    EXPECT_EQ(box.text(), "(1,234)");
    box.clear();
    emit box.editingFinished();
    EXPECT_TRUE(box.IsBlank());
}

TEST(MoneyEditTest, ShowsGroupedAmountsWithAtMostTwoDecimals)
{
    const QList<std::pair<qint64, QString>> shown = {
        {0, "0"}, {8650, "86.5"}, {123456789, "1,234,567.89"}, {-100000, "-1,000"}, {5, "0.05"}};
    MoneyEdit box;
    EXPECT_TRUE(box.IsBlank());
    EXPECT_EQ(box.Value(), Currency());
    for (const auto &[fen, text] : shown) {
        box.SetValue(Currency::FromFen(fen));
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.Value(), Currency::FromFen(fen)) << text.toStdString();
    }
    for (const char *refused : {"1.234", "12a", "1e3", "--1"}) {
        int at = 0;
        QString text = QString::fromLatin1(refused);
        EXPECT_NE(box.validator()->validate(text, at), QValidator::Acceptable) << refused;
    }
    box.setText("100.");
    EXPECT_EQ(box.Value(), Currency::FromFen(10000));
}
