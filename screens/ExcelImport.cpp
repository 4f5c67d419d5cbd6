/*
 * Turns the data rows of a worksheet into rows of a dictionary module's table. The wizard side
 * builds the field list (ImportFields), matches labels to row-1 titles as "label<==>title" entries
 * (AutoMatch, MatchEntry) and vets them (CheckMatches). RunImport then hands the run to Importer,
 * which maps each entry to a dictionary column and a sheet column and loads lookup names and
 * existing unique values once. For each row it checks the cells, converts them through ConvertCell
 * and Value, and writes either one SQL batch or one change packet. A refused row costs only
 * itself: its reason goes to the failure file and the run goes on.
 */
#include "screens/ExcelImport.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/SqlLiteral.h"
#include "platform/office/ImportFailure.h"
#include "platform/office/Workbook.h"
#include "platform/sqlengine/SqlNames.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Separates the label from the title in a match entry; SplitMatch splits at its first occurrence.
const QString kMatchMark = QStringLiteral("<==>");
// The member module: it alone gets the shop stamp and the balance routine.
const QString kClientModule = QStringLiteral("T_L_CLIENT");
// Operators are written only by change packets, which the server checks row
// by row (an ID of the administrator's kind, a password).
const QString kOperatorModule = QStringLiteral("T_L_EMPLOY");
// A member's stored value and points, written by PRO_IMPORTCLIENTAMT.
const QStringList kMemberBalances{QStringLiteral("AMT"), QStringLiteral("JF")};
// decimal(18,6) holds less than this; a larger number would not be stored as read.
constexpr double kLargestDecimal = 1e12;

// True only for the text "1" after trimming, so a null or missing dictionary field reads as false.
bool Flag(const QVariant &value)
{
    return value.toString().trimmed() == QLatin1String("1");
}

QString TypeOf(const ImportColumn &column)
{
    return column.Type.trimmed().toUpper();
}

// Mirrors the types ConvertCell accepts, plus any lookup column whatever its type; CheckMatches
// uses it to refuse a match before the run rather than failing every row.
bool IsImportableType(const ImportColumn &column)
{
    const QString type = TypeOf(column);
    // "STR" is a substring test, so any type containing it counts as text; the rest must match
    // exactly after upper-casing.
    return !column.FkMod.trimmed().isEmpty() || type.contains(QLatin1String("STR"))
           || QStringList{"INT", "FLOAT", "MONEY", "DT", "BOOL", "IMG", "IMAGE"}.contains(type);
}

