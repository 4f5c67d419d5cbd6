/*
 * Shared pieces of the commission forms: a tracker of the order in which grid rows get selected, a
 * layout of fixed columns, and builders for a captioned edit and a frame. SelectionOrder follows
 * the grid's selection model and the model's reset, insert and remove signals, and it rebuilds its
 * list on each of them.
 */
#include "commission/forms/CommissionParts.h"

#include "platform/ui/GridView.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QVBoxLayout>

namespace {

QList<int> RowsOf(const QItemSelection &selection)
{
    // A selection can hold overlapping ranges or several ranges on one row, so rows are sorted and
    // deduplicated; ranges over rows 2-3 and 3-4 give {2, 3, 4}.
    QList<int> rows;
    for (const QItemSelectionRange &range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}   // namespace

SelectionOrder::SelectionOrder(GridView *grid) : QObject(grid), grid_(grid)
{
    QItemSelectionModel *selection = grid_->Table()->selectionModel();
    // Without a selection model nothing is tracked, and Rows stays empty.
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // Deselected rows are removed first. Newly selected ones are then appended in row
                // order, skipping any already listed, so earlier picks keep their place.
                const QList<int> dropped = RowsOf(deselected);
                if (!dropped.isEmpty()) {
                    const QSet<int> gone(dropped.begin(), dropped.end());
                    rows_.removeIf([&gone](int row) { return gone.contains(row); });
                }
                const QList<int> added = RowsOf(selected);
                const QSet<int> present(rows_.begin(), rows_.end());
                for (int row : added)
                    if (!present.contains(row))
                        rows_ << row;
            });
    connect(selection->model(), &QAbstractItemModel::modelReset, this, [this] { rows_.clear(); });
    // Rows put in or taken out move the others: the order is the grid's again.
    const auto renumber = [this] { rows_ = grid_->SelectedRows(); };
    connect(selection->model(), &QAbstractItemModel::rowsRemoved, this, renumber);
    connect(selection->model(), &QAbstractItemModel::rowsInserted, this, renumber);
}

GridLayout FixedColumns(const QList<QPair<QString, QString>> &fieldsAndCaptions)
{
    GridLayout layout;
    for (const auto &[field, caption] : fieldsAndCaptions) {
        // Each column's order entry is its own index, so the columns show in list order.
        layout.order << int(layout.columns.size());
        layout.columns << ShownColumn(field, caption, true);
    }
    return layout;
}

QLineEdit *LabelledEdit(QWidget *owner, QBoxLayout *row, const QString &name, const QString &caption)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(name);
    row->addWidget(new QLabel(caption, owner));
    row->addWidget(edit);
    return edit;
}

QGroupBox *Framed(const QString &caption, QWidget *content)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return box;
}
