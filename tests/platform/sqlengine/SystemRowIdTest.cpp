// The rows the program ships are told apart by one test, the same in C++ and
// in the engine's SQL: an ID that reads as a negative integer.
#include "EngineFixture.h"

#include "platform/base/SystemRows.h"

namespace {

// Adds nothing to EngineTest; the test creates its own T_IDS and T_SYSTEM tables in the fixture's
// database.
class SystemRowIdTest : public EngineTest { };

TEST_F(SystemRowIdTest, CodeAndSqlAgreeOnEverySpellingOfANegativeInteger)
{
    // Surrounding whitespace and leading zeros still count, as does a value too long for any
    // integer type; zero in any spelling, a bare sign, a plus, a fraction, an exponent and
    // non-ASCII digits do not.
    const struct {
        const char *id;
        bool system;
    } cases[] = {
        {"-1", true},    {" -1 ", true}, {"\t-1\r\n", true}, {"-001", true}, {"-99999999999999999999999", true},
        {"-1.0", false}, {"-0", false},  {"-000", false},    {"-", false},   {"1", false},
        {"", false},     {"- 1", false}, {"--1", false},     {"-1a", false}, {"+1", false},
        {"-1e3", false}, {"x-1", false}, {"-٣", false},
    };
    db->executeNative(QStringLiteral("CREATE TABLE T_IDS (N INTEGER, ID NVARCHAR(50))"));
    for (size_t i = 0; i < std::size(cases); ++i)
        db->execute(QStringLiteral("insert into T_IDS(N, ID) values(:n, :id)"),
                    {{QStringLiteral("n"), qlonglong(i)}, {QStringLiteral("id"), QString::fromUtf8(cases[i].id)}});
    // ifnull turns a NULL from the SQL test into 0, so each row compares against "1" or "0".
    db->executeNative(QStringLiteral("CREATE TABLE T_SYSTEM AS SELECT N, ifnull(%1, 0) AS S FROM T_IDS")
                          .arg(SystemRowIdSql(QStringLiteral("ID"))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(IsSystemRowId(QString::fromUtf8(cases[i].id)), cases[i].system);
        EXPECT_EQ(first(QStringLiteral("select S from T_SYSTEM where N=%1").arg(i)), cases[i].system ? "1" : "0");
    }
    // Padding is read as a negative ID by HoldsEveryPrivilege but does not make " -1" count for
    // IsShippedAdministrator.
    EXPECT_TRUE(HoldsEveryPrivilege(QStringLiteral(" -7")));
    EXPECT_FALSE(IsShippedAdministrator(QStringLiteral(" -1")));
}

}   // namespace
