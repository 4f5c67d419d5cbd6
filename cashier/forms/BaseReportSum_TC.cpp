/*
 * Adds a double click on the detail grid to the summary-and-detail report. The click hands the
 * focused row's ID to TfrmF_JCDetail through Param and shows that form modally. The form is
 * registered under its class name.
 */
#include "cashier/forms/BaseReportSum_TC.h"

#include "cashier/JCDetailHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/ReportPanel.h"

#include <QTableView>

TESSVIK_REGISTER_FORM(TfrmF_BaseReportSum_TC);

TfrmF_BaseReportSum_TC::TfrmF_BaseReportSum_TC(QWidget *parent) : TfrmF_BaseReportSum(parent)
{
    setObjectName(QStringLiteral("frmF_BaseReportSum_TC"));
    connect(grdDataD->Table(), &QTableView::doubleClicked, this, &TfrmF_BaseReportSum_TC::grdDataDDblClick);
}

void TfrmF_BaseReportSum_TC::grdDataDDblClick()
{
    DataSet *rows = pDataD->GetDS();
    // An inactive or empty detail set has no row to hand over.
    if (!rows->Active() || rows->IsEmpty())
        return;
    JCDetailRequest{FocusedReportText(pDataD, QStringLiteral("ID"))}.ToParam(Param);
    // A std::exception from the detail form is logged and shown here, so it does not propagate out
    // of the slot.
    try {
        ShowFormModal(QStringLiteral("TfrmF_JCDetail"));
    } catch (const std::exception &e) {
        LogError(QString::fromStdString(e.what()));
        ShowError(QString::fromStdString(e.what()));
    }
}
