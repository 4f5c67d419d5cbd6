// The whole-number box: its ",0;(,0)" text, what it reads back, the
// reformatting when the operator leaves it and its refusal of decimals.
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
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

// A decimal point typed, committed by an input method or pasted is refused
// with the box's warning; the fraction typed with it is refused too, so the
// value keeps its size, and whole numbers are taken as before.
TEST(WholeNumberEditTest, ADecimalPointIsRefusedAloudAndNeverChangesTheValuesSize)
{
    const struct {
        const char *typed;
        QString keys;
        QString left;   // the text the box keeps
    } cases[] = {
        {"5.5", QStringLiteral("5.5"), "5"},
        {"12.50", QStringLiteral("12.50"), "12"},
        {"7..25", QStringLiteral("7..25"), "7"},
        {"an input method's point", QStringLiteral("3。5"), "3"},
        {"a full-width point", QStringLiteral("8．5"), "8"},
        {"a point first", QStringLiteral(".5"), ""},
    };
    for (WholeUnit unit : {WholeUnit::Number, WholeUnit::Yuan}) {
        QWidget form;
        auto *box = new WholeNumberEdit(&form);
        box->setObjectName("edtA");
        box->SetUnit(unit);
        form.show();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            QStringList warnings;
            ModalAnswer warning([&warnings](QWidget *modal) {
                warnings << MessageBoxText(modal);
                modal->close();
            });
            KeyIn(&form, "edtA", c.keys);
            EXPECT_EQ(box->text(), c.left) << "before the warning";
            ASSERT_TRUE(WaitFor([&warning] { return warning.answered(); }, 5000));
            EXPECT_EQ(warnings, QStringList{WholeNumberEdit::DecimalRefusal(unit)});
            EXPECT_EQ(box->text(), c.left);
            // Once the warning is read, digits count again.
            QTest::keyClicks(box, "0");
            EXPECT_EQ(box->text(), c.left + "0");
        }
        QGuiApplication::clipboard()->setText("5.5");
        ModalAnswer pasted([](QWidget *modal) { modal->close(); });
        KeyIn(&form, "edtA", "4");
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&pasted] { return pasted.answered(); }, 5000));
        EXPECT_EQ(box->text(), "4");
        KeyIn(&form, "edtA", "1234");
        emit box->editingFinished();
        EXPECT_EQ(box->Value(), 1234);
        EXPECT_EQ(box->text(), "1,234");
    }
    EXPECT_NE(WholeNumberEdit::DecimalRefusal(WholeUnit::Yuan), WholeNumberEdit::DecimalRefusal(WholeUnit::Number));
    EXPECT_TRUE(WholeNumberEdit::DecimalRefusal(WholeUnit::Yuan).contains(QStringLiteral("整数元")));
}

// What a box refuses by its range: letters and signs always, a minus below a
// range from 0, a number beyond the range at either end; a number still
// short of a least above 0 may be typed on.
TEST(WholeNumberEditTest, TextIsJudgedByTheBoxsRange)
{
    const struct {
        const char *text;
        qlonglong least, most;
        NumberRefusal why;
    } cases[] = {
        {"", 0, 9, NumberRefusal::None},
        {"1,234", 0, 9999, NumberRefusal::None},
        {"(12)", -99, 99, NumberRefusal::None},
        {"-", -99, 99, NumberRefusal::None},
        {"0", 1, 99, NumberRefusal::None},
        {"1e3", 0, 9999, NumberRefusal::NotADigit},
        {"12+", -99, 99, NumberRefusal::NotADigit},
        {"--1", -99, 99, NumberRefusal::NotADigit},
        {"１２", 0, 99, NumberRefusal::None},
        {"１２３", 0, 99, NumberRefusal::OutOfRange},
        {"－３", 0, 99, NumberRefusal::Negative},
        {"９．", 0, 99, NumberRefusal::DecimalPoint},
        {"00000000000000000012", 0, 99, NumberRefusal::None},
        {"-3", 0, 99, NumberRefusal::Negative},
        {"(3)", 0, 99, NumberRefusal::Negative},
        {"100", 0, 99, NumberRefusal::OutOfRange},
        {"-100", -99, 99, NumberRefusal::OutOfRange},
        {"1234567890123456", -WholeNumberEdit::kMost, WholeNumberEdit::kMost, NumberRefusal::OutOfRange},
        {"9.", 0, 99, NumberRefusal::DecimalPoint},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JudgeWholeText(QString::fromUtf8(c.text), c.least, c.most), c.why) << c.text;
    EXPECT_EQ(NumberRefusalText(NumberRefusal::OutOfRange, WholeUnit::Yuan, 0, 99999999),
              QStringLiteral("只能输入0到99,999,999之间的整数元！"));
}

