/*
 * Tests filter expressions on the four member rows. SetFilter parses the text against the loaded
 * fields. When it refuses a text it returns false with an error and keeps the filter it had.
 * SetFiltered switches the filter on or off, and VisibleIds lists the rows that pass. The accepted
 * grammar compares a field with a quoted literal or a number, and also allows in lists, is null
 * and is not null, and, or, not, parentheses and bracketed names. Nesting depth and text size are
 * limited, while long flat chains still work. A filter that is on stays in force across later
 * loads.
 */
#include "Members.h"

#include <gtest/gtest.h>

TEST(Filter, ShowsTheMatchingRows)
{
    const struct {
        const char *text;
        QStringList ids;
    } cases[] = {
        {"SHOP in('S1','S3')", {"M1", "M3", "M4"}},
        {"shop IN ( 'S2' )", {"M2"}},
        {"AMT > 10", {"M1", "M4"}},
        {"AMT >= 10.5 and SHOP = 'S1'", {"M1"}},
        {"AMT < 0 or SHOP = 'S2'", {"M2", "M3"}},
        {"NAME = 'O''Brien'", {"M2"}},
        {"not (SHOP = 'S1')", {"M2", "M4"}},
        {"NAME is null", {"M3"}},
        {"NAME is not null and AMT <> 0", {"M1", "M4"}},
        {"NAME <> 'Lee'", {"M1", "M2"}},   // a null matches no comparison
        {"BIRTHDAY < '2000-01-01'", {"M1", "M4"}},
        {"[SHOP]='S1' and (AMT>0 or AMT<-3)", {"M1", "M3"}},
        {"SHOP = 's1'", {}},   // values compare exactly
        {"NAME = '张三'", {"M1"}},
        {"NAME <> ''", {"M1", "M2", "M4"}},
        {"   ", {"M1", "M2", "M3", "M4"}},
    };
    // In these cases field names ignore case but values compare exactly, so 's1' matches nothing.
    // A null NAME fails both = and <>. A doubled quote stands for one quote. Dates are written as
    // 'yyyy-mm-dd' literals. Blank text shows every row.
    for (const auto &c : cases) {
        DataSet ds;
        LoadMembers(ds);
        QString error;
        ASSERT_TRUE(ds.SetFilter(c.text, error)) << c.text << ": " << error.toStdString();
        // Setting the text alone filters nothing until SetFiltered(true).
        EXPECT_EQ(VisibleIds(ds).size(), 4) << c.text;   // not yet switched on
        ds.SetFiltered(true);
        EXPECT_EQ(VisibleIds(ds), c.ids) << c.text;
        EXPECT_EQ(ds.Filter(), c.text);
    }
}

