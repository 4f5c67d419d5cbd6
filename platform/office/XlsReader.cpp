/*
 * Loads every sheet of an .xls file into a Workbook. The file is first read whole for
 * XlsActiveSheet and closed, then opened by libfreexl and checked for password protection. Each
 * sheet is then read in turn by ReadSheet, which turns each libfreexl cell into a WorkbookCell.
 * Limits on file size and on the cell count across all sheets stop large files early, and
 * FreexlReason turns any libfreexl error code into a message.
 */
#include "platform/office/Workbook.h"

#include "platform/office/XlsActiveSheet.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <memory>

// An .xls (BIFF) workbook through libfreexl; the sheet active when it was
// saved, which libfreexl does not tell, from its WINDOW1 record.
namespace {

// libfreexl holds the whole file and a cell table per sheet in memory.
constexpr qint64 kMaxFileBytes = 64 << 20;
// This is counted over all sheets together, as rows × columns of each sheet's dimensions.
constexpr qint64 kMaxCells = 5'000'000;

struct FreexlCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed open that leaves the handle
    // null closes nothing.
    void operator()(const void *handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

QString FreexlReason(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("不是有效的xls文件");
    default:
        return QStringLiteral("xls文件已损坏（错误码") + QString::number(code) + QStringLiteral("）");
    }
}

QDateTime FreexlDate(const FreeXL_CellValue &value)
{
    const QString text = QString::fromUtf8(value.value.text_value);
    // libfreexl hands dates and times over as text. A date alone gets midnight, a time alone is
    // placed on 1899-12-30, and anything else is parsed as a date and time. Text that does not
    // parse gives an invalid QDateTime, which FreexlCell keeps as text.
    if (value.type == FREEXL_CELL_DATE)
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (value.type == FREEXL_CELL_TIME)
        return QDateTime(QDate(1899, 12, 30), QTime::fromString(text, QStringLiteral("HH:mm:ss")));
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

WorkbookCell FreexlCell(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return WorkbookCell::OfNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return WorkbookCell::OfNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return WorkbookCell::OfText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QDateTime date = FreexlDate(value);
        return date.isValid() ? WorkbookCell::OfDate(date)
                              : WorkbookCell::OfText(QString::fromUtf8(value.value.text_value));
    }
    // Any other type, such as an empty cell, becomes a default cell.
    default:
        return {};
    }
}

bool ReadSheet(const void *handle, unsigned short index, WorkbookSheet &sheet, qint64 &cells, QString &error)
{
    const char *name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    int code = freexl_get_worksheet_name(handle, index, &name);
    // Selecting the sheet must come before the dimensions and cell reads, which act on the
    // selected sheet. The first failing call stops the chain.
    if (code == FREEXL_OK)
        code = freexl_select_active_worksheet(handle, index);
    if (code == FREEXL_OK)
        code = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (code != FREEXL_OK) {
        error = FreexlReason(code);
        return false;
    }
    // The sum covers all sheets read so far and is checked before this sheet's cells are fetched.
    cells += qint64(rows) * columns;
    if (cells > kMaxCells) {
        error = QStringLiteral("单元格过多");
        return false;
    }
    sheet.Name = QString::fromUtf8(name ? name : "");
    for (unsigned int row = 0; row < rows; ++row)
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            code = freexl_get_cell_value(handle, row, column, &value);
            if (code != FREEXL_OK) {
                error = FreexlReason(code);
                return false;
            }
            // libfreexl counts rows and columns from 0, while the sheet counts from 1.
            sheet.Put(int(row) + 1, int(column) + 1, FreexlCell(value));
        }
    sheet.Finish();
    return true;
}

}   // namespace

std::optional<Workbook> ReadXlsWorkbook(const QString &path, QString &error)
{
    if (QFileInfo(path).size() > kMaxFileBytes) {
        error = QStringLiteral("文件过大");
        return std::nullopt;
    }
    // Read before libfreexl holds the file, so the two copies never meet.
    QFile file(path);
    const int active = file.open(QIODevice::ReadOnly) ? XlsActiveSheet(file.readAll()) : 0;
    file.close();
    const void *raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
    const FreexlHandle handle(raw);
    if (opened != FREEXL_OK) {
        error = FreexlReason(opened);
        return std::nullopt;
    }
    unsigned int password = 0;
    unsigned int count = 0;
    // A password-protected file is refused before any sheet is read.
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        error = QStringLiteral("文件有密码保护");
        return std::nullopt;
    }
    freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count);
    Workbook book;
    qint64 cells = 0;
    for (unsigned short index = 0; index < count; ++index) {
        WorkbookSheet sheet;
        if (!ReadSheet(raw, index, sheet, cells, error))
            return std::nullopt;
        book.Sheets.push_back(std::move(sheet));
    }
    // A saved index with no matching sheet, such as 3 in a two-sheet book, falls back to 0.
    book.ActiveIndex = active < int(book.Sheets.size()) ? active : 0;
    return book;
}
