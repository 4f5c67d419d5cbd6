/*
 * Shows a DataSet through its DataSetModel as a table of configured columns, with a row-number
 * header, an optional filter row above and a summary footer below. GridModel sits between the
 * table and the data set's model: it maps each column to a field by name and passes on the
 * source's reset, insert, remove and change notices. LookupDelegate chooses each column's editor.
 * GridView keeps the table's current row and the data set's record number in step through
 * FollowCursor and OnCurrentRowChanged, with following_ blocking the echo. Each grid is registered
 * by handle in a process-wide table while it lives.
 */
#include "platform/ui/GridView.h"

#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/LookupIndex.h"
#include "platform/ui/GridFilterRow.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/SafeLink.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 22;

// Handles map to guarded pointers, so a grid destroyed before its removal reads as null.
QHash<qint64, QPointer<GridView>> &LiveGrids()
{
    static QHash<qint64, QPointer<GridView>> grids;
    return grids;
}

// Footer numbers as "#.######": up to six decimals, none when whole.
QString FooterNumber(double value)
{
    // 12.5 gives "12.500000", then "12.5"; 3 gives "3.000000", then "3.", then "3"; a tiny
    // negative such as -0.0000001 gives "-0.000000", then "-0", shown as "0".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double NumberOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToDouble();
    return value.toDouble();
}

}   // namespace

// The grid's columns over the data set's model: each column reads its
// field's cells (found by name again after every reload).
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) { }

    // The switch is wrapped in one reset. The old source's connections to this model are dropped,
    // so it no longer drives the grid.
    void SetSource(DataSetModel *source)
    {
        beginResetModel();
        if (source_)
            disconnect(source_, nullptr, this, nullptr);
        source_ = source;
        if (source_) {
            connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            // Fields are mapped again between the begin and the end, since a reload can move or
            // drop fields.
            connect(source_, &QAbstractItemModel::modelReset, this, [this] {
                MapFields();
                endResetModel();
            });
            // Grid rows match source rows one for one, so inserts and removals pass on with the
            // same range.
            connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
            connect(source_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
            connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
            connect(source_, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
            connect(source_, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        // Source columns are fields, not grid columns, so every grid column of the
                        // changed rows is reported.
                        if (columnCount() > 0)
                            emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
                    });
        }
        MapFields();
        endResetModel();
    }

    void SetColumns(const QList<GridColumn> &columns)
    {
        beginResetModel();
        columns_ = columns;
        // lookups_ gets exactly one entry per column (null without lookup rows), kept parallel so
        // Lookup(column) can index it directly.
        lookups_.clear();
        for (const GridColumn &column : columns_) {
            std::unique_ptr<LookupIndex> lookup;
            if (column.lookupRows) {
                lookup = std::make_unique<LookupIndex>(column.lookupRows, column.lookupKeyField,
                                                       column.lookupListField);
                // A change in the lookup rows can alter the text of any cell of the column, so the
                // whole grid is reported.
                connect(lookup.get(), &LookupIndex::Changed, this, [this] {
                    if (rowCount() > 0 && columnCount() > 0)
                        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
                });
            }
            lookups_.push_back(std::move(lookup));
        }
        MapFields();
        endResetModel();
    }

    QList<GridColumn> &Columns() { return columns_; }
    const QList<GridColumn> &Columns() const { return columns_; }
    DataSetModel *Source() const { return source_; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !source_ ? 0 : source_->rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }

    QVariant Value(int row, int column) const
    {
        // An unmapped column reads as an invalid QVariant, which every reader treats as empty.
        const int field = fields_.value(column, -1);
        return field < 0 ? QVariant() : source_->Data().ValueAt(row, field);
    }

    QString Text(int row, int column) const
    {
        const GridColumn &c = columns_[column];
        // A check box cell's text is one of two words, by whether the stored value is 1.
        if (c.editor == ColumnEditor::CheckBox)
            return Value(row, column).toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
        // A lookup column shows the lookup's text for the stored key; other columns show the
        // source's display text.
        if (lookups_[size_t(column)])
            return lookups_[size_t(column)]->Text(Value(row, column));
        const int field = fields_.value(column, -1);
        return field < 0 ? QString() : source_->data(source_->index(row, field), Qt::DisplayRole).toString();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.column() >= columnCount())
            return {};
        const GridColumn &c = columns_[index.column()];
        const bool checkBox = c.editor == ColumnEditor::CheckBox;
        switch (role) {
        case Qt::DisplayRole:
            // A check box cell shows no text, only its check state.
            return checkBox ? QVariant() : QVariant(Text(index.row(), index.column()));
        case Qt::EditRole:
            return Value(index.row(), index.column());
        case Qt::CheckStateRole:
            if (!checkBox)
                return {};
            return Value(index.row(), index.column()).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (checkBox)
                return QVariant(Qt::AlignCenter);
            // Alignment comes from the source field, except for lookup and unmapped columns, which
            // take the default.
            return fields_.value(index.column(), -1) < 0 || lookups_[size_t(index.column())]
                       ? QVariant()
                       : source_->data(source_->index(index.row(), fields_[index.column()]), role);
        case Qt::ForegroundRole:
            return c.editor == ColumnEditor::Link ? QVariant(QColor(Qt::blue)) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            if (section < 0 || section >= columnCount())
                return {};
            if (role == Qt::DisplayRole)
                return columns_[section].caption;
            if (role == Qt::TextAlignmentRole)
                return QVariant(Qt::AlignCenter);
            return {};
        }
        // Row numbers are 1-based: row 0 shows 1.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid() || index.column() >= columnCount())
            return Qt::NoItemFlags;
        Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        const GridColumn &c = columns_[index.column()];
        // A read-only or unmapped column can only be selected.
        if (c.readOnly || fields_.value(index.column(), -1) < 0)
            return result;
        if (c.editor == ColumnEditor::CheckBox)
            return result | Qt::ItemIsUserCheckable;
        // A link column is not edited: a click opens it instead.
        return c.editor == ColumnEditor::Link ? result : result | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The flags gate writes, so a read-only, unmapped or link cell refuses them.
        if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const int field = fields_[index.column()];
        QVariant stored = value;
        if (role == Qt::CheckStateRole)
            stored = value.toInt() == Qt::Checked ? 1 : 0;
        else if (role != Qt::EditRole)
            return false;
        // Written through the source's EditRole; the source's result is returned.
        return source_->setData(source_->index(index.row(), field), stored, Qt::EditRole);
    }

    LookupIndex *Lookup(int column) const { return lookups_[size_t(column)].get(); }
    // The numbers a column's cells take; none for a text column.
    std::optional<NumberRule> NumbersTaken(int column) const
    {
        const int field = fields_.value(column, -1);
        if (field < 0 || !source_)
            return std::nullopt;
        return FieldNumberRule(source_->Data().Fields()[size_t(field)].type, source_->Data().Module(),
                               columns_[column].fieldName);
    }

