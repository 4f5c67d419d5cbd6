/*
 * Builds the SQL the commission item pickers run and keeps the goods picker's basket. Each
 * candidate query starts from "where 1=1", so every optional filter can be appended as an " and
 * ..." clause, and a blank box adds nothing. GoodsBasket keeps its rows in a list for order and
 * their IDs in a set for duplicate checks; Add, RemoveAt and Clear change both together. The row
 * helpers turn a move request (all rows, N rows from the cursor, a typed count) into the 0-based
 * row lists that AddCandidates reads.
 */
#include "commission/CommissionPickers.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/GoodsVisibility.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "screens/ListQuery.h"

namespace {

// " and COLUMN like '%text%' escape '\'", nothing for a blank box.
QString ContainsClause(const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    // With escape '\', a backslash in the quoted pattern makes the next character match as itself.
    return QStringLiteral(" and ") + column + QStringLiteral(" like ") + QuotedStr(ContainsPattern(text))
           + QStringLiteral(" escape '\\'");
}

QString NameClause(const QString &name)
{
    if (name.trimmed().isEmpty())
        return {};
    // One quoted pattern serves both tests, so a row matches when either NAME or
    // dbo.FUN_F_GETHZPY(NAME) contains the text.
    const QString pattern = QuotedStr(ContainsPattern(name)) + QStringLiteral(" escape '\\'");
    return QStringLiteral(" and ((NAME like ") + pattern + QStringLiteral(") or (dbo.FUN_F_GETHZPY(NAME) like ")
           + pattern + QStringLiteral("))");
}

QString ModuleOrderBy(const QString &module)
{
    // Empty when the module cannot be located or ModDictDB's data set has no ORDERBY field.
    if (!LocateModule(module))
        return {};
    DataSet *row = ModDictDB->GetDS();
    return row->FindField(QStringLiteral("ORDERBY")) < 0 ? QString()
                                                         : row->FieldByName(QStringLiteral("ORDERBY")).AsString();
}

}   // namespace

QString GoodsCandidateSql(const GoodsCandidateFilter &filter)
{
    QString sql = QStringLiteral("SELECT [ID],CODE,[NAME],GUIGE,UNIT,T_L_GOODSTYPE_ID from T_L_GOODS where 1=1 ");
    // With no ticked types the type filter is left out, so every type is listed.
    if (!filter.typeIds.isEmpty())
        sql += QStringLiteral(" and T_L_GOODSTYPE_ID in (") + QuotedList(filter.typeIds) + QLatin1Char(')');
    sql += ContainsClause(QStringLiteral("CODE"), filter.code) + NameClause(filter.name)
           + ContainsClause(QStringLiteral("GUIGE"), filter.guige);
    // The shop visibility clause is appended only when the caller set the switch flag.
    if (filter.goodsHaveShopSwitch)
        sql += GoodsVisibleInShop(filter.shopId);
    return sql;
}

bool GoodsHaveShopSwitch()
{
    DBPkg *columns = GetColumnDict(QStringLiteral("T_L_GOODS"));
    if (!columns || !columns->GetDS()->Active())
        return false;
    DataSet *rows = columns->GetDS();
    const int col = rows->FindField(QStringLiteral("COL"));
    // When the dictionary has no COL field, the col >= 0 test ends the loop at once and the result
    // is false; names compare case-insensitively.
    for (int row = 0; col >= 0 && row < rows->RecordCount(); ++row)
        if (rows->ValueAt(row, col).toString().compare(QLatin1String("SHOPPRI"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString GoodsTypeTreeSql()
{
    const QString module = QStringLiteral("T_L_GOODSTYPE");
    const ListQuery query = MakeTreeQuery(module, CatalogueColumns(module), ModuleOrderBy(module));
    // A query that is not Ok yields an empty string, which MakeTree treats as a read failure.
    return query.Ok() ? query.sql : QString();
}

QString ItemPickerSql(const QString &table, const QString &code, const QString &name)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where 1=1")
           + ContainsClause(QStringLiteral("CODE"), code) + ContainsClause(QStringLiteral("NAME"), name);
}

bool GoodsBasket::Add(const BasketRow &row)
{
    // A duplicate ID is refused before either container changes, so ids_ and rows_ always hold the
    // same IDs.
    if (ids_.contains(row.id))
        return false;
    ids_.insert(row.id);
    rows_ << row;
    return true;
}

int GoodsBasket::AddCandidates(DataSet &candidates, const QList<int> &rows)
{
    if (!candidates.Active())
        return 0;
    // Field positions are looked up once; a missing field reads as an empty string in every row.
    const int id = candidates.FindField(QStringLiteral("ID"));
    const int code = candidates.FindField(QStringLiteral("CODE"));
    const int name = candidates.FindField(QStringLiteral("NAME"));
    const int guige = candidates.FindField(QStringLiteral("GUIGE"));
    const int unit = candidates.FindField(QStringLiteral("UNIT"));
    int added = 0;
    for (int row : rows) {
        // Out-of-range row numbers are skipped. Example: rows {0, 5, 0} on a 3-record set skip 5
        // and refuse the second 0 as a duplicate, so at most 1 is added.
        if (row < 0 || row >= candidates.RecordCount())
            continue;
        const auto text = [&](int field) { return field < 0 ? QString() : candidates.ValueAt(row, field).toString(); };
        added += Add({text(id), text(code), text(name), text(guige), text(unit)}) ? 1 : 0;
    }
    return added;
}

void GoodsBasket::RemoveAt(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    // The ID leaves the set too, so the same goods item can be added again later; an index outside
    // the list does nothing.
    ids_.remove(rows_[index].id);
    rows_.removeAt(index);
}

void GoodsBasket::Clear()
{
    rows_.clear();
    ids_.clear();
}

QStringList GoodsBasket::Ids() const
{
    QStringList ids;
    ids.reserve(rows_.size());
    for (const BasketRow &row : rows_)
        ids << row.id;
    return ids;
}

FieldDefs GoodsBasket::Fields()
{
    // The field order here must match the order in which Records pushes the values, with ID last.
    return {{QStringLiteral("CODE"), FieldType::String, 50},
            {QStringLiteral("NAME"), FieldType::String, 100},
            {QStringLiteral("GUIGE"), FieldType::String, 100},
            {QStringLiteral("UNIT"), FieldType::String, 20},
            {QStringLiteral("ID"), FieldType::String, 50}};
}

std::vector<Record> GoodsBasket::Records() const
{
    std::vector<Record> records;
    records.reserve(size_t(rows_.size()));
    for (const BasketRow &row : rows_)
        records.push_back({row.code, row.name, row.guige, row.unit, row.id});
    return records;
}

QList<int> CountedRows(int current, int count, int rowCount)
{
    QList<int> rows;
    // A negative current row starts at 0. Example: current 3, count 4, rowCount 5 gives {3, 4}; a
    // count of 0 or less gives an empty list.
    for (int row = qMax(current, 0); row < rowCount && rows.size() < count; ++row)
        rows << row;
    return rows;
}

int MoveCount(const QString &text)
{
    bool isNumber = false;
    // Spaces are trimmed first: " 7 " gives 7, "abc" gives 0, and "-3" gives -3, which CountedRows
    // turns into no rows.
    const int count = text.trimmed().toInt(&isNumber);
    return isNumber ? count : 0;
}

QList<int> AllRows(int rowCount)
{
    QList<int> rows;
    rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row)
        rows << row;
    return rows;
}
