#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// One cell as a workbook holds it: a text, a number, a Boolean or a date.
struct WorkbookCell {
    enum Kind { Empty, Text, Number, Boolean, Date };
    Kind kind = Empty;
    QString text;
    double number = 0;
    QDateTime date;

    static WorkbookCell OfText(const QString &value);
    static WorkbookCell OfNumber(double value);
    static WorkbookCell OfBoolean(bool value);
    static WorkbookCell OfDate(const QDateTime &value);

    // The cell as a text: integral numbers without ".0" or exponent (phone
    // and card numbers), other numbers shortest with ".", dates in the
    // process's short date (and long time when not midnight), Booleans
    // "1"/"0".
    QString AsText() const;
};

// One worksheet; rows and columns count from 1 as in the workbook. Only
// cells that hold something are kept, so a far-away cell costs no memory.
class WorkbookSheet {
public:
    QString Name;

    // The used range, from A1 to the last row and column holding a cell.
    int RowCount() const { return rowCount_; }
    int ColumnCount() const { return columnCount_; }
    // An empty cell outside the used range or where nothing was written.
    const WorkbookCell &Cell(int row, int column) const;
    QString CellText(int row, int column) const { return Cell(row, column).AsText(); }

    // For the readers: cells of a row in any order, rows in any order.
    void Put(int row, int column, WorkbookCell cell);
    void Finish();

private:
    struct Row {
        int number = 0;
        std::vector<std::pair<int, WorkbookCell>> cells;
    };
    std::vector<Row> rows_;
    int rowCount_ = 0;
    int columnCount_ = 0;
};

struct Workbook {
    std::vector<WorkbookSheet> Sheets;
    int ActiveIndex = 0;

    QStringList SheetNames() const;
    const WorkbookSheet &ActiveSheet() const { return Sheets.at(size_t(ActiveIndex)); }
};

// Reads a whole .xlsx or .xls workbook (by its extension, letter case
// ignored). Null when it cannot: the error then names the file and why.
// Hostile files are bounded: parts, cells and texts have ceilings, and a
// broken part or record fails the read instead of giving half a sheet.
std::optional<Workbook> ReadWorkbook(const QString &path, QString &error);

// The two readers behind it; their errors give the reason only.
std::optional<Workbook> ReadXlsxWorkbook(const QString &path, QString &error);
std::optional<Workbook> ReadXlsWorkbook(const QString &path, QString &error);
