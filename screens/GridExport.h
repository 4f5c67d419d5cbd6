#pragma once
#include "platform/office/ExportFile.h"

#include <QStringList>

#include <optional>

class GridView;
class TableSource;
class TreeList;

// The save dialog's file types, in the order the dialog offers them.
enum class ExportType { XlsxFast, XlsxStyled, XlsxSheets, Xls, Txt, Xml, Htm };
QStringList ExportFilters();

// The type a file is written as: by its extension (any letter case), for
// ".xlsx" the chosen xlsx way; none for any other extension.
std::optional<ExportType> ExportTypeOf(const QString &fileName, int chosenFilter);
// A file name without an extension gets the chosen type's.
QString WithChosenExtension(const QString &fileName, int chosenFilter);

// Writes the table as the type, beside the file and then in its place;
// the way that splits sheets names them prefix + N and asks progress
// between rows.
ExportResult WriteExport(const TableSource &table, const QString &path, ExportType type, const QString &sheetPrefix,
                         const ExportProgress &progress);

// The export of a grid or a tree with its dialogs: Qt's save dialog (the
// seven types, the suggested name, the overwrite question), the wait window
// around the styled way, the progress window with its stop question around
// the way that splits sheets, then "恭喜，资料导出成功！" for a whole file,
// nothing after a stop, and the failure box for an error or an unknown
// extension.
void ExportGridToFile(GridView *view, const QString &suggestedName);
// The tree's rows in tree order, its code and name columns.
void ExportTreeToFile(TreeList *tree, const QString &suggestedName);
