/*
 * Holds the building blocks shared by the phone-list and SMS-sender windows: grid lookups, the SMS
 * window launch, the FilterGrid layout of labelled filter boxes, reading those boxes back into a
 * MemberFilter, the send bar and its progress loop. ReadMemberFilter finds boxes by object name,
 * so the names FilterGrid::Picker and Line give them must match the names read there.
 * CloseUnlessAllowed checks the window's privilege once the event loop runs.
 */
#include "services/forms/CallLists.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/SmsHandover.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/MessageBoxes.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "screens/GridCommands.h"
#include "services/CallQueries.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

QString ClickedField(GridView *grid, const QModelIndex &index)
{
    // An invalid index, or a column past the grid's columns, gives an empty name instead of
    // reading out of range.
    return index.isValid() && index.column() < grid->ColumnCount() ? grid->Column(index.column()).fieldName : QString();
}

QString RowValue(GridView *grid, int row, const QString &field)
{
    DataSet *rows = grid->Data();
    const int column = rows ? rows->FindField(field) : -1;
    // A grid with no data gives column -1, so the test stops before RecordCount is read; a missing
    // field or an out-of-range row also yields an empty string.
    return column < 0 || row < 0 || row >= rows->RecordCount() ? QString() : rows->ValueAt(row, column).toString();
}

void OpenSmsWindow(const QString &mobiles)
{
    // The numbers reach the SMS form through the global Param, so they are set before the form is
    // shown.
    SmsWindowRequest{mobiles}.ToParam(Param);
    try {
        ShowFormModal(QStringLiteral("TfrmF_SmsSend"));
    } catch (const std::exception &e) {
        // Any std::exception from showing the form is reported here and not rethrown.
        ShowError(QString::fromStdString(e.what()), QStringLiteral("错误"));
    }
}

FilterGrid::FilterGrid(QWidget *panel, int columns) : panel_(panel), grid_(new QGridLayout), columns_(columns) { }

void FilterGrid::Place(QWidget *box, const char *caption)
{
    // Each box takes two grid columns, label then box. With 3 columns, the fifth box (placed 4)
    // goes to row 1, with its label in column 2 and the box in column 3.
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

void FilterGrid::FindButton(int row, int column, const std::function<void()> &find)
{
    auto *button = new QPushButton(QStringLiteral("查询(&F)"), panel_);
    button->setObjectName(QStringLiteral("btnFind"));
    grid_->addWidget(button, row, column);
    QObject::connect(button, &QPushButton::clicked, panel_, find);
}

namespace {

QString PickedId(const QWidget *form, const QString &name)
{
    // A box the form lacks, such as edtT_L_CLIENTTYPE on the SMS member page, gives an empty id.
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

QWidget *BuildSmsMemberPage(GridView *&grid, const std::function<void()> &find, const std::function<void(int)> &tickAll)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabMember"));
    FilterGrid filters(tab, 3);
    filters.Picker("T_L_YEWUYUAN", "业务员：");
    filters.Picker("T_L_CLIENTLEVEL", "会员级别：");
    filters.Line("edtCode", "卡号：");
    filters.Line("edtName", "姓名：");
    filters.Line("edtBirthday", "天内生日的会员");
    filters.Line("edtEndDate", "天内到期的会员");
    filters.Picker("T_L_SHOP", "门店：");
    filters.Line("edtMOBILE", "手机：");
    // Eight boxes in three columns fill rows 0 and 1 and two slots of row 2 (grid columns 0 to 3),
    // so the button at column 5 sits where a third box would be.
    filters.FindButton(2, 5, find);

    grid = new GridView(tab);
    grid->setObjectName(QStringLiteral("grdData"));
    auto *menu = new QMenu(grid);
    menu->addAction(QStringLiteral("全部选中(&S)"), tab, [tickAll] { tickAll(1); })->setObjectName("actSelAll");
    menu->addAction(QStringLiteral("全部清除[&U]"), tab, [tickAll] { tickAll(0); })->setObjectName("actClearAll");
    QTableView *table = grid->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request point is in viewport coordinates, so it is mapped through the viewport before
    // the menu pops up.
    QObject::connect(table, &QWidget::customContextMenuRequested, menu,
                     [table, menu](const QPoint &at) { menu->popup(table->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(filters.Layout());
    layout->addWidget(grid, 1);
    return tab;
}

SendBar BuildSendBar(TfrmBaseFormStyle *form, const std::function<void()> &ok)
{
    auto *progress = new QProgressBar(form);
    progress->setObjectName(QStringLiteral("pbSend"));
    progress->setValue(0);
    auto *btnOK = new QPushButton(QStringLiteral("确定(&0)"), form);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    QObject::connect(btnOK, &QPushButton::clicked, form, ok);
    auto *btnCancel = new QPushButton(QStringLiteral("取消(&C)"), form);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(btnCancel, &QPushButton::clicked, form, [form] { form->SetModalResult(mrCancel); });
    auto *row = new QHBoxLayout;
    row->addWidget(progress, 1);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    return {row, progress, btnOK};
}

void RunWithProgress(TfrmBaseFormStyle *form, QProgressBar *bar, qsizetype total,
                     const std::function<void(const std::function<void()> &step)> &send)
{
    form->setEnabled(false);
    form->SetBusy(true);
    bar->setValue(0);
    // A maximum of at least 1 keeps a total of 0 from turning the bar into QProgressBar's busy
    // indicator, which it shows when minimum and maximum are both 0.
    bar->setMaximum(std::max<int>(1, total));
    // send runs synchronously and calls step once per item; the bar goes back to 0 afterwards,
    // whatever count it reached.
    send([bar] { bar->setValue(bar->value() + 1); });
    form->SetBusy(false);
    form->setEnabled(true);
    bar->setValue(0);
}

void CloseUnlessAllowed(TfrmBaseFormStyle *form, const QString &privilege)
{
    // The zero-delay timer runs the check only after the form is shown and the event loop turns;
    // with the form as context, the check is dropped if the form is gone first.
    QTimer::singleShot(0, form, [form, privilege] {
        if (!AllowedOrWarned(privilege))
            form->SetModalResult(mrCancel);
    });
}
