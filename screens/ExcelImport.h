#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class DataSet;
class WorkbookSheet;

// The import of a workbook's rows into a dictionary module: the fields the
// operator may match, the matching, the checks before the run, the
// conversion of a cell to an SQL value and the run itself.

// The failure file of the program folder, written line by line with AppendLog.
inline const QString kImportFailureFile = QStringLiteral("导入失败行.txt");

// The module list: "List" modules that are not system modules, are tables
// and have an import code in T_L_PRI; the server admits an import into
// such a table by that code, and into no other.
QString ImportModuleListSql(bool accessDialect);

// One row of a module's column dictionary.
struct ImportColumn {
    QString Col = {};
    QString Lbl = {};
    QString Type = {};
    QString FkMod = {};
    bool ReadOnly = false;
    bool IsSys = false;
    bool NotNull = false;
    bool NotRepeat = false;
};
std::vector<ImportColumn> ImportColumns(DataSet *columnDict);

// A field of the list "数据库字段": the label, with "*" when required.
struct ImportField {
    QString Caption;
    QString Col;
    bool Required = false;
};
// Writable, non-system columns; for T_L_CLIENT also the balance AMT and
// the points JF.
std::vector<ImportField> ImportFields(const QString &module, const std::vector<ImportColumn> &columns);

// Row 1 of the sheet from column 1 rightwards, up to the first blank cell.
QStringList WorkbookTitles(const WorkbookSheet &sheet);

// Match entries: label + "<==>" + title.
QString MatchEntry(const QString &caption, const QString &title);
QString LabelOfCaption(const QString &caption);
// Every field whose label equals a title (letter case ignored).
QStringList AutoMatch(const std::vector<ImportField> &fields, const QStringList &titles);

// What stops the run before it starts; field is the index of the field to
// select in the list (-1 for none).
struct MatchRefusal {
    QString message;
    int field = -1;
};
MatchRefusal CheckMatches(const std::vector<ImportField> &fields, const std::vector<ImportColumn> &columns,
                          const QStringList &matches, const QStringList &titles);

// The SQL value of a cell text by the column's dictionary row, and the same
// value for a change packet; a failure names why the row cannot be written:
// an empty number cell is 0 (null for INT), text that is no number fails.
// Foreign keys are resolved by the caller (the module's lookup names).
struct ImportValue {
    QString sql;
    QString failure;
    QVariant value = {};
};
ImportValue ConvertCell(const ImportColumn &column, const QString &text);

struct ImportRun {
    QString Module;
    std::vector<ImportColumn> Columns;
    QStringList Matches;
    const WorkbookSheet *Sheet = nullptr;
    QString UserId;
    QString ShopId;
};
struct ImportOutcome {
    int Imported = 0;
    bool Started = false;
    QString Error;
};
// Deletes the failure file, then writes one insert per data row, each with
// its stamps, and for members the balances through PRO_IMPORTCLIENTAMT in the
// same batch (operators go as one change packet per row, which the server
// checks as the staff list's); refused and failed rows go to the failure file, a failing cell
// named by FailedCellText (a required lookup that finds nothing included).
// progress gets the percentage after every row.
ImportOutcome RunImport(const ImportRun &run, const std::function<void(int percent)> &progress);
