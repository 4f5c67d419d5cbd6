/*
 * Lists the members matching the code handed in through Param, one row each, and returns the
 * chosen member's ID through Param. The constructor builds a single-selection grid from
 * kClientColumns, and Load fills it and selects the first row. OK or a double click call
 * btnOKClick, while Cancel rejects the dialog.
 */
#include "cashier/forms/F_SelClient.h"

#include "cashier/CardCheck.h"
#include "cashier/SelClientHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SelClient);

namespace {

struct ClientColumn {
    const char *field;
    const char *caption;
};
// Field and caption of each grid column, in display order.
constexpr ClientColumn kClientColumns[] = {{"T_L_CLIENTLEVEL_NAME", "级别"},
                                           {"CODE", "卡号"},
                                           {"NAME", "姓名"},
                                           {"CARDBACKNO", "卡面号"},
                                           {"MOBILE", "手机"},
                                           {"AMT", "余额"},
                                           {"JF", "积分"}};

}

TfrmF_SelClient::TfrmF_SelClient(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_SelClient"), parent), pData(new DBPkg)
{
    setWindowTitle(QStringLiteral("选择会员"));
    resize(640, 320);
    SetDialogBorder(this);
    grdData = new QTableWidget(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setColumnCount(int(std::size(kClientColumns)));
    for (int c = 0; c < grdData->columnCount(); ++c) {
        auto *header = new QTableWidgetItem(QString::fromUtf8(kClientColumns[c].caption));
        grdData->setHorizontalHeaderItem(c, header);
    }
    grdData->horizontalHeader()->setStretchLastSection(true);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelClient::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_SelClient::reject);
    connect(grdData, &QTableWidget::cellDoubleClicked, this, &TfrmF_SelClient::btnOKClick);
    pData->SetConn(MainConn);
    ApplyFormLook(this);
    Load();
}

TfrmF_SelClient::~TfrmF_SelClient()
{
    delete pData;
}

void TfrmF_SelClient::Load()
{
    QString error;
    // A failed query leaves the grid empty without any message.
    if (!pData->DBSQL(MemberChoiceSql(SelClientRequest::FromParam(Param).code), error))
        return;
    DataSet *rows = pData->GetDS();
    grdData->setRowCount(rows->RecordCount());
    int row = 0;
    for (rows->First(); !rows->Eof(); rows->Next(), ++row) {
        for (int c = 0; c < grdData->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows->FieldByName(QLatin1String(kClientColumns[c].field)).AsString());
            // Every cell carries the member ID, though btnOKClick reads it only from column 0.
            item->setData(Qt::UserRole, rows->FieldByName(QStringLiteral("ID")).AsString());
            grdData->setItem(row, c, item);
        }
    }
    // Selecting row 0 in advance lets OK work at once; with no rows nothing is selected.
    if (grdData->rowCount() > 0)
        grdData->selectRow(0);
}

void TfrmF_SelClient::btnOKClick()
{
    // currentRow is -1 when no row is current, and the check below turns that into a warning.
    const int row = grdData->currentRow();
    if (grdData->rowCount() == 0 || row < 0)
        return ShowWarning(QStringLiteral("没有可选择会员！"));
    SelClientPick{grdData->item(row, 0)->data(Qt::UserRole).toString()}.ToParam(Param);
    SetModalResult(mrOk);
}
