// The tree list's shape over ID and PID (top rules, loops, keys of other
// types, rows changed, inserted, deleted or filtered out), checked through
// the model the view reads, and its cells.
#include "platform/ui/TreeList.h"

#include <QAbstractItemModelTester>

#include <functional>

#include <gtest/gtest.h>

namespace {

// ID is column 0, which IdsOf reads; both keys are text here.
const FieldDefs kTextKeys{{"ID", FieldType::String}, {"PID", FieldType::String}};

std::unique_ptr<DataSet> Loaded(const FieldDefs &fields, std::vector<Record> rows)
{
    auto data = std::make_unique<DataSet>();
    QString error;
    // EXPECT rather than ASSERT: the data set is returned even after a failed load, with the error
    // printed.
    EXPECT_TRUE(data->Load(fields, std::move(rows), error)) << error.toStdString();
    return data;
}

// Siblings separated by ",", children in brackets: "A(B,C(D)),E".
QString Shape(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList nodes;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex node = model->index(r, 0, parent);
        // Depth-first over column 0; a leaf's children string is empty, so it gets no brackets.
        const QString children = Shape(model, node);
        nodes << node.data().toString() + (children.isEmpty() ? QString() : "(" + children + ")");
    }
    return nodes.join(',');
}

// Rows are data-set row numbers, as PreOrderRows and SubtreeRows return them, each turned into its
// ID.
QString IdsOf(const DataSet *data, const QList<int> &rows)
{
    QStringList ids;
    for (int row : rows)
        ids << data->ValueAt(row, 0).toString();
    return ids.join(',');
}

// Checks the model's consistency while the tree is built and changed.
struct CheckedTree {
    TreeList tree;
    // Declared after tree so tree exists when its model is handed over; Fatal stops the test at
    // the first inconsistent model signal or index.
    QAbstractItemModelTester tester{tree.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    // The same column list as the cell test, though kTextKeys has no SEL field.
    explicit CheckedTree(DataSet *data) { tree.SetDataSet(data, {{"ID", "编号"}, {"SEL", "选择"}}); }
    QString Shape() const { return ::Shape(tree.model()); }
};

}   // namespace

TEST(TreeList, ShapeFollowsParentsWithOddParentsAndLoopsAtTheTop)
{
    struct Case {
        const char *what;
        std::vector<Record> rows;
        QString shape;
    };
    // A null PID, which the cases set beside "", "-1" and unknown parents, all of which put a row
    // at the top.
    const QVariant null;
    const QList<Case> cases{
        {"empty, null, -1 and unknown parents",
         {{"A", "-1"}, {"E", ""}, {"B", "A"}, {"C", "A"}, {"D", "C"}, {"F", "Z"}, {"G", null}},
         "A(B,C(D)),E,F,G"},
        {"children before their parent", {{"D", "C"}, {"C", "B"}, {"B", "A"}, {"A", null}}, "A(B(C(D)))"},
        {"own parent", {{"A", "A"}, {"B", "A"}}, "A(B)"},
        {"a loop is cut at its first row", {{"A", "C"}, {"B", "A"}, {"C", "B"}, {"D", "B"}}, "A(B(C,D))"},
        // Rows met before the loop itself was cut stand at the top too.
        {"rows hanging from a loop", {{"X", "A"}, {"A", "B"}, {"B", "A"}, {"Y", "A"}}, "X,A(B,Y)"},
        {"keys compared whole", {{"A", null}, {"AB", "A"}, {"a", "AB"}, {"A ", "a"}, {"甲", "A "}}, "A(AB(a(A (甲))))"},
        {"empty id", {{"", null}, {"B", ""}}, ",B"},
        {"a repeated id names its last row", {{"A", null}, {"A", null}, {"B", "A"}}, "A,A(B)"},
    };
    // A fresh data set and tree for each case, so no layout carries over.
    for (const Case &c : cases) {
        auto data = Loaded(kTextKeys, c.rows);
        CheckedTree checked(data.get());
        EXPECT_EQ(checked.Shape(), c.shape) << c.what;
    }
}

TEST(TreeList, EveryRowOfALargeTreeFindsItsParent)
{
    // Node i under node (i - 1) / 2, listed from the last node to the first.
    constexpr int kNodes = 3000;
    std::vector<Record> rows;
    for (int i = kNodes - 1; i >= 0; --i)
        rows.push_back({QString("K%1").arg(i), i ? QVariant(QString("K%1").arg((i - 1) / 2)) : QVariant()});
    auto data = Loaded(kTextKeys, rows);
    CheckedTree checked(data.get());
    const QAbstractItemModel *model = checked.tree.model();
    int seen = 0;
    std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex node = model->index(r, 0, parent);
            // Drops the leading "K" to get the node number back.
            const int number = node.data().toString().mid(1).toInt();
            // Top-level rows have an invalid parent index, whose text is empty, which matches K0
            // expecting no parent.
            const QString expected = number ? QString("K%1").arg((number - 1) / 2) : QString();
            ASSERT_EQ(parent.data().toString(), expected) << number;
            ++seen;
            visit(node);
        }
    };
    visit({});
    // Each node is met exactly once, so none was lost or placed twice.
    EXPECT_EQ(seen, kNodes);
}

