/*
 * Writes a table to .xlsx through libxlsxwriter in three ways. WriteXlsxFast and WriteXlsxStyled
 * share SingleSheet, which puts the shown columns on one sheet with typed numbers and dates; the
 * styled form adds fonts, borders and fitted widths. WriteXlsxSheets spreads all columns, hidden
 * ones too, over sheets of a chosen row count, with text cells under a text format and progress
 * reports along the way. XlsxWorkbook owns the library handle, so every early return still closes
 * it, and only Close reports whether the file was written.
 */
#include "platform/office/XlsxExport.h"

#include "platform/office/TableSource.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

const QString kPictureText = QStringLiteral("二进制数据");

class XlsxWorkbook {
public:
    XlsxWorkbook(const QString &path, bool constantMemory)
    {
        lxw_workbook_options options{};
        // Both callers that ask for constant memory write each row fully, in order, before the
        // next, which that mode needs.
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    // Closes a workbook that Close did not. Close clears the pointer, so a workbook is never
    // closed twice.
    ~XlsxWorkbook()
    {
        if (book_)
            workbook_close(book_);
    }
    lxw_workbook *get() const { return book_; }
    // Writes the file; false when it could not be written.
    bool Close()
    {
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        return error == LXW_NO_ERROR;
    }

private:
    lxw_workbook *book_ = nullptr;
};

// A column to write: its index in the table and its kind, read once.
struct OutColumn {
    int index = 0;
    CellKind kind = CellKind::Text;
};

QList<OutColumn> ShownColumns(const TableSource &table, bool hiddenToo)
{
    QList<OutColumn> columns;
    for (int c = 0; c < table.ColumnCount(); ++c) {
        const TableColumn column = table.Column(c);
        if (hiddenToo || column.visible)
            columns << OutColumn{c, column.kind};
    }
    return columns;
}

lxw_datetime ExcelDate(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Milliseconds become fractional seconds, so 12:30:05.250 gives 5.25.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// A cell holds at most 32,767 characters; a longer text is cut there.
void WriteText(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format)
{
    worksheet_write_string(sheet, row, column, CleanCellText(text).left(32767).toUtf8().constData(), format);
}

struct CellFormats {
    lxw_format *text = nullptr;
    lxw_format *number = nullptr;
    lxw_format *date = nullptr;
    lxw_format *header = nullptr;
};

// A cell as the shown ways write it: numbers and dates typed, the rest as shown.
void WriteTypedCell(lxw_worksheet *sheet, int row, int column, const TableSource &table, int tableRow,
                    const OutColumn &out, const CellFormats &formats)
{
    // A number that is null or does not convert, and a date that is not valid, fall through to the
    // shown text at the end. A null picture writes an empty text.
    if (out.kind == CellKind::Number || out.kind == CellKind::Date || out.kind == CellKind::Picture) {
        const QVariant value = table.Value(tableRow, out.index);
        if (out.kind == CellKind::Number && !value.isNull() && value.canConvert<double>()) {
            worksheet_write_number(sheet, row, column, value.toDouble(), formats.number);
            return;
        }
        if (out.kind == CellKind::Date && value.toDateTime().isValid()) {
            lxw_datetime date = ExcelDate(value.toDateTime());
            worksheet_write_datetime(sheet, row, column, &date, formats.date);
            return;
        }
        if (out.kind == CellKind::Picture) {
            WriteText(sheet, row, column, value.isNull() ? QString() : kPictureText, formats.text);
            return;
        }
    }
    WriteText(sheet, row, column, table.Text(tableRow, out.index), formats.text);
}

void WriteHeader(lxw_worksheet *sheet, const TableSource &table, const QList<OutColumn> &columns, lxw_format *format)
{
    for (int c = 0; c < columns.size(); ++c)
        WriteText(sheet, 0, c, table.Column(columns[c].index).caption, format);
}

// Excel column width of the column's longest text (wide characters count twice).
double TextWidth(const TableSource &table, int column)
{
    const auto width = [](const QString &text) {
        double w = 0;
        for (const QChar c : text)
            w += c.unicode() >= 0x1100 ? 2 : 1;
        return w;
    };
    double widest = width(table.Column(column).caption);
    for (int r = 0; r < table.RowCount(); ++r)
        widest = std::max(widest, width(table.Text(r, column)));
    // Two columns of padding are added, capped at 80, so a longest text of ten wide characters
    // gives 22. Every row is scanned once per column.
    return std::min(widest + 2, 80.0);
}

ExportResult SingleSheet(const TableSource &table, const QString &path, bool styled)
{
    if (table.RowCount() > kXlsxRowsPerSheet)
        return ExportResult::Fail(QStringLiteral("行数超过一个工作表的上限 %1 行").arg(kXlsxRowsPerSheet));
    XlsxWorkbook book(path, !styled);
    if (!book.get())
        return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "Sheet1");
    // Plain cells go without a format: the library looks a format up on every cell.
    CellFormats formats;
    // The date format is made in both ways, since a datetime without a number format shows as a
    // bare number.
    formats.date = workbook_add_format(book.get());
    format_set_num_format(formats.date, "yyyy-mm-dd hh:mm:ss");
    if (styled) {
        formats.text = workbook_add_format(book.get());
        formats.number = workbook_add_format(book.get());
        formats.header = workbook_add_format(book.get());
    }
    if (styled)
        for (lxw_format *f : {formats.text, formats.number, formats.date, formats.header}) {
            format_set_font_name(f, "宋体");
            format_set_font_size(f, 9);
            format_set_border(f, LXW_BORDER_THIN);
        }
    const QList<OutColumn> columns = ShownColumns(table, false);
    if (styled)
        for (int c = 0; c < columns.size(); ++c)
            worksheet_set_column(sheet, c, c, TextWidth(table, columns[c].index), nullptr);
    WriteHeader(sheet, table, columns, formats.header);
    for (int r = 0; r < table.RowCount(); ++r)
        for (int c = 0; c < columns.size(); ++c)
            WriteTypedCell(sheet, r + 1, c, table, r, columns[c], formats);
    return book.Close() ? ExportResult{} : ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
}

QString SheetName(const QString &prefix, int number)
{
    QString name = prefix;
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    const QString suffix = QString::number(number);
    // The prefix is cut so that it and the number fit within 31 characters: a 40-character prefix
    // and sheet 12 give 29 + 2 characters.
    return name.left(31 - suffix.size()) + suffix;
}

}   // namespace

