/*
 * Checks CheckFormula, which validates a formula written with field displays and returns whether
 * it passed, a message and the stored form using field names, and FormulaDisplay, which turns a
 * stored formula back into what is shown. kFields supplies the three fields both use. The first
 * test walks each refusal and its message; the second checks that shown to stored and back is a
 * round trip.
 */
#include "report/FormulaCheck.h"

#include <gtest/gtest.h>

namespace {

// Two fields end in "金额", so a bare "金额" tells them apart from nothing and must be refused.
const std::vector<TFieldVarItem> kFields = {
    {QStringLiteral("主表|金额"), QStringLiteral("M.AMT"), false},
    {QStringLiteral("明细|数量"), QStringLiteral("D.QTY"), false},
    {QStringLiteral("明细|金额"), QStringLiteral("D.AMT"), false},
};

}

TEST(FormulaCheckTest, RefusalsAndTheirMessages)
{
    struct Case {
        QString formula;
        QString message;
    };
    // Positions count from 1: in "2(3)" the "(" is at 2 and in "(1)2" the ")" is at 3; "明细|数量" is
    // 4 + 1 + 4 = 9 bytes, so its "(" is at 10.
    const Case cases[] = {
        {QStringLiteral("(1+2"), QStringLiteral("括号不能匹配！")},
        {QStringLiteral("1+"), QStringLiteral("开始和结束不能是操作符！")},
        {QStringLiteral("*2"), QStringLiteral("开始和结束不能是操作符！")},
        {QStringLiteral("1+)"), QStringLiteral("\"）\"  不能在 \"（\" 之前！")},
        {QStringLiteral("2(3)"), QStringLiteral("第 2 位括号之前不是操作符！")},
        {QStringLiteral("(1)2"), QStringLiteral("第 3 位括号之后不是操作符！")},
        {QStringLiteral("1+*2"), QStringLiteral("第 3 位操作符不能连接在一起！")},
        {QStringLiteral("()"), QStringLiteral("第 2 位操作符不能连接在一起！")},
        {QStringLiteral("abc"), QStringLiteral("\" abc\"  该字段不存在！")},
        {QStringLiteral("明细|数量*金额"), QStringLiteral("\" 金额\"  该字段不存在！")},
        // Positions count GBK bytes: each Chinese character is two.
        {QStringLiteral("明细|数量(2)"), QStringLiteral("第 10 位括号之前不是操作符！")},
        {QStringLiteral("求和(求和(1))"), QStringLiteral("求和不能插在中间！")},
    };
    for (const Case &c : cases) {
        const FormulaCheckResult result = CheckFormula(c.formula, kFields);
        EXPECT_FALSE(result.Passed) << c.formula.toStdString();
        EXPECT_EQ(result.Message, c.message) << c.formula.toStdString();
        // Every refused formula leaves Stored empty.
        EXPECT_TRUE(result.Stored.isEmpty());
    }
    const FormulaCheckResult empty = CheckFormula(QString(), kFields);
    EXPECT_FALSE(empty.Passed) << "an empty formula does not pass";
    // An empty formula fails without a message.
    EXPECT_TRUE(empty.Message.isEmpty()) << "and shows nothing";
}

TEST(FormulaCheckTest, StoredFormulasAndBackToWhatIsShown)
{
    struct Case {
        QString shown;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("求和(主表|金额*2)"), QStringLiteral("求和(M.AMT*2)")},
        {QStringLiteral("(明细|数量+1.5)/明细|金额"), QStringLiteral("(D.QTY+1.5)/D.AMT")},
        {QStringLiteral("12"), QStringLiteral("12")},
    };
    for (const Case &c : cases) {
        const FormulaCheckResult result = CheckFormula(c.shown, kFields);
        EXPECT_TRUE(result.Passed) << c.shown.toStdString() << result.Message.toStdString();
        EXPECT_EQ(result.Stored, c.stored);
        // Turning the stored form back must give exactly the text that was checked.
        EXPECT_EQ(FormulaDisplay(c.stored, kFields), c.shown);
    }
    // A stored name with no field is left as it is instead of being refused.
    EXPECT_EQ(FormulaDisplay(QStringLiteral("M.GONE*2"), kFields), QStringLiteral("M.GONE*2"))
        << "a name no longer listed is shown as stored";
}