QString NumberSql(double value)
{
    // A whole value below the decimal limit is written without fraction or exponent, e.g. 5.0
    // gives "5"; the limit also keeps the qint64 cast in range.
    if (value == std::floor(value) && std::fabs(value) < kLargestDecimal)
        return QString::number(qint64(value));
    // Anything else takes the shortest round-trip form, e.g. 1.25 gives "1.25" and 1e13 gives
    // "1e+13".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> NumberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Infinity and NaN are refused as well as unparsable text, so no row carries them into SQL.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ImportValue Text(const QString &text)
{
    // An empty text is SQL NULL with a null QVariant, for the batch and the packet alike.
    if (text.isEmpty())
        return {QStringLiteral("NULL"), {}, {}};
    // The SQL form is quoted by QuotedStr; the packet value keeps the raw text.
    return {QuotedStr(text), {}, text};
}

ImportValue Whole(qint64 value)
{
    return {QString::number(value), {}, value};
}

ImportValue Decimal(double value)
{
    return {NumberSql(value), {}, value};
}

// The failure text is set and the SQL left empty; callers test failure, not sql.
ImportValue OutOfRange()
{
    return {{}, QStringLiteral("数值超出范围")};
}

ImportValue NotANumber()
{
    return {{}, ImportFailureText::NotANumber};
}

// An empty cell is null; text that is no whole number fails its row.
ImportValue IntegerValue(const QString &text)
{
    // Two fixed method names are matched before trimming and stand for 1 and 2; any other text
    // goes on as a number.
    if (text == QStringLiteral("移动加权平均法"))
        return Whole(1);
    if (text == QStringLiteral("全月一次加权平均法"))
        return Whole(2);
    const QString plain = text.trimmed();
    // Lower-case null here versus Text's NULL; both are SQL null, and the value stays an invalid
    // QVariant.
    if (plain.isEmpty())
        return {QStringLiteral("null"), {}, {}};
    // Points, counts and periods are never negative.
    bool ok = false;
    // toInt succeeds only within int's range, e.g. "42" passes and "3000000000" fails here.
    const int value = plain.toInt(&ok);
    if (ok)
        return value < 0 ? ImportValue{{}, ImportFailureText::Negative} : Whole(value);
    // A whole number an int cannot hold is refused, not cut or written as 0.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    // e.g. "3000000000" or "-5000000000" match; "1.5" and "abc" do not and fall through to the
    // next test.
    if (digits.match(plain).hasMatch())
        return OutOfRange();
    // A fraction or an exponent ("1e3") is not the whole number it may round to.
    return NumberOf(plain) ? ImportValue{{}, ImportFailureText::NotWhole} : NotANumber();
}

// An empty cell is 0; text that is no number fails its row.
ImportValue DecimalValue(const QString &text, double limit)
{
    // A blank decimal cell writes 0, not null.
    if (text.trimmed().isEmpty())
        return Whole(0);
    const std::optional<double> number = NumberOf(text);
    if (!number)
        return NotANumber();
    // The limit is exclusive: with 1e12, "999999999999" passes and "1e12" is out of range.
    if (std::fabs(*number) >= limit)
        return OutOfRange();
    return Decimal(*number);
}

// The short date, or the short date and the long time, of the process
// format; written back as 'yyyy-MM-dd' (with the time when it has one).
ImportValue DateValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Formats() is read on each call, so the process's current short date and long time formats
    // decide.
    const QString dateFormat = Formats().shortDateFormat;
    // The date-only form is tried first; a text with a time fails it and falls to the combined
    // format.
    const QDate date = QDate::fromString(trimmed, dateFormat);
    if (date.isValid())
        return {QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd"))), {}, date};
    const QDateTime moment = QDateTime::fromString(trimmed, dateFormat + QLatin1Char(' ') + Formats().longTimeFormat);
    if (moment.isValid())
        return {QuotedStr(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), {}, moment};
    // Text matching neither format becomes NULL rather than failing its row, so a blank or
    // unreadable date leaves the column empty.
    return Text(QString());
}

// The yes and no words give 1 and 0; anything else is read as a decimal below 2^31, so "1" gives 1
// and a blank gives 0.
ImportValue BooleanValue(const QString &text)
{
    if (text == QStringLiteral("是"))
        return Whole(1);
    if (text == QStringLiteral("否"))
        return Whole(0);
    return DecimalValue(text, 2147483648.0);
}

// Label -> index in the dictionary rows (LBL exact, first row).
int ColumnOfLabel(const std::vector<ImportColumn> &columns, const QString &label)
{
    // Exact comparison, case and spaces included; the first row carrying the label wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Lbl == label)
            return int(i);
    return -1;
}

// Title -> worksheet column (trimmed and upper-cased on both sides), -1 when none.
int ColumnOfTitle(const QStringList &titles, const QString &title)
{
    // Compares trimmed upper-case text, so " name " matches "NAME"; the result is 1-based like
    // CellText's columns, e.g. the third title gives 3.
    const QString wanted = title.trimmed().toUpper();
    for (int i = 0; i < titles.size(); ++i)
        if (titles[i].trimmed().toUpper() == wanted)
            return i + 1;
    return -1;
}

bool SplitMatch(const QString &entry, QString &label, QString &title)
{
    // Only the first mark splits, so a title containing the mark keeps the rest of it.
    const qsizetype mark = entry.indexOf(kMatchMark);
    // An entry without the mark is not a match; label and title are left untouched.
    if (mark < 0)
        return false;
    label = entry.left(mark);
    title = entry.mid(mark + kMatchMark.size());
    return true;
}

// One usable match: the dictionary row it writes and the worksheet column it reads.
struct MappedColumn {
    int column = -1;   // in the dictionary rows
    // 1-based; -1 when no title matches, and Cell then reads every row of it as empty.
    int sheetColumn = -1;
};

// In match order; a column matched twice keeps its last mapping.
std::vector<MappedColumn> MapColumns(const std::vector<ImportColumn> &columns, const QStringList &matches,
                                     const QStringList &titles)
{
    std::vector<MappedColumn> mapped;
    // Entries without a mark or with an unknown label are skipped silently; CheckMatches is where
    // they are refused.
    for (const QString &entry : matches) {
        QString label, title;
        if (!SplitMatch(entry, label, title))
            continue;
        const int column = ColumnOfLabel(columns, label);
        if (column < 0)
            continue;
        const MappedColumn map{column, ColumnOfTitle(titles, title)};
        // A linear search keeps the first-seen order of columns while a later entry for the same
        // column replaces the earlier mapping.
        auto same = std::find_if(mapped.begin(), mapped.end(),
                                 [&](const MappedColumn &m) { return m.column == column; });
        if (same != mapped.end())
            *same = map;
        else
            mapped.push_back(map);
    }
    return mapped;
}

// The names of a module's lookup data, name -> ID (first row wins).
QHash<QString, QString> LookupNames(const QString &module)
{
    QHash<QString, QString> names;
    // A module without lookup data, or whose rows lack NAME or ID, yields an empty map, so every
    // non-empty cell of such a lookup column fails as not found.
    DBPkg *lookup = GetLookupData(module);
    DataSet *rows = lookup ? lookup->GetDS() : nullptr;
    const int name = rows ? rows->FindField(QStringLiteral("NAME")) : -1;
    const int id = rows ? rows->FindField(QStringLiteral("ID")) : -1;
    if (name < 0 || id < 0)
        return names;
    // Walking from the last row to the first lets earlier rows overwrite later ones, so on
    // duplicate names the first row's ID is kept.
    for (int row = rows->RecordCount() - 1; row >= 0; --row)
        names.insert(rows->ValueAt(row, name).toString(), rows->ValueAt(row, id).toString());
    return names;
}

// The values a unique column already holds, letter case ignored.
std::optional<QSet<QString>> TakenValues(const QString &module, const QString &column, QString &error)
{
    // A fresh DBPkg per column keeps the query's rows apart from the importer's own packages; it
    // is freed on return.
    auto query = std::make_unique<DBPkg>();
    query->SetConn(MainConn);
    // On a failed query the error is passed up and Prepare stops the run before any row is
    // written.
    if (!query->DBSQL(QStringLiteral("select [%1] from %2").arg(column, module), error))
        return std::nullopt;
    QSet<QString> taken;
    DataSet *rows = query->GetDS();
    // Values are case-folded, so "Abc" and "ABC" count as the same; ImportRow folds the cell text
    // the same way.
    for (int row = 0; row < rows->RecordCount(); ++row)
        taken.insert(rows->ValueAt(row, 0).toString().toCaseFolded());
    return taken;
}

// Holds one run's state: what Prepare loads once and what ImportRow reads and updates per row.
// run_ is a reference, so the ImportRun and its Sheet must outlive the importer, and Sheet must be
// non-null.
class Importer {
public:
    explicit Importer(const ImportRun &run) : run_(run), titles_(WorkbookTitles(*run.Sheet))
    {
        // Row batches go through statements_, operator packets through packets_; both use the main
        // connection.
        statements_.SetConn(MainConn);
        packets_.SetConn(MainConn);
    }

    ImportOutcome Run(const std::function<void(int)> &progress)
    {
        ImportOutcome outcome;
        // A failure here returns with Started false and the reason in Error; the previous run's
        // failure file is then left alone.
        if (!Prepare(outcome.Error))
            return outcome;
        outcome.Started = true;
        // Removed only once the run is sure to start, so the file holds just this run's refused
        // rows.
        QFile::remove(ProgramPath(kImportFailureFile));
        const int rows = run_.Sheet->RowCount();
        // Row 1 holds the titles; data starts at row 2. A sheet of fewer than two rows writes
        // nothing and only reports 100.
        for (int row = 2; row <= rows; ++row) {
            if (ImportRow(row))
                ++outcome.Imported;
            // Percent of the data rows done, e.g. with 11 rows row 2 gives 10 and row 11 gives
            // 100; rows-1 is at least 1 inside the loop.
            progress((row - 1) * 100 / (rows - 1));
        }
        progress(100);
        return outcome;
    }

private:
    bool Prepare(QString &error)
    {
        // Without the table's columns the stamps cannot be chosen, so a module with none stops the
        // run.
        tableColumns_ = CatalogueColumns(run_.Module);
        if (tableColumns_.isEmpty()) {
            error = QStringLiteral("找不到表：") + run_.Module;
            return false;
        }
        // Must follow tableColumns_, which Stamps reads.
        stamps_ = Stamps();
        // The 1=2 filter opens the table's dataset with no rows, giving packets_ the fields that
        // SavePacket fills and SaveData writes.
        if (IsOperators() && !packets_.DBSQL(QStringLiteral("select * from %1 where 1=2").arg(run_.Module), error))
            return false;
        for (const MappedColumn &map : MapColumns(run_.Columns, run_.Matches, titles_)) {
            const ImportColumn &column = run_.Columns[size_t(map.column)];
            // Columns whose name is not plain are dropped, as are stamp columns, so the sheet
            // never duplicates or overrides the program's stamps.
            if (!IsPlainName(column.Col) || IsStamp(column.Col))
                continue;
            mapped_.push_back(map);
            // Each lookup module is loaded once, however many columns refer to it.
            if (!column.FkMod.trimmed().isEmpty() && !lookups_.contains(column.FkMod))
                lookups_.insert(column.FkMod, LookupNames(column.FkMod));
            if (!column.NotRepeat)
                continue;
            // Only unique columns cost a query; any failing query stops the run.
            std::optional<QSet<QString>> taken = TakenValues(run_.Module, column.Col, error);
            if (!taken)
                return false;
            taken_.insert(column.Col, *taken);
        }
        return true;
    }

    // The stamps are the program's, whatever the workbook says.
    bool IsStamp(const QString &col) const { return stamps_.contains(col.trimmed().toUpper()); }

    // Letter case ignored, as for the member module.
    bool IsOperators() const { return run_.Module.compare(kOperatorModule, Qt::CaseInsensitive) == 0; }

    // Column -> value of the stamps the table has; part of every row's insert.
    QHash<QString, ImportValue> Stamps() const
    {
        QHash<QString, ImportValue> stamps;
        // Each stamp is added only if the table has that column, matched without regard to case.
        if (tableColumns_.contains(QStringLiteral("CREATEUSER"), Qt::CaseInsensitive))
            stamps.insert(QStringLiteral("CREATEUSER"), {QuotedStr(run_.UserId), {}, run_.UserId});
        // The batch takes the server's time, while a packet takes the client's current time.
        if (tableColumns_.contains(QStringLiteral("CREATEDATE"), Qt::CaseInsensitive))
            stamps.insert(QStringLiteral("CREATEDATE"),
                          {QStringLiteral("GETDATE()"), {}, QDateTime::currentDateTime()});
        // The shop stamp goes only to the member table.
        if (run_.Module.compare(kClientModule, Qt::CaseInsensitive) == 0
            && tableColumns_.contains(QStringLiteral("T_L_SHOP_ID"), Qt::CaseInsensitive))
            stamps.insert(QStringLiteral("T_L_SHOP_ID"), {QuotedStr(run_.ShopId), {}, run_.ShopId});
        return stamps;
    }

    QString Cell(int row, const MappedColumn &map) const
    {
        // A mapping without a sheet column reads as empty text.
        return map.sheetColumn > 0 ? run_.Sheet->CellText(row, map.sheetColumn) : QString();
    }

    // QStringList::value gives an empty string for index -1, so an unmapped title names nothing.
    QString Title(const MappedColumn &map) const { return titles_.value(map.sheetColumn - 1); }

    bool IsMemberBalance(const ImportColumn &column) const
    {
        // AMT and JF of the member table only; they are left out of the insert and go through the
        // balance routine.
        return run_.Module.compare(kClientModule, Qt::CaseInsensitive) == 0
               && kMemberBalances.contains(column.Col.trimmed().toUpper());
    }

    // Logs the reason and returns false, so a refusal can be returned straight from ImportRow.
    bool Refuse(const QString &line)
    {
        AppendLog(kImportFailureFile, line);
        return false;
    }

    // Returns true only when the row was written. Checks run in a fixed order, duplicates, then
    // empty required cells, then conversion, and the first failure refuses the row before anything
    // reaches the database.
    bool ImportRow(int row)
    {
        const QString rowText = QString::number(row);
        for (const MappedColumn &map : mapped_) {
            const ImportColumn &column = run_.Columns[size_t(map.column)];
            const QString text = Cell(row, map);
            // Compared untrimmed and case-folded, against both the table's values and those of
            // rows already imported in this run; empty cells never count as duplicates.
            if (column.NotRepeat && !text.isEmpty() && taken_[column.Col].contains(text.toCaseFolded()))
                return Refuse(QStringLiteral("与档案现有数据重复，行号：") + rowText);
        }
        // Here a cell of spaces counts as empty.
        for (const MappedColumn &map : mapped_)
            if (run_.Columns[size_t(map.column)].NotNull && Cell(row, map).trimmed().isEmpty())
                return Refuse(QStringLiteral("必填项数据为空，行号：") + rowText);
        // A new ID per row, taken before conversion; a refused row simply drops it.
        const QString id = NewRecordId();
        // ID comes first, then the mapped columns in mapping order, then the stamps.
        QList<std::pair<QString, ImportValue>> cells{{QStringLiteral("ID"), Text(id)}};
        QHash<QString, QString> balances;
        for (const MappedColumn &map : mapped_) {
            const ImportColumn &column = run_.Columns[size_t(map.column)];
            const QString text = Cell(row, map);
            const ImportValue value = Value(column, text);
            if (!value.failure.isEmpty())
                return Refuse(FailedCellText(row, map.sheetColumn, Title(map), text, value.failure));
            if (IsMemberBalance(column)) {
                // Keyed upper-case so Insert finds AMT and JF whatever the dictionary's spelling;
                // only the SQL text is kept.
                balances.insert(column.Col.trimmed().toUpper(), value.sql);
                continue;
            }
            cells.append({column.Col, value});
        }
        // Stamps are appended last; Prepare dropped stamp columns from mapped_, so no column
        // appears twice.
        for (auto it = stamps_.cbegin(); it != stamps_.cend(); ++it)
            cells.append({it.key(), it.value()});
        QString error;
        // Operator rows are saved as packets, every other module as an insert batch; balances
        // apply only on the batch path.
        if (!(IsOperators() ? SavePacket(cells, error) : Insert(id, cells, balances, error)))
            return Refuse(QStringLiteral("行号：") + rowText + QStringLiteral("，原因：") + error);
        // Only after a successful write do the row's unique values join taken_, so a later row
        // with the same value is refused as a duplicate.
        for (const MappedColumn &map : mapped_) {
            const ImportColumn &column = run_.Columns[size_t(map.column)];
            if (column.NotRepeat && !Cell(row, map).isEmpty())
                taken_[column.Col].insert(Cell(row, map).toCaseFolded());
        }
        return true;
    }

    bool Insert(const QString &id, const QList<std::pair<QString, ImportValue>> &cells,
                const QHash<QString, QString> &balances, QString &error)
    {
        QStringList fields, values;
        // Column names are bracketed; the values are the ready SQL forms from ImportValue.sql.
        for (const auto &[column, value] : cells) {
            fields << QLatin1Char('[') + column + QLatin1Char(']');
            values << value.sql;
        }
        QString sql = QStringLiteral("insert into %1 (%2) values(%3)")
                          .arg(run_.Module, fields.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
        // Balances move only through routines: the new member's go in the same batch.
        if (!balances.isEmpty())
            sql += QStringLiteral(" exec PRO_IMPORTCLIENTAMT ") + QuotedStr(id) + QLatin1Char(',')
                   + balances.value(QStringLiteral("AMT"), QStringLiteral("0")) + QLatin1Char(',')
                   + balances.value(QStringLiteral("JF"), QStringLiteral("0")) + QLatin1Char(',')
                   + QuotedStr(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))) + QLatin1Char(',')
                   + QuotedStr(AppInfo.GetString(QStringLiteral("USERID")));
        // One doSQL call sends the insert and any routine call together; when only one of AMT and
        // JF was mapped, the other goes to the routine as 0. The error text is passed back for the
        // failure file.
        return statements_.doSQL(sql, error);
    }

    // One row as the staff list's editor saves it; a refused row leaves nothing behind.
    bool SavePacket(const QList<std::pair<QString, ImportValue>> &cells, QString &error)
    {
        // packets_ was opened with no rows by Prepare, so the dataset holds only this row's
        // change.
        DataSet &rows = *packets_.GetDS();
        try {
            rows.Append();
            // The packet gets each ImportValue's value, not its SQL text; any exception from
            // filling or posting is caught below.
            for (const auto &[column, value] : cells)
                rows.FieldByName(column).SetValue(value.value);
            rows.Post();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            // Cancel drops the unposted row and CancelUpdates any posted change, so the next row
            // starts from an empty dataset.
            rows.Cancel();
            rows.CancelUpdates();
            return false;
        }
        // On a failed save CancelUpdates discards the row so it does not stay among the pending
        // changes for the next packet.
        if (packets_.SaveData(run_.Module, QStringLiteral("ID"), error))
            return true;
        rows.CancelUpdates();
        return false;
    }

    // A lookup naming no row fails its row; an empty optional one stays empty.
    ImportValue Value(const ImportColumn &column, const QString &text) const
    {
        // Non-lookup columns go straight to ConvertCell.
        if (column.FkMod.trimmed().isEmpty())
            return ConvertCell(column, text);
        const QHash<QString, QString> names = lookups_.value(column.FkMod);
        // The cell must equal a lookup name exactly, untrimmed and case-sensitive; the column then
        // gets that row's ID as text.
        const auto found = names.constFind(text);
        if (found != names.cend())
            return Text(found.value());
        // A required lookup fails even when empty; an optional one fails only when it names
        // something not found.
        if (column.NotNull || !text.trimmed().isEmpty())
            return {{}, ImportFailureText::NotFound};
        return Text(QString());
    }

    // Referenced, not copied: the ImportRun must stay alive for the whole run.
    const ImportRun &run_;
    const QStringList titles_;
    QStringList tableColumns_;
    std::vector<MappedColumn> mapped_;
    // Lookup module -> name -> ID, filled once by Prepare.
    QHash<QString, QHash<QString, QString>> lookups_;
    // Column -> case-folded values already used, grown as rows are written.
    QHash<QString, QSet<QString>> taken_;
    // Column -> value of each stamp, shared by every row.
    QHash<QString, ImportValue> stamps_;
    DBPkg statements_;
    DBPkg packets_;
};

}   // namespace

