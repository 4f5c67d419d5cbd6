/*
 * Shows, under each expanded row of a master grid, a nested grid of the detail rows whose key
 * matches that row's key. Detail rows are indexed by trimmed, upper-cased key. Expanding a row
 * grows its vertical header section by a block height, and Place lays a detail grid over the lower
 * part of each expanded row in sight. Grids are pooled in blocks: a block out of sight is hidden
 * and reused for another row, refilled from a copy of that row's detail rows. Scrolling, viewport
 * resizes and detail data changes all lead back to Place.
 */
#include "platform/ui/GridDetailLevel.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The height of a master row's own cells and of each detail row; block heights are derived from
// it.
constexpr int kRowHeight = 22;
// A block is sized for at most this many detail rows, so a long detail list does not push the
// master rows far apart.
constexpr int kMostRowsShown = 10;
constexpr int kIndent = 24;

// Paints a master row's cells in its own height, above its detail block.
class MasterCellDelegate : public QStyledItemDelegate {
public:
    MasterCellDelegate(QAbstractItemDelegate *cells, QObject *parent) : QStyledItemDelegate(parent), cells_(cells) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem top = option;
        // An expanded row's section is taller than a row; clipping the rect to kRowHeight draws
        // the cells in the top strip only and leaves the rest for the detail grid.
        top.rect.setHeight(std::min(option.rect.height(), kRowHeight));
        cells_->paint(painter, top, index);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Editing is handed to the wrapped delegate, so master cells edit as they did before.
        return cells_->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        cells_->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        cells_->setModelData(editor, model, index);
    }

private:
    QAbstractItemDelegate *cells_;
};

QString KeyOf(const QVariant &value)
{
    return value.toString().trimmed().toUpper();
}

}   // namespace

// One grid under a master row, over a copy of that row's detail rows.
struct GridDetailLevel::Block {
    DataSet rows;
    std::unique_ptr<DataSetModel> model;
    GridView *grid = nullptr;
    int masterRow = -1;
    // Whether the grid shows the level's layout: not once the operator
    // resized or moved one of its columns.
    bool showsLayout = false;
};

GridDetailLevel::GridDetailLevel(GridView &master, const QString &masterKey, const QString &detailKey)
    : QObject(&master), master_(master), masterKey_(masterKey), detailKey_(detailKey)
{
    QTableView *table = master_.Table();
    // The existing delegate is wrapped rather than replaced, so cell painting and editing keep its
    // behaviour.
    table->setItemDelegate(new MasterCellDelegate(table->itemDelegate(), table));
    table->viewport()->installEventFilter(this);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridDetailLevel::Place);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridDetailLevel::Place);
    // Other master rows: nothing stays expanded.
    connect(table->model(), &QAbstractItemModel::modelReset, this, &GridDetailLevel::CollapseAll);
}

GridDetailLevel::~GridDetailLevel() = default;

void GridDetailLevel::SetData(DataSet *detail)
{
    // Drops every connection from the old detail set, so its changes no longer rebuild this index.
    if (detail_)
        disconnect(detail_, nullptr, this, nullptr);
    detail_ = detail;
    if (detail_) {
        connect(detail_, &DataSet::WasReset, this, &GridDetailLevel::BuildIndex);
        connect(detail_, &DataSet::RowInserted, this, &GridDetailLevel::BuildIndex);
        connect(detail_, &DataSet::RowRemoved, this, &GridDetailLevel::BuildIndex);
    }
    BuildIndex();
}

void GridDetailLevel::SetLayout(const GridLayout &layout)
{
    layout_ = layout;
    for (const auto &block : blocks_)
        ShowLayout(*block);
}

void GridDetailLevel::ShowLayout(Block &block)
{
    block.grid->SetLayout(layout_);
    block.showsLayout = true;
}

void GridDetailLevel::BuildIndex()
{
    index_.clear();
    if (detail_ && detail_->Active()) {
        const int key = detail_->FindField(detailKey_);
        // The key >= 0 test ends the loop at once when the detail set lacks the key field, leaving
        // the index empty.
        for (int row = 0; key >= 0 && row < detail_->RecordCount(); ++row)
            index_[KeyOf(detail_->ValueAt(row, key))].append(row);
    }
    // Row numbers may have shifted, so every block is marked as showing no row and gets refilled
    // by the next Place.
    for (const auto &block : blocks_)
        block->masterRow = -1;
    // Expanded rows are resized because their detail counts may have changed.
    SizeRows(QList<int>(expanded_.begin(), expanded_.end()));
}

QList<int> GridDetailLevel::DetailRows(int masterRow) const
{
    DataSet *master = master_.Data();
    const int key = master ? master->FindField(masterKey_) : -1;
    if (key < 0 || masterRow < 0 || masterRow >= master->RecordCount())
        return {};
    return index_.value(KeyOf(master->ValueAt(masterRow, key)));
}

int GridDetailLevel::BlockHeight(int masterRow) const
{
    // For example, 0 detail rows count as 1 and 25 as 10; 3 rows give 22 * (3 + 1) + 6 = 94
    // pixels.
    const int rows = std::clamp(int(DetailRows(masterRow).size()), 1, kMostRowsShown);
    return kRowHeight * (rows + 1) + 6;
}

void GridDetailLevel::SetExpanded(int masterRow, bool expanded)
{
    DataSet *master = master_.Data();
    // expanded_ holds master row numbers, not keys; rows out of range are ignored.
    if (!master || masterRow < 0 || masterRow >= master->RecordCount())
        return;
    if (expanded)
        expanded_.insert(masterRow);
    else
        expanded_.remove(masterRow);
    SizeRows({masterRow});
}

