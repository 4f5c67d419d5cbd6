#include "platform/ui/TreeList.h"

#include <QHashFunctions>

#include <bit>
#include <span>

namespace {

// Keys are compared as the UTF-8 of the cells' texts. Texts of rows as
// loaded are read where the data set keeps them; other cells are converted
// once and held here.
class RowKeys {
public:
    RowKeys(const DataSet &data, int idField, int pidField) : idField_(idField), pidField_(pidField)
    {
        const size_t rows = size_t(data.RecordCount());
        ids_.reserve(rows);
        pids_.reserve(rows);
        if (!ReadInPlace(data)) {
            ids_.clear();
            pids_.clear();
            for (int row = 0; row < int(rows); ++row) {
                ids_.push_back(KeyAt(data, row, idField_));
                pids_.push_back(KeyAt(data, row, pidField_));
            }
        }
    }

    QByteArrayView Id(int row) const { return ids_[size_t(row)]; }
    QByteArrayView ParentId(int row) const { return pids_[size_t(row)]; }

private:
    // Without a filter the data set's rows in order are its visible rows.
    bool ReadInPlace(const DataSet &data)
    {
        if (data.Filtered())
            return false;
        const Columns &columns = data.LoadedColumns();
        data.ForEachRow([&](qint64 loaded, const Record *values) {
            ids_.push_back(Cell(columns, loaded, values, idField_));
            pids_.push_back(Cell(columns, loaded, values, pidField_));
        });
        return ids_.size() == size_t(data.RecordCount());
    }

    QByteArrayView Cell(const Columns &columns, qint64 loaded, const Record *values, int field)
    {
        if (field < 0)
            return {};
        if (values)
            return Held((*values)[size_t(field)]);
        const Column &column = columns[size_t(field)];
        if (column.IsNull(size_t(loaded)))
            return {};
        return IsTextType(column.Type()) ? column.Packed(size_t(loaded)).bytes : Held(column.Value(size_t(loaded)));
    }

    QByteArrayView KeyAt(const DataSet &data, int row, int field)
    {
        return field < 0 ? QByteArrayView() : Held(data.ValueAt(row, field));
    }

    // A moved QByteArray keeps its bytes where they are, so views stay valid.
    QByteArrayView Held(const QVariant &value)
    {
        held_.push_back(value.toString().toUtf8());
        return held_.back();
    }

    int idField_;
    int pidField_;
    std::vector<QByteArrayView> ids_;
    std::vector<QByteArrayView> pids_;
    std::vector<QByteArray> held_;
};

// Rows by the bytes of their ID, the last row of a repeated ID kept: open
// addressing over a table of at least twice the rows, each slot holding a
// row and its key's hash, so that a probe seldom compares bytes.
class RowsById {
public:
    RowsById(const RowKeys &keys, int rows) : keys_(keys), slots_(std::bit_ceil(size_t(rows) * 2 + 1))
    {
        for (int row = 0; row < rows; ++row) {
            const QByteArrayView id = keys.Id(row);
            const quint32 hash = HashOf(id);
            slots_[SlotOf(id, hash)] = {hash, row};
        }
    }

    // -1 when no row has the ID.
    int RowOf(QByteArrayView id) const { return slots_[SlotOf(id, HashOf(id))].row; }

private:
    struct Slot {
        quint32 hash = 0;
        int row = -1;
    };

    // Seeded per run as QHash is, so that no set of keys can be made to collide.
    static quint32 HashOf(QByteArrayView id) { return quint32(qHash(id, QHashSeed::globalSeed())); }

    // The slot holding the ID, or the free one where it goes.
    size_t SlotOf(QByteArrayView id, quint32 hash) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot &at = slots_[slot];
            if (at.row < 0 || (at.hash == hash && keys_.Id(at.row) == id))
                return slot;
        }
    }

    const RowKeys &keys_;
    std::vector<Slot> slots_;
};

}   // namespace

