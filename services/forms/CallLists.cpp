#include "services/forms/CallLists.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/ui/MessageBoxes.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

class IconDelegate : public QStyledItemDelegate {
public:
    IconDelegate(std::function<QIcon(const QString &)> icon, QObject *parent)
        : QStyledItemDelegate(parent), icon_(std::move(icon))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        const QWidget *view = cell.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const QRect box = QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(16, 16), option.rect);
        icon_(index.data(Qt::DisplayRole).toString()).paint(painter, box);
    }

private:
    std::function<QIcon(const QString &)> icon_;
};

}

void ShowIconColumn(GridView *grid, const QString &field, std::function<QIcon(const QString &value)> icon)
{
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->Column(column).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            grid->Table()->setItemDelegateForColumn(column, new IconDelegate(icon, grid));
    }
}

QString ClickedField(GridView *grid, const QModelIndex &index)
{
    return index.isValid() && index.column() < grid->ColumnCount() ? grid->Column(index.column()).fieldName : QString();
}

QString RowValue(GridView *grid, int row, const QString &field)
{
    DataSet *rows = grid->Data();
    const int column = rows ? rows->FindField(field) : -1;
    return column < 0 || row < 0 || row >= rows->RecordCount() ? QString() : rows->ValueAt(row, column).toString();
}

void OpenSmsWindow(const QString &mobiles)
{
    Param.Insert(QStringLiteral("SmsMobile"), mobiles);
    try {
        ShowFormModal(QStringLiteral("TfrmF_SmsSend"));
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()), QStringLiteral("错误"));
    }
}