// A number too long for the box brings back what the box held before the
// entry, aloud; one that fits is taken whole.
TEST(WholeNumberEditTest, ANumberTooLongIsRefusedWholeNotCut)
{
    QWidget form;
    auto *box = new WholeNumberEdit(&form);
    box->setObjectName("edtA");
    box->SetRange(0, 99999999);
    box->SetValue(25);
    form.show();
    QStringList warnings;
    ModalAnswer warning([&warnings](QWidget *modal) {
        warnings << MessageBoxText(modal);
        modal->close();
    });
    KeyIn(&form, "edtA", "1234567890");
    ASSERT_TRUE(WaitFor([&warning] { return warning.answered(); }, 5000));
    EXPECT_EQ(warnings, QStringList{NumberRefusalText(NumberRefusal::OutOfRange, WholeUnit::Number, 0, 99999999)});
    EXPECT_EQ(box->text(), "25");
    EXPECT_EQ(box->Value(), 25);
    KeyIn(&form, "edtA", "99999999");
    EXPECT_EQ(box->Value(), 99999999);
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

// A box shown in a form's own money format still reads what the operator
// types over it, and shows it in that format once the edit is complete.
TEST(MoneyEditTest, AShownFormatWithAYuanSignReadsBackAndReformatsTypedAmounts)
{
    MoneyEdit box;
    box.SetShownAs([](Currency value) { return QStringLiteral(" ￥") + MoneyEdit::Formatted(value); });
    box.SetValue(Currency::FromFen(123450));
    EXPECT_EQ(box.text(), QStringLiteral(" ￥1,234.5"));
    EXPECT_EQ(box.Value(), Currency::FromFen(123450));
    for (const QString &accepted : {QStringLiteral(" ￥-12.50"), QStringLiteral("￥7"), QStringLiteral("8.25")}) {
        int at = 0;
        QString text = accepted;
        EXPECT_EQ(box.validator()->validate(text, at), QValidator::Acceptable) << accepted.toStdString();
    }
    for (const QString &refused : {QStringLiteral("￥￥1"), QStringLiteral("1￥"), QStringLiteral("￥1.234")}) {
        int at = 0;
        QString text = refused;
        EXPECT_NE(box.validator()->validate(text, at), QValidator::Acceptable) << refused.toStdString();
    }
    box.setText(QStringLiteral(" ￥-12.50"));
    EXPECT_EQ(box.Value(), Currency::FromFen(-1250));
    box.setText(QStringLiteral("8.25"));
    emit box.editingFinished();
    EXPECT_EQ(box.text(), QStringLiteral(" ￥8.25"));
}

// Typed key by key: an exponent, a third decimal and a number beyond the
// rule are refused aloud; the digits before an exponent or a third decimal
// stay, a number too long or a minus where none is taken goes back to the
// text of before the entry.
TEST(MoneyEditTest, WhatItsRuleCannotTakeIsRefusedAloudAsItIsTyped)
{
    const NumberRule money = NumberRule::Money();
    const NumberRule rate = NumberRule::Rate();
    const NumberRule positive = NumberRule::Money(false);
    const struct {
        NumberRule rule;
        QString keys;
        NumberRefusal why;
        QString left;
    } cases[] = {
        {money, QStringLiteral("1e3"), NumberRefusal::NotADigit, "1"},
        {money, QStringLiteral("5.555"), NumberRefusal::TooManyDecimals, "5.55"},
        {money, QStringLiteral("987654321098765"), NumberRefusal::OutOfRange, "12"},
        {money, QStringLiteral("98765432109876543210"), NumberRefusal::OutOfRange, "12"},
        {money, QStringLiteral("99999.99"), NumberRefusal::None, "99999.99"},
        {money, QStringLiteral("-30"), NumberRefusal::None, "-30"},
        {positive, QStringLiteral("-30"), NumberRefusal::Negative, "12"},
        {rate, QStringLiteral("0.88"), NumberRefusal::None, "0.88"},
        {rate, QStringLiteral("1000"), NumberRefusal::OutOfRange, "12"},
        {rate, QStringLiteral("0.885"), NumberRefusal::TooManyDecimals, "0.88"},
    };
    QWidget form;
    auto *box = new MoneyEdit(&form);
    box->setObjectName("edtA");
    form.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        box->SetRule(c.rule);
        box->SetValue(Currency::FromFen(1200));
        const QStringList warnings = WarningsWhile([&] { KeyIn(&form, "edtA", c.keys); });
        EXPECT_EQ(warnings,
                  c.why == NumberRefusal::None ? QStringList() : QStringList{NumberRefusalText(c.why, c.rule)});
        EXPECT_EQ(box->text(), c.left);
    }
    EXPECT_EQ(NumberRefusalText(NumberRefusal::OutOfRange, rate), QStringLiteral("只能输入0到1之间的数！"));
    EXPECT_EQ(NumberRefusalText(NumberRefusal::TooManyDecimals, money), QStringLiteral("最多只能输入2位小数！"));
}

