/*
 * Carries the import wizard's start request through a Pkg parameter set: ToParam writes the module
 * and workbook, FromParam reads them back, and ClearExcelImportRequest empties them when the
 * wizard closes.
 */
#include "screens/ExcelImportHandover.h"

#include "core/shell/ModuleFormHandover.h"
#include "platform/base/Pkg.h"

namespace {

const QString kImportFileName = QStringLiteral("ExcelFileName");
const QString kImportName = QStringLiteral("ExcelName");

QString PresetWorkbook(const Pkg &param)
{
    // ExcelFileName is preferred; ExcelName is read only when the first is empty or "0".
    for (const QString &key : {kImportFileName, kImportName}) {
        const QString path = param.GetString(key);
        if (!path.isEmpty() && path != QLatin1String("0"))
            return path;
    }
    return {};
}

}   // namespace

void ExcelImportRequest::ToParam(Pkg &param) const
{
    // The module goes in through ModuleRequest and comes back through it in FromParam.
    ModuleRequest{module}.ToParam(param);
    param.Insert(kImportFileName, workbook);
}

ExcelImportRequest ExcelImportRequest::FromParam(const Pkg &param)
{
    return {ModuleRequest::FromParam(param).module, PresetWorkbook(param)};
}

void ClearExcelImportRequest(Pkg &param)
{
    // A default ModuleRequest writes an empty module; both workbook keys are emptied so neither is
    // read next time.
    ModuleRequest().ToParam(param);
    param.Insert(kImportName, QString());
    param.Insert(kImportFileName, QString());
}
