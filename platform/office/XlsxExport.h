#pragma once
#include "platform/office/ExportFile.h"

class TableSource;

// The most data rows below a header that one xlsx sheet holds.
inline constexpr int kXlsxRowsPerSheet = 1048575;

// Way 1: the shown columns in constant memory (inline strings), numbers and
// dates typed. More rows than one sheet holds are refused.
ExportResult WriteXlsxFast(const TableSource &table, const QString &path);
// Way 2: the shown columns in "宋体" 9 pt with thin borders, each column as
// wide as its longest text; one sheet, as way 1.
ExportResult WriteXlsxStyled(const TableSource &table, const QString &path);
// Way 3: every column, hidden ones too, a bold header on each sheet, text
// and date columns as text under the format "@", pictures "二进制数据";
// after rowsPerSheet rows (at most one sheet's) a new sheet prefix + N.
// progress is asked before each row.
ExportResult WriteXlsxSheets(const TableSource &table, const QString &path, const QString &sheetPrefix,
                             int rowsPerSheet, const ExportProgress &progress);
