// A line's amount from its quantity and price: the stock bills and the goods
// sale both compute (and their procedures check) it this way.
#include "platform/dataset/FenLineAmount.h"

#include <gtest/gtest.h>

TEST(FenLineAmount, IsTheExactProductRoundedHalfToEvenToTheFenWithinACurrency)
{
    // Rounding is half to even at the fen: 0.125 gives 0.12, 0.135 gives 0.14, and 2.5 × 0.01 =
    // 0.025 gives 0.02. The product 1.5 × 8.7912 = 13.1868 gives 13.19, so the product is exact
    // before rounding. The last three cases all come out at one largest magnitude, with the sign
    // kept.
    const struct {
        const char *qty, *price, *amount;
    } cases[] = {
        {"3", "0.1", "0.3"},
        {"0.5", "0.01", "0"},
        {"1.5", "0.01", "0.02"},
        {"2.5", "0.01", "0.02"},
        {"1.5", "10", "15"},
        {"1", "0.125", "0.12"},
        {"1", "0.135", "0.14"},
        {"1", "0.005", "0"},
        {"1", "0.015", "0.02"},
        {"3", "3.3333", "10"},
        {"1.5", "8.7912", "13.19"},
        {"-0.125", "1", "-0.12"},
        {"-0.125", "10", "-1.25"},
        {"1", "-0.135", "-0.14"},
        {"-3", "0.335", "-1"},
        {"9999", "99999999.9999", "999899999999"},
        {"1000000", "99999.99", "99999990000"},
        {"1000000", "99999999.99", "99999999990000"},
        {"999999999.9999", "999999999.9999", "922337203685477.58"},
        {"999999999", "-999999999", "-922337203685477.58"},
        {"99999999999999", "99999999999999", "922337203685477.58"},
    };
    for (const auto &c : cases) {
        Currency qty, price;
        ASSERT_TRUE(Currency::Parse(QLatin1String(c.qty), qty) && Currency::Parse(QLatin1String(c.price), price));
        EXPECT_EQ(FenLineAmount(qty, price).ToText(), QLatin1String(c.amount)) << c.qty << " x " << c.price;
        // Swapping the operands must give the same amount.
        EXPECT_EQ(FenLineAmount(price, qty), FenLineAmount(qty, price)) << c.qty << " x " << c.price;
    }
}