TEST(TreeList, KeysOfOtherTypesMatchTheirTextForm)
{
    // Matching is on text: integer 1 matches "1" but not "01", so 5 stays at the top.
    auto data = Loaded({{"ID", FieldType::Integer}, {"PID", FieldType::String}},
                       {{1, QVariant()}, {2, "1"}, {3, "2"}, {4, "-1"}, {5, "01"}});
    CheckedTree checked(data.get());
    EXPECT_EQ(checked.Shape(), "1(2(3)),4,5");

    auto texts = Loaded({{"ID", FieldType::String}, {"PID", FieldType::LargeInt}},
                        {{"7", QVariant()}, {"8", 7}, {"9", -1}});
    CheckedTree byNumber(texts.get());
    EXPECT_EQ(byNumber.Shape(), "7(8),9");
}

TEST(TreeList, RowsInsertedDeletedOrFilteredOutReshapeTheTree)
{
    auto data = Loaded(kTextKeys, {{"A", QVariant()}, {"B", "A"}, {"C", "B"}, {"D", QVariant()}});
    CheckedTree checked(data.get());
    ASSERT_EQ(checked.Shape(), "A(B(C)),D");

    // Rows are laid out again on an insert or a delete, with the values
    // changed since the load.
    data->SetRecNo(3);
    data->Edit();
    data->FieldByName("PID").SetValue("D");
    data->Post();
    data->SetRecNo(2);
    data->Insert();
    data->FieldByName("ID").SetValue("N");
    data->FieldByName("PID").SetValue("C");
    data->Post();
    // N's PID is posted after the insert's layout, so N stays at the top until the delete lays
    // rows out again.
    EXPECT_EQ(checked.Shape(), "A(B),N,D(C)");
    data->SetRecNo(3);   // B
    data->Delete();
    EXPECT_EQ(checked.Shape(), "A,D(C(N))");
    EXPECT_EQ(IdsOf(data.get(), checked.tree.PreOrderRows()), "A,D,C,N");
    // Rows count from 0 here: after the delete the rows are A, N, C, D, so 2 is C, and its subtree
    // is C, N.
    checked.tree.FocusRow(2);
    EXPECT_EQ(IdsOf(data.get(), checked.tree.SubtreeRows()), "C,N");

    QString error;
    ASSERT_TRUE(data->SetFilter("ID <> 'D'", error)) << error.toStdString();
    data->SetFiltered(true);
    // With D filtered out, C has no visible parent and rises to the top with N under it.
    EXPECT_EQ(checked.Shape(), "A,C(N)");
    data->SetFiltered(false);
    EXPECT_EQ(checked.Shape(), "A,D(C(N))");

    data->Close();
    // A closed data set leaves no rows and no pre-order list.
    EXPECT_EQ(checked.Shape(), "");
    EXPECT_TRUE(checked.tree.PreOrderRows().isEmpty());
}

TEST(TreeList, CellsShowTextsAndTicksAndTheFocusFollowsTheCursor)
{
    auto data = Loaded({{"ID", FieldType::String}, {"PID", FieldType::String}, {"SEL", FieldType::Integer}},
                       {{"A", QVariant(), 1}, {"B", "A", 0}});
    TreeList tree;
    // "NONE" names no field, yet it still gets column 2, whose cells hold no data.
    tree.SetDataSet(data.get(), {{"ID", "编号"}, {"SEL", "选择"}, {"NONE", "无"}});
    const QAbstractItemModel *model = tree.model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "选择");
    const QModelIndex a = model->index(0, 0);
    const QModelIndex b = model->index(0, 0, a);
    EXPECT_EQ(b.data().toString(), "B");
    // Only the SEL column carries ticks; ID cells have no check state.
    EXPECT_FALSE(b.data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(a.siblingAtColumn(1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // SEL shows a tick and no text.
    EXPECT_FALSE(a.siblingAtColumn(1).data().isValid());
    EXPECT_FALSE(a.siblingAtColumn(2).data().isValid());
    // B's SEL is 0, yet its cell can still be ticked.
    EXPECT_TRUE(model->flags(b.siblingAtColumn(1)) & Qt::ItemIsUserCheckable);

    // Ticking writes 1 through the cursor, which the focus follows.
    EXPECT_TRUE(tree.model()->setData(b.siblingAtColumn(1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(data->ValueAt(1, 2).toInt(), 1);
    // Focus moved to B, row 1, because the write went through the cursor.
    EXPECT_EQ(tree.FocusedRow(), 1);
    data->SetRecNo(1);
    // SetRecNo counts from 1, so record 1 is row 0.
    EXPECT_EQ(tree.FocusedRow(), 0);

    tree.ExpandAll();
    EXPECT_TRUE(tree.isExpanded(a));
}
