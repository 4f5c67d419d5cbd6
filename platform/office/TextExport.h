#pragma once
#include "platform/office/ExportFile.h"

class TableSource;

// The shown columns as text: the header and tab-separated rows, UTF-8 with
// a byte-order mark (tabs and line breaks in a cell become blanks).
ExportResult WriteTxt(const TableSource &table, const QString &path);
// An Excel 2003 XML (SpreadsheetML) workbook of one sheet, numbers typed.
ExportResult WriteSpreadsheetXml(const TableSource &table, const QString &path);
// An HTML table in UTF-8 under the given title.
ExportResult WriteHtml(const TableSource &table, const QString &path, const QString &title);
