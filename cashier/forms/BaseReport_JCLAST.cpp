/*
 * Extends the base report window with a 延期 tool button placed in the mngReport tool bar before the
 * refresh button's action. A click hands the current row's ID to TfrmF_AddJCDate through Param and
 * shows it modally. It then clicks btnRefresh, so the rows are reloaded.
 */
#include "cashier/forms/BaseReport_JCLAST.h"

#include "cashier/AddJCDateHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormRegistry.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

TESSVIK_REGISTER_FORM(TfrmBaseReport_JCLAST);

TfrmBaseReport_JCLAST::TfrmBaseReport_JCLAST(QWidget *parent) : TfrmBaseReport(parent)
{
    // The constructor relies on the base window having built mngReport and btnRefresh, and on
    // btnRefresh's barAction property holding its tool bar action.
    auto *toolBar = findChild<QToolBar *>(QStringLiteral("mngReport"));
    auto *refresh = findChild<QToolButton *>(QStringLiteral("btnRefresh"));
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btnAddDate"));
    button->setText(QStringLiteral("延期[&Y]"));
    button->setToolTip(QStringLiteral("延期[Y]"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Between the cancellation and the refresh, as the tool bar reads.
    button->setProperty("barAction", QVariant::fromValue(toolBar->insertWidget(
                                         refresh->property("barAction").value<QAction *>(), button)));
    connect(button, &QToolButton::clicked, this, &TfrmBaseReport_JCLAST::btnAddDateClick);
}

void TfrmBaseReport_JCLAST::btnAddDateClick()
{
    DataSet *rows = pData->GetDS();
    // An inactive or empty set has no balance to extend.
    if (!rows->Active() || rows->IsEmpty())
        return;
    AddJCDateRequest{rows->FieldByName(QStringLiteral("ID")).AsString()}.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_AddJCDate"));
    // Whatever the dialog answered, the rows show the balance as it is now.
    findChild<QToolButton *>(QStringLiteral("btnRefresh"))->click();
}
