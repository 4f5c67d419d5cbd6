/*
 * Presents a DataSet to Qt item views as a flat table, with records as rows and fields as columns.
 * The constructor turns the data set's reset, insert, remove and change signals into the model's
 * begin/end notifications, so views follow changes made through any path. A cell's display text,
 * edit value and alignment come from its field type, and Blob cells are only marked, never shown
 * or edited. Writing a cell goes through the data set's own record positioning and editing.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"

DataSetModel::DataSetModel(DataSet &dataSet, QObject *parent) : QAbstractTableModel(parent), dataSet_(dataSet)
{
    // The begin and end calls pair up only if the data set sends each About… signal before its
    // matching completion signal. An empty parent index means top level.
    connect(&dataSet_, &DataSet::AboutToReset, this, [this] { beginResetModel(); });
    connect(&dataSet_, &DataSet::WasReset, this, [this] { endResetModel(); });
    connect(&dataSet_, &DataSet::AboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&dataSet_, &DataSet::RowInserted, this, [this] { endInsertRows(); });
    connect(&dataSet_, &DataSet::AboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&dataSet_, &DataSet::RowRemoved, this, [this] { endRemoveRows(); });
    connect(&dataSet_, &DataSet::RowChanged, this, &DataSetModel::OnRowChanged);
}

bool DataSetModel::IsCell(const QModelIndex &index) const
{
    // Rejects indexes from other models and rows or columns past the current counts, so data and
    // flags never index beyond the data set.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : dataSet_.RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : dataSet_.FieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!IsCell(index))
        return QVariant();
    const FieldType type = dataSet_.Fields()[size_t(index.column())].type;
    const QVariant value = dataSet_.ValueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A non-null Blob reads as (BLOB) and a null one as empty text.
        if (type == FieldType::Blob)
            return value.isValid() ? QStringLiteral("(BLOB)") : QString();
        return ValueText(type, value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return IsNumericType(type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= dataSet_.FieldCount())
        return QVariant();
    return dataSet_.Fields()[size_t(section)].Caption();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (dataSet_.Fields()[size_t(index.column())].type != FieldType::Blob)
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // RecNo counts from 1 while model rows count from 0, so row 0 is record 1. If that record is
    // already being edited, the value joins the open edit and is not posted here.
    const bool editingThisRow = dataSet_.IsEditing() && dataSet_.RecNo() == index.row() + 1;
    bool started = false;
    try {
        if (!editingThisRow) {
            dataSet_.SetRecNo(index.row() + 1);
            dataSet_.Edit();
            started = true;
        }
        dataSet_.SetValue(index.column(), value);
        if (started)
            dataSet_.Post();
        return true;
    } catch (const DataSetError &) {
        if (started)
            dataSet_.Cancel();
        return false;
    }
}

void DataSetModel::OnRowChanged(int row)
{
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
