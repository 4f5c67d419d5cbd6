/*
 * Keeps one line edit per grid column, laid over that column's header section, and tests grid rows
 * against their texts. Rebuild makes the boxes anew from the grid's columns. Place moves them
 * whenever a header section is resized or moved, the header geometry changes, the table scrolls
 * sideways or this row is resized. Any text edit emits Changed, which the grid answers by applying
 * the filter again.
 */
#include "platform/ui/GridFilterRow.h"

#include "platform/ui/GridView.h"

#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

GridFilterRow::GridFilterRow(GridView &grid, QTableView &table) : QWidget(&grid), grid_(grid), table_(table)
{
    setObjectName(QStringLiteral("filterRow"));
    const auto place = [this] { Place(); };
    connect(table_.horizontalHeader(), &QHeaderView::sectionResized, this, place);
    connect(table_.horizontalHeader(), &QHeaderView::sectionMoved, this, place);
    connect(table_.horizontalHeader(), &QHeaderView::geometriesChanged, this, place);
    connect(table_.horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
}

void GridFilterRow::Rebuild()
{
    // Texts are keyed by object name ("flt" plus field), so a field keeps its text when columns
    // move or others are removed; with two columns of one field, the later box's text wins.
    QHash<QString, QString> texts;
    for (QLineEdit *box : boxes_)
        texts.insert(box->objectName(), box->text());
    qDeleteAll(boxes_);
    boxes_.clear();
    for (int column = 0; column < grid_.ColumnCount(); ++column) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("flt") + grid_.Column(column).fieldName);
        // A field that had no box before gets an empty text from value().
        box->setText(texts.value(box->objectName()));
        box->setClearButtonEnabled(true);
        connect(box, &QLineEdit::textChanged, this, &GridFilterRow::Changed);
        boxes_ << box;
    }
    Place();
}

QString GridFilterRow::Text(int column) const
{
    return column >= 0 && column < boxes_.size() ? boxes_[column]->text() : QString();
}

void GridFilterRow::SetText(int column, const QString &text)
{
    if (column >= 0 && column < boxes_.size())
        boxes_[column]->setText(text);
}

bool GridFilterRow::HasText() const
{
    for (const QLineEdit *box : boxes_)
        if (!box->text().isEmpty())
            return true;
    return false;
}

bool GridFilterRow::Accepts(int row) const
{
    // Bounded by both counts, since the boxes can lag a change of columns until Rebuild runs.
    for (int column = 0; column < boxes_.size() && column < grid_.ColumnCount(); ++column) {
        const QString text = boxes_[column]->text();
        if (!text.isEmpty() && !grid_.DisplayText(row, column).contains(text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QSize GridFilterRow::sizeHint() const
{
    // Only the height counts: that of a default line edit. The layout stretches the width.
    return {0, QLineEdit().sizeHint().height()};
}

void GridFilterRow::resizeEvent(QResizeEvent *)
{
    Place();
}

// Each box over its column's header section; hidden columns hide theirs.
void GridFilterRow::Place()
{
    const QHeaderView *header = table_.horizontalHeader();
    // Section positions are relative to the table's viewport, which starts after the row-number
    // header, so its x is added to line each box up with its column.
    const int left = table_.viewport()->x();
    for (int column = 0; column < boxes_.size(); ++column) {
        QLineEdit *box = boxes_[column];
        const bool shown = column < header->count() && !header->isSectionHidden(column);
        box->setVisible(shown);
        if (shown)
            box->setGeometry(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
    }
}
