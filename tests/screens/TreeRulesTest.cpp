// The tree form's decisions: which commands a state allows, the parent that
// would hide a row in a loop, the column fixed once it holds a value, and
// the delete statement of a module name.
#include "screens/TreeRules.h"

#include <gtest/gtest.h>

TEST(TreeRules, CommandsFollowTheStateAndTheData)
{
    struct Case {
        bool open, hasRows;
        const char *state;
        bool browse, editRow, saveOrCancel;
    };
    // A closed data set allows nothing. In the view state, browsing is allowed and editing a row
    // needs rows. The new and edit states allow only save or cancel. In every case, editable
    // equals saveOrCancel.
    const Case cases[] = {
        {true, true, "view", true, true, false},     {true, false, "view", true, false, false},
        {true, true, "new", false, false, true},     {true, true, "edit", false, false, true},
        {false, false, "view", false, false, false}, {false, false, "new", false, false, false},
    };
    for (const Case &c : cases) {
        const TreeCommands commands = TreeCommandsFor(c.open, c.hasRows, c.state);
        EXPECT_EQ(commands.browse, c.browse) << c.state << c.open << c.hasRows;
        EXPECT_EQ(commands.editRow, c.editRow) << c.state << c.open << c.hasRows;
        EXPECT_EQ(commands.saveOrCancel, c.saveOrCancel) << c.state << c.open << c.hasRows;
        EXPECT_EQ(commands.editable, c.saveOrCancel) << c.state << c.open << c.hasRows;
    }
}

TEST(TreeRules, AParentMayNotBeTheRowOrBelowIt)
{
    // a ─ b ─ c, d alone; x and y already point at each other.
    const QHash<QString, QString> parents{{"a", ""}, {"b", "a"}, {"c", "b"}, {"d", "-1"}, {"x", "y"}, {"y", "x"}};
    struct Case {
        const char *id, *parent, *refusal;
    };
    const Case cases[] = {
        {"b", "", ""},
        {"b", "d", ""},
        {"c", "a", ""},
        {"b", "unknown", ""},
        {"b", "x", ""},   // a loop elsewhere ends the walk
        {"a", "a", "所属类别不能为自己！"},
        {"a", "b", "所属类别不能为自己的下级！"},
        {"a", "c", "所属类别不能为自己的下级！"},
        {"b", "c", "所属类别不能为自己的下级！"},
    };
    for (const Case &c : cases) {
        // The row is re-pointed at its new parent first, so the walk sees the link as it would be
        // after the move.
        QHash<QString, QString> moved = parents;
        moved.insert(c.id, c.parent);
        // The walk goes up from the new parent. Reaching the row refuses the move, with its own
        // message when the parent is the row itself. An unknown id ends the walk quietly, and so
        // does the x–y loop.
        EXPECT_EQ(ParentRefusal(moved, c.id, c.parent), QString::fromUtf8(c.refusal)) << c.id << " under " << c.parent;
    }
}

TEST(TreeRules, AMarkedColumnIsFixedOnlyWhileEditingARowThatHasAValue)
{
    struct Case {
        const char *p3;
        QVariant value;
        const char *state;
        bool locked;
    };
    // Locked only when P3 is DISABLEHAVEVALUE (case and blanks aside), the state is edit, and the
    // value is neither empty nor null.
    const Case cases[] = {
        {"DISABLEHAVEVALUE", "01", "edit", true},
        {"disablehavevalue ", "01", "edit", true},
        {"DISABLEHAVEVALUE", "01", "new", false},
        {"DISABLEHAVEVALUE", "01", "view", false},
        {"DISABLEHAVEVALUE", "", "edit", false},
        {"DISABLEHAVEVALUE", QVariant(), "edit", false},
        {"", "01", "edit", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsColumnLocked(c.p3, c.value, c.state), c.locked)
            << c.p3 << c.value.toString().toStdString() << c.state;
}

TEST(TreeRules, TheDeleteQuotesTheIdAndRefusesAHostileModule)
{
    // The id is quoted with its quote doubled.
    EXPECT_EQ(DeleteTreeRowSql("T_L_GOODSTYPE", "a'1"), "delete from T_L_GOODSTYPE where ID='a''1'");
    // A name with a semicolon, with spaces, empty, or starting with a digit gives an empty
    // statement.
    for (const char *module : {"T_L_GOODSTYPE;drop table T_L_SHOP", "T_L_GOODSTYPE where 1=1 --", "", "1T"})
        EXPECT_TRUE(DeleteTreeRowSql(module, "a").isEmpty()) << module;
    // The code goes in brackets before the name.
    EXPECT_EQ(ParentText("01", "食品"), "[01]食品");
}
