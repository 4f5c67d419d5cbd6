/*
 * Lets an operator holding the shop-rights privilege choose which shops the employee given by
 * Param may use. LoadShops reads the shops already granted, then lists the other shops, each with
 * a check box ticked when it is granted. The two buttons tick or clear every row. btnOKClick sends
 * the ticked shop ids to GrantShopsSql and ends with mrOk; nothing is saved before that.
 */
#include "core/login/forms/F_SHOPPRI.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/login/OperatorSql.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SHOPPRI);

namespace {

// Column indices of grdShop; the constructor's three headers follow the same order.
enum ShopColumn { colSEL, colCODE, colNAME };
// The shop id is kept on the check cell under this role, since the visible columns show only the
// code and the name.
constexpr int kShopIdRole = Qt::UserRole;

QPushButton *AddButton(QHBoxLayout *row, QWidget *form, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, form);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

// Makes a cell that can be selected but not edited.
QTableWidgetItem *ReadOnlyCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

}

TfrmF_SHOPPRI::TfrmF_SHOPPRI(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SHOPPRI"), parent)
{
    setWindowTitle(QStringLiteral("用户门店权限设置"));
    // EmployID must be read before LoadShops runs at the end of the constructor, which queries
    // with it.
    EmployID = RowRequest::FromParam(Param).id;
    grdShop = new QTableWidget(0, 3, this);
    grdShop->setObjectName(QStringLiteral("grdShop"));
    grdShop->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("门店编号"), QStringLiteral("门店名称")});
    grdShop->horizontalHeader()->setStretchLastSection(true);
    grdShop->verticalHeader()->hide();
    auto *buttons = new QHBoxLayout;
    QPushButton *btnAll = AddButton(buttons, this, QStringLiteral("全选[&A]"), QStringLiteral("btnAll"));
    QPushButton *btnNone = AddButton(buttons, this, QStringLiteral("全不选[&U]"), QStringLiteral("btnNone"));
    buttons->addStretch();
    QPushButton *btnOK = AddButton(buttons, this, QStringLiteral("确定(&0)"), QStringLiteral("btnOK"));
    QPushButton *btnCancel = AddButton(buttons, this, QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdShop);
    layout->addLayout(buttons);
    resize(460, 400);

    connect(btnAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { TickAll(false); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SHOPPRI::btnOKClick);
    // Cancel closes without setting a result; mrOk is set only after a grant is saved.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    SetDialogBorder(this);
    LoadShops();
}

void TfrmF_SHOPPRI::LoadShops()
{
    QString error;
    if (!WorkDB->DBSQL(GrantedShopsQuery(EmployID), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据读取失败，请联系管理员！"), error));
        return;
    }
    // Ids are compared in upper case, so a grant matches its shop whatever its letter case. For
    // example, a granted s01 ticks shop S01.
    QSet<QString> ticked;
    // rows is taken once and read after each query, so the granted rows must be read in full
    // before the second query refills the data set.
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        ticked.insert(rows->FieldByName(QStringLiteral("T_L_SHOP_ID")).AsString().toUpper());
    // Every shop except the operator's own.
    if (!WorkDB->DBSQL(OtherShopsQuery(EmployID), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据读取失败，请联系管理员！"), error));
        return;
    }
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString shopId = rows->FieldByName(QStringLiteral("ID")).AsString();
        const int row = grdShop->rowCount();
        grdShop->insertRow(row);
        auto *sel = new QTableWidgetItem;
        // Checkable but not editable, so the check box is the only input in a row.
        sel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        sel->setCheckState(ticked.contains(shopId.toUpper()) ? Qt::Checked : Qt::Unchecked);
        sel->setData(kShopIdRole, shopId);
        grdShop->setItem(row, colSEL, sel);
        grdShop->setItem(row, colCODE, ReadOnlyCell(rows->FieldByName(QStringLiteral("CODE")).AsString()));
        grdShop->setItem(row, colNAME, ReadOnlyCell(rows->FieldByName(QStringLiteral("NAME")).AsString()));
    }
}

void TfrmF_SHOPPRI::TickAll(bool ticked)
{
    // Changes only the check cells; nothing is saved until OK.
    for (int row = 0; row < grdShop->rowCount(); ++row)
        grdShop->item(row, colSEL)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmF_SHOPPRI::btnOKClick()
{
    // The privilege is checked when saving, not when opening, so an operator without it can still
    // see the grants.
    if (!HasPrivilege(CurrentOperatorId(), ScreenRight::kShopRights)) {
        ShowWarning(QStringLiteral("您无权限执行此操作！"));
        return;
    }
    QStringList granted;
    for (int row = 0; row < grdShop->rowCount(); ++row) {
        const QTableWidgetItem *sel = grdShop->item(row, colSEL);
        // The saved ids are the ones stored on the cells, with their original letter case, not the
        // upper-cased ones used for ticking.
        if (sel->checkState() == Qt::Checked)
            granted << sel->data(kShopIdRole).toString();
    }
    QString error;
    // The list is sent even when it is empty, that is, when no box is ticked.
    if (!WorkDB->doSQL(GrantShopsSql(EmployID, granted), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员！"), error));
        return;
    }
    // The success message comes before mrOk, so it shows while the form is still open.
    ShowInfo(QStringLiteral("数据保存成功！"));
    SetModalResult(mrOk);
}