// A Chinese input method's full-width digits, point and minus are the
// digits they stand for, and the commas of thousands are left out, in a box,
// a field's line and a cell alike.
TEST(NumberTextTest, FullWidthDigitsAndThousandsCommasReadAsTheNumber)
{
    EXPECT_EQ(PlainNumberText(QStringLiteral(" １,２３４．５０ ")), QStringLiteral("1234.50"));
    EXPECT_EQ(PlainNumberText(QStringLiteral("－１，０００")), QStringLiteral("-1000"));
    EXPECT_EQ(WholeNumberEdit::Parsed(QStringLiteral("１,０００")), 1000);
    MoneyEdit box;
    box.setText(QStringLiteral("－１,０００．５"));
    EXPECT_EQ(box.Value(), Currency::FromFen(-100050));
    EXPECT_EQ(JudgeNumberText(QStringLiteral("１,０００．５５"), NumberRule::Money()), NumberRefusal::None);
    EXPECT_EQ(JudgeNumberText(QStringLiteral("１．５５５"), NumberRule::Money()), NumberRefusal::TooManyDecimals);

    // Typed through the input method into a box of each kind.
    QWidget form;
    auto *whole = new WholeNumberEdit(&form);
    whole->setObjectName("edtWhole");
    auto *money = new MoneyEdit(&form);
    money->setObjectName("edtMoney");
    auto *spin = new WholeSpinBox(&form);
    spin->setObjectName("edtSpin");
    spin->setRange(0, 999);
    form.show();
    KeyIn(&form, "edtWhole", QStringLiteral("１,２３４"));
    KeyIn(&form, "edtMoney", QStringLiteral("１２．５"));
    KeyIn(&form, "edtSpin", QStringLiteral("４２"));
    QCoreApplication::processEvents();
    EXPECT_EQ(whole->Value(), 1234);
    EXPECT_EQ(money->Value(), Currency::FromFen(1250));
    EXPECT_EQ(spin->value(), 42);
}

// The most an amount takes is what a money column keeps to the fen, at
// either sign and whatever the decimals; one more fen is beyond it.
TEST(NumberRuleTest, NoAmountGoesBeyondWhatAMoneyColumnKeepsToTheFen)
{
    for (const NumberRule &rule : {NumberRule::Money(), NumberRule::Money(true, 4)}) {
        SCOPED_TRACE(rule.decimals);
        EXPECT_EQ(JudgeNumberText(QStringLiteral("9999999999999.99"), rule), NumberRefusal::None);
        EXPECT_EQ(JudgeNumberText(QStringLiteral("-9,999,999,999,999.99"), rule), NumberRefusal::None);
        EXPECT_EQ(JudgeNumberText(QStringLiteral("10000000000000"), rule), NumberRefusal::OutOfRange);
        EXPECT_EQ(JudgeNumberText(QStringLiteral("12345678901234567"), rule), NumberRefusal::OutOfRange);
        EXPECT_EQ(NumberRefusalText(NumberRefusal::OutOfRange, rule),
                  QStringLiteral("只能输入-9,999,999,999,999.99到9,999,999,999,999.99之间的数！"));
    }
    EXPECT_EQ(JudgeNumberText(QStringLiteral("9999999999999.991"), NumberRule::Money(true, 4)),
              NumberRefusal::OutOfRange);
    EXPECT_EQ(WholeNumberEdit::kMostYuan * Currency::UnitsPerWhole + 99 * Currency::UnitsPerFen,
              Currency::kMostAmount.Units());
}

// A money field's rule is its module's column's: AMT is a share below 1 in
// one commission table, an amount of four decimals in another and money of
// either sign elsewhere; prices keep the fen and take no minus.
TEST(NumberRuleTest, AMoneyFieldTakesWhatItsModulesColumnKeeps)
{
    const struct {
        const char *module;
        const char *field;
        FieldType type;
        NumberRule rule;
    } cases[] = {
        {"T_L_GOODS", "SPRICE", FieldType::Currency, NumberRule::Money(false)},
        {"t_l_goods", "cprice", FieldType::Currency, NumberRule::Money(false)},
        {"T_L_GOODS_JS", "TOPAMT", FieldType::Currency, NumberRule::Money(false)},
        {"T_L_GOODS_JC_TC", "PRICE", FieldType::Currency, NumberRule::Money(false)},
        {"T_L_CLIENTLEVEL", "JFCOST", FieldType::Currency, NumberRule::Money(false)},
        {"T_L_TICHENG_1", "AMT", FieldType::Currency, NumberRule::Money(false, 4)},
        {"T_L_TICHENG_2", "AMT", FieldType::Currency, NumberRule::ShareBelowOne()},
        {"T_L_CHANGEAMT", "AMT", FieldType::Currency, NumberRule::Money(true, 4)},
        {"T_B_P_BILLD", "QTY", FieldType::Float, NumberRule::Money(true, 4)},
        {"", "DISCRATE", FieldType::Float, NumberRule::Rate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldNumberRule(c.type, QLatin1String(c.module), QLatin1String(c.field)), c.rule)
            << c.module << "." << c.field;
    EXPECT_EQ(JudgeNumberText(QStringLiteral("0.9999"), NumberRule::ShareBelowOne()), NumberRefusal::None);
    EXPECT_EQ(JudgeNumberText(QStringLiteral("1"), NumberRule::ShareBelowOne()), NumberRefusal::OutOfRange);
    EXPECT_EQ(NumberRefusalText(NumberRefusal::OutOfRange, NumberRule::ShareBelowOne()),
              QStringLiteral("提成比例应小于1！"));
}
