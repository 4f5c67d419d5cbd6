/*
 * Edits a goods item on two tabs: controls generated from the edit layout on the first, and a shop
 * page on the second that works on an in-memory shop dataset. On the first show, the shop checkbox
 * is bound to the record's SHOPPRI field. The shop rows are loaded, passing whether the record is
 * new, the shop rights are applied, and a new item gets a proposed code. Saving sends the record
 * and a batch rebuilt from the shop rows in one call. When the shop rows could not be read, that
 * batch is empty. Each change to a shop price is rounded to the fen.
 */
#include "stock/forms/F_T_L_GOODS.h"

#include "core/data/ChangeSave.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "screens/EditLayout.h"
#include "stock/GoodsMaster.h"
#include "stock/forms/EditorParts.h"
#include "stock/forms/ShopPage.h"

#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_GOODS);

namespace {

// Column widths 100, 150, 80, 100 and 100 follow the five columns in order.
GridLayout ShopGridLayout()
{
    return ColumnsOf(
        {ShownColumn(QStringLiteral("CODE"), QStringLiteral("门店编号"), true),
         ShownColumn(QStringLiteral("NAME"), QStringLiteral("门店名称"), true),
         ShownColumn(QStringLiteral("SHOW"), QStringLiteral("此门店显示"), false, ColumnEditor::CheckBox),
         ShownColumn(QStringLiteral("SHOWSPRICE"), QStringLiteral("启用门店销售价"), false, ColumnEditor::CheckBox),
         ShownColumn(QStringLiteral("SPRICE"), QStringLiteral("门店销售价"), false)},
        {100, 150, 80, 100, 100});
}

}   // namespace

TfrmF_T_L_GOODS::TfrmF_T_L_GOODS(QWidget *parent) : TfrmBaseEdit(parent), cdsShop(std::make_unique<DataSet>())
{
    setObjectName(QStringLiteral("frmF_T_L_GOODS"));
    dsShop = std::make_unique<DataSetModel>(*cdsShop);
    // Every field change in the shop dataset passes through RoundShopPrice, whatever the column;
    // the handler filters the columns itself.
    connect(cdsShop.get(), &DataSet::FieldChanged, this, &TfrmF_T_L_GOODS::RoundShopPrice);
}

// The shop price is kept to the fen as it is typed.
void TfrmF_T_L_GOODS::RoundShopPrice(int field)
{
    // Only the SPRICE column is handled, and a null price stays null.
    if (field != cdsShop->FindField(QStringLiteral("SPRICE")) || cdsShop->FieldAt(field).IsNull())
        return;
    const Currency price = cdsShop->FieldAt(field).AsCurrency();
    // Rounding goes through a whole number of fen and back. A price already exact to the fen
    // compares equal and is not written, so if the write raises FieldChanged again, the handler
    // returns at once.
    const Currency fen = Currency::FromFen(price.ToFen());
    if (fen != price)
        cdsShop->FieldAt(field).SetValue(fen);
}

TfrmF_T_L_GOODS::~TfrmF_T_L_GOODS() = default;

void TfrmF_T_L_GOODS::MakeControl()
{
    pgcMain = new QTabWidget(pnlClient);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgcMain);
    tabBase = new QWidget;
    tabBase->setObjectName(QStringLiteral("tabBase"));
    pgcMain->addTab(tabBase, QStringLiteral("基本信息"));
    // The base page's controls come from the edit layout in pDD; SetPosition and MakeLabel later
    // place and caption these same controls.
    BuildEditControls(this, tabBase, pData, ModName, pDD);
    // The shop page's grid shows cdsShop through dsShop, and its select-all buttons write into
    // cdsShop directly.
    shop = MakeShopPage(cdsShop.get(), dsShop.get());
    pgcMain->addTab(shop.page, QStringLiteral("特殊设置"));
}

void TfrmF_T_L_GOODS::SetPosition()
{
    // LayoutEditControls reports the controls' extent in MaxX and MaxY. The page gets 20 by 10
    // extra, and the window size also allows for the bottom button panel and the title bar height.
    LayoutEditControls(pDD, this, MaxX, MaxY);
    tabBase->setMinimumSize(MaxX + 20, MaxY + 10);
    resize(GoodsFormSize(MaxX, MaxY, pnlButtom->height(), style()->pixelMetric(QStyle::PM_TitleBarHeight)));
}

void TfrmF_T_L_GOODS::MakeLabel()
{
    BuildEditLabels(pDD, tabBase);
}

void TfrmF_T_L_GOODS::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // The guard makes FormShow run on the first show only; later re-shows keep the loaded state.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmF_T_L_GOODS::FormShow()
{
    // This checkbox edits SHOPPRI on the goods record itself, not on the shop rows.
    shop.chkSHOPPRI->SetDataSource(pData->GetDS());
    shop.chkSHOPPRI->SetDataField(QStringLiteral("SHOPPRI"));
    // A record not being edited is a new one, so bEdit false is passed as isNew.
    LoadGoodsShop(!bEdit);
    pgcMain->setCurrentIndex(0);
    if (auto *code = findChild<QWidget *>(QStringLiteral("edtCODE")))
        code->setFocus();
    // Rights are applied after the first tab is selected. Without the see right, the shop tab is
    // hidden; without the change right, its grid and options are disabled.
    ApplyShopRights(shop, pgcMain, QStringLiteral("T_L_GOODS"));
    if (!bEdit)
        GiveNewCode();
}

void TfrmF_T_L_GOODS::GiveNewCode()
{
    DataSet *rows = pData->GetDS();
    // A code is proposed only when the account option GOODSCODE is 1 and the record dataset is
    // open and has a row; otherwise CODE keeps whatever it holds.
    if (AccOpt.GetInteger(QStringLiteral("GOODSCODE")) != 1 || !rows->Active() || rows->IsEmpty())
        return;
    QString code;
    // If MakeItemCode fails, CODE is left unchanged and the reason stays in LastErrMsg.
    if (MakeItemCode(ModName, code, Now().date(), LastErrMsg))
        SetFieldValue(rows, QStringLiteral("CODE"), code);
}

void TfrmF_T_L_GOODS::LoadGoodsShop(bool isNew)
{
    QString error;
    // Whether the read succeeded decides later whether a shop batch is sent; the error text itself
    // is dropped here.
    shopsRead_ = LoadGoodsShops(*cdsShop, RecordId(pData), isNew, error);
    shop.grdShop->SetLayout(ShopGridLayout());
}

QString TfrmF_T_L_GOODS::GetSQL()
{
    return shopsRead_ ? GoodsShopBatch(RecordId(pData), *cdsShop) : QString();
}

bool TfrmF_T_L_GOODS::SaveRecordData(QString &errorText, ErrorKind &kind)
{
    // The record and the shop batch go through one SaveChangesWithBatch call on the record's
    // connection.
    return SaveChangesWithBatch(pData->Conn, {{pData, ModName}}, GetSQL(), errorText, &kind);
}

// Every failure shows the fixed message, a server's refusal included.
void TfrmF_T_L_GOODS::btnOKClick()
{
    SaveAndClose(false);
}

void TfrmF_T_L_GOODS::SetPageChangeNotify()
{
    // The current record is treated as new: its shop rows are reloaded as for a new item, and then
    // a code is proposed.
    LoadGoodsShop(true);
    GiveNewCode();
}
