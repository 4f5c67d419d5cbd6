#include "core/login/forms/F_SHOPPRI.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/Utils.h"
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

enum ShopColumn { colSEL, colCODE, colNAME };
constexpr int kShopIdRole = Qt::UserRole;

QPushButton *AddButton(QHBoxLayout *row, QWidget *form, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, form);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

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
    EmployID = Param.GetString(QStringLiteral("SelID"));
    grdShop = new QTableWidget(0, 3, this);
    grdShop->setObjectName(QStringLiteral("grdShop"));
    grdShop->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("门店编号"), QStringLiteral("门店名称")});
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
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    SetDialogBorder(this);
    LoadShops();
}

void TfrmF_SHOPPRI::LoadShops()
{
    QString error;
    const QString quotedId = QuotedStr(EmployID);
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + quotedId, error)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"));
        return;
    }
    QSet<QString> ticked;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        ticked.insert(rows->FieldByName(QStringLiteral("T_L_SHOP_ID")).AsString().toUpper());
    // Every shop except the operator's own.
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_L_SHOP WHERE ID NOT IN(SELECT T_L_SHOP_ID FROM T_L_EMPLOY WHERE ID=")
                           + quotedId + QLatin1Char(')'),
                       error)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"));
        return;
    }
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString shopId = rows->FieldByName(QStringLiteral("ID")).AsString();
        const int row = grdShop->rowCount();
        grdShop->insertRow(row);
        auto *sel = new QTableWidgetItem;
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
    for (int row = 0; row < grdShop->rowCount(); ++row)
        grdShop->item(row, colSEL)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmF_SHOPPRI::btnOKClick()
{
    if (!HasPrivilege(AppInfo.GetString(QStringLiteral("UserID")), QStringLiteral("TfrmF_SHOPPRI"))) {
        ShowWarning(QStringLiteral("您无权限执行此操作！"));
        return;
    }
    const QString quotedId = QuotedStr(EmployID);
    QString batch = QStringLiteral("delete from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + quotedId;
    for (int row = 0; row < grdShop->rowCount(); ++row) {
        const QTableWidgetItem *sel = grdShop->item(row, colSEL);
        if (sel->checkState() == Qt::Checked)
            batch += QStringLiteral(" insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values (")
                     + QuotedStr(sel->data(kShopIdRole).toString()) + QLatin1Char(',') + quotedId + QLatin1Char(')');
    }
    QString error;
    if (!WorkDB->doSQL(batch, error)) {
        ShowError(QStringLiteral("数据保存失败，请联系管理员！"));
        return;
    }
    ShowInfo(QStringLiteral("数据保存成功！"));
    SetModalResult(mrOk);
}
