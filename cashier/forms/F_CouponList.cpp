/*
 * Lists coupon types in a GridView whose rows come from a DBPkg made by CreateDictGrid. Every
 * toolbar action works on that data set's current record through HasCurrent and Current. Create,
 * edit and send put a request into Param and open another form by class name with ShowFormModal.
 * Delete, stop and start run SQL on WorkDB and then call Refresh.
 */
#include "cashier/forms/F_CouponList.h"

#include "cashier/CouponTypeHandover.h"
#include "cashier/CouponTypes.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "core/shell/SendCouponHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridCommands.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CouponList);

TfrmF_CouponList::TfrmF_CouponList(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CouponList"), parent)
{
    setWindowTitle(QStringLiteral("电子券管理"));
    resize(1000, 600);
    BuildControls();
    // This must follow BuildControls, because it needs grdData; Refresh must follow it, because it
    // needs pData.
    pData = CreateDictGrid(this, ModName, grdData);
    ApplyFormLook(this);
    Refresh();
}

void TfrmF_CouponList::BuildControls()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barList"));
    // A null run leaves the button unconnected; the style button relies on this, since its menu
    // opens instead.
    const auto add = [&](const char *name, const char *caption, std::function<void()> run) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QString::fromUtf8(caption));
        bar->addWidget(button);
        if (run)
            connect(button, &QToolButton::clicked, this, run);
        return button;
    };
    add("btnNew", "新建[&N]", [this] { OpenEditor(QString()); });
    add("btnEdit", "编辑[&E]", [this] {
        if (HasCurrent())
            OpenEditor(Current("ID"));
    });
    add("btnSend", "发送[&S]", [this] { btnSendClick(); });
    add("btnDelete", "删除[&D]", [this] { btnDeleteClick(); });
    add("btnStop", "停用[&S]", [this] { SetStopped(true); });
    add("btnStart", "启用[&Q]", [this] { SetStopped(false); });
    add("btnRefresh", "刷新[&R]", [this] { Refresh(); });
    add("btnExport", "导出[&X]", [this] { ExportModuleGrid(grdData, ModName, windowTitle()); });
    QToolButton *style = add("btnStyle", "样式[&S]", nullptr);
    auto *styles = new QMenu(style);
    styles->addAction(QStringLiteral("保存当前样式"), this, [this] { SaveModuleGridStyle(grdData, ModName); })
        ->setObjectName(QStringLiteral("btnSaveStyle"));
    styles->addAction(QStringLiteral("样式设计"), this, [this] { DesignGridStyles(grdData, ModName); })
        ->setObjectName(QStringLiteral("btnDesignStyle"));
    style->setMenu(styles);
    // InstantPopup opens the menu on a plain click, not only from the arrow.
    style->setPopupMode(QToolButton::InstantPopup);
    add("btnExit", "退出[&E]", [this] { close(); });

    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    // The grid is read-only; every change goes through the editor or the SQL actions.
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->Table()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grdData->Table(), &QTableView::doubleClicked, this, [this] {
        if (HasCurrent())
            OpenEditor(Current("ID"));
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(grdData, 1);
}

void TfrmF_CouponList::Refresh()
{
    QString error;
    if (!pData->DBSQL(CouponTypeListQuery(), error))
        ShowError(error, QStringLiteral("错误"));
}

bool TfrmF_CouponList::HasCurrent()
{
    DataSet *rows = pData->GetDS();
    // An inactive or empty data set has no current record, and every action that reads Current
    // checks this first.
    return rows->Active() && !rows->IsEmpty();
}

QString TfrmF_CouponList::Current(const char *column)
{
    return pData->GetDS()->FieldByName(QLatin1String(column)).AsString();
}

// The editor is behind its own right; the list is refreshed by "刷新[&R]".
void TfrmF_CouponList::OpenEditor(const QString &id)
{
    if (!AllowedOrWarned(ScreenRight::kCouponTypeEditor))
        return;
    // An empty id asks the editor for a new coupon type.
    CouponTypeRequest{id}.ToParam(Param);
    try {
        // A class that is not registered throws ClassNotFoundError, which is shown as an error
        // instead of escaping.
        ShowFormModal(QStringLiteral("TfrmF_T_L_COUPON_TYPE"));
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TfrmF_CouponList::btnSendClick()
{
    if (!AllowedOrWarned(ScreenRight::kCouponSending))
        return;
    // With no current row the send form still opens, but no request is put into Param.
    if (HasCurrent())
        SendCouponRequest{Current("ID")}.ToParam(Param);
    try {
        ShowFormModal(QStringLiteral("TfrmF_SendCoupon"));
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TfrmF_CouponList::btnDeleteClick()
{
    // With no row the click does nothing. The delete right is checked only when there is a row.
    if (!HasCurrent() || !AllowedOrWarned(ModuleRight::Delete(ModName)))
        return;
    if (!AskOkCancel(QStringLiteral("删除此电子券后已发送的此电子券将作废，在电子券统计分析里也将无此电子券的相关记录，"
                                    "确定要删除选择的电子券吗？"),
                     QStringLiteral("警告"), BoxIcon::Warning, true))
        return;
    QString error;
    if (!WorkDB->doSQL(DeleteCouponTypeSql(Current("ID")), error)) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("电子券删除成功！"), QStringLiteral("提示"));
    Refresh();
}

void TfrmF_CouponList::SetStopped(bool stop)
{
    if (!HasCurrent())
        return;
    // The question names the coupon in brackets, using its NAME column.
    const QString question = stop ? QStringLiteral("确定要停用电子券[") : QStringLiteral("确定要启用电子券[");
    if (!AskOkCancel(question + Current("NAME") + QLatin1Char(']'), QStringLiteral("提示"), BoxIcon::Question, true))
        return;
    QString error;
    if (!WorkDB->doSQL(StopCouponTypeSql(Current("ID"), stop), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("操作失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
    Refresh();
}
