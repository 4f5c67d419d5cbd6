/*
 * Shows the goods and counts of one package top-up in a read-only dictionary grid. The constructor
 * builds a GridView, binds it to a dictionary grid of kModule through CreateDictGrid, and queries
 * the goods for the bill id taken from Param's JCDetailRequest. A failed read is logged and shown,
 * and the form still opens with an empty grid. An event filter on the grid's table turns F6 and F5
 * into style design and style saving.
 */
#include "cashier/forms/F_JCDetail.h"

#include "cashier/CountBalances.h"
#include "cashier/JCDetailHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_JCDetail);

namespace {

// One name serves both as the grid's module and as the key its styles are designed and saved
// under.
const QString kModule = QStringLiteral("VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL");

}   // namespace

TfrmF_JCDetail::TfrmF_JCDetail(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_JCDetail"), parent)
{
    setWindowTitle(QStringLiteral("计次套餐商品明细"));
    resize(640, 360);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // F5 and F6 are caught as they arrive at the table, before the table itself handles them.
    grdData->Table()->installEventFilter(this);
    pData = CreateDictGrid(this, kModule, grdData);
    auto *btnExit = DialogButton(this, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(ButtonRow({btnExit}));
    ApplyFormLook(this);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    QString error;
    // The bill id is read from Param once here; the form never reloads.
    if (!pData->DBSQL(PackageTopUpGoodsQuery(JCDetailRequest::FromParam(Param).billId), error)) {
        LogDataError(QStringLiteral("计次套餐商品明细读取失败：") + error);
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
    }
}

bool TfrmF_JCDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdData->Table() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F6) {
            DesignGridStyles(grdData, kModule);
            // Returning true keeps the key from the table.
            return true;
        }
        if (key == Qt::Key_F5) {
            SaveGridStyle(grdData, kModule);
            return true;
        }
    }
    // Every other event goes on to the base form's filter.
    return TfrmBaseFormStyle::eventFilter(watched, event);
}
