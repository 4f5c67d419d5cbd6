// The detail level of a grid on in-memory data: rows found by key in any
// letter case, a grid only for expanded rows, the index and the expanded
// rows following new loads.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridDetailLevel.h"
#include "platform/ui/GridView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

GridLayout Shown(const QStringList &fields)
{
    GridLayout layout;
    for (const QString &field : fields) {
        layout.order << int(layout.columns.size());
        layout.columns << ShownColumn(field, field, true);
    }
    return layout;
}

void Load(DataSet &rows, FieldDefs fields, std::vector<Record> records)
{
    QString error;
    ASSERT_TRUE(rows.Load(std::move(fields), std::move(records), error)) << error.toStdString();
}

class GridDetailLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Load(master, {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}},
             {{"b1", "RK1"}, {"b2", "RK2"}, {"b3", "RK3"}});
        Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}},
             {{"B1", "tea"}, {"b2", "cup"}, {"b1", "lid"}});
        grid.SetModel(&masterModel);
        grid.SetLayout(Shown({"BILLCODE"}));
        grid.resize(600, 400);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        level.SetLayout(Shown({"GOODS"}));
        level.SetData(&detail);
    }
    static QStringList Goods(GridView *lines)
    {
        QStringList goods;
        for (int row = 0; lines && row < lines->Data()->RecordCount(); ++row)
            goods << lines->DisplayText(row, 0);
        return goods;
    }

    DataSet master, detail;
    DataSetModel masterModel{master};
    GridView grid;
    GridDetailLevel level{grid, QStringLiteral("BILLID"), QStringLiteral("BILLID")};
};

TEST_F(GridDetailLevelTest, ShowsEachExpandedRowsOwnLines)
{
    EXPECT_EQ(level.DetailRows(0), (QList<int>{0, 2}));
    EXPECT_EQ(level.DetailRows(2), QList<int>());
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    level.SetExpanded(1, true);
    EXPECT_EQ(Goods(level.DetailGrid(1)), QStringList{"cup"});
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    level.ExpandAll();
    EXPECT_EQ(Goods(level.DetailGrid(0)), (QStringList{"tea", "lid"}));
    EXPECT_EQ(Goods(level.DetailGrid(2)), QStringList());
    const int expanded = grid.Table()->rowHeight(1);
    EXPECT_GT(grid.Table()->rowHeight(0), grid.Table()->rowHeight(2));  // two lines, then none
    level.CollapseAll();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(level.DetailGrid(row), nullptr) << row;
        EXPECT_LT(grid.Table()->rowHeight(row), expanded) << row;
    }
}

TEST_F(GridDetailLevelTest, FollowsANewLoadOfEitherSide)
{
    level.SetExpanded(0, true);
    Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, {{"b1", "mug"}});
    EXPECT_EQ(Goods(level.DetailGrid(0)), QStringList{"mug"});
    Load(master, {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}}, {{"b9", "RK9"}});
    EXPECT_FALSE(level.IsExpanded(0));
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    EXPECT_EQ(level.DetailRows(0), QList<int>());
}

}  // namespace
