#pragma once
#include "platform/office/ExportFile.h"

class TableSource;

// The most data rows below a header that one xls sheet holds.
inline constexpr int kXlsRowsPerSheet = 65535;

// An Excel 97-2003 workbook (BIFF8 in a compound document, Unicode texts) of
// the shown columns: numbers typed, the rest as shown; past 65,535 rows a
// new sheet with the header again. More than 256 columns are refused.
ExportResult WriteXls(const TableSource &table, const QString &path);
