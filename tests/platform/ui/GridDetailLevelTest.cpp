// The detail level of a grid on in-memory data: rows found by key in any
// letter case, a grid only for expanded rows, the index and the expanded
// rows following new loads, many rows expanded at once, and the grids
// reused for other rows while scrolling.
#include "platform/ui/GridDetailLevel.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"
#include "support/Shots.h"

#include <QHeaderView>
#include <QScrollBar>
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

// Wraps DataSet::Load and fails the test with the loader's error text. Because ASSERT_TRUE sits
// inside a void helper, a failure returns only from this helper, so the calling SetUp or test goes
// on.
void Load(DataSet &rows, FieldDefs fields, std::vector<Record> records)
{
    QString error;
    ASSERT_TRUE(rows.Load(std::move(fields), std::move(records), error)) << error.toStdString();
}

class GridDetailLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first detail line is keyed "B1" in capitals, yet master row 0 ("b1") is expected to
        // own detail rows 0 and 2. So keys match whatever their letter case, "b2" owns row 1, and
        // "b3" owns none.
        Load(master, {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}},
             {{"b1", "RK1"}, {"b2", "RK2"}, {"b3", "RK3"}});
        Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}},
             {{"B1", "tea"}, {"b2", "cup"}, {"b1", "lid"}});
        // The grid is shown and waited on until exposed before the level gets its layout and data,
        // so row heights and the rows in sight exist once the tests start expanding.
        grid.SetModel(&masterModel);
        grid.SetLayout(Shown({"BILLCODE"}));
        grid.resize(600, 400);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        level.SetLayout(Shown({"GOODS"}));
        level.SetData(&detail);
    }
    // Reads column 0 of every row of a detail grid. A null grid gives an empty list, so tests can
    // compare a collapsed row's grid the same way.
    static QStringList Goods(GridView *lines)
    {
        QStringList goods;
        for (int row = 0; lines && row < lines->Data()->RecordCount(); ++row)
            goods << lines->DisplayText(row, 0);
        return goods;
    }

    DataSet master, detail;
    // masterModel is built from master, and level from grid. Both are declared above them, so they
    // are constructed first and destroyed after.
    DataSetModel masterModel{master};
    GridView grid;
    GridDetailLevel level{grid, QStringLiteral("BILLID"), QStringLiteral("BILLID")};
};

TEST_F(GridDetailLevelTest, ShowsEachExpandedRowsOwnLines)
{
    // DetailRows answers even for collapsed rows, while DetailGrid stays null until a row is
    // expanded.
    EXPECT_EQ(level.DetailRows(0), (QList<int>{0, 2}));
    EXPECT_EQ(level.DetailRows(2), QList<int>());
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    level.SetExpanded(1, true);
    EXPECT_EQ(Goods(level.DetailGrid(1)), QStringList{"cup"});
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    level.ExpandAll();
    EXPECT_EQ(Goods(level.DetailGrid(0)), (QStringList{"tea", "lid"}));
    EXPECT_EQ(Goods(level.DetailGrid(2)), QStringList());
    // Row 1 holds one line. After CollapseAll every row must be shorter than this one-line height.
    const int expanded = grid.Table()->rowHeight(1);
    // Row 0 with two lines must be taller than row 2 with none. This shows the height follows each
    // row's own line count.
    EXPECT_GT(grid.Table()->rowHeight(0), grid.Table()->rowHeight(2));   // two lines, then none
    level.CollapseAll();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(level.DetailGrid(row), nullptr) << row;
        EXPECT_LT(grid.Table()->rowHeight(row), expanded) << row;
    }
}

TEST_F(GridDetailLevelTest, FollowsANewLoadOfEitherSide)
{
    // A new detail load rebuilds the open grid with "mug" alone. A new master load of one row
    // drops the expansion and the key index for row 0.
    level.SetExpanded(0, true);
    Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, {{"b1", "mug"}});
    EXPECT_EQ(Goods(level.DetailGrid(0)), QStringList{"mug"});
    Load(master, {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}}, {{"b9", "RK9"}});
    EXPECT_FALSE(level.IsExpanded(0));
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    EXPECT_EQ(level.DetailRows(0), QList<int>());
}

// Many bills of three lines each, so most expanded rows are out of sight.
class ManyBillsTest : public GridDetailLevelTest {
protected:
    // 60 bills of three lines give 180 detail rows, far more than a 400-pixel grid shows at once.
    static constexpr int kBills = 60;

