/*
 * Holds workbook contents read from .xlsx or .xls files, with the two file readers living
 * elsewhere. WorkbookCell renders any cell as text. WorkbookSheet keeps only written cells in runs
 * per row; readers call Put in any order and then Finish, which sorts the rows and cells and drops
 * duplicate addresses. After Finish, Cell can look a cell up by binary search. ReadWorkbook picks
 * the reader by extension and turns any failure into a single message.
 */
#include "platform/office/Workbook.h"

#include "platform/base/FormatSettings.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Whole numbers up to here are written with all their digits.
constexpr double kLargestPlainInteger = 9.0e18;

QString NumberText(double value)
{
    // Worked example: 13800138000.0 becomes "13800138000" rather than an exponent form. NaN and
    // infinities fail the test and take the shortest 'g' form.
    if (value == std::floor(value) && std::fabs(value) < kLargestPlainInteger)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The day of a value that holds a time only.
QDate TimeOnlyDay()
{
    // This is the day of serial value 0 in spreadsheet dates. A value on that day holds a time
    // only, so AsText shows just the time.
    return {1899, 12, 30};
}

// A static empty cell is shared, so Cell can return a reference even for addresses that were never
// written.
const WorkbookCell &EmptyCell()
{
    static const WorkbookCell empty;
    return empty;
}

}   // namespace

WorkbookCell WorkbookCell::OfText(const QString &value)
{
    WorkbookCell cell;
    cell.kind = Text;
    cell.text = value;
    return cell;
}

WorkbookCell WorkbookCell::OfNumber(double value)
{
    WorkbookCell cell;
    cell.kind = Number;
    cell.number = value;
    return cell;
}

WorkbookCell WorkbookCell::OfBoolean(bool value)
{
    WorkbookCell cell;
    cell.kind = Boolean;
    // The Boolean is kept in `number` as 1 or 0, and AsText reads it from there.
    cell.number = value ? 1 : 0;
    return cell;
}

WorkbookCell WorkbookCell::OfDate(const QDateTime &value)
{
    WorkbookCell cell;
    cell.kind = Date;
    cell.date = value;
    return cell;
}

QString WorkbookCell::AsText() const
{
    switch (kind) {
    case Text:
        return text;
    case Number:
        return NumberText(number);
    case Boolean:
        return number != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case Date:
        return date.date() == TimeOnlyDay() ? TimeToStr(date.time()) : DateTimeToStr(date);
    case Empty:
        break;
    }
    return {};
}

const WorkbookCell &WorkbookSheet::Cell(int row, int column) const
{
    // Both binary searches assume that Finish has sorted the rows by number and the cells by
    // column.
    const auto rowAt = std::lower_bound(rows_.begin(), rows_.end(), row,
                                        [](const Row &r, int number) { return r.number < number; });
    if (rowAt == rows_.end() || rowAt->number != row)
        return EmptyCell();
    const auto &cells = rowAt->cells;
    const auto cellAt = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const auto &c, int number) { return c.first < number; });
    if (cellAt == cells.end() || cellAt->first != column)
        return EmptyCell();
    return cellAt->second;
}

void WorkbookSheet::Put(int row, int column, WorkbookCell cell)
{
    // Empty cells are never stored, so they do not widen RowCount or ColumnCount.
    if (cell.kind == WorkbookCell::Empty)
        return;
    // A new run starts whenever the row differs from the last one put. A row whose cells were put
    // non-consecutively therefore holds several runs until Finish joins them.
    if (rows_.empty() || rows_.back().number != row) {
        // A finished row gives back what its growth reserved.
        if (!rows_.empty())
            rows_.back().cells.shrink_to_fit();
        rows_.push_back({row, {}});
    }
    rows_.back().cells.emplace_back(column, std::move(cell));
    // The counts are the largest row and column put, counted from 1, so the used range always
    // starts at A1.
    rowCount_ = std::max(rowCount_, row);
    columnCount_ = std::max(columnCount_, column);
}

void WorkbookSheet::Finish()
{
    const auto byNumber = [](const Row &a, const Row &b) { return a.number < b.number; };
    // A stable sort keeps runs of equal row number in put order. This lets the cells put later
    // stay after the earlier ones when the runs are joined.
    if (!std::is_sorted(rows_.begin(), rows_.end(), byNumber))
        std::stable_sort(rows_.begin(), rows_.end(), byNumber);
    // Cells of one row split over several runs are joined in place, so no
    // cell is ever held twice; the last value of a repeated address wins,
    // as a later record overwrites an earlier.
    auto kept = rows_.begin();
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
        // `kept` is the write position, and the row before it is the last one kept. A row with the
        // same number is moved onto that row and then emptied.
        if (kept != rows_.begin() && std::prev(kept)->number == row->number) {
            auto &cells = std::prev(kept)->cells;
            cells.insert(cells.end(), std::make_move_iterator(row->cells.begin()),
                         std::make_move_iterator(row->cells.end()));
            row->cells = {};
        } else {
            if (kept != row)
                *kept = std::move(*row);
            ++kept;
        }
    }
    rows_.erase(kept, rows_.end());
    for (Row &row : rows_) {
        auto &cells = row.cells;
        const auto byColumn = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (!std::is_sorted(cells.begin(), cells.end(), byColumn))
            std::stable_sort(cells.begin(), cells.end(), byColumn);
        // Running unique backwards keeps the last cell of each column. For example, columns 1,1,2
        // with values a,c,b leave 1→c and 2→b gathered at the end, and the erase drops the
        // leftover front.
        const auto lastOfEach = std::unique(cells.rbegin(), cells.rend(),
                                            [](const auto &a, const auto &b) { return a.first == b.first; });
        cells.erase(cells.begin(), lastOfEach.base());
    }
}

QStringList Workbook::SheetNames() const
{
    QStringList names;
    for (const WorkbookSheet &sheet : Sheets)
        names << sheet.Name;
    return names;
}

std::optional<Workbook> ReadWorkbook(const QString &path, QString &error)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix().trimmed().toLower();
    std::optional<Workbook> book;
    QString reason;
    // The extension alone chooses the reader, and letter case and surrounding blanks are ignored.
    if (!file.isFile())
        reason = QStringLiteral("文件不存在");
    else if (suffix == QLatin1String("xlsx"))
        book = ReadXlsxWorkbook(path, reason);
    else if (suffix == QLatin1String("xls"))
        book = ReadXlsWorkbook(path, reason);
    else
        reason = QStringLiteral("不是EXCEL文件（*.xls;*.xlsx）");
    // A workbook with no sheets counts as a failure.
    if (book && book->Sheets.empty()) {
        book.reset();
        reason = QStringLiteral("没有工作表");
    }
    // `error` is set only on failure. It adds the file name to the reader's reason.
    if (!book)
        error = QStringLiteral("读取EXCEL文件失败：") + file.fileName() + QStringLiteral("，") + reason;
    return book;
}
