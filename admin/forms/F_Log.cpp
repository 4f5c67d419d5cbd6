/*
 * Shows the operation log in a read-only grid bound to a DBPkg that reads VIW_T_L_LOG newest
 * first. Column 0 is drawn by a delegate as the type's standard icon, with the type's name as its
 * tooltip. The buttons clear the log table after a confirmation and reload it, export the grid
 * under the window title, or close the window.
 */
#include "admin/forms/F_Log.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridExport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Log);

namespace {

// Used for the first read and again after clearing, so the reloaded grid keeps the newest-first
// order.
const QString kLogQuery = QStringLiteral("select * from VIW_T_L_LOG order by CREATEDATE DESC");

struct LogType {
    QStyle::StandardPixmap icon;
    const char *name;
};

// Types 1 to 3; none for another value.
const LogType *LogTypeOf(const QString &value)
{
    static const LogType types[] = {{QStyle::SP_DialogYesButton, "登陆系统"},
                                    {QStyle::SP_DialogCloseButton, "退出系统"},
                                    {QStyle::SP_FileDialogDetailedView, "修改系统信息"}};
    // toInt gives 0 for text that is not a number, so such a value has no type; for example "2"
    // yields the second entry, the close icon.
    const int type = value.toInt();
    return type >= 1 && type <= 3 ? &types[type - 1] : nullptr;
}

// The log type column: the type's icon, its name as the tooltip.
class LogTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A copy of the option without its text, so the background and selection are drawn but the
        // type's digit is not.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter);
        // An unknown type leaves the cell with its background only.
        if (const LogType *type = LogTypeOf(index.data().toString())) {
            const QIcon icon = QApplication::style()->standardIcon(type->icon);
            // The icon is centred in the cell shrunk by 2 pixels on every side.
            icon.paint(painter, option.rect.adjusted(2, 2, -2, -2), Qt::AlignCenter);
        }
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Only tooltip events on a known type are answered here; everything else goes to the base
        // delegate.
        if (const LogType *type = LogTypeOf(index.data().toString()); type && event->type() == QEvent::ToolTip) {
            QToolTip::showText(event->globalPos(), QString::fromUtf8(type->name), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

// Every log column is visible and read-only; only the field, caption and width differ.
GridColumn LogColumn(const char *field, const char *caption, int width)
{
    GridColumn column;
    column.fieldName = QString::fromLatin1(field);
    column.caption = QString::fromUtf8(caption);
    column.width = width;
    column.visible = true;
    column.readOnly = true;
    return column;
}

GridLayout LogLayout()
{
    GridLayout layout;
    layout.columns = {LogColumn("LOGTYPE", "日志类型", 60), LogColumn("CREATEDATE", "操作时间", 140),
                      LogColumn("EMPLOYNAME", "操作员", 100), LogColumn("DESCRIPTION", "操作说明", 400)};
    // The columns stay in their listed order, so view column 0 is LOGTYPE, the column that
    // receives the icon delegate.
    layout.order = {0, 1, 2, 3};
    return layout;
}

}   // namespace

TfrmF_Log::TfrmF_Log(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Log"), parent)
{
    setWindowTitle(QStringLiteral("系统日志"));
    resize(800, 500);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the grid and is bound to view column 0.
    grdData->Table()->setItemDelegateForColumn(0, new LogTypeDelegate(grdData));
    data = new DBPkg(this);
    data->SetConn(MainConn);
    connect(this, &QObject::destroyed, [owned = data] { delete owned; });
    BindGridView(data, grdData);
    grdData->SetLayout(LogLayout());
    QString errorText;
    // A failed read leaves the grid empty; the error text is not shown.
    data->DBSQL(kLogQuery, errorText);

    QPushButton *btnClear = DialogButton(this, QStringLiteral("btnClear"), QStringLiteral("清空日志[&C]"));
    connect(btnClear, &QPushButton::clicked, this, &TfrmF_Log::btnClearClick);
    QPushButton *btnEXPORT = DialogButton(this, QStringLiteral("btnEXPORT"), QStringLiteral("导出[&E]"));
    connect(btnEXPORT, &QPushButton::clicked, this, [this] { ExportGridToFile(grdData, windowTitle()); });
    QPushButton *btnClose = DialogButton(this, QStringLiteral("btnClose"), QStringLiteral("退出[&Q]"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData);
    layout->addLayout(ButtonRow({btnClear, btnEXPORT, btnClose}));
    ApplyFormLook(this);
}

void TfrmF_Log::btnClearClick()
{
    if (!AskOkCancel(QStringLiteral("确定要清空所有日志信息？"), QStringLiteral("提示")))
        return;
    QString errorText;
    // A failed delete returns without a message and leaves the grid as it was.
    if (!WorkDB->doSQL(QStringLiteral("delete from T_L_LOG"), errorText))
        return;
    // Reading again makes the grid show the emptied log.
    data->DBSQL(kLogQuery, errorText);
    ShowInfo(QStringLiteral("日志清除成功！"), QStringLiteral("提示"));
}
