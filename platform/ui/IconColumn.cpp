/*
 * Puts an icon delegate on each grid column whose field matches by name, ignoring case. The
 * delegate paints the cell's usual background, selection and focus without text, then draws the
 * icon that the caller's function picks for the cell's display text in a 16 by 16 box aligned
 * inside the cell.
 */
#include "platform/ui/IconColumn.h"

#include "platform/ui/GridView.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

class IconDelegate : public QStyledItemDelegate {
public:
    IconDelegate(std::function<QIcon(const QString &)> icon, Qt::Alignment alignment, QObject *parent)
        : QStyledItemDelegate(parent), icon_(std::move(icon)), alignment_(alignment)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // Clearing the text keeps the style from drawing the value underneath the icon.
        cell.text.clear();
        const QWidget *view = cell.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const QRect box = QStyle::alignedRect(option.direction, alignment_, QSize(16, 16), option.rect);
        icon_(index.data(Qt::DisplayRole).toString()).paint(painter, box);
    }

private:
    std::function<QIcon(const QString &)> icon_;
    Qt::Alignment alignment_;
};

}   // namespace

void ShowIconColumn(GridView *grid, const QString &field, std::function<QIcon(const QString &value)> icon,
                    Qt::Alignment alignment)
{
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        // A field shown in several columns gets its own delegate in each; every delegate is
        // parented to the grid, so the grid deletes them.
        if (grid->Column(column).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            grid->Table()->setItemDelegateForColumn(column, new IconDelegate(icon, alignment, grid));
    }
}