private:
    void MapFields()
    {
        // One entry per column, -1 when there is no source, the data set is inactive or the name
        // is not found.
        fields_.clear();
        for (const GridColumn &column : columns_)
            fields_ << (source_ && source_->Data().Active() ? source_->Data().FindField(column.fieldName) : -1);
    }

    QPointer<DataSetModel> source_;
    QList<GridColumn> columns_;
    QList<int> fields_;
    std::vector<std::unique_ptr<LookupIndex>> lookups_;
};

namespace {

// A cell of numbers is typed as a number box is: what its column's rule
// refuses is refused aloud and the cell goes back to its value.
QLineEdit *NumberCellEditor(QWidget *parent, const NumberRule &rule)
{
    auto *line = new QLineEdit(parent);
    // The delegate knows this editor by its object name when filling it and reading it back.
    line->setObjectName(QStringLiteral("cellNumber"));
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GuardNumberLine(line, rule);
    return line;
}

// Edits a lookup column with a drop-down list of the lookup rows' texts,
// writing the chosen row's key; a number column with a number box.
class LookupDelegate : public QStyledItemDelegate {
public:
    LookupDelegate(GridModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        LookupIndex *lookup = model_.Lookup(index.column());
        // With no lookup, or with missing or inactive lookup rows, a column that takes numbers
        // gets a number box and any other the default editor.
        if (!lookup || !lookup->Rows() || !lookup->Rows()->Active()) {
            if (const std::optional<NumberRule> rule = model_.NumbersTaken(index.column()))
                return NumberCellEditor(parent, *rule);
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto *box = new QComboBox(parent);
        DataSet *rows = lookup->Rows();
        const int key = rows->FindField(lookup->KeyField());
        const int text = rows->FindField(lookup->ListField());
        // Each item shows the lookup text and carries the key as data; a missing key or list field
        // leaves the list empty.
        for (int row = 0; key >= 0 && text >= 0 && row < rows->RecordCount(); ++row)
            box->addItem(rows->ValueAt(row, text).toString(), rows->ValueAt(row, key));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor->objectName() == QLatin1String("cellNumber")) {
            const QVariant value = index.data(Qt::EditRole);
            static_cast<QLineEdit *>(editor)->setText(
                value.userType() == qMetaTypeId<Currency>() ? value.value<Currency>().ToText() : value.toString());
            return;
        }
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box)
            return QStyledItemDelegate::setEditorData(editor, index);
        const QString key = index.data(Qt::EditRole).toString();
        // Keys are compared as strings, letter case ignored; when several match, the last one is
        // chosen.
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
                box->setCurrentIndex(i);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (editor->objectName() == QLatin1String("cellNumber")) {
            const QString text = PlainNumberText(static_cast<QLineEdit *>(editor)->text());
            // An empty text or a lone minus is stored as a null value, which clears the cell.
            model->setData(index, text.isEmpty() || text == QLatin1String("-") ? QVariant() : QVariant(text),
                           Qt::EditRole);
            return;
        }
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box)
            return QStyledItemDelegate::setModelData(editor, model, index);
        // With nothing chosen the cell is left as it was.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    GridModel &model_;
};

