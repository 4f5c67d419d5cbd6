/*
 * Tests Pkg, a name-to-QVariant store whose keys match after trimming and upper-casing. Its typed
 * getters turn stored values into text, integers, doubles or booleans, and give empty results for
 * missing keys. Expr parses a space-separated name=value text with quoted items, and ToStr writes
 * one that Expr reads back. Index and value lookups are also covered, along with the date-time
 * text format.
 */
#include "platform/base/Pkg.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(Pkg, KeysMatchAfterTrimAndUpperCase)
{
    Pkg p;
    p.Insert("ModalResult", 2);
    // This key matches the first after trim and upper-case, so it overwrites the value but the
    // stored name keeps the first spelling, "ModalResult".
    p.Insert("  modalresult\t", 1);
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(p.GetInteger("MODALRESULT"), 1);
    QString name = "x", value = "y";
    // GetIndexV fills name and value as text for the entry at that position.
    p.GetIndexV(0, name, value);
    EXPECT_EQ(name, "ModalResult");
    EXPECT_EQ(value, "1");
}

TEST(Pkg, MissingKeysGiveEmptyValues)
{
    Pkg p;
    EXPECT_TRUE(p.GetValue("none").isNull());
    EXPECT_EQ(p.GetString("none"), "");
    EXPECT_EQ(p.GetInteger("none"), 0);
    EXPECT_EQ(p.GetFloat("none"), 0.0);
    EXPECT_FALSE(p.GetBool("none"));
    // A stored null also reads as false, while empty text throws in the GetBool test below.
    p.Insert("n", QVariant());
    EXPECT_FALSE(p.GetBool("n"));
}

struct TypedCase {
    const char *label;
    QVariant stored;
    QString text;
    int integer;
    double number;
};

TEST(Pkg, TypedGettersConvertAsTheOriginal)
{
    // Integers come only from whole values that fit: 3.5 and 5000000000 give 0, hex text "$1F"
    // gives 31 but 0.0 as a float, and true gives -1.0 as a float yet 0 as an integer.
    const TypedCase cases[] = {
        {"double 3.0", 3.0, "3", 3, 3.0},
        {"double 3.5", 3.5, "3.5", 0, 3.5},
        {"double 12.5", 12.5, "12.5", 0, 12.5},
        {"integer 12", 12, "12", 12, 12.0},
        {"text 12", QString("12"), "12", 12, 12.0},
        {"text hex $1F", QString("$1F"), "$1F", 31, 0.0},
        {"text hex 0x10", QString("0x10"), "0x10", 16, 0.0},
        {"text 1.5e3", QString("1.5e3"), "1.5e3", 0, 1500.0},
        {"text abc", QString("abc"), "abc", 0, 0.0},
        {"text 12abc", QString("12abc"), "12abc", 0, 0.0},
        {"Boolean true", true, "True", 0, -1.0},
        {"Boolean false", false, "False", 0, 0.0},
        {"64-bit", qlonglong(5000000000LL), "5000000000", 0, 5e9},
        {"big double", 1e20, "1E20", 0, 1e20},
        {"small double", 0.00001, "1E-5", 0, 0.00001},
        {"empty text", QString(""), "", 0, 0.0},
    };
    for (const TypedCase &c : cases) {
        Pkg p;
        p.Insert("K", c.stored);
        EXPECT_EQ(p.GetString("k"), c.text) << c.label;
        EXPECT_EQ(p.GetInteger("k"), c.integer) << c.label;
        EXPECT_DOUBLE_EQ(p.GetFloat("k"), c.number) << c.label;
    }
}

TEST(Pkg, GetBoolConvertsOrFails)
{
    const struct {
        QVariant stored;
        bool expected;
    } ok[] = {
        {1, true},
        {0, false},
        {QString("1"), true},
        {QString("0"), false},
        {QString("TRUE"), true},
        {QString("false"), false},
        {2.5, true},
        {QString("-3"), true},
    };
    for (const auto &c : ok) {
        Pkg p;
        p.Insert("b", c.stored);
        EXPECT_EQ(p.GetBool("b"), c.expected) << c.stored.toString().toStdString();
    }
    // Text that is neither a number nor true/false in any case throws PkgConversionError rather
    // than returning false.
    for (const QString &bad : {QString("yes"), QString(""), QString("on")}) {
        Pkg p;
        p.Insert("b", bad);
        EXPECT_THROW(p.GetBool("b"), PkgConversionError) << bad.toStdString();
    }
}

TEST(Pkg, DateTimesUseTheProcessFormat)
{
    Pkg p;
    p.Insert("d", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
    // A value at midnight prints as the date alone, with no time part.
    p.Insert("m", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(p.GetString("d"), "2026/3/5 9:07:02");
    EXPECT_EQ(p.GetString("m"), "2026/12/14");
}

TEST(Pkg, ExprReadsItemsAndSkipsBadOnes)
{
    Pkg p;
    // A later A=2 wins; "B= " stores an empty but valid value; the quoted item keeps its space and
    // doubled quotes collapse to one; the tab leaves D with no value and a blank-named "=E", which
    // is skipped; E splits at its first '='.
    p.Expr("A=1 B= \"C=x y\" D\t=E E=a=b\nA=2 \"Q=say \"\"hi\"\"\"");
    EXPECT_EQ(p.GetString("A"), "2");
    EXPECT_TRUE(p.GetValue("B").isValid());
    EXPECT_EQ(p.GetString("B"), "");
    EXPECT_EQ(p.GetString("C"), "x y");
    EXPECT_TRUE(p.GetValue("D").isNull());
    EXPECT_EQ(p.GetString("E"), "a=b");
    EXPECT_EQ(p.GetString("Q"), "say \"hi\"");
    EXPECT_EQ(p.Count(), 5);   // A B C E Q; "=E" has a blank name
}

TEST(Pkg, ToStrWritesEveryEntryAndExprReadsItBack)
{
    Pkg p;
    p.Insert("A", true);
    p.Insert("N", QVariant());
    p.Insert("S", QString("x"));
    p.Insert("F", 2.25);
    // Every entry becomes name=value plus a trailing space, a null gives nothing after '=', and a
    // Boolean is written as True.
    EXPECT_EQ(p.ToStr(), "A=True N= S=x F=2.25 ");
    Pkg back;
    back.Expr(p.ToStr());
    EXPECT_EQ(back.GetString("A"), "True");
    EXPECT_EQ(back.GetString("F"), "2.25");
    EXPECT_EQ(back.Count(), 4);
}

TEST(Pkg, IndexAndNameLookups)
{
    Pkg p;
    p.Insert("One", 1);
    p.Insert("Two", QString("2"));
    QString name = "keep", value = "keep";
    // Positions past either end leave both outputs untouched.
    p.GetIndexV(2, name, value);
    p.GetIndexV(-1, name, value);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(value, "keep");
    // GetName finds an entry by value: "2" and 1 match Two's and One's values, and 3 matches none,
    // giving empty text.
    EXPECT_EQ(p.GetName(QString("2")), "Two");
    EXPECT_EQ(p.GetName(1), "One");
    EXPECT_EQ(p.GetName(3), "");
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
}