TEST(Filter, RefusesTextsItCannotUse)
{
    const char *const texts[] = {
        "SHOP in('S1'",
        "SHOP in()",
        "SHOP in('S1',)",
        "SHOP = 'S1",
        "SHOP == 'S1'",
        "SHOP = 'S1' and",
        "SHOP = 'a'; drop table T_L_CLIENT",
        "SHOP = 'a' -- comment",
        "1 = 1",
        "'S1' = SHOP",
        "SHOP = S1",
        "SHOP like 'S%'",
        "NOSUCH = 1",
        "AMT = 'lots'",
        "BIRTHDAY = '2020-02-30'",
        "AMT > 1.2.3",
        "[SHOP = 'S1'",
        "SHOP = 'S1')",
        "(SHOP = 'S1'",
        "NAME is 'x'",
        "\x01\x02",
    };
    // Each text is tried on a data set already filtered to S2. A refusal must leave both the old
    // text and the visible rows as they were.
    for (const char *text : texts) {
        DataSet ds;
        LoadMembers(ds);
        QString error;
        ASSERT_TRUE(ds.SetFilter("SHOP = 'S2'", error));
        ds.SetFiltered(true);
        EXPECT_FALSE(ds.SetFilter(text, error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_EQ(ds.Filter(), "SHOP = 'S2'") << text;
        EXPECT_EQ(VisibleIds(ds), QStringList({"M2"})) << text;
    }
}

TEST(Filter, RefusesDeepNestingAndHugeTexts)
{
    DataSet ds;
    LoadMembers(ds);
    QString error;
    const QString deep = QString("(").repeated(100000) + "SHOP='S1'" + QString(")").repeated(100000);
    EXPECT_FALSE(ds.SetFilter(deep, error));
    EXPECT_FALSE(ds.SetFilter(QString("not ").repeated(100000) + "SHOP='S1'", error));
    // A single literal of 2 << 20 = 2097152 characters is refused as too large.
    EXPECT_FALSE(ds.SetFilter("SHOP in('" + QString("x").repeated(2 << 20) + "')", error));
    auto nested = [](int depth) { return QString("(").repeated(depth) + "SHOP='S1'" + QString(")").repeated(depth); };
    // Depth 64 is still accepted and matches M1 and M3. Depth 65 of either parentheses or "not" is
    // refused as nested too deeply.
    for (const int depth : {20, 63, 64}) {
        EXPECT_TRUE(ds.SetFilter(nested(depth), error)) << depth << error.toStdString();
        ds.SetFiltered(true);
        EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M3"}));
        ds.SetFiltered(false);
    }
    EXPECT_FALSE(ds.SetFilter(nested(65), error));
    EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
    EXPECT_FALSE(ds.SetFilter(QString("not ").repeated(65) + "SHOP='S1'", error));
    EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
}

TEST(Filter, AVeryLongChainOfConditionsIsEvaluatedWithoutDeepRecursion)
{
    DataSet ds;
    LoadMembers(ds);
    QString error;
    const QString chain = QString("SHOP<>'S9' and ").repeated(60000) + "SHOP='S1'";
    // Sixty thousand and-joined conditions must parse and filter without running out of stack.
    ASSERT_TRUE(ds.SetFilter(chain, error)) << error.toStdString();
    ds.SetFiltered(true);
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M3"}));
    // The filter is already on, so new text takes effect at once without calling SetFiltered
    // again.
    ASSERT_TRUE(ds.SetFilter(QString("SHOP='S9' or ").repeated(60000) + "SHOP='S1'", error));
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M3"}));
}

TEST(Filter, ShopFilterStaysInForceForLaterLoads)
{
    DataSet ds;
    LoadMembers(ds);
    QString error;
    // As the shop filter sets it: off, text, on.
    ds.SetFiltered(false);
    ASSERT_TRUE(ds.SetFilter("SHOP in('S1','S2')", error));
    ds.SetFiltered(true);
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M3"}));

    // Reloading keeps both the filter text and its on state.
    LoadMembers(ds);   // a refresh
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M3"}));

    // Rows without the filtered column show nothing rather than everything.
    ASSERT_TRUE(ds.Load({{"ID", FieldType::String}}, {{"A"}, {"B"}}, error));
    // Without the SHOP column the filter cannot apply. It shows no rows and records a FilterError.
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.FilterError().isEmpty());
    ds.SetFiltered(false);
    EXPECT_EQ(VisibleIds(ds), QStringList({"A", "B"}));
}

TEST(Filter, EditsAndDeletesWorkOnFilteredRows)
{
    DataSet ds;
    LoadMembers(ds);
    QString error;
    ASSERT_TRUE(ds.SetFilter("SHOP = 'S1'", error));
    ds.SetFiltered(true);
    // The S1 filter shows M1 and M3, so Last is M3 and that is the row deleted.
    ds.Last();
    ds.Delete();
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1"}));
    ds.SetFiltered(false);
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M4"}));
    // The deletion is logged like any other, giving one Deleted row in the delta.
    EXPECT_EQ(ds.GetDelta().rows.size(), 1u);
}
