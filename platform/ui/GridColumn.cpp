/*
 * Finds and reorders columns of a grid layout, and builds a shown column.
 */
#include "platform/ui/GridColumn.h"

int GridLayout::FindColumn(const QString &key) const
{
    for (int column : order) {
        const GridColumn &c = columns[column];
        if ((!c.headerKey.isEmpty() && c.headerKey.compare(key, Qt::CaseInsensitive) == 0) || c.fieldName == key)
            return column;
    }
    return -1;
}

void GridLayout::MoveTo(int column, int position)
{
    order.removeOne(column);
    // The column is taken out first, so the position counts among the others and is clamped to
    // 0..size; for example, position 99 among 4 other columns appends it.
    order.insert(qBound(0, position, int(order.size())), column);
}

GridColumn ShownColumn(const QString &field, const QString &caption, bool readOnly, ColumnEditor editor)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.readOnly = readOnly;
    column.visible = true;
    column.editor = editor;
    return column;
}