// Builds the SQL that lists importable modules, taking the dictionary table's name from AppInfo.
QString ImportModuleListSql(bool accessDialect)
{
    // Access's ISNULL takes one argument, so that dialect needs iif; both forms count a null ISSYS
    // as 0. The leading quote closes the 'List literal begun below.
    const QString notSystem = accessDialect ? QStringLiteral("' and iif(ISNULL(ISSYS),0,ISSYS)=0")
                                            : QStringLiteral("' and ISNULL(ISSYS,0)=0");
    // A module's import code is its MOD plus _IMPORT; modules come in SEQ order.
    return QStringLiteral("SELECT [MOD],LBL FROM ") + AppInfo.GetString(QStringLiteral("DD_MOD"))
           + QStringLiteral(" where BASE='List") + notSystem
           + QStringLiteral(" and ISTABLE=1 and [MOD]+'_IMPORT' in (select PRI from T_L_PRI) ORDER BY SEQ");
}

// Reads one ImportColumn per dictionary row, in row order.
std::vector<ImportColumn> ImportColumns(DataSet *columnDict)
{
    std::vector<ImportColumn> columns;
    // A null or closed dataset gives no columns.
    if (!columnDict || !columnDict->Active())
        return columns;
    // A field the dataset lacks reads as a null QVariant: empty text, and false for the flags.
    const auto text = [&](int row, const char *name) {
        const int field = columnDict->FindField(QLatin1String(name));
        return field < 0 ? QVariant() : columnDict->ValueAt(row, field);
    };
    // COL and FKMOD are trimmed; LBL and TYPE are kept as stored, TYPE being trimmed later by
    // TypeOf.
    for (int row = 0; row < columnDict->RecordCount(); ++row)
        columns.push_back({text(row, "COL").toString().trimmed(), text(row, "LBL").toString(),
                           text(row, "TYPE").toString(), text(row, "FKMOD").toString().trimmed(),
                           Flag(text(row, "READONLY")), Flag(text(row, "ISSYS")), Flag(text(row, "ISNOTNULL")),
                           Flag(text(row, "ISNOTREPEAT"))});
    return columns;
}

