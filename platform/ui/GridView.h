#pragma once
#include "platform/ui/GridColumn.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <vector>

class DataSet;
#include "platform/dataset/DataSetModel.h"
class GridFilterRow;
class GridFooter;
class GridModel;
class LookupIndex;

// A grid over a data set's model with its columns given as a GridLayout:
// per column a field, caption, width, visibility, position, read-only flag
// and editor (text, check box 1/0 with "是"/"否", lookup of a key's text in
// shared rows, or a link opened by one click). Rows are selected whole,
// several at once; a footer bar shows the columns' summaries under them
// and the row numbers stand at the left, selected ones bold red. The
// focused row and the data set's cursor follow each other.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // Shows the rows of the model's data set (null: none).
    void SetModel(DataSetModel *model);
    DataSet *Data() const;

    // Replaces the columns. Between BeginUpdate and EndUpdate the grid is
    // not repainted.
    void SetLayout(const GridLayout &layout);
    // The columns as shown now: widths, visibility and order included.
    GridLayout Layout() const;
    void BeginUpdate();
    void EndUpdate();

    // Only the column on the field "SEL" (any case) is editable.
    void SetSelColumnEditable();
    // Removes the columns on the listed fields (letter case ignored).
    void RemoveColumns(const QStringList &fields);

    int ColumnCount() const;
    const GridColumn &Column(int column) const;
    // The focused column; -1 when none.
    int FocusedColumn() const;
    // The text a cell shows (check boxes "是"/"否", lookups their text).
    QString DisplayText(int row, int column) const;
    // The footer text of a column; empty without a summary.
    QString FooterText(int column) const;
    QList<int> SelectedRows() const;

    // The filter row above the rows, hidden until shown.
    void ShowFilterRow(bool shown);
    GridFilterRow *FilterRow() const { return filterRow_; }

    QTableView *Table() const { return table_; }
    GridFooter *Footer() const { return footer_; }

    // A number that names this grid while it lives, for passing it through
    // Param; FromHandle gives null once the grid has gone.
    qint64 Handle() const { return handle_; }
    static GridView *FromHandle(qint64 handle);

private:
    void FollowCursor(int row);
    void OnCurrentRowChanged(const QModelIndex &current);
    void ApplyHeader();
    void OnClicked(const QModelIndex &index);
    void ApplyRowFilter();

    QTableView *table_ = nullptr;
    GridFooter *footer_ = nullptr;
    GridFilterRow *filterRow_ = nullptr;
    bool rowsFiltered_ = false;
    std::unique_ptr<GridModel> model_;
    QPointer<DataSetModel> source_;
    int updates_ = 0;
    bool following_ = false;
    qint64 handle_ = 0;
};

// The footer bar: one cell per shown column, lined up with the header
// across widths, moves and scrolling.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(GridView &grid, QTableView &table);
    QSize sizeHint() const override;
    // The x of a column's cell in the bar, as the header places it.
    int CellLeft(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridView &grid_;
    QTableView &table_;
};