// Row numbers; the selected rows' numbers bold and red.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(kRowHeight);
        setDefaultAlignment(Qt::AlignCenter);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The plain section leaves the painter clipped to nothing.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        // Only selected rows are painted over; the constructor's selectionChanged connection
        // repaints the header so the marks follow the selection.
        if (!selectionModel() || !selectionModel()->isRowSelected(logicalIndex, {}))
            return;
        // Painted over the plain number of the section.
        painter->save();
        // Inset by one pixel so the section's border lines stay.
        painter->fillRect(rect.adjusted(1, 1, -1, -1), palette().button());
        QFont bold = font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::red);
        painter->drawText(rect, Qt::AlignCenter, QString::number(logicalIndex + 1));
        painter->restore();
    }
    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount() : 0;
        QFont bold = font();
        bold.setBold(true);
        // Wide enough for the largest row number in bold, and never narrower than two digits
        // ("10"), plus 12: with 1234 rows it measures "1234".
        return {QFontMetrics(bold).horizontalAdvance(QString::number(qMax(rows, 10))) + 12,
                QHeaderView::sizeHint().height()};
    }
};

}   // namespace

GridView::GridView(QWidget *parent) : QWidget(parent), model_(std::make_unique<GridModel>(nullptr))
{
    // Each new grid takes the next number from 1 up.
    static qint64 lastHandle = 0;
    handle_ = ++lastHandle;
    LiveGrids().insert(handle_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("tv"));
    table_->setVerticalHeader(new RowNumberHeader(table_));
    // model_ has no QObject parent; the unique_ptr owns it.
    table_->setModel(model_.get());
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The delegate is parented to table_ and goes with it.
    table_->setItemDelegate(new LookupDelegate(*model_, table_));
    table_->horizontalHeader()->setSectionsMovable(true);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    footer_ = new GridFooter(*this, *table_);
    footer_->hide();
    filterRow_ = new GridFilterRow(*this, *table_);
    filterRow_->hide();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(filterRow_);
    box->addWidget(table_);
    box->addWidget(footer_);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridView::OnCurrentRowChanged);
    // Repaints the row numbers after a selection change, so the bold red marks follow.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, table_->verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    connect(table_, &QAbstractItemView::clicked, this, &GridView::OnClicked);
    // A hidden section measures 0: the column keeps the width it was given.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (width > 0 && column < model_->columnCount())
            model_->Columns()[column].width = width;
    });
    // The footer's cells follow the header's geometry and the data, so it repaints on each change
    // of either.
    const auto repaintFooter = [this] { footer_->update(); };
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(table_->horizontalHeader(), &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(model_.get(), &QAbstractItemModel::dataChanged, footer_, repaintFooter);
    connect(model_.get(), &QAbstractItemModel::modelReset, footer_, repaintFooter);
    connect(model_.get(), &QAbstractItemModel::rowsInserted, footer_, repaintFooter);
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, footer_, repaintFooter);
    // Rows are filtered again when a box's text changes or the rows themselves change.
    connect(filterRow_, &GridFilterRow::Changed, this, &GridView::ApplyRowFilter);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &GridView::ApplyRowFilter);
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, &GridView::ApplyRowFilter);
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, &GridView::ApplyRowFilter);
    connect(model_.get(), &QAbstractItemModel::dataChanged, this, &GridView::ApplyRowFilter);
    // The row-number width depends on the row count, so the header's size is asked again after a
    // reset.
    connect(model_.get(), &QAbstractItemModel::modelReset, table_->verticalHeader(),
            [this] { table_->verticalHeader()->updateGeometry(); });
}

