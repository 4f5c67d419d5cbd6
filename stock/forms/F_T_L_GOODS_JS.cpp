/*
 * Edits a timed item on a hand-built layout: number and name, then a billing group. The group
 * holds a first period and a per-overtime period, each with a length, a unit and a charge, plus a
 * cap, where 0 means no cap. Points, a stop flag and a remark follow below. Every control is only
 * named here; TfrmFixedEdit binds each one to the column its name stands for on the first show.
 */
#include "stock/forms/F_T_L_GOODS_JS.h"

#include "core/data/DBPkg.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "screens/Binding.h"
#include "stock/forms/EditorParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TESSVIK_REGISTER_FORM(TfrmF_T_L_GOODS_JS);

namespace {

// The units are offered in the order minutes, hours, days.
const QStringList kTimeUnits = {QStringLiteral("分钟"), QStringLiteral("小时"), QStringLiteral("天")};

DbComboBox *UnitBox(QWidget *parent, const QString &name)
{
    auto *box = Named<DbComboBox>(parent, name);
    box->addItems(kTimeUnits);
    return box;
}

// One period of the billing: its length and unit, and its charge in yuan.
void AddPeriodRow(QGridLayout *grid, int row, QWidget *parent, const QString &caption, const QString &suffix)
{
    grid->addWidget(Caption(parent, caption), row, 0);
    grid->addWidget(Named<DbLineEdit>(parent, QStringLiteral("edtLEN") + suffix), row, 1);
    grid->addWidget(UnitBox(parent, QStringLiteral("cbxUNIT") + suffix), row, 2);
    grid->addWidget(Caption(parent, QStringLiteral("收费：")), row, 3);
    grid->addWidget(Named<DbLineEdit>(parent, QStringLiteral("edtCOST") + suffix), row, 4);
    grid->addWidget(new QLabel(QStringLiteral("元"), parent), row, 5);
}

}   // namespace

TfrmF_T_L_GOODS_JS::TfrmF_T_L_GOODS_JS(QWidget *parent) : TfrmFixedEdit(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_GOODS_JS"));
    MakeFixedLayout();
    resize(520, 400);
}

void TfrmF_T_L_GOODS_JS::MakeFixedLayout()
{
    QGridLayout *form = CodeAndNameGrid(pnlClient);
    auto *grpCost = new QGroupBox(QStringLiteral("计费方式"), pnlClient);
    grpCost->setObjectName(QStringLiteral("grpCost"));
    auto *billing = new QGridLayout(grpCost);
    // Suffix 1 gives edtLEN1, cbxUNIT1 and edtCOST1 for the first period; suffix 2 gives the same
    // three names ending in 2 for each overtime.
    AddPeriodRow(billing, 0, grpCost, QStringLiteral("首次计时："), QStringLiteral("1"));
    AddPeriodRow(billing, 1, grpCost, QStringLiteral("每超时："), QStringLiteral("2"));
    billing->addWidget(Caption(grpCost, QStringLiteral("计费封顶：")), 2, 0);
    billing->addWidget(Named<DbLineEdit>(grpCost, QStringLiteral("edtTOPAMT")), 2, 1);
    // The hint spans the four columns to the right of the cap box.
    billing->addWidget(new QLabel(QStringLiteral("（0表示不封顶）"), grpCost), 2, 2, 1, 4);
    form->addWidget(grpCost, 1, 0, 1, 4);
    form->addWidget(Caption(pnlClient, QStringLiteral("获得积分：")), 2, 0);
    form->addWidget(Named<DbLineEdit>(pnlClient, QStringLiteral("edtJF")), 2, 1);
    auto *stop = Named<DbCheckBox>(pnlClient, QStringLiteral("chkISSTOP"));
    stop->setText(QStringLiteral("停用"));
    form->addWidget(stop, 2, 3);
    // The caption is aligned to the top of the multi-line memo rather than centred beside it.
    form->addWidget(Caption(pnlClient, QStringLiteral("备注：")), 3, 0, Qt::AlignTop | Qt::AlignRight);
    form->addWidget(Named<DbMemo>(pnlClient, QStringLiteral("mmoREMARK")), 3, 1, 1, 3);
}
