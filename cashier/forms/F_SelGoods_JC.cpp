/*
 * Lets the user pick one of a member's count goods. The grid is bound to the dataset that
 * CreateDictGrid makes under "T_L_LAST_JC", and btnFindClick fills it by calling
 * PRO_GETGOODSJCTIMES with the member ID from Param and the code and name boxes. The constructor
 * runs a first search straight away. OK or a double click return the dataset's current
 * T_L_GOODS_JC_ID through Param.
 */
#include "cashier/forms/F_SelGoods_JC.h"

#include "cashier/SelGoodsHandover.h"
#include "cashier/forms/CountParts.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/DictGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SelGoods_JC);

TfrmF_SelGoods_JC::TfrmF_SelGoods_JC(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SelGoods_JC"), parent)
{
    setObjectName(QStringLiteral("frmF_SelGoods_JC"));
    setWindowTitle(QStringLiteral("选择计次商品"));
    edtCODE = Named<QLineEdit>(this, QStringLiteral("edtCODE"));
    edtNAME = Named<QLineEdit>(this, QStringLiteral("edtNAME"));
    auto *btnFind = DialogButton(this, QStringLiteral("btnFind"), QStringLiteral("查询(&F)"));
    grdData = Named<GridView>(this, QStringLiteral("grdData"));
    // The grid's model and the DBPkg come together from CreateDictGrid.
    pData = CreateDictGrid(this, QStringLiteral("T_L_LAST_JC"), grdData);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *find = new QHBoxLayout;
    find->addWidget(Caption(this, QStringLiteral("编号：")));
    find->addWidget(edtCODE);
    find->addWidget(Caption(this, QStringLiteral("名称：")));
    find->addWidget(edtNAME);
    find->addWidget(btnFind);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SelGoods_JC::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods_JC::btnOKClick);
    connect(grdData->Table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods_JC::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
    resize(560, 380);
    btnFindClick();
}

// A failed search leaves the grid empty.
void TfrmF_SelGoods_JC::btnFindClick()
{
    QString error;
    // Arguments go in as member ID, code, name, each passed through QuotedStr as a string literal.
    if (!pData->DBSQL(QStringLiteral("exec PRO_GETGOODSJCTIMES ")
                          + QuotedStr(CountGoodsRequest::FromParam(Param).memberId) + QLatin1Char(',')
                          + QuotedStr(edtCODE->text()) + QLatin1Char(',') + QuotedStr(edtNAME->text()),
                      error))
        pData->GetDS()->Close();
}

void TfrmF_SelGoods_JC::btnOKClick()
{
    DataSet *rows = pData->GetDS();
    // Nothing is returned when the search failed or found no rows; otherwise the dataset's current
    // record is taken.
    if (!rows->Active() || rows->IsEmpty())
        return;
    CountGoodsPick{rows->FieldByName(QStringLiteral("T_L_GOODS_JC_ID")).AsString()}.ToParam(Param);
    SetModalResult(mrOk);
}
