#pragma once
#include <QAbstractTableModel>

class DataSet;

// Shows the visible rows of a data set to Qt views: one column per field,
// headed by its caption. Editing a cell edits the row and posts it, unless
// the data set was already editing that row.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet &dataSet, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    DataSet &Data() const { return dataSet_; }

private:
    bool IsCell(const QModelIndex &index) const;
    void OnRowChanged(int row);

    DataSet &dataSet_;
};
