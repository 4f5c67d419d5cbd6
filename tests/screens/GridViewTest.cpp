// The grid over a data set, offscreen: lookup texts that follow a refresh
// of the lookup data, check boxes, footers after edits and column moves,
// row numbers and the cursor, and the links one click may open.
#include "platform/ui/GridView.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/SafeLink.h"
#include "screens/DictGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using GridViewTest = ScreensDatabaseTest;

// Only a Count summary gets a footer format, and it carries a zero count. The footer test then
// expects the live count in its place: 记录数：0 shows as 记录数：2 for two rows.
GridColumn Plain(const QString &field, SummaryKind summary = SummaryKind::None,
                 ColumnEditor editor = ColumnEditor::Text)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = field;
    column.visible = true;
    column.summary = summary;
    column.editor = editor;
    if (summary == SummaryKind::Count)
        column.footerFormat = QStringLiteral("记录数：0");
    return column;
}

GridLayout Layout(const QList<GridColumn> &columns)
{
    GridLayout layout;
    layout.columns = columns;
    // order lists each column index once, in the given sequence, so three columns start as
    // {0,1,2}. The column-move check compares against this.
    for (int i = 0; i < columns.size(); ++i)
        layout.order << i;
    return layout;
}

}   // namespace

TEST_F(GridViewTest, ALookupColumnShowsTheRenamedShopAfterTheLookupDataIsRefreshed)
{
    // The employee refers to shop '-1', the row this test renames later. The lookup text is read
    // through that key, not stored in the employee row.
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('E1', '101', N'店员', '-1')");
    GridView view;
    // The view is both the grid to dress and the parent of the returned data object. Its columns
    // come from the module dictionary of T_L_EMPLOY.
    DBPkg *data = CreateDictGrid(&view, "T_L_EMPLOY", &view);
    QString error;
    ASSERT_TRUE(data->DBSQL("select * from T_L_EMPLOY order by CODE", error)) << error.toStdString();
    const GridLayout layout = view.Layout();
    // The lookup column is found by its generated field name. Its position depends on the
    // dictionary, so a fixed index would not hold.
    const int shopName = layout.FindColumn("T_L_SHOP_ID_T_L_SHOP_NAME");
    ASSERT_GE(shopName, 0);
    // The module's style row on the field dresses its lookup column.
    EXPECT_EQ(view.Column(shopName).caption, "所属门店");
    EXPECT_TRUE(view.Column(shopName).visible);
    EXPECT_EQ(view.DisplayText(1, shopName), "总店");
    const int stop = layout.FindColumn("ISSTOP");
    // ISSTOP is shown as text in this grid, not as a raw value.
    EXPECT_EQ(view.DisplayText(1, stop), "否");

    // Only the database row changes. RefreshLookupData then reloads the T_L_SHOP lookup rows, and
    // the grid shows the new name without requerying the employee rows.
    Run("update T_L_SHOP set NAME=N'旗舰店' where ID='-1'");
    RefreshLookupData("T_L_SHOP");
    EXPECT_EQ(view.DisplayText(1, shopName), "旗舰店");
}

