#pragma once
#include "platform/dataset/DataSet.h"

#include <QPointer>
#include <QTreeView>

#include <memory>

class TreeListModel;

// A tree over a data set's rows by ID and PID: a row whose PID is empty,
// null, "-1", unknown or part of a loop stands at the top (a loop is cut at
// its first row, and a row before it hanging from the loop too). Shown columns
// are fields by name; a field "SEL" shows as a tick box writing 1/0. The
// focused node and the data set's cursor follow each other.
class TreeList : public QTreeView {
    Q_OBJECT
public:
    struct ColumnSpec {
        QString field;
        QString caption;
    };

    explicit TreeList(QWidget *parent = nullptr);
    ~TreeList() override;

    void SetDataSet(DataSet *data, const QList<ColumnSpec> &columns);
    DataSet *Data() const { return data_; }

    // Data set rows in pre-order (parents before children, siblings in row order).
    QList<int> PreOrderRows() const;
    // The focused node's row and the rows below it, in pre-order.
    QList<int> SubtreeRows() const;
    // Every node with children expanded. Right after the rows were (re)loaded
    // this only marks them, and the view lays the rows out once when painted,
    // instead of at once as expandAll() does.
    void ExpandAll();
    int FocusedRow() const;
    void FocusRow(int row);

private:
    void FollowCursor(int row);

    std::unique_ptr<TreeListModel> model_;
    QPointer<DataSet> data_;
    bool following_ = false;
};
