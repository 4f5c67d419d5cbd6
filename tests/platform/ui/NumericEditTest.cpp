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