TEST(GridView, FootersFollowEditsAndMovesAndCheckBoxesReadOneAsTicked)
{
    DataSet data;
    QString error;
    // The second row leaves OK null. The check-box column must treat it as unticked (否), while 1
    // reads as ticked (是). Sum of AMT is 1.25+2.50=3.75, and the average of QTY is (2+4)/2=3.
    ASSERT_TRUE(data.Load({{"AMT", FieldType::Currency}, {"QTY", FieldType::Integer}, {"OK", FieldType::Integer}},
                          {{"1.25", 2, 1}, {"2.50", 4, QVariant()}}, error));
    DataSetModel model(data);
    GridView view;
    view.SetModel(&model);
    view.SetLayout(Layout({Plain("AMT", SummaryKind::Sum), Plain("QTY", SummaryKind::Average),
                           Plain("OK", SummaryKind::Count, ColumnEditor::CheckBox)}));
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.Footer()->isVisible());
    EXPECT_EQ(view.FooterText(0), "3.75");
    EXPECT_EQ(view.FooterText(1), "3");
    EXPECT_EQ(view.FooterText(2), "记录数：2");
    EXPECT_EQ(view.DisplayText(0, 2), "是");
    EXPECT_EQ(view.DisplayText(1, 2), "否");
    // The grid's own model is the one edited below, so edits go through the view's proxy and not
    // directly into the data set.
    QAbstractItemModel *grid = view.Table()->model();
    EXPECT_EQ(grid->index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Setting AMT of row 1 to "10" writes through to the data set. The sum footer then becomes
    // 1.25+10=11.25. Ticking the box stores the integer 1 in the field.
    ASSERT_TRUE(grid->setData(grid->index(1, 0), QStringLiteral("10"), Qt::EditRole));
    ASSERT_TRUE(grid->setData(grid->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(data.ValueAt(1, 2).toInt(), 1);
    EXPECT_EQ(view.FooterText(0), "11.25");
    // A record appended and posted on the data set, outside the grid, still raises the count
    // footer from 2 to 3.
    data.Append();
    data.Post();
    EXPECT_EQ(view.FooterText(2), "记录数：3");

    // The footer cells stand where the header puts the columns.
    QHeaderView *header = view.Table()->horizontalHeader();
    // moveSection works on visual positions, so OK becomes first and the layout order reads
    // {2,0,1}. resizeSection takes the logical index, so QTY (column 1) gets width 150.
    header->moveSection(2, 0);
    header->resizeSection(1, 150);
    EXPECT_EQ(view.Layout().order, (QList<int>{2, 0, 1}));
    // With OK now leftmost, the footer cell of OK ends where the footer cell of AMT begins. This
    // shows the footer follows the header's visual order.
    EXPECT_EQ(view.Footer()->CellLeft(2), view.Footer()->CellLeft(0) - header->sectionSize(2));
    EXPECT_EQ(view.Layout().columns[1].width, 150);
    header->hideSection(1);
    EXPECT_EQ(view.Layout().columns[1].width, 150);   // a hidden column keeps its width
    EXPECT_FALSE(view.Layout().columns[1].visible);
}

TEST(GridView, TheCursorAndTheFocusedRowFollowEachOtherAndSelectedRowsAreKept)
{
    DataSet data;
    QString error;
    std::vector<Record> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({i, 0});
    ASSERT_TRUE(data.Load({{"N", FieldType::Integer}, {"SEL", FieldType::Integer}}, rows, error));
    DataSetModel model(data);
    GridView view;
    view.SetModel(&model);
    view.SetLayout(Layout({Plain("N"), Plain("SEL", SummaryKind::None, ColumnEditor::CheckBox)}));
    // RecNo counts from 1 and table rows from 0. So record 30 is row 29, and row 4 maps back to
    // record 5.
    data.SetRecNo(30);
    EXPECT_EQ(view.Table()->currentIndex().row(), 29);
    view.Table()->setCurrentIndex(view.Table()->model()->index(4, 0));
    EXPECT_EQ(data.RecNo(), 5);
    // selectRow replaces the selection, and the Select|Rows call adds row 9 to it. SelectedRows
    // therefore lists both rows in ascending order.
    view.Table()->selectRow(7);
    view.Table()->selectionModel()->select(view.Table()->model()->index(9, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.SelectedRows(), (QList<int>{7, 9}));
    // The selected rows' numbers are red; the others are not.
    view.resize(300, 400);
    view.Table()->scrollToTop();
    const QImage numbers = view.Table()->verticalHeader()->grab().toImage();
    // Counts strongly red pixels (red above 180, green below 90) inside the header band of one
    // row. This shows whether that row's number is painted red.
    const auto redIn = [&](int row) {
        const int top = view.Table()->verticalHeader()->sectionViewportPosition(row);
        int red = 0;
        for (int x = 0; x < numbers.width(); ++x)
            for (int y = top; y < top + view.Table()->verticalHeader()->sectionSize(row); ++y)
                red += numbers.pixelColor(x, y).red() > 180 && numbers.pixelColor(x, y).green() < 90;
        return red;
    };
    EXPECT_GT(redIn(7), 0);
    EXPECT_EQ(redIn(8), 0);
    EXPECT_EQ(view.Table()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // The vertical header shows row numbers counted from 1, so row 9 reads 10.
    EXPECT_EQ(view.Table()->model()->headerData(9, Qt::Vertical).toInt(), 10);

    // Once SetSelColumnEditable is called, the data column is no longer editable, while the SEL
    // check box stays tickable.
    view.SetSelColumnEditable();
    QAbstractItemModel *grid = view.Table()->model();
    EXPECT_FALSE(grid->flags(grid->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->flags(grid->index(0, 1)) & Qt::ItemIsUserCheckable);
    // The list entry "n" is quoted and in lower case, yet it still removes column N. The entry x
    // matches no column and is ignored, which leaves only SEL.
    RemoveListedColumns("\"n\", x", &view);
    ASSERT_EQ(view.ColumnCount(), 1);
    EXPECT_EQ(view.Column(0).fieldName, "SEL");
}

TEST(SafeLink, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        QString text;
        QString url;
    };
    const QList<Case> cases{{"https://example.com/a?b=1", "https://example.com/a?b=1"},
                            {"http://example.com", "http://example.com"},
                            {" www.example.com ", "http://www.example.com"},
                            {"mailto:shop@example.com", "mailto:shop@example.com"},
                            {"file:///etc/passwd", ""},
                            {"javascript:alert(1)", ""},
                            {"C:\\Windows\\notepad.exe", ""},
                            {"/usr/bin/xterm", ""},
                            {"http://", ""},
                            {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(SafeLinkUrl(c.text).toString(), c.url) << c.text.toStdString();
}
