// Grid columns built from column dictionary rows in memory and dressed by
// style rows: hidden until styled, lookup columns for references, styles
// that move shown columns before hidden ones.
#include "screens/GridColumns.h"
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Field order of the dictionary rows. Col returns its values in this same order.
const QStringList kDictColumns{"MOD", "COL", "LBL", "TYPE", "KIND", "FKMOD", "ISCMB", "ISSYS", "READONLY", "SUMTYPE"};

// Rows of the named columns; each row lists its values in that order.
std::unique_ptr<DataSet> Rows(const QStringList &columns, const QList<QVariantList> &values)
{
    FieldDefs fields;
    for (const QString &name : columns)
        fields.push_back({name, FieldType::String, 100});
    std::vector<Record> records;
    for (const QVariantList &row : values)
        records.push_back(Record(row.begin(), row.end()));
    auto data = std::make_unique<DataSet>();
    QString error;
    EXPECT_TRUE(data->Load(fields, records, error)) << error.toStdString();
    return data;
}

// The parameters are not in field order: kind is the last parameter but the fifth value, and the
// return list puts it back in place. ISCMB marks a module's key and name rows; the reference test
// takes the lookup list field from the row with ISCMB 2.
QVariantList Col(const QString &mod, const QString &col, const QString &lbl, const QString &type = "STR(50)",
                 const QString &fkmod = "", int iscmb = 0, int issys = 0, int readOnly = 0, int sumType = 0,
                 const QString &kind = "")
{
    return {mod, col, lbl, type, kind, fkmod, iscmb, issys, readOnly, sumType};
}

// Style rows give each column its caption, width, hide flag, and whether it appears in a lookup
// grid.
std::unique_ptr<DataSet> Styles(const QList<QVariantList> &rows)
{
    return Rows({"COL", "LBL", "WIDTH", "HIDE", "FINDFIELD"}, rows);
}

// Stands in for referred modules: each module name maps to its own dictionary if one is
// registered, and every module shares one lookup dataset.
struct Modules {
    std::map<QString, std::unique_ptr<DataSet>> dicts;
    DataSet lookup;
    ReferredModules Referred()
    {
        // count is checked before operator[] so that asking for an unknown module returns null
        // without adding an empty entry to the map.
        return {[this](const QString &m) { return dicts.count(m) ? dicts[m].get() : nullptr; },
                [this](const QString &) { return &lookup; }};
    }
};

// order holds indexes into columns in display order, so this gives the style keys of the visible
// columns as the grid would show them.
QStringList Shown(const GridLayout &layout)
{
    QStringList names;
    for (int column : layout.order)
        if (layout.columns[column].visible)
            names << layout.columns[column].StyleKey();
    return names;
}

}   // namespace

