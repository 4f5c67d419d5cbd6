/*
 * Lets the user tick any number of a module's rows in the shared lookup list. A right-click menu
 * ticks or unticks every row's SEL, and a double-click flips the current row's SEL. On OK, once
 * the base's clear-box and empty-data checks pass, every row is scanned. The IDs and names of the
 * rows whose SEL is 1 are handed back through Param.
 */
#include "screens/forms/BEFindList_Muti.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "screens/LookupHandover.h"
#include "screens/LookupQueries.h"

#include <QCheckBox>
#include <QMenu>

TESSVIK_REGISTER_FORM(TfrmBEFindList_Muti);

TfrmBEFindList_Muti::TfrmBEFindList_Muti(QWidget *parent)
    : TLookupListForm(QStringLiteral("frmBEFindList_Muti"), true, parent), pmSel(new QMenu(this))
{
    pmSel->setObjectName(QStringLiteral("pmSel"));
    QAction *all = pmSel->addAction(QStringLiteral("全选"));
    all->setObjectName(QStringLiteral("mnuAllSel"));
    QAction *none = pmSel->addAction(QStringLiteral("全不选"));
    none->setObjectName(QStringLiteral("mnuN1"));
    // The tag goes on to SetAllSel: 1 from 全选 and 0 from 全不选.
    connect(all, &QAction::triggered, this, [this] { mnuAllSelClick(1); });
    connect(none, &QAction::triggered, this, [this] { mnuAllSelClick(0); });
    grdData->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->Table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmSel->popup(grdData->Table()->viewport()->mapToGlobal(at)); });
    connect(grdData->Table(), &QAbstractItemView::doubleClicked, this, &TfrmBEFindList_Muti::grdDataDblClick);
    // Runs last, after the menu and grid signals are wired, as the base dialog expects of a
    // derived constructor.
    FormCreate();
}

void TfrmBEFindList_Muti::grdDataDblClick()
{
    DataSet *rows = pData->GetDS();
    // The index is -1 when the data is closed, empty or has no SEL column, and then a double-click
    // changes nothing.
    const int sel = rows->Active() && !rows->IsEmpty() ? rows->FindField(QStringLiteral("SEL")) : -1;
    if (sel < 0)
        return;
    rows->Edit();
    // A value of 1 becomes 0, and anything else (0 or null) becomes 1.
    rows->SetValue(sel, rows->Value(sel).toInt() == 1 ? 0 : 1);
    rows->Post();
}

void TfrmBEFindList_Muti::mnuAllSelClick(int tag)
{
    DataSet *rows = pData->GetDS();
    if (rows->Active() && !rows->IsEmpty() && rows->FindField(QStringLiteral("SEL")) >= 0)
        SetAllSel(rows, tag);
}

void TfrmBEFindList_Muti::btnOKClick()
{
    if (AcceptedClear() || !HasRows())
        return;
    DataSet *rows = pData->GetDS();
    rows->CheckBrowseMode();
    const int sel = rows->FindField(QStringLiteral("SEL"));
    const int id = rows->FindField(QStringLiteral("ID"));
    const int name = rows->FindField(QStringLiteral("NAME"));
    QStringList ids;
    QStringList names;
    // Without a SEL column the loop takes no row, and two empty lists are handed back. For
    // example, SEL values 1,0,1 on IDs 5,6,7 give "5,7".
    for (int row = 0; sel >= 0 && row < rows->RecordCount(); ++row)
        if (rows->ValueAt(row, sel).toInt() == 1) {
            // A missing ID or NAME column still adds an empty entry for each ticked row, so the
            // two lists stay the same length.
            ids << (id >= 0 ? rows->ValueAt(row, id).toString() : QString());
            names << (name >= 0 ? rows->ValueAt(row, name).toString() : QString());
        }
    HandBackRow(Param, ids.join(QLatin1Char(',')), JoinedSelName(names));
    SetModalResult(mrOk);
}
