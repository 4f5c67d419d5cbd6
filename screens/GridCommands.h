#pragma once
#include <QString>

class GridPrinter;
class GridView;
class QWidget;

// The commands a list and a report window share, each behind the module's
// privilege (else "您无权限执行此操作！").

// Whether the operator holds the privilege; warns when not.
bool AllowedOrWarned(const QString &code);

// "导出": module + "_EXPORT"; the title proposes the file name.
void ExportModuleGrid(GridView *view, const QString &module, const QString &title);

// "保存当前样式": module + "_STYLE"; the grid's columns become the saved style.
void SaveModuleGridStyle(GridView *view, const QString &module);

enum class GridPrintAction { Preview, Print, PageSetup };
// The print menu: module + "_PRINT".
void PrintModuleGrid(GridPrinter &printer, QWidget *owner, const QString &module, const QString &title,
                     GridPrintAction action);
