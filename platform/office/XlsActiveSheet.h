#pragma once
#include <QByteArray>

// The sheet that was active when an .xls workbook was saved, which libfreexl
// does not tell: itabCur of the WINDOW1 record (0x003D) in the workbook
// globals of the compound file's "Workbook" (BIFF8) or "Book" (BIFF5)
// stream. 0, the first sheet, for a file that has none that can be read.
int XlsActiveSheet(const QByteArray &file);