std::vector<ImportField> ImportFields(const QString &module, const std::vector<ImportColumn> &columns)
{
    // Compares the trimmed module name without regard to case.
    const bool client = module.trimmed().compare(kClientModule, Qt::CaseInsensitive) == 0;
    std::vector<ImportField> fields;
    for (const ImportColumn &column : columns) {
        // Required fields get a trailing "*" in their caption, which LabelOfCaption strips again.
        // For the member table AMT and JF are offered even when read-only or system, but never as
        // required.
        if (!column.ReadOnly && !column.IsSys)
            fields.push_back(
                {column.Lbl + (column.NotNull ? QStringLiteral("*") : QString()), column.Col, column.NotNull});
        else if (client
                 && (column.Col.toUpper() == QLatin1String("AMT") || column.Col.toUpper() == QLatin1String("JF")))
            fields.push_back({column.Lbl, column.Col, false});
    }
    return fields;
}

QStringList WorkbookTitles(const WorkbookSheet &sheet)
{
    QStringList titles;
    // Stops at the first blank title, so titles right of a gap cannot be matched; e.g. titles in
    // columns 1, 2 and 4 give two.
    for (int column = 1; column <= sheet.ColumnCount(); ++column) {
        const QString title = sheet.CellText(1, column);
        if (title.trimmed().isEmpty())
            break;
        titles << title;
    }
    return titles;
}

