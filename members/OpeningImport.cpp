/*
 * Turns a workbook sheet into one SQL batch of opening saves. BuildOpeningImport first refuses a
 * sheet whose size or title row does not match. It then reads the data rows into code, goods and
 * value, collecting per-row value failures. It looks up IDs for the distinct codes and goods names
 * through the injected lookups, and merges rows naming the same member and goods. Each resulting
 * opening yields a save call and a reset. The database lookups send keys in chunks of 400 and
 * match them with ASCII-only case folding.
 */
#include "members/OpeningImport.h"

#include "core/data/DBPkg.h"
#include "core/data/Utils.h"
#include "platform/office/ImportFailure.h"
#include "platform/office/Workbook.h"
#include "screens/ListQuery.h"

#include <QSet>

namespace {

// Keys sent in one lookup query.
constexpr int kKeysPerQuery = 400;

// Only trailing whitespace is dropped; " A1 " becomes " A1", keeping its leading blank.
QString RightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The columns compare letter case as SQLite's NOCASE does: ASCII only.
QString CaseKey(const QString &text)
{
    // Only a to z are raised; letters outside ASCII keep their case, matching the NOCASE rule
    // above.
    QString key = text;
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

QString FieldText(DataSet *rows, int row, const QString &field)
{
    return rows->ValueAt(row, rows->FindField(field)).toString();
}

// Runs select + " in (" keys ")" a chunk of keys at a time; each result row
// goes to takeRow.
bool QueryByKeys(DBPkg *data, const QString &select, const QStringList &keys,
                 const std::function<void(DataSet *, int)> &takeRow)
{
    // For example, 950 keys make three queries of 400, 400 and 150. The first failing query stops
    // the loop, and rows already passed to takeRow stay taken.
    for (qsizetype first = 0; first < keys.size(); first += kKeysPerQuery) {
        QString error;
        if (!data->DBSQL(select + QStringLiteral(" in (") + QuotedList(keys.mid(first, kKeysPerQuery))
                             + QStringLiteral(")"),
                         error))
            return false;
        DataSet *rows = data->GetDS();
        for (int row = 0; row < rows->RecordCount(); ++row)
            takeRow(rows, row);
    }
    return true;
}

// The ID of each row by its key column, for every key asked that names it
// (letter case aside).
std::optional<IdsByKey> IdsOfKeys(DBPkg *data, const QString &select, const QString &keyColumn, const QStringList &keys)
{
    // File keys are grouped by their folded form, so "ab" and "AB" are both answered by a database
    // row "Ab".
    QHash<QString, QStringList> asked;
    for (const QString &key : keys)
        asked[CaseKey(key)] << key;
    IdsByKey found;
    const bool read = QueryByKeys(data, select, keys, [&](DataSet *rows, int row) {
        // When several rows fold to the same key, the first row read gives the ID.
        for (const QString &key : asked.value(CaseKey(FieldText(rows, row, keyColumn))))
            if (!found.contains(key))
                found.insert(key, FieldText(rows, row, QStringLiteral("ID")));
    });
    return read ? std::optional(found) : std::nullopt;
}

struct Opening {
    QString memberId;
    QString goodsId;
    QString value;
};

struct FileRow {
    QString code;
    QString goods;
    QString value;
};

struct OpeningValue {
    QString sql;
    QString failure;
};

// An empty cell is 0; text that is no number, or no whole number where one
// is asked, fails its row.
OpeningValue ValueOf(OpeningKind kind, const QString &text)
{
    // A blank cell counts as 0 for every kind, so its row saves a zero instead of being skipped.
    if (text.trimmed().isEmpty())
        return {QStringLiteral("0"), {}};
    if (kind == OpeningKind::Amount) {
        const std::optional<Currency> amount = OpeningAmountOf(text);
        return amount ? OpeningValue{amount->ToText(), {}} : OpeningValue{{}, ImportFailureText::NotANumber};
    }
    if (const std::optional<qlonglong> whole = OpeningWholeOf(text))
        return {QString::number(*whole), {}};
    // Text that parses as a number but is not whole, such as "2.5", is reported as NotWhole. Text
    // such as "abc" is reported as NotANumber.
    Currency number;
    return {{}, Currency::Parse(text.trimmed(), number) ? ImportFailureText::NotWhole : ImportFailureText::NotANumber};
}

QString RefusalOf(const OpeningImportKind &kind, const WorkbookSheet &sheet)
{
    // A sheet with fewer columns than the kind needs, or with no rows at all, gets the size
    // refusal before any title is checked.
    if (sheet.ColumnCount() < kind.MinColumns || sheet.RowCount() < 1)
        return kImportSizeRefusal;
    // The titles are compared exactly, column by column from A, against row 1.
    for (int column = 1; column <= kind.Titles.size(); ++column)
        if (sheet.CellText(1, column) != kind.Titles.at(column - 1))
            return kImportTitleRefusal;
    return {};
}

std::vector<FileRow> ReadRows(const OpeningImportKind &kind, const WorkbookSheet &sheet,
                              const std::function<void()> &betweenRows, QStringList &failures)
{
    const bool perGoods = OpeningTableOf(kind.Kind).PerGoods;
    // The value sits in the last title's column: 2 for amount and points, 3 for count.
    const int valueColumn = int(kind.Titles.size());
    std::vector<FileRow> rows;
    // Row 1 holds the titles, so the data starts at row 2.
    for (int row = 2; row <= sheet.RowCount(); ++row) {
        if (betweenRows)
            betweenRows();
        const QString code = RightTrimmed(sheet.CellText(row, 1));
        // A row with no card number is skipped without a failure line.
        if (code.isEmpty())
            continue;
        const QString text = sheet.CellText(row, valueColumn);
        const OpeningValue value = ValueOf(kind.Kind, text);
        if (!value.failure.isEmpty()) {
            failures << FailedCellText(row, valueColumn, kind.Titles.last(), text, value.failure);
            continue;
        }
        // Goods are read from column 2 only for the count kind; other kinds keep an empty goods
        // text.
        rows.push_back({code, perGoods ? RightTrimmed(sheet.CellText(row, 2)) : QString(), value.sql});
    }
    return rows;
}

// Removes exact-text duplicates (case-sensitive) and keeps the order of first appearance.
template <typename Field> QStringList Distinct(const std::vector<FileRow> &rows, Field field)
{
    QStringList keys;
    QSet<QString> seen;
    for (const FileRow &row : rows)
        if (!seen.contains(row.*field)) {
            seen.insert(row.*field);
            keys << row.*field;
        }
    return keys;
}

// The openings in the order their key first appears; a later row of the
// same key replaces the value.
std::optional<std::vector<Opening>> Openings(const OpeningImportKind &kind, const std::vector<FileRow> &rows,
                                             const OpeningLookups &lookups)
{
    const std::optional<IdsByKey> members = lookups.Members(Distinct(rows, &FileRow::code));
    if (!members)
        return std::nullopt;
    // Kinds without goods use an empty map, so their goods ID is empty and the null check below
    // fails only when the goods lookup itself failed.
    std::optional<IdsByKey> goods = IdsByKey();
    if (OpeningTableOf(kind.Kind).PerGoods)
        goods = lookups.CountGoods(Distinct(rows, &FileRow::goods));
    if (!goods)
        return std::nullopt;
    std::vector<Opening> openings;
    QHash<QString, size_t> indexOf;
    for (const FileRow &row : rows) {
        const QString memberId = members->value(row.code);
        const QString goodsId = goods->value(row.goods);
        // A row whose member or count goods is not found is dropped silently; it adds no failure
        // line.
        if (memberId.isEmpty() || (OpeningTableOf(kind.Kind).PerGoods && goodsId.isEmpty()))
            continue;
        // The key is built from the IDs, so two card spellings that resolve to one member merge.
        const QString key = OpeningRowKey(memberId, goodsId);
        if (indexOf.contains(key)) {
            // For example, rows A=5, B=3, A=7 give A with 7 followed by B with 3.
            openings[indexOf.value(key)].value = row.value;
            continue;
        }
        indexOf.insert(key, openings.size());
        openings.push_back({memberId, goodsId, row.value});
    }
    return openings;
}

// The value as the import read it: an exact decimal.
Currency AmountOf(const Opening &opening)
{
    // The text came from ToText of a parsed amount, so the parse result is not checked.
    Currency amount;
    Currency::Parse(opening.value, amount);
    return amount;
}

// One call per opening, which keeps the member's row or adds one, each
// followed by the member's reset.
QString OpeningStatements(OpeningKind kind, const std::vector<Opening> &openings)
{
    QString batch;
    for (const Opening &opening : openings) {
        const QString write = kind == OpeningKind::Amount ? SaveOpeningAmountSql(opening.memberId, AmountOf(opening))
                                                          : SaveWholeOpeningSql(kind, opening.memberId, opening.goodsId,
                                                                                opening.value.toLongLong());
        // Each call starts with a blank, so the batch itself begins with one.
        batch += QLatin1Char(' ') + write + ResetCallSql(OpeningTableOf(kind), opening.memberId, opening.goodsId);
    }
    return batch;
}

}   // namespace

const QList<OpeningImportKind> &OpeningImportKinds()
{
    // Each kind's MinColumns equals its number of titles.
    static const QList<OpeningImportKind> kinds{
        {QStringLiteral("TfrmF_StartImport"),
         QStringLiteral("期初余额导入"),
         {QStringLiteral("卡号"), QStringLiteral("期初余额")},
         2,
         OpeningKind::Amount},
        {QStringLiteral("TfrmF_StartImport_JC"),
         QStringLiteral("期初计次余额导入"),
         {QStringLiteral("卡号"), QStringLiteral("计次商品"), QStringLiteral("期初次数")},
         3,
         OpeningKind::Count},
        {QStringLiteral("TfrmF_StartImport_JF"),
         QStringLiteral("期初积分导入"),
         {QStringLiteral("卡号"), QStringLiteral("期初积分")},
         2,
         OpeningKind::Points},
    };
    return kinds;
}

const OpeningImportKind *OpeningImportOf(const QString &formClass)
{
    for (const OpeningImportKind &kind : OpeningImportKinds())
        if (kind.FormClass == formClass)
            return &kind;
    return nullptr;
}

QString OpeningRowKey(const QString &memberId, const QString &goodsId)
{
    // The tab keeps member and goods apart in the key, and both IDs are case-folded like the
    // lookups.
    return CaseKey(memberId) + QLatin1Char('\t') + CaseKey(goodsId);
}

OpeningLookups DatabaseLookups(DBPkg *data)
{
    OpeningLookups lookups;
    lookups.Members = [data](const QStringList &codes) {
        // The select ends with the key column, so QueryByKeys can append " in (...)".
        return IdsOfKeys(data, QStringLiteral("select ID, CODE from VIW_T_L_CLIENT_SEL where CODE"),
                         QStringLiteral("CODE"), codes);
    };
    lookups.CountGoods = [data](const QStringList &names) {
        return IdsOfKeys(data, QStringLiteral("select ID, NAME from T_L_GOODS_JC where NAME"), QStringLiteral("NAME"),
                         names);
    };
    return lookups;
}

std::optional<Currency> OpeningAmountOf(const QString &text)
{
    Currency amount;
    if (!Currency::Parse(text.trimmed(), amount))
        return std::nullopt;
    // Passing the amount through fen leaves it in whole fen, with ToFen deciding the rounding.
    return Currency::FromFen(amount.ToFen());
}

std::optional<qlonglong> OpeningWholeOf(const QString &text)
{
    Currency value;
    // For example, "3.0" passes and gives 3, while "3.5" leaves a remainder of units and gives
    // null.
    if (!Currency::Parse(text.trimmed(), value) || value.Units() % Currency::UnitsPerWhole != 0)
        return std::nullopt;
    return value.Units() / Currency::UnitsPerWhole;
}

OpeningImportRun BuildOpeningImport(const OpeningImportKind &kind, const WorkbookSheet &sheet,
                                    const OpeningLookups &lookups, const std::function<void()> &betweenRows)
{
    OpeningImportRun run;
    // A refused sheet returns with no rows read and no failures.
    run.Refusal = RefusalOf(kind, sheet);
    if (!run.Refusal.isEmpty())
        return run;
    const std::vector<FileRow> rows = ReadRows(kind, sheet, betweenRows, run.Failures);
    const std::optional<std::vector<Opening>> openings = Openings(kind, rows, lookups);
    if (!openings) {
        // Failures already collected stay in the run even though nothing is to be written.
        run.ReadFailed = true;
        return run;
    }
    run.Batch = OpeningStatements(kind.Kind, *openings);
    run.Openings = int(openings->size());
    return run;
}
