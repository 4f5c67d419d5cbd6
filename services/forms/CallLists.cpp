#include "services/forms/CallLists.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/ui/MessageBoxes.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "services/CallQueries.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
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

FilterGrid::FilterGrid(QWidget *panel, int columns) : panel_(panel), grid_(new QGridLayout), columns_(columns) { }

void FilterGrid::Place(QWidget *box, const char *caption)
{
    const int row = placed_ / columns_, column = (placed_ % columns_) * 2;
    grid_->addWidget(new QLabel(QString::fromUtf8(caption), panel_), row, column);
    grid_->addWidget(box, row, column + 1);
    ++placed_;
}

ButtonEdit *FilterGrid::Picker(const char *module, const char *caption)
{
    auto *box = new ButtonEdit(panel_);
    box->setObjectName(QStringLiteral("edt") + QLatin1String(module));
    box->SetModule(QLatin1String(module));
    QObject::connect(box, &ButtonEdit::ButtonClicked, box, [box] { PickForFieldEdit(box); });
    Place(box, caption);
    return box;
}

QLineEdit *FilterGrid::Line(const char *name, const char *caption)
{
    auto *edit = new QLineEdit(panel_);
    edit->setObjectName(QLatin1String(name));
    Place(edit, caption);
    return edit;
}

namespace {

QString PickedId(const QWidget *form, const QString &name)
{
    const auto *box = form->findChild<const ButtonEdit *>(name);
    return box ? box->PickedId() : QString();
}

QString Typed(const QWidget *form, const QString &name)
{
    const auto *line = form->findChild<const QLineEdit *>(name);
    return line ? line->text() : QString();
}

}

MemberFilter ReadMemberFilter(const QWidget *form)
{
    MemberFilter filter;
    filter.typeId = PickedId(form, QStringLiteral("edtT_L_CLIENTTYPE"));
    filter.levelId = PickedId(form, QStringLiteral("edtT_L_CLIENTLEVEL"));
    filter.salesmanId = PickedId(form, QStringLiteral("edtT_L_YEWUYUAN"));
    filter.shopId = PickedId(form, QStringLiteral("edtT_L_SHOP"));
    filter.code = Typed(form, QStringLiteral("edtCode"));
    filter.name = Typed(form, QStringLiteral("edtName"));
    filter.mobile = Typed(form, QStringLiteral("edtMOBILE"));
    filter.birthdayDays = Typed(form, QStringLiteral("edtBirthday"));
    filter.endDateDays = Typed(form, QStringLiteral("edtEndDate"));
    return filter;
}

void FindMembers(DBPkg *data, const QString &view, const MemberFilter &filter)
{
    QString error;
    const auto sql = MemberFilterQuery(view, filter, AppInfo.GetString(QStringLiteral("ShopPri")), error);
    if (!sql) {
        ShowWarning(error, QStringLiteral("提示"));
        return;
    }
    data->DBSQL(*sql, error);
}
