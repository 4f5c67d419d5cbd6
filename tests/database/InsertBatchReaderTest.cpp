// The reader of the insert batches the saving procedures take as text: what
// it reads back, and the hostile or broken batches it refuses whole.
#include "database/InsertBatchReader.h"
#include "database/GoodsCostRoutines.h"
#include "database/PointsExchangeRoutines.h"

#include <gtest/gtest.h>

namespace {

// The statements as read, e.g. "T(A,B)='x',1 | U(C)=NULL"; "-" when refused.
QString Rendered(const std::optional<QList<InsertStatement>> &statements)
{
    // A refused batch comes back as an empty optional and renders as "-".
    if (!statements)
        return QStringLiteral("-");
    QStringList rendered;
    for (const InsertStatement &statement : *statements) {
        QStringList values;
        for (const InsertValue &value : statement.values)
            values << (value.kind == InsertValue::Text     ? QLatin1Char('\'') + value.text + QLatin1Char('\'')
                       : value.kind == InsertValue::Number ? value.text
                                                           : QStringLiteral("NULL"));
        // Each statement renders as table(columns)=values, and statements are joined by " | ".
        rendered << statement.table + QLatin1Char('(') + statement.columns.join(QLatin1Char(',')) + QStringLiteral(")=")
                        + values.join(QLatin1Char(','));
    }
    return rendered.join(QStringLiteral(" | "));
}

// These are the rule sets a case can pick, and each one departs from the default rules in one
// field.
enum class Rules { Plain, National, AnyScript, AtMostOne };

// Each designated initializer sets a single field and leaves the rest at their defaults. Plain
// gives default-built rules.
InsertBatchRules RulesOf(Rules rules)
{
    switch (rules) {
    case Rules::National:
        return {.nationalTexts = true};
    case Rules::AnyScript:
        return {.anyScriptNames = true};
    case Rules::AtMostOne:
        return {.maxStatements = 1};
    case Rules::Plain:
        break;
    }
    return {};
}

// Any fault anywhere in a batch refuses it whole, so the read is then "-" rather than the
// statements before the fault.
TEST(InsertBatchReader, ReadsPlainInsertsOfLiteralsAndRefusesEverythingElseWhole)
{
    const QString one = QStringLiteral("insert into T(A,B) values('x',1)");
    const struct {
        const char *what;
        QString batch;
        const char *read;
        // A case that names no rules reads under the defaults.
        Rules rules = Rules::Plain;
    } cases[] = {
        {"one statement", one, "T(A,B)='x',1"},
        {"nothing", QString(), ""},
        {"only blanks of any kind", QStringLiteral(" \t\r\n\u3000"), ""},
        {"two statements, blanks between", one + QStringLiteral("\n\tinsert into U(C) values(NULL)"),
         "T(A,B)='x',1 | U(C)=NULL"},
        {"keywords in any case, free blanks", QStringLiteral("INSERT  InTo t ( a ,b ) VaLuEs ( 'x' , -2.50 )"),
         "t(a,b)='x',-2.50"},
        {"a doubled quote", QStringLiteral("insert into T(A) values('O''Brien')"), "T(A)='O'Brien'"},
        {"quotes closing nothing", QStringLiteral("insert into T(A) values('x'' or ''1''=''1')"),
         "T(A)='x' or '1'='1'"},
        {"SQL inside a text", QStringLiteral("insert into T(A) values('); delete from T --')"),
         "T(A)='); delete from T --'"},
        {"an empty text", QStringLiteral("insert into T(A) values('')"), "T(A)=''"},
        {"an unterminated text", QStringLiteral("insert into T(A) values('x)"), "-"},
        {"an unterminated text ending in a doubled quote", QStringLiteral("insert into T(A) values('x'')"), "-"},
        {"a text closed twice", QStringLiteral("insert into T(A) values('x'')'"), "-"},
        {"a second kind of statement", one + QStringLiteral("; delete from T"), "-"},
        {"a statement after it", one + QStringLiteral(" delete from T"), "-"},
        {"a semicolon between inserts", one + QStringLiteral(";") + one, "-"},
        {"a line comment", one + QStringLiteral(" -- x"), "-"},
        {"a block comment", QStringLiteral("/* c */") + one, "-"},
        {"a comment among the values", QStringLiteral("insert into T(A) values(1 /* c */)"), "-"},
        {"the table as written", QStringLiteral("insert into T_L_CLIENT(JF) values(9)"), "T_L_CLIENT(JF)=9"},
        {"a schema", QStringLiteral("insert into dbo.T(A) values(1)"), "-"},
        {"a bracketed name", QStringLiteral("insert into [T](A) values(1)"), "-"},
        {"a name from a digit", QStringLiteral("insert into 1T(A) values(1)"), "-"},
        {"no INTO", QStringLiteral("insert T(A) values(1)"), "-"},
        {"keywords run together", QStringLiteral("insertinto T(A) values(1)"), "-"},
        {"fewer values than columns", QStringLiteral("insert into T(A,B) values(1)"), "-"},
        {"more values than columns", QStringLiteral("insert into T(A) values(1,2)"), "-"},
        {"a column twice", QStringLiteral("insert into T(A,a) values(1,2)"), "-"},
        {"an empty column", QStringLiteral("insert into T(A,) values(1,2)"), "-"},
        {"no columns", QStringLiteral("insert into T values(1)"), "-"},
        {"a missing bracket", one.chopped(1), "-"},
        {"NULL in any case", QStringLiteral("insert into T(A) values(nUlL)"), "T(A)=NULL"},
        {"a negative NULL", QStringLiteral("insert into T(A) values(-NULL)"), "-"},
        {"another word", QStringLiteral("insert into T(A) values(getdate)"), "-"},
        {"a function", QStringLiteral("insert into T(A) values(getdate())"), "-"},
        {"a subquery", QStringLiteral("insert into T(A) values((select 1))"), "-"},
        {"an expression", QStringLiteral("insert into T(A) values(1+1)"), "-"},
        {"a sign apart", QStringLiteral("insert into T(A) values(- 1)"), "-"},
        {"a plus sign", QStringLiteral("insert into T(A) values(+1)"), "-"},
        {"a dot without decimals", QStringLiteral("insert into T(A) values(1.)"), "-"},
        {"decimals without a whole", QStringLiteral("insert into T(A) values(.5)"), "-"},
        {"an exponent", QStringLiteral("insert into T(A) values(1e3)"), "-"},
        {"hexadecimal", QStringLiteral("insert into T(A) values(0x10)"), "-"},
        {"blanks inside a number", QStringLiteral("insert into T(A) values(1 .5)"), "-"},
        {"unicode in a text", QStringLiteral("insert into T(A) values('水杯 Ünï\U0001F600')"),
         "T(A)='水杯 Ünï\U0001F600'"},
        {"full-width digits", QStringLiteral("insert into T(A) values(\uFF11)"), "-"},
        {"a full-width bracket", QStringLiteral("insert into T\uFF08A) values(1)"), "-"},
        {"a national text where none is read", QStringLiteral("insert into T(A) values(N'x')"), "-"},
        {"a national text", QStringLiteral("insert into T(A,B) values(N'x',n'y')"), "T(A,B)='x','y'", Rules::National},
        {"N apart from its text", QStringLiteral("insert into T(A) values(N 'x')"), "-", Rules::National},
        {"a name in another script", QStringLiteral("insert into T(名) values(1)"), "-"},
        {"a name in another script where read", QStringLiteral("insert into T(名) values(1)"), "T(名)=1",
         Rules::AnyScript},
        {"a dotless i", QStringLiteral("\u0131nsert into T(A) values(1)"), "-"},
        {"a dotless i where any script is read", QStringLiteral("\u0131nsert into T(A) values(1)"), "T(A)=1",
         Rules::AnyScript},
        {"as many statements as allowed", one, "T(A,B)='x',1", Rules::AtMostOne},
        {"more statements than allowed", one + QLatin1Char(' ') + one, "-", Rules::AtMostOne},
    };
    // c.read is converted from UTF-8 because some expected texts hold CJK characters, accented
    // letters and an emoji.
    for (const auto &c : cases)
        EXPECT_EQ(Rendered(ReadInsertBatch(c.batch, RulesOf(c.rules))), QString::fromUtf8(c.read)) << c.what;
}

TEST(InsertBatchReader, ValuesAreFoundByColumnInAnyCase)
{
    // The single-argument call reads under the default rules.
    const auto statements = ReadInsertBatch(QStringLiteral("insert into T(Qty, Name) values(2, 'a')"));
    ASSERT_TRUE(statements && statements->size() == 1);
    const InsertStatement &statement = statements->first();
    // The lookup ignores case, so QTY finds the column written as Qty.
    EXPECT_EQ(statement.Value(QStringLiteral("QTY")).text, QStringLiteral("2"));
    EXPECT_EQ(statement.Value(QStringLiteral("NAME")).kind, InsertValue::Text);
    // A column the statement lacks gives a value of Null kind rather than failing.
    EXPECT_EQ(statement.Value(QStringLiteral("PRICE")).kind, InsertValue::Null);
}

// Each batch keeps its own spelling on top of the shared reading.
TEST(InsertBatchReader, EachGrammarKeepsItsOwnSpelling)
{
    // The exchange batch has six columns, and the sale batch below has eight.
    const QString exchange = QStringLiteral(
        "insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('l','x','g',1,2,2)");
    const QString cost = QStringLiteral("insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, "
                                        "AMT) values('l','b','g',1,1,1,1,1)");
    // Each batch is checked against both parsers, and at most one of them reads it. As the cases
    // show, only the exchange accepts the dotless i. Both refuse national texts, NULL, numbers
    // beyond 64 bits, ten-digit prices and five-decimal prices.
    const struct {
        const char *what;
        QString batch;
        bool exchangeReads, costReads;
    } cases[] = {
        {"the exchange's lines", exchange, true, false},
        {"the sale's lines", cost, false, true},
        {"exchange keywords upper-cased from other scripts",
         QString(exchange).replace(QStringLiteral("insert"), QStringLiteral("\u0131nsert")), true, false},
        {"sale keywords from other scripts",
         QString(cost).replace(QStringLiteral("insert"), QStringLiteral("\u0131nsert")), false, false},
        {"a national text", QString(exchange).replace(QStringLiteral("'g'"), QStringLiteral("N'g'")), false, false},
        {"a national text in a sale", QString(cost).replace(QStringLiteral("'g'"), QStringLiteral("N'g'")), false,
         false},
        {"NULL for a number", QString(exchange).replace(QStringLiteral(",2,2)"), QStringLiteral(",NULL,2)")), false,
         false},
        {"NULL for a sale's text", QString(cost).replace(QStringLiteral("'g'"), QStringLiteral("NULL")), false, false},
        {"a whole number beyond 64 bits",
         QString(exchange).replace(QStringLiteral(",2,2)"), QStringLiteral(",99999999999999999999,2)")), false, false},
        {"a sale's price of ten whole digits",
         QString(cost).replace(QStringLiteral(",1,1,1,1,1)"), QStringLiteral(",1,1,1,1000000000,1)")), false, false},
        {"a sale's price of five decimals",
         QString(cost).replace(QStringLiteral(",1,1,1,1,1)"), QStringLiteral(",1,1,1,1.00001,1)")), false, false},
    };
    // A fresh list is made for each case because ParseCostLines fills it as its output.
    for (const auto &c : cases) {
        QList<CostLine> lines;
        // ParseExchangeLines returns an optional, while ParseCostLines returns a bool and fills
        // the list.
        EXPECT_EQ(ParseExchangeLines(c.batch).has_value(), c.exchangeReads) << c.what;
        EXPECT_EQ(ParseCostLines(c.batch, lines), c.costReads) << c.what;
    }
}

}   // namespace
