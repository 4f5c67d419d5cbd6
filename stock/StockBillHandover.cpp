/*
 * Writes the editor request and the import dialog's answer into a Pkg under fixed keys, and reads
 * the answer back. AskForBillDetailWorkbook shows the dialog modally and only then reads the
 * global Param it filled.
 */
#include "stock/StockBillHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/Pkg.h"

namespace {

const QString kStockBillId = QStringLiteral("InBillID");
const QString kImportFileName = QStringLiteral("ImportFileName");

}   // namespace

void StockBillRequest::ToParam(Pkg &param) const
{
    param.Insert(kStockBillId, billId);
    // ModuleRequest writes the module into the same Pkg, so one Param carries both keys.
    ModuleRequest{module}.ToParam(param);
}

void BillDetailImportAnswer::ToParam(Pkg &param) const
{
    param.Insert(kImportFileName, fileName);
}

BillDetailImportAnswer BillDetailImportAnswer::FromParam(const Pkg &param)
{
    return {param.GetString(kImportFileName)};
}

std::optional<QString> AskForBillDetailWorkbook()
{
    ShowFormModal(QStringLiteral("TfrmF_BillDetailImport"));
    const QString fileName = BillDetailImportAnswer::FromParam(Param).fileName.trimmed();
    // A cancelled dialog or a blank path both give no value.
    if (!ModalAccepted() || fileName.isEmpty())
        return std::nullopt;
    return fileName;
}
