/*
 * Edits a count package on a hand-built layout: number, name and price at the top, and the lines
 * grid, which CreateDictGrid bound to pData1, below them. An entry row under the grid picks a
 * count goods and a count, and btnAddClick turns them into one posted line after refusing an empty
 * or repeated goods. The Delete item in the grid's context menu removes the current line. F5 saves
 * the grid style and F6 opens its style designer. CheckSaveSelf stops a save whose lines
 * PackageLineRefusal rejects, and TfrmLinesEdit saves the package and its lines together.
 */
#include "stock/forms/F_T_L_GOODS_JC_TC.h"

#include "core/data/ChangeSave.h"
#include "core/data/RecordIds.h"
#include "core/data/Utils.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "stock/CountGoods.h"
#include "stock/forms/EditorParts.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_GOODS_JC_TC);

namespace {

// The lines query, the dict grid and both style shortcuts use this one module name.
const QString kLinesModule = QStringLiteral("T_L_GOODS_JC_TC_DETAIL");

}   // namespace

TfrmF_T_L_GOODS_JC_TC::TfrmF_T_L_GOODS_JC_TC(QWidget *parent) : TfrmLinesEdit(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_GOODS_JC_TC"));
    MakeFixedLayout();
    resize(560, 460);
}

void TfrmF_T_L_GOODS_JC_TC::MakeFixedLayout()
{
    QGridLayout *form = CodeAndNameGrid(pnlClient);
    form->addWidget(Caption(pnlClient, QStringLiteral("价格：")), 1, 0);
    form->addWidget(Named<DbLineEdit>(pnlClient, QStringLiteral("edtPRICE")), 1, 1);
    grdDetail = Named<GridView>(pnlClient, QStringLiteral("grdDetail"));
    // pData1 is created here, because TfrmLinesEdit leaves it null. LoadLines and AppendLine need
    // it before the form is shown.
    pData1 = CreateDictGrid(this, kLinesModule, grdDetail);
    form->addWidget(grdDetail, 2, 0, 1, 4);
    form->setRowStretch(2, 1);
    edtT_L_GOODS_JC = Named<ButtonEdit>(pnlClient, QStringLiteral("edtT_L_GOODS_JC"));
    edtTIMES = Named<WholeSpinBox>(pnlClient, QStringLiteral("edtTIMES"));
    // A count is at least 1, and the box goes back to 1 after each added line.
    edtTIMES->setRange(1, 999999);
    auto *btnAdd = DialogButton(pnlClient, QStringLiteral("btnAdd"), QStringLiteral("添加"));
    auto *entry = new QHBoxLayout;
    entry->addWidget(Caption(pnlClient, QStringLiteral("商品：")));
    entry->addWidget(edtT_L_GOODS_JC, 1);
    entry->addWidget(Caption(pnlClient, QStringLiteral("次数：")));
    entry->addWidget(edtTIMES);
    entry->addWidget(btnAdd);
    form->addLayout(entry, 3, 0, 1, 4);
    auto *mnuDelete = new QAction(QStringLiteral("删除[&D]"), grdDetail->Table());
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    grdDetail->Table()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdDetail->Table()->addAction(mnuDelete);
    // WidgetWithChildrenShortcut makes F5 and F6 act only while the focus is in the lines grid.
    auto *f6 = new QShortcut(QKeySequence(Qt::Key_F6), grdDetail, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), grdDetail, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f6, &QShortcut::activated, this, [this] { DesignGridStyles(grdDetail, kLinesModule); });
    connect(f5, &QShortcut::activated, this, [this] { SaveGridStyle(grdDetail, kLinesModule); });
    connect(mnuDelete, &QAction::triggered, this, &TfrmF_T_L_GOODS_JC_TC::DeleteLine);
    connect(edtT_L_GOODS_JC, &ButtonEdit::ButtonClicked, this, [this] { PickForFieldEdit(edtT_L_GOODS_JC); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC_TC::btnAddClick);
}

void TfrmF_T_L_GOODS_JC_TC::FormShow()
{
    LoadLines(kLinesModule);
}

// A goods is taken once per package; a refused line keeps the entry as it is.
void TfrmF_T_L_GOODS_JC_TC::btnAddClick()
{
    const QString goods = edtT_L_GOODS_JC->PickedId();
    // The empty check comes first, so the message says which refusal applied, and the focus
    // returns to the picker.
    if (goods.isEmpty() || PackageHoldsGoods(*pData1->GetDS(), goods)) {
        ShowWarning(goods.isEmpty() ? QStringLiteral("请选择商品！") : QStringLiteral("商品已存在！"));
        edtT_L_GOODS_JC->setFocus();
        return;
    }
    DataSet *lines = AppendLine();
    SetFieldValue(lines, QStringLiteral("T_L_GOODS_JC_ID"), goods);
    SetFieldValue(lines, QStringLiteral("TIMES"), edtTIMES->value());
    // The line is posted at once, so it leaves insert state before the entry row is cleared.
    lines->Post();
    // The picker and the count are cleared for the next entry.
    edtT_L_GOODS_JC->SetPicked({}, {});
    edtTIMES->setValue(1);
}

bool TfrmF_T_L_GOODS_JC_TC::CheckSaveSelf()
{
    // Same rule as the count goods editor: a non-empty refusal is left in LastErrMsg and blocks
    // the save.
    const QString refusal = PackageLineRefusal(*pData1->GetDS());
    if (!refusal.isEmpty())
        LastErrMsg = refusal;   // the base editor's save shows it from there
    return refusal.isEmpty();
}