TEST(GridColumns, DictionaryRowsGiveHiddenTypedColumnsAndTheSelectionColumn)
{
    Modules modules;
    // ID has ISSYS 1, so it makes no column. The six columns expected are the other five rows plus
    // SEL, which is added last because the third argument is true.
    auto dict = Rows(kDictColumns, {Col("M", "ID", "ID", "STR(50)", "", 1, 1), Col("M", "CODE", "编号"),
                                    Col("M", "STOP", "停用", "BOOL"), Col("M", "AMT", "金额", "FLOAT", "", 0, 0, 1, 1),
                                    Col("M", "QTY", "数量", "INT", "", 0, 0, 0, 3),
                                    Col("M", "WEB", "网址", "STR", "", 0, 0, 1, 0, "url")});
    const GridLayout layout = BuildColumnLayout(*dict, modules.Referred(), true);
    ASSERT_EQ(layout.columns.size(), 6);   // ID is a system row
    struct Case {
        QString field;
        ColumnEditor editor;
        bool readOnly;
        SummaryKind summary;
        QString footer;
    };
    // BOOL gives a checkbox. READONLY 1 makes AMT read-only. SUMTYPE 1 gives a sum and 3 gives a
    // count with its footer text. Kind url gives a link, and WEB's READONLY 1 is expected not to
    // carry over to it.
    const QList<Case> cases{{"CODE", ColumnEditor::Text, false, SummaryKind::None, ""},
                            {"STOP", ColumnEditor::CheckBox, false, SummaryKind::None, ""},
                            {"AMT", ColumnEditor::Text, true, SummaryKind::Sum, ""},
                            {"QTY", ColumnEditor::Text, false, SummaryKind::Count, "记录数：0"},
                            {"WEB", ColumnEditor::Link, false, SummaryKind::None, ""},
                            {"SEL", ColumnEditor::CheckBox, false, SummaryKind::None, ""}};
    // Case i is checked against column i, so the list also fixes the column order.
    for (int i = 0; i < cases.size(); ++i) {
        const GridColumn &column = layout.columns[i];
        SCOPED_TRACE(cases[i].field.toStdString());
        EXPECT_EQ(column.fieldName, cases[i].field);
        EXPECT_EQ(column.editor, cases[i].editor);
        EXPECT_EQ(column.readOnly, cases[i].readOnly);
        EXPECT_EQ(column.summary, cases[i].summary);
        EXPECT_EQ(column.footerFormat, cases[i].footer);
        // Before any styles are applied, only the selection column is visible.
        EXPECT_EQ(column.visible, cases[i].field == "SEL");
    }
    EXPECT_EQ(layout.columns.last().caption, "选择");
}

TEST(GridColumns, AReferenceGivesOneHiddenLookupColumnPerReferredNameRow)
{
    Modules modules;
    modules.dicts["T_L_CLIENT"] = Rows(kDictColumns, {Col("T_L_CLIENT", "ID", "ID", "STR(50)", "", 1, 1),
                                                      Col("T_L_CLIENT", "CODE", "卡号", "STR(50)", "", 1),
                                                      Col("T_L_CLIENT", "NAME", "姓名", "STR(100)", "", 2)});
    // The reference module "t_l_client " is written in lower case with a trailing space, yet it
    // still finds the T_L_CLIENT dictionary registered in upper case.
    auto dict = Rows(kDictColumns, {Col("T_L_RESERVE", "T_L_CLIENT_ID", "会员", "STR(50)", "t_l_client ")});
    const GridLayout layout = BuildColumnLayout(*dict, modules.Referred(), false);
    ASSERT_EQ(layout.columns.size(), 1);
    const GridColumn &lookup = layout.columns.first();
    // The caption joins the referring label and the name row's label. The header key joins the
    // field, the module and the name column. The column still binds to the reference field, looks
    // up on ID and lists NAME.
    EXPECT_EQ(lookup.caption, "会员_姓名");
    EXPECT_EQ(lookup.headerKey, "T_L_CLIENT_ID_T_L_CLIENT_NAME");
    EXPECT_EQ(lookup.StyleKey(), "T_L_CLIENT_ID_T_L_CLIENT_NAME");
    EXPECT_EQ(lookup.fieldName, "T_L_CLIENT_ID");
    EXPECT_EQ(lookup.editor, ColumnEditor::Lookup);
    EXPECT_EQ(lookup.lookupKeyField, "ID");
    EXPECT_EQ(lookup.lookupListField, "NAME");
    EXPECT_EQ(lookup.lookupRows, &modules.lookup);
    EXPECT_FALSE(lookup.visible);
    EXPECT_EQ(lookup.width, 100);

    // A reference whose module has no dictionary gives nothing.
    auto unknown = Rows(kDictColumns, {Col("T_L_RESERVE", "X_ID", "X", "STR(50)", "T_NONE")});
    // Without a dictionary for the referred module, no column is made at all, not even a plain one
    // for the field.
    EXPECT_TRUE(BuildColumnLayout(*unknown, modules.Referred(), false).columns.isEmpty());
}