ExportResult WriteXlsxFast(const TableSource &table, const QString &path)
{
    return SingleSheet(table, path, false);
}

ExportResult WriteXlsxStyled(const TableSource &table, const QString &path)
{
    return SingleSheet(table, path, true);
}

ExportResult WriteXlsxSheets(const TableSource &table, const QString &path, const QString &sheetPrefix,
                             int rowsPerSheet, const ExportProgress &progress)
{
    // A count below 1 becomes 1, and one above the sheet limit becomes the limit.
    const int perSheet = std::clamp(rowsPerSheet, 1, kXlsxRowsPerSheet);
    XlsxWorkbook book(path, true);
    if (!book.get())
        return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    CellFormats formats{workbook_add_format(book.get()), nullptr, nullptr, workbook_add_format(book.get())};
    format_set_num_format(formats.text, "@");
    format_set_bold(formats.header);
    const QList<OutColumn> columns = ShownColumns(table, true);
    lxw_worksheet *sheet = nullptr;
    int sheetRow = 0;
    const auto startSheet = [&](int number) {
        sheet = workbook_add_worksheet(book.get(), SheetName(sheetPrefix, number).toUtf8().constData());
        for (int c = 0; c < columns.size(); ++c) {
            const CellKind kind = columns[c].kind;
            // Text and date columns take the "@" text format as their default, so dates go in as
            // their shown text. Number and boolean columns get no format.
            const bool asText = kind == CellKind::Text || kind == CellKind::Date;
            worksheet_set_column(sheet, c, c, LXW_DEF_COL_WIDTH, asText ? formats.text : nullptr);
        }
        WriteHeader(sheet, table, columns, formats.header);
        sheetRow = 1;
    };
    for (int r = 0; r < table.RowCount(); ++r) {
        // Progress is checked before each row with the count of rows done. A false answer stops
        // the export, and the destructor then closes the workbook.
        if (progress && !progress(r, table.RowCount()))
            return {ExportResult::Stopped, {}};
        // A new sheet starts once the current one holds perSheet data rows. With 1,000 rows per
        // sheet, row 1,000 finds sheetRow at 1,001 and starts sheet 1,000/1,000 + 1 = 2.
        if (!sheet || sheetRow > perSheet)
            startSheet(r / perSheet + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const int column = columns[c].index;
            const CellKind kind = columns[c].kind;
            if (kind == CellKind::Number && !table.Value(r, column).isNull())
                worksheet_write_number(sheet, sheetRow, c, table.Value(r, column).toDouble(), nullptr);
            else if (kind == CellKind::Picture)
                WriteText(sheet, sheetRow, c, kPictureText, nullptr);
            else
                WriteText(sheet, sheetRow, c, table.Text(r, column),
                          kind == CellKind::Boolean ? nullptr : formats.text);
        }
        ++sheetRow;
    }
    // A table with no rows still gets one sheet holding the header.
    if (!sheet)
        startSheet(1);
    // A final report of all rows done can still stop the export before the file is written.
    if (progress && !progress(table.RowCount(), table.RowCount()))
        return {ExportResult::Stopped, {}};
    return book.Close() ? ExportResult{} : ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
}