QString LabelOfCaption(const QString &caption)
{
    // Strips a single trailing "*", so "Name*" gives "Name" and "Name**" gives "Name*".
    return caption.endsWith(QLatin1Char('*')) ? caption.chopped(1) : caption;
}

QString MatchEntry(const QString &caption, const QString &title)
{
    // The caption's "*" is dropped, so an entry carries the bare label.
    return LabelOfCaption(caption) + kMatchMark + title;
}

QStringList AutoMatch(const std::vector<ImportField> &fields, const QStringList &titles)
{
    QStringList matches;
    // Each field takes the first title equal to its label regardless of case; the entry keeps the
    // title's own spelling. Fields without an equal title get no entry.
    for (const ImportField &field : fields) {
        const QString label = LabelOfCaption(field.Caption);
        for (const QString &title : titles)
            if (title.compare(label, Qt::CaseInsensitive) == 0) {
                matches << MatchEntry(label, title);
                break;
            }
    }
    return matches;
}

MatchRefusal CheckMatches(const std::vector<ImportField> &fields, const std::vector<ImportColumn> &columns,
                          const QStringList &matches, const QStringList &titles)
{
    // Checks stop at the first problem: no entry at all, then the first required field without an
    // entry, then the first entry whose title or type cannot be imported.
    if (matches.isEmpty())
        return {QStringLiteral("没有任何导入条件，请选择！")};
    for (size_t i = 0; i < fields.size(); ++i) {
        // The mark is part of the prefix, so label "Name" is not counted as matched by an entry
        // for "Name2".
        const QString label = LabelOfCaption(fields[i].Caption) + kMatchMark;
        const bool matched = std::any_of(matches.begin(), matches.end(),
                                         [&](const QString &m) { return m.startsWith(label); });
        // The field's index lets the caller select it in the list; other refusals leave field at
        // -1.
        if (fields[i].Required && !matched)
            return {QStringLiteral("必填项【") + fields[i].Caption + QStringLiteral("】没有内容匹配"), int(i)};
    }
    for (const QString &entry : matches) {
        QString label, title;
        SplitMatch(entry, label, title);
        // A title must be one of the row-1 titles as ColumnOfTitle compares them.
        if (ColumnOfTitle(titles, title) < 0)
            return {QStringLiteral("EXCEL字段【") + title + QStringLiteral("】不在工作表的第一行")};
        const int column = ColumnOfLabel(columns, label);
        // An unknown label passes here; MapColumns skips it at run time.
        if (column >= 0 && !IsImportableType(columns[size_t(column)]))
            return {QStringLiteral("字段【") + label + QStringLiteral("】的类型") + columns[size_t(column)].Type
                    + QStringLiteral("不能导入")};
    }
    // An empty message means the run may start.
    return {};
}

ImportValue ConvertCell(const ImportColumn &column, const QString &text)
{
    const QString type = TypeOf(column);
    // Tested first, so a type containing STR is text whatever else it contains; the text is kept
    // untrimmed.
    if (type.contains(QLatin1String("STR")))
        return Text(text);
    if (type == QLatin1String("INT"))
        return IntegerValue(text);
    // MONEY (balances, points) is a decimal number as FLOAT is.
    if (type == QLatin1String("FLOAT") || type == QLatin1String("MONEY"))
        return DecimalValue(text, kLargestDecimal);
    if (type == QLatin1String("DT"))
        return DateValue(text);
    if (type == QLatin1String("BOOL"))
        return BooleanValue(text);
    // Image columns are written as NULL; no cell content is imported into them.
    if (type == QLatin1String("IMG") || type == QLatin1String("IMAGE"))
        return Text(QString());
    // Any other type fails every row that maps it, a case CheckMatches refuses beforehand.
    return {{}, QStringLiteral("类型") + column.Type + QStringLiteral("不能导入")};
}

ImportOutcome RunImport(const ImportRun &run, const std::function<void(int percent)> &progress)
{
    // The Importer lives only for this call.
    return Importer(run).Run(progress);
}