TEST(GridColumns, AParentColumnReadsTheModulesOwnRowsWithoutDisturbingTheWalk)
{
    Modules modules;
    // PID refers to T_TREE itself, which has no entry in modules, so its lookup can only come from
    // the rows being walked.
    auto dict = Rows(kDictColumns,
                     {Col("T_TREE", "CODE", "编号", "STR", "", 1), Col("T_TREE", "PID", "上级", "STR", "T_TREE"),
                      Col("T_TREE", "NAME", "名称", "STR", "", 2)});
    // The cursor is placed away from the start; after the build it must be back at the same
    // record, so that reading the module's own name row does not shift the walk.
    dict->SetRecNo(2);
    const GridLayout layout = BuildColumnLayout(*dict, modules.Referred(), false);
    QStringList keys;
    for (const GridColumn &column : layout.columns)
        keys << column.StyleKey();
    EXPECT_EQ(keys, (QStringList{"CODE", "PID_T_TREE_NAME", "NAME"}));
    EXPECT_EQ(dict->RecNo(), 2);
}

TEST(GridColumns, StylesShowColumnsInOrderAndPutHiddenOnesAfter)
{
    Modules modules;
    auto dict = Rows(kDictColumns, {Col("M", "A", "a"), Col("M", "B", "b"), Col("M", "C", "c")});
    GridLayout layout = BuildColumnLayout(*dict, modules.Referred(), false);
    EXPECT_TRUE(Shown(layout).isEmpty());   // no style rows: nothing shown
    // Z names no column and is ignored. A has HIDE 1. C has FINDFIELD 0, which matters only to the
    // lookup layout below.
    auto styles = Styles({{"B", "乙", 80, 0, 1}, {"A", "甲", 70, 1, 1}, {"C", "丙", 90, 0, 0}, {"Z", "无", 10, 0, 1}});
    ApplyStyleRows(layout, *styles, false, false);
    EXPECT_EQ(Shown(layout), (QStringList{"B", "C"}));
    QStringList order;
    for (int column : layout.order)
        order << layout.columns[column].fieldName;
    // Shown columns come first, in style row order, followed by the hidden ones. The columns list
    // itself keeps dictionary order, so index 1 is still B.
    EXPECT_EQ(order, (QStringList{"B", "C", "A"}));
    EXPECT_EQ(layout.columns[1].caption, "乙");
    EXPECT_EQ(layout.columns[1].width, 80);

    GridLayout lookupOnly = BuildColumnLayout(*dict, modules.Referred(), true);
    // In this lookup layout, a column with FINDFIELD 0 stays hidden, and SEL is kept shown with a
    // fixed width.
    ApplyStyleRows(lookupOnly, *styles, true, true);
    EXPECT_EQ(Shown(lookupOnly), (QStringList{"B", "SEL"}));   // C has FINDFIELD 0
    EXPECT_EQ(lookupOnly.columns.last().width, 60);
}

TEST(GridColumns, FindColumnMatchesHeaderKeysIgnoringCaseAndFieldNamesExactly)
{
    GridLayout layout;
    GridColumn plain;
    plain.fieldName = "CODE";
    GridColumn lookup;
    lookup.fieldName = "T_L_SHOP_ID";
    lookup.headerKey = "T_L_SHOP_ID_T_L_SHOP_NAME";
    layout.columns = {plain, lookup};
    layout.order = {0, 1};
    // Header keys match without regard to case, but field names must match exactly: "T_L_SHOP_ID"
    // finds the lookup column by its field, while "code" finds nothing and returns -1.
    EXPECT_EQ(layout.FindColumn("t_l_shop_id_t_l_shop_name"), 1);
    EXPECT_EQ(layout.FindColumn("T_L_SHOP_ID"), 1);
    EXPECT_EQ(layout.FindColumn("CODE"), 0);
    EXPECT_EQ(layout.FindColumn("code"), -1);
    // With two entries, moving position 1 to position 0 swaps them.
    layout.MoveTo(1, 0);
    EXPECT_EQ(layout.order, (QList<int>{1, 0}));
}