// Nodes over the data set's visible rows: node i is row i. The children of
// every node sit together in one array, in row order.
class TreeListModel : public QAbstractItemModel {
public:
    explicit TreeListModel(QObject *parent = nullptr) : QAbstractItemModel(parent) { }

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
        return createIndex(position_[size_t(row)], column, quintptr(row));
    }
    int RowOf(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }

    // The children of a row, or the top nodes for -1.
    std::span<const int> Children(int row) const
    {
        const size_t slot = size_t(row + 1);
        return std::span<const int>(order_).subspan(size_t(first_[slot]), size_t(first_[slot + 1] - first_[slot]));
    }
    void PreOrder(int row, QList<int> &out) const
    {
        out << row;
        for (int child : Children(row))
            PreOrder(child, out);
    }

    QModelIndex index(int r, int column, const QModelIndex &parent = {}) const override
    {
        const std::span<const int> siblings = Children(RowOf(parent));
        if (r < 0 || r >= int(siblings.size()) || column < 0 || column >= columnCount())
            return {};
        return createIndex(r, column, quintptr(siblings[size_t(r)]));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const int row = RowOf(child);
        return row < 0 ? QModelIndex() : IndexOfRow(parent_[size_t(row)]);
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.column() > 0 ? 0 : int(Children(RowOf(parent)).size());
    }
    int columnCount(const QModelIndex & = {}) const override { return int(columns_.size()); }

    // Only the roles shown read the cell: the view asks for many per cell.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int field = FieldOf(index.column());
        if (!index.isValid() || field < 0)
            return {};
        if (ticks_[size_t(index.column())]) {
            if (role != Qt::CheckStateRole)
                return {};
            return data_->ValueAt(RowOf(index), field).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::DisplayRole || role == Qt::EditRole
                   ? QVariant(data_->ValueAt(RowOf(index), field).toString())
                   : QVariant();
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
        // A leaf stays one until the rows are laid out again, which resets
        // the model: saying so spares the view a look-up per row.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (ticks_[size_t(index.column())])
            flags |= Qt::ItemIsUserCheckable;
        if (Children(RowOf(index)).empty())
            flags |= Qt::ItemNeverHasChildren;
        return flags;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || !ticks_[size_t(index.column())])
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
        return data_ && column >= 0 && column < int(fields_.size()) ? fields_[size_t(column)] : -1;
    }

    void Rebuild()
    {
        beginResetModel();
        Build();
        endResetModel();
    }

    void Build()
    {
        const bool active = data_ && data_->Active();
        const int rows = active ? data_->RecordCount() : 0;
        fields_.clear();
        ticks_.clear();
        for (const TreeList::ColumnSpec &column : columns_) {
            fields_.push_back(active ? data_->FindField(column.field) : -1);
            ticks_.push_back(column.field.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0);
        }
        parent_.assign(size_t(rows), -1);
        if (rows)
            FindParents(
                RowKeys(*data_, data_->FindField(QStringLiteral("ID")), data_->FindField(QStringLiteral("PID"))));
        CutLoops();
        GroupChildren();
    }

    void FindParents(const RowKeys &keys)
    {
        const int rows = int(parent_.size());
        const RowsById rowOfId(keys, rows);
        // Siblings often follow each other: their parent is looked up once.
        QByteArrayView lastId;
        int lastParent = -1;
        for (int row = 0; row < rows; ++row) {
            const QByteArrayView parentId = keys.ParentId(row);
            if (parentId.isEmpty() || parentId == "-1")
                continue;
            if (parentId != lastId) {
                lastId = parentId;
                lastParent = rowOfId.RowOf(parentId);
            }
            parent_[size_t(row)] = lastParent;
        }
    }

    // Rows in order: one whose ancestors never reach a top node (it is in a
    // loop, or hangs from one not cut yet) becomes a top node itself. A row
    // known to reach the top ends the later walks through it.
    void CutLoops()
    {
        const int rows = int(parent_.size());
        std::vector<int> walkOf(size_t(rows), -1);
        std::vector<bool> reachesTop(size_t(rows), false);
        for (int row = 0; row < rows; ++row) {
            int up = row;
            while (up >= 0 && !reachesTop[size_t(up)] && walkOf[size_t(up)] != row) {
                walkOf[size_t(up)] = row;
                up = parent_[size_t(up)];
            }
            if (up >= 0 && !reachesTop[size_t(up)])
                parent_[size_t(row)] = -1;
            for (up = row; up >= 0 && !reachesTop[size_t(up)]; up = parent_[size_t(up)])
                reachesTop[size_t(up)] = true;
        }
    }

    // Counts the children of every row (slot 0 the top), then places each
    // row after its earlier siblings.
    void GroupChildren()
    {
        const size_t rows = parent_.size();
        first_.assign(rows + 2, 0);
        for (int parent : parent_)
            ++first_[size_t(parent + 2)];
        for (size_t slot = 1; slot < first_.size(); ++slot)
            first_[slot] += first_[slot - 1];
        std::vector<int> next(first_.begin(), first_.end() - 1);
        order_.resize(rows);
        position_.resize(rows);
        for (size_t row = 0; row < rows; ++row) {
            const size_t slot = size_t(parent_[row] + 1);
            position_[row] = next[slot] - first_[slot];
            order_[size_t(next[slot]++)] = int(row);
        }
    }

    QPointer<DataSet> data_;
    QList<TreeList::ColumnSpec> columns_;
    std::vector<int> fields_;   // a column's field, -1 when the data set has none
    std::vector<bool> ticks_;   // a column shown as a tick box
    std::vector<int> parent_;
    std::vector<int> position_;   // a row's place among its siblings
    std::vector<int> first_{0, 0};   // where a slot's children start in order_
    std::vector<int> order_;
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
    for (int top : model_->Children(-1))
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
        if (!model_->Children(row).empty())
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
