#pragma once
#include <QString>

class Pkg;

// What the import wizard (TfrmF_ExcelImport) starts on: the module
// (ModName) and the workbook (ExcelFileName, else ExcelName; "0" names
// none).
struct ExcelImportRequest {
    QString module;
    QString workbook;
    void ToParam(Pkg &param) const;   // the workbook goes in ExcelFileName
    static ExcelImportRequest FromParam(const Pkg &param);
};

// Empties the request as the wizard closes, so the next one starts afresh.
void ClearExcelImportRequest(Pkg &param);
