#pragma once
#include <QString>

#include <optional>

class Pkg;

// What a bill list opens its editor (Tfrm and the bill's module, as
// TfrmT_B_P_BILL) with: the module (ModName) and no bill (InBillID empty),
// since the editors make new bills only.
struct StockBillRequest {
    QString module;
    QString billId;
    void ToParam(Pkg &param) const;
};

// The detail import dialog (TfrmF_BillDetailImport) hands back the workbook
// in ImportFileName.
struct BillDetailImportAnswer {
    QString fileName;
    void ToParam(Pkg &param) const;
    static BillDetailImportAnswer FromParam(const Pkg &param);
};

// Asks for the workbook of a bill's details; its path once the dialog was
// accepted with one.
std::optional<QString> AskForBillDetailWorkbook();
