/*
 * Checks that QuotedStr wraps text in apostrophes and doubles each apostrophe inside, so text that
 * would end a statement stays inside the literal.
 */
#include "platform/base/SqlLiteral.h"

#include <gtest/gtest.h>

TEST(QuotedStr, DoublesEveryApostrophe)
{
    const struct {
        const char *text;
        const char *literal;
    } cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"'", "''''"},
        {"a'b''c", "'a''b''''c'"},
        {"x'; drop table T_L_LOG --", "'x''; drop table T_L_LOG --'"},
        {"王'五", "'王''五'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuotedStr(QString::fromUtf8(c.text)), QString::fromUtf8(c.literal)) << c.text;
}
