/*
 * Lists the timed items in T_L_GOODS_JS that are not stopped and returns the chosen one's ID
 * through Param. The query runs once in the constructor, and the grid shows only the CODE and NAME
 * columns that ItemColumns lays out. OK or a double click call btnOKClick.
 */
#include "cashier/forms/F_SelGoods_JS.h"

#include "cashier/SelGoodsHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SelGoods_JS);

namespace {

// Two visible columns, code 120 wide and then name 220 wide, shown in that order.
GridLayout ItemColumns()
{
    GridLayout layout;
    layout.columns << ShownColumn(QStringLiteral("CODE"), QStringLiteral("项目编号"), true)
                   << ShownColumn(QStringLiteral("NAME"), QStringLiteral("项目名称"), true);
    layout.columns[0].width = 120;
    layout.columns[1].width = 220;
    layout.order << 0 << 1;
    return layout;
}

}   // namespace

TfrmF_SelGoods_JS::TfrmF_SelGoods_JS(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_SelGoods_JS"), parent), pData(new DBPkg(this))
{
    setWindowTitle(QStringLiteral("选择计时项目"));
    resize(420, 380);
    pData->SetConn(MainConn);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->SetModel(pData->ds);
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setToolTip(QStringLiteral("双击确认选择"));
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods_JS::btnOKClick);
    connect(grdData->Table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods_JS::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
    QString error;
    // isnull(ISSTOP,0)=0 keeps rows whose ISSTOP is null as well as those with 0; on failure the
    // error is shown and the column layout is not applied.
    if (pData->DBSQL(QStringLiteral("select * from T_L_GOODS_JS where isnull(ISSTOP,0)=0"), error))
        grdData->SetLayout(ItemColumns());
    else
        ShowError(error, QStringLiteral("错误"));
}

void TfrmF_SelGoods_JS::btnOKClick()
{
    DataSet *rows = pData->GetDS();
    // With no rows, or an inactive dataset, the dialog stays open after the warning.
    if (!rows->Active() || rows->IsEmpty()) {
        ShowWarning(QStringLiteral("没有待选择数据！"), QStringLiteral("提示"));
        return;
    }
    TimedItemPick{rows->FieldByName(QStringLiteral("ID")).AsString()}.ToParam(Param);
    SetModalResult(mrOk);
}