void GridDetailLevel::ExpandAll()
{
    DataSet *master = master_.Data();
    QList<int> rows;
    for (int row = 0; master && row < master->RecordCount(); ++row) {
        rows << row;
        expanded_.insert(row);
    }
    SizeRows(rows);
}

void GridDetailLevel::CollapseAll()
{
    const QList<int> rows(expanded_.begin(), expanded_.end());
    expanded_.clear();
    SizeRows(rows);
}

// With the header's updates off, resizing a section does not work out where
// it stands on screen (a walk over the rows above it): many rows are sized in
// one pass, then the grids placed once.
void GridDetailLevel::SizeRows(const QList<int> &rows)
{
    QHeaderView *header = master_.Table()->verticalHeader();
    const bool painting = header->updatesEnabled();
    if (painting)
        header->setUpdatesEnabled(false);
    for (int row : rows)
        header->resizeSection(row, kRowHeight + (expanded_.contains(row) ? BlockHeight(row) : 0));
    if (painting)
        header->setUpdatesEnabled(true);
    Place();
}

GridView *GridDetailLevel::DetailGrid(int masterRow) const
{
    for (const auto &block : blocks_)
        if (block->masterRow == masterRow && block->grid->isVisible())
            return block->grid;
    return nullptr;
}

void GridDetailLevel::Fill(Block &block, int masterRow)
{
    block.masterRow = masterRow;
    // The block's grid works on its own copy of these rows, laid out in the detail set's fields.
    std::vector<Record> rows;
    for (int row : DetailRows(masterRow)) {
        Record values;
        for (int field = 0; field < detail_->FieldCount(); ++field)
            values.push_back(detail_->ValueAt(row, field));
        rows.push_back(std::move(values));
    }
    QString error;
    block.grid->BeginUpdate();
    block.rows.Load(detail_->Fields(), std::move(rows), error);
    // A new block, or one whose columns the operator resized or moved, gets the level's layout
    // again; otherwise the grid keeps the layout it has.
    if (!block.showsLayout)
        ShowLayout(block);
    block.grid->EndUpdate();
}

// The expanded rows in sight get a grid each, laid over the lower part of
// their row; the others' grids are hidden for reuse.
void GridDetailLevel::Place()
{
    QTableView *table = master_.Table();
    QWidget *viewport = table->viewport();
    // rowAt gives -1 when no row lies at that height, as in an empty table; the walk then starts
    // at row 0.
    const int first = std::max(0, table->rowAt(0));
    int last = table->rowAt(viewport->height() - 1);
    // When the rows end above the viewport's bottom, the walk runs to the model's last row.
    if (last < 0)
        last = table->model() ? table->model()->rowCount() - 1 : -1;
    QList<int> shown;
    // With no detail set no row is shown, so every block ends hidden.
    for (int row = first; detail_ && row <= last; ++row)
        if (expanded_.contains(row) && !table->isRowHidden(row))
            shown << row;
    // Blocks whose row went out of sight are freed; a block still on a shown row keeps it and is
    // not refilled.
    for (const auto &block : blocks_)
        if (!shown.contains(block->masterRow))
            block->masterRow = -1;
    size_t next = 0;
    for (int row : shown) {
        Block *block = nullptr;
        for (const auto &candidate : blocks_)
            if (candidate->masterRow == row)
                block = candidate.get();
        // next only moves forward, so each free block is taken at most once in a pass.
        while (!block && next < blocks_.size())
            if (blocks_[next++]->masterRow < 0)
                block = blocks_[next - 1].get();
        // No free block is left: a new grid is made as a child of the viewport, so it is drawn
        // over the table's cells.
        if (!block) {
            blocks_.push_back(std::make_unique<Block>());
            block = blocks_.back().get();
            block->model = std::make_unique<DataSetModel>(block->rows);
            block->grid = new GridView(viewport);
            block->grid->setObjectName(QStringLiteral("grdDetailLevel"));
            block->grid->SetModel(block->model.get());
            WatchColumns(*block);
            // The scan for free blocks had already reached the end, so next stays past the new
            // block.
            next = blocks_.size();
        }
        if (block->masterRow != row)
            Fill(*block, row);
        // For example, a row at y = 44 with 3 detail rows gets a grid at x = 24, top 66 and height
        // 92, as wide as the viewport less 26.
        block->grid->setGeometry(kIndent, table->rowViewportPosition(row) + kRowHeight, viewport->width() - kIndent - 2,
                                 BlockHeight(row) - 2);
        block->grid->show();
    }
    for (const auto &block : blocks_)
        if (block->masterRow < 0)
            block->grid->hide();
}

// A column the operator resized or moved is laid out again by the next fill.
void GridDetailLevel::WatchColumns(Block &block)
{
    QHeaderView *columns = block.grid->Table()->horizontalHeader();
    // The lambda holds the block by reference, which stays valid because each Block lives behind a
    // unique_ptr and does not move when blocks_ grows.
    const auto changed = [&block] { block.showsLayout = false; };
    connect(columns, &QHeaderView::sectionResized, this, changed);
    connect(columns, &QHeaderView::sectionMoved, this, changed);
}

bool GridDetailLevel::eventFilter(QObject *watched, QEvent *event)
{
    // A resized viewport or a layout request can change the rows in sight and their widths, so the
    // grids are placed again; the event then goes on unfiltered.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        Place();
    return QObject::eventFilter(watched, event);
}
