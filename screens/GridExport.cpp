/*
 * Maps the save dialog's filter and the file's extension to an export type, and writes the table
 * with the matching writer. kExtensions runs parallel to ExportFilters and ExportType by index, so
 * the three xlsx filters stand for the three xlsx ways. WriteExport hands the chosen writer to
 * WriteAside, which gives it the path to write.
 */
#include "screens/GridExport.h"

#include "platform/office/TextExport.h"
#include "platform/office/XlsExport.h"
#include "platform/office/XlsxExport.h"

#include <QFileInfo>

namespace {

// Each index is a filter and an ExportType at once; "xlsx" repeats for the three xlsx ways.
const QStringList kExtensions{"xlsx", "xlsx", "xlsx", "xls", "txt", "xml", "htm"};

}   // namespace

QStringList ExportFilters()
{
    return {QStringLiteral("EXCEL2007文件（极速模式）(*.xlsx)"),
            QStringLiteral("EXCEL2007文件（稳定模式一）(*.xlsx)"),
            QStringLiteral("EXCEL2007文件（稳定模式二）(*.xlsx)"),
            QStringLiteral("EXCEL2003文件(*.xls)"),
            QStringLiteral("文本文件(*.txt)"),
            QStringLiteral("XML文件(*.xml)"),
            QStringLiteral("HTML文件(*.htm)")};
}

std::optional<ExportType> ExportTypeOf(const QString &fileName, int chosenFilter)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("xlsx"))
        return chosenFilter >= 0 && chosenFilter <= 2 ? ExportType(chosenFilter) : ExportType::XlsxSheets;
    // The search starts at index 3, past the xlsx entries, so "XLS" becomes Xls and "csv" finds
    // nothing.
    const qsizetype at = kExtensions.indexOf(extension, 3);
    return at < 0 ? std::nullopt : std::optional<ExportType>(ExportType(at));
}

QString WithChosenExtension(const QString &fileName, int chosenFilter)
{
    // A name that has an extension, or a filter out of range, is kept as it is. For example,
    // "report" with filter 3 becomes "report.xls".
    if (!QFileInfo(fileName).suffix().isEmpty() || chosenFilter < 0 || chosenFilter >= kExtensions.size())
        return fileName;
    return fileName + QLatin1Char('.') + kExtensions[chosenFilter];
}

ExportResult WriteExport(const TableSource &table, const QString &path, ExportType type, const QString &sheetPrefix,
                         const ExportProgress &progress)
{
    return WriteAside(path, [&](const QString &part) {
        switch (type) {
        case ExportType::XlsxFast:
            return WriteXlsxFast(table, part);
        case ExportType::XlsxStyled:
            return WriteXlsxStyled(table, part);
        case ExportType::XlsxSheets:
            return WriteXlsxSheets(table, part, sheetPrefix, kXlsxRowsPerSheet, progress);
        case ExportType::Xls:
            return WriteXls(table, part);
        case ExportType::Txt:
            return WriteTxt(table, part);
        case ExportType::Xml:
            return WriteSpreadsheetXml(table, part);
        case ExportType::Htm:
            return WriteHtml(table, part, sheetPrefix);
        }
        // Reached only for a value outside the listed types: a failure with empty text.
        return ExportResult::Fail({});
    });
}
