#pragma once
#include "platform/office/TableSource.h"

#include <QList>

class DataSet;
class GridView;
class TreeList;

// The table a grid shows: its columns in shown order, hidden ones too, each
// row's value and the text the grid paints (lookups, "是"/"否").
class GridTableSource : public TableSource {
public:
    explicit GridTableSource(const GridView &grid);
    int ColumnCount() const override { return int(order_.size()); }
    TableColumn Column(int column) const override { return columns_[column]; }
    int RowCount() const override;
    QVariant Value(int row, int column) const override;
    QString Text(int row, int column) const override;

private:
    const GridView &grid_;
    QList<int> order_;
    QList<TableColumn> columns_;
};

// The rows of a tree in tree order (parents before their children), its
// shown fields as columns.
class TreeTableSource : public TableSource {
public:
    TreeTableSource(const TreeList &tree, const QList<QPair<QString, QString>> &fieldsAndCaptions);
    int ColumnCount() const override { return int(fields_.size()); }
    TableColumn Column(int column) const override { return columns_[column]; }
    int RowCount() const override { return int(rows_.size()); }
    QVariant Value(int row, int column) const override;
    QString Text(int row, int column) const override;

private:
    DataSet *data_ = nullptr;
    QList<int> rows_;
    QList<int> fields_;
    QList<TableColumn> columns_;
};

// The kind of a data set field's values.
CellKind KindOfField(const DataSet *data, const QString &field);
