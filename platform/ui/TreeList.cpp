#include "platform/ui/TreeList.h"

#include <QHeaderView>

// Nodes over the data set's visible rows: node i is row i.
class TreeListModel : public QAbstractItemModel {
public:
    explicit TreeListModel(QObject *parent = nullptr) : QAbstractItemModel(parent) {}

    void SetDataSet(DataSet *data, const QList<TreeList::ColumnSpec> &columns)
    {
        beginResetModel();
        if (data_)
            disconnect(data_, nullptr, this, nullptr);
        data_ = data;
        columns_ = columns;
        if (data_) {
            connect(data_, &DataSet::AboutToReset, this, [this] { beginResetModel(); });
            connect(data_, &DataSet::WasReset, this, [this] {
                Build();
                endResetModel();
            });
            connect(data_, &DataSet::RowInserted, this, &TreeListModel::Rebuild);
            connect(data_, &DataSet::RowRemoved, this, &TreeListModel::Rebuild);
            connect(data_, &DataSet::RowChanged, this, [this](int row) {
                if (row >= 0 && row < int(parent_.size()))
                    emit dataChanged(IndexOfRow(row, 0), IndexOfRow(row, columnCount() - 1));
            });
        }
        Build();
        endResetModel();
    }

    QModelIndex IndexOfRow(int row, int column = 0) const
    {
        if (row < 0 || row >= int(parent_.size()))
            return {};
        return createIndex(position_[row], column, quintptr(row));
    }
    int RowOf(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }

    void PreOrder(int row, QList<int> &out) const
    {
        out << row;
        for (int child : children_[row])
            PreOrder(child, out);
    }
    const QList<int> &Top() const { return top_; }
    bool HasChildren(int row) const { return !children_[row].isEmpty(); }

    QModelIndex index(int r, int column, const QModelIndex &parent = {}) const override
    {
        const QList<int> &siblings = parent.isValid() ? children_[RowOf(parent)] : top_;
        if (r < 0 || r >= siblings.size() || column < 0 || column >= columnCount())
            return {};
        return createIndex(r, column, quintptr(siblings[r]));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const int row = RowOf(child);
        return row < 0 ? QModelIndex() : IndexOfRow(parent_[row]);
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.column() > 0)
            return 0;
        return parent.isValid() ? int(children_[RowOf(parent)].size()) : int(top_.size());
    }
    int columnCount(const QModelIndex & = {}) const override { return int(columns_.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int field = FieldOf(index.column());
        if (!index.isValid() || field < 0)
            return {};
        const QVariant value = data_->ValueAt(RowOf(index), field);
        if (IsTick(index.column()))
            return role == Qt::CheckStateRole ? QVariant(value.toInt() == 1 ? Qt::Checked : Qt::Unchecked) : QVariant();
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(value.toString()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        return columns_[section].caption;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return IsTick(index.column()) ? base | Qt::ItemIsUserCheckable : base;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !IsTick(index.column()))
            return false;
        data_->SetRecNo(RowOf(index) + 1);
        data_->Edit();
        data_->SetValue(FieldOf(index.column()), value.toInt() == Qt::Checked ? 1 : 0);
        data_->Post();
        return true;
    }

private:
    int FieldOf(int column) const
    {
        return data_ && data_->Active() && column >= 0 && column < columnCount() ? data_->FindField(columns_[column].field) : -1;
    }
    bool IsTick(int column) const { return columns_[column].field.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0; }

    void Rebuild()
    {
        beginResetModel();
        Build();
        endResetModel();
    }

    void Build()
    {
        const int rows = data_ && data_->Active() ? data_->RecordCount() : 0;
        parent_.assign(size_t(rows), -1);
        position_.assign(size_t(rows), 0);
        children_.assign(size_t(rows), {});
        top_.clear();
        const int id = rows ? data_->FindField(QStringLiteral("ID")) : -1;
        const int pid = rows ? data_->FindField(QStringLiteral("PID")) : -1;
        QHash<QString, int> rowOfId;
        rowOfId.reserve(rows);
        for (int row = 0; id >= 0 && row < rows; ++row)
            rowOfId.insert(data_->ValueAt(row, id).toString(), row);
        for (int row = 0; row < rows; ++row) {
            const QString parentId = pid >= 0 ? data_->ValueAt(row, pid).toString() : QString();
            if (!parentId.isEmpty() && parentId != QLatin1String("-1"))
                parent_[row] = rowOfId.value(parentId, -1);
        }
        for (int row = 0; row < rows; ++row)
            if (InLoop(row))
                parent_[row] = -1;
        for (int row = 0; row < rows; ++row) {
            QList<int> &siblings = parent_[row] < 0 ? top_ : children_[parent_[row]];
            position_[row] = int(siblings.size());
            siblings << row;
        }
    }

    bool InLoop(int row) const
    {
        int steps = 0;
        for (int up = parent_[row]; up >= 0; up = parent_[up])
            if (up == row || ++steps > int(parent_.size()))
                return true;
        return false;
    }

    QPointer<DataSet> data_;
    QList<TreeList::ColumnSpec> columns_;
    std::vector<int> parent_;
    std::vector<int> position_;   // a row's place among its siblings
    std::vector<QList<int>> children_;
    QList<int> top_;
};

TreeList::TreeList(QWidget *parent) : QTreeView(parent), model_(std::make_unique<TreeListModel>())
{
    setModel(model_.get());
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int row = model_->RowOf(current);
        if (following_ || row < 0 || !data_ || data_->RecNo() == row + 1)
            return;
        following_ = true;
        data_->SetRecNo(row + 1);
        following_ = false;
    });
}

TreeList::~TreeList()
{
    setModel(nullptr);
}

void TreeList::SetDataSet(DataSet *data, const QList<ColumnSpec> &columns)
{
    if (data_)
        disconnect(data_, nullptr, this, nullptr);
    data_ = data;
    model_->SetDataSet(data, columns);
    if (data)
        connect(data, &DataSet::CurrentChanged, this, &TreeList::FollowCursor);
}

QList<int> TreeList::PreOrderRows() const
{
    QList<int> rows;
    for (int top : model_->Top())
        model_->PreOrder(top, rows);
    return rows;
}

QList<int> TreeList::SubtreeRows() const
{
    QList<int> rows;
    const int focused = FocusedRow();
    if (focused >= 0)
        model_->PreOrder(focused, rows);
    return rows;
}

void TreeList::ExpandAll()
{
    const int rows = data_ && data_->Active() ? data_->RecordCount() : 0;
    for (int row = 0; row < rows; ++row)
        if (model_->HasChildren(row))
            expand(model_->IndexOfRow(row));
}

int TreeList::FocusedRow() const
{
    return model_->RowOf(currentIndex());
}

void TreeList::FocusRow(int row)
{
    setCurrentIndex(model_->IndexOfRow(row));
}

void TreeList::FollowCursor(int row)
{
    if (following_)
        return;
    following_ = true;
    FocusRow(row);
    following_ = false;
}