GridView::~GridView()
{
    LiveGrids().remove(handle_);
    // model_ is destroyed before the QWidget base deletes table_, so the table is detached first
    // to never hold a freed model.
    table_->setModel(nullptr);
}

void GridView::SetModel(DataSetModel *model)
{
    // Only the old data set's connections to this grid are dropped.
    if (source_)
        disconnect(&source_->Data(), nullptr, this, nullptr);
    source_ = model;
    model_->SetSource(model);
    // When the data set's cursor moves, the grid's current row follows it.
    if (model)
        connect(&model->Data(), &DataSet::CurrentChanged, this, &GridView::FollowCursor);
    // Widths, visibility and the footer are applied again after the model reset.
    ApplyHeader();
}

GridView *GridView::FromHandle(qint64 handle)
{
    // An unknown handle gives null, as does a grid already destroyed.
    return LiveGrids().value(handle);
}

DataSet *GridView::Data() const
{
    return source_ ? &source_->Data() : nullptr;
}

void GridView::SetLayout(const GridLayout &layout)
{
    model_->SetColumns(layout.columns);
    QHeaderView *header = table_->horizontalHeader();
    // Each listed column is moved to its position in turn, looking its visual index up again since
    // earlier moves shift it: with order [2, 0, 1], column 2 goes first, then 0, then 1.
    for (int position = 0; position < layout.order.size(); ++position)
        header->moveSection(header->visualIndex(layout.order[position]), position);
    ApplyHeader();
    filterRow_->Rebuild();
    ApplyRowFilter();
}

void GridView::ShowFilterRow(bool shown)
{
    filterRow_->setVisible(shown);
    ApplyRowFilter();
}

// Hides the rows the filter row refuses; shows all again once it is empty.
void GridView::ApplyRowFilter()
{
    // The filter row counts only while it is shown.
    const bool filtering = !filterRow_->isHidden() && filterRow_->HasText();
    // rowsFiltered_ records whether the last pass hid rows; with no filter now and none before,
    // the walk over all rows is skipped.
    if (!filtering && !rowsFiltered_)
        return;
    for (int row = 0; row < model_->rowCount(); ++row)
        table_->setRowHidden(row, filtering && !filterRow_->Accepts(row));
    rowsFiltered_ = filtering;
}

void GridView::ApplyHeader()
{
    QHeaderView *header = table_->horizontalHeader();
    bool summaries = false;
    for (int column = 0; column < model_->columnCount(); ++column) {
        const GridColumn &c = model_->Columns()[column];
        header->resizeSection(column, c.width);
        header->setSectionHidden(column, !c.visible);
        summaries = summaries || c.summary != SummaryKind::None;
    }
    // The footer is shown only when at least one column has a summary.
    footer_->setVisible(summaries);
    footer_->update();
}

GridLayout GridView::Layout() const
{
    GridLayout layout;
    layout.columns = model_->Columns();
    const QHeaderView *header = table_->horizontalHeader();
    for (int position = 0; position < layout.columns.size(); ++position) {
        // order lists logical columns by visual position; visibility is read from the header.
        const int column = header->logicalIndex(position);
        layout.order << column;
        layout.columns[column].visible = !header->isSectionHidden(column);
    }
    return layout;
}

void GridView::BeginUpdate()
{
    // Calls nest: only the outermost BeginUpdate turns painting off, and only the matching
    // EndUpdate turns it back on.
    if (updates_++ == 0)
        setUpdatesEnabled(false);
}

void GridView::EndUpdate()
{
    // An EndUpdate without a BeginUpdate does nothing.
    if (updates_ > 0 && --updates_ == 0)
        setUpdatesEnabled(true);
}