    void SetUp() override
    {
        GridDetailLevelTest::SetUp();
        std::vector<Record> bills;
        std::vector<Record> lines;
        for (int bill = 0; bill < kBills; ++bill) {
            const QString id = QStringLiteral("b%1").arg(bill);
            bills.push_back({id, QStringLiteral("RK%1").arg(bill)});
            for (int line = 0; line < 3; ++line)
                lines.push_back({id, QStringLiteral("goods %1.%2").arg(bill).arg(line)});
        }
        Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, std::move(lines));
        Load(master, {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}}, std::move(bills));
    }
    QScrollBar *Scroll() const { return grid.Table()->verticalScrollBar(); }
    QHeaderView *Rows() const { return grid.Table()->verticalHeader(); }
};

TEST_F(ManyBillsTest, ExpandingAllSizesEveryRowAndShowsTheRowsInSight)
{
    const int collapsed = Rows()->sectionSize(0);
    // The vertical header must have painting back on after EndUpdate.
    grid.BeginUpdate();   // the header's own painting comes back with the grid's
    level.ExpandAll();
    grid.EndUpdate();
    EXPECT_TRUE(Rows()->updatesEnabled());
    for (int row = 0; row < kBills; ++row)
        EXPECT_GT(Rows()->sectionSize(row), collapsed) << row;
    EXPECT_EQ(Goods(level.DetailGrid(0)), (QStringList{"goods 0.0", "goods 0.1", "goods 0.2"}));
    // Only rows in sight get a grid. The last bill is expanded and sized, yet it has none until
    // scrolled to.
    EXPECT_EQ(level.DetailGrid(kBills - 1), nullptr);   // out of sight
    Shot(&grid, "grid-detail-expanded.png");
    // Scrolling to the bottom gives the last bill a grid and takes row 0's away.
    Scroll()->setValue(Scroll()->maximum());
    EXPECT_EQ(Goods(level.DetailGrid(kBills - 1)), (QStringList{"goods 59.0", "goods 59.1", "goods 59.2"}));
    EXPECT_EQ(level.DetailGrid(0), nullptr);
    // New lines keep every row expanded, sized for its new count.
    const int threeLines = Rows()->sectionSize(0);
    // Now only b59 has a line. Row 0 keeps its expansion with zero lines, so it shrinks below its
    // three-line height but stays above the collapsed height.
    Load(detail, {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, {{"b59", "mug"}});
    EXPECT_EQ(Goods(level.DetailGrid(kBills - 1)), QStringList{"mug"});
    EXPECT_TRUE(level.IsExpanded(0));
    EXPECT_LT(Rows()->sectionSize(0), threeLines);
    EXPECT_GT(Rows()->sectionSize(0), collapsed);
    level.CollapseAll();
    EXPECT_TRUE(Rows()->updatesEnabled());
    for (int row = 0; row < kBills; ++row)
        EXPECT_EQ(Rows()->sectionSize(row), collapsed) << row;
    EXPECT_EQ(level.DetailGrid(kBills - 1), nullptr);
}

// A grid handed to another row shows the level's columns again, even after
// the operator widened or moved one of them.
TEST_F(ManyBillsTest, AReusedGridShowsTheLevelsColumns)
{
    // Two columns, so the moved order below can differ from the level's {0, 1}.
    level.SetLayout(Shown({"GOODS", "BILLID"}));
    level.ExpandAll();
    GridView *first = level.DetailGrid(0);
    ASSERT_NE(first, nullptr);
    const GridLayout shown = first->Layout();
    QHeaderView *columns = first->Table()->horizontalHeader();
    // The operator's changes: column 0 widened by 150 and column 1 moved to the front, made in the
    // grid of row 0.
    columns->resizeSection(0, shown.columns[0].width + 150);
    columns->moveSection(1, 0);
    // Scrolling to the end and back hands row 0's grid away and gives row 0 a grid again. That
    // grid must show the level's order and widths, not the changed ones.
    Scroll()->setValue(Scroll()->maximum());
    Scroll()->setValue(0);
    GridView *again = level.DetailGrid(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Layout().order, shown.order);
    EXPECT_EQ(again->Column(0).width, shown.columns[0].width);
    EXPECT_EQ(Goods(again), (QStringList{"goods 0.0", "goods 0.1", "goods 0.2"}));
}

}   // namespace