void GridView::SetSelColumnEditable()
{
    GridLayout layout = Layout();
    // Every column becomes read-only except the one named SEL (any letter case), which becomes
    // editable.
    for (GridColumn &column : layout.columns)
        column.readOnly = column.fieldName.compare(QLatin1String("SEL"), Qt::CaseInsensitive) != 0;
    SetLayout(layout);
}

void GridView::RemoveColumns(const QStringList &fields)
{
    const GridLayout current = Layout();
    GridLayout kept;
    // Maps old column indexes to new ones: columns A, B, C with order [2, 0, 1], removing B, give
    // newIndex [0, -1, 1] and order [1, 0].
    QList<int> newIndex(current.columns.size(), -1);
    for (int column = 0; column < current.columns.size(); ++column) {
        if (fields.contains(current.columns[column].fieldName, Qt::CaseInsensitive))
            continue;
        newIndex[column] = int(kept.columns.size());
        kept.columns << current.columns[column];
    }
    for (int column : current.order)
        if (newIndex[column] >= 0)
            kept.order << newIndex[column];
    SetLayout(kept);
}

int GridView::ColumnCount() const
{
    return model_->columnCount();
}

const GridColumn &GridView::Column(int column) const
{
    return model_->Columns()[column];
}

int GridView::FocusedColumn() const
{
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

QString GridView::DisplayText(int row, int column) const
{
    return model_->Text(row, column);
}

QString GridView::FooterText(int column) const
{
    const GridColumn &c = model_->Columns()[column];
    const int rows = model_->rowCount();
    // Counts every row of the model, rows hidden by the filter row included.
    if (c.summary == SummaryKind::Count)
        return QStringLiteral("记录数：") + QString::number(rows);
    if (c.summary == SummaryKind::None)
        return {};
    double sum = 0;
    // Values that are not numbers add 0. Average of 1, 2 and 4: 7 / 3, shown as "2.333333".
    for (int row = 0; row < rows; ++row)
        sum += NumberOf(model_->Value(row, column));
    // With no rows the sum is 0, which is also what the average shows.
    return FooterNumber(c.summary == SummaryKind::Average && rows > 0 ? sum / rows : sum);
}

QList<int> GridView::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : table_->selectionModel()->selectedRows())
        rows << index.row();
    // Ascending, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void GridView::FollowCursor(int row)
{
    // Skipped while the grid itself moves the record, and for rows out of range.
    if (following_ || row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const QModelIndex current = table_->currentIndex();
    // The current column is kept, or column 0 when none is current.
    table_->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
    following_ = false;
}

void GridView::OnCurrentRowChanged(const QModelIndex &current)
{
    DataSet *data = Data();
    // RecNo is 1-based: row 0 is record 1. An unchanged record is not set again.
    if (following_ || !current.isValid() || !data || !data->Active() || data->RecNo() == current.row() + 1)
        return;
    following_ = true;
    data->SetRecNo(current.row() + 1);
    following_ = false;
}

void GridView::OnClicked(const QModelIndex &index)
{
    // A link column opens its shown text through OpenSafeLink.
    if (index.isValid() && model_->Columns()[index.column()].editor == ColumnEditor::Link)
        OpenSafeLink(model_->Text(index.row(), index.column()));
}

GridFooter::GridFooter(GridView &grid, QTableView &table) : QWidget(&grid), grid_(grid), table_(table)
{
    setObjectName(QStringLiteral("footer"));
}

QSize GridFooter::sizeHint() const
{
    // One line of text with 4 pixels above and below.
    return {0, fontMetrics().height() + 8};
}

int GridFooter::CellLeft(int column) const
{
    // The same placement the filter row uses, so footer cells line up with the columns.
    return table_.horizontalHeader()->sectionViewportPosition(column) + table_.viewport()->x();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QHeaderView *header = table_.horizontalHeader();
    for (int column = 0; column < grid_.ColumnCount(); ++column) {
        // A hidden column takes no footer cell.
        if (header->isSectionHidden(column))
            continue;
        const QRect cell(CellLeft(column), 0, header->sectionSize(column), height());
        painter.setPen(palette().mid().color());
        // Drawn one pixel in, so the border stays inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = grid_.FooterText(column);
        if (!text.isEmpty()) {
            painter.setPen(palette().text().color());
            // Summaries sit on the right, 4 pixels in from each side.
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
}
