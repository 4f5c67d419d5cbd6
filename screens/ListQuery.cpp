/*
 * Builds the SQL of a module's list and tree, its deletion batch and the privilege-copy call as
 * plain text. MakeListQuery first asks ModuleRefusal and CheckedOrder and stops at the first
 * refusal, then appends the tree clause, each filled find condition, the owner clause and the shop
 * clauses, and ends with the checked sort. Table and column names are pasted only after
 * IsPlainName passes or HasColumn finds them among the catalogue's columns; values always go
 * through QuotedStr. A ListQuery with an empty error holds a usable query in sql.
 */
#include "screens/ListQuery.h"

#include "core/data/Dictionary.h"
#include "core/data/GoodsVisibility.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "screens/RecordChecks.h"

#include <QRegularExpression>

namespace {

QString QuotedDate(const QDate &date)
{
    return QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Every refusal is the fixed prefix, the dictionary field at fault and its value, so "VIW" with
// "V_X" ends in "VIW=V_X".
QString Refusal(const QString &what, const QString &value)
{
    return QStringLiteral("模块定义错误：") + what + QStringLiteral("=") + value;
}

// The checked sort of a table with the given columns; none when it does not
// parse or names another column.
std::optional<QString> CheckedOrder(const QString &orderBy, const QStringList &columns)
{
    // A sort that does not parse, or that names any column missing from the list (compared without
    // case), makes the whole ORDERBY unusable rather than being shortened.
    const auto order = ParseOrderBy(orderBy);
    if (!order)
        return std::nullopt;
    for (const SortColumn &column : *order)
        if (!HasColumn(columns, column.Column))
            return std::nullopt;
    return OrderByClause(*order);
}

QString FindCondition(const ListFindValue &find)
{
    // The column is pasted unescaped; MakeListQuery reaches this only after ModuleRefusal found
    // every filled find column in the view.
    const QString column = QLatin1Char('[') + find.column + QLatin1Char(']');
    switch (find.kind) {
    case ListFindValue::Text:
        // The escape clause names backslash, matching the escapes ContainsPattern adds, so a typed
        // "%" or "_" matches itself.
        return QStringLiteral(" and ") + column + QStringLiteral(" like ")
               + QuotedStr(ContainsPattern(find.text.trimmed())) + QStringLiteral(" escape '\\'");
    case ListFindValue::Lookup:
        return QStringLiteral(" and ") + column + QStringLiteral("=") + QuotedStr(find.text);
    case ListFindValue::Date:
        return QStringLiteral(" and ") + column + QStringLiteral("=") + QuotedDate(find.date);
    case ListFindValue::DateFrom:
        return QStringLiteral(" and ") + column + QStringLiteral(">=") + QuotedDate(find.date);
    case ListFindValue::DateTo:
        // The end date compares below the following day, so rows stamped at any time on the end
        // date itself still match.
        return QStringLiteral(" and ") + column + QStringLiteral("<") + QuotedDate(find.date.addDays(1));
    }
    // Reached only for a kind outside the enum; the empty text adds no condition.
    return {};
}

bool IsFilled(const ListFindValue &find)
{
    // A default-constructed QDate is invalid, so an untouched date control counts as unfilled and
    // adds no condition.
    if (find.kind == ListFindValue::Text || find.kind == ListFindValue::Lookup)
        return !find.text.trimmed().isEmpty();
    return find.date.isValid();
}

// The shop clauses of the operator's shops; an error when ShopPri is no list.
QString ShopClauses(const ListQuerySource &source, QString &error)
{
    const auto shops = ParseShopList(source.shopPri);
    // A ShopPri that is not a quoted list stops the query with an error instead of listing every
    // shop.
    if (!shops) {
        error = QStringLiteral("门店权限无效：") + source.shopPri;
        return {};
    }
    // A blank ShopPri parses to an empty list, meaning every shop, so no clause is added.
    if (shops->isEmpty())
        return {};
    const QString list = QuotedList(*shops);
    QString sql;
    if (HasColumn(source.viewColumns, QStringLiteral("T_L_SHOP_ID")))
        sql += QStringLiteral(" and T_L_SHOP_ID in (") + list + QStringLiteral(") ");
    // The module is compared with case here, unlike the operator module in DeleteRowsBatch.
    if (source.module == QLatin1String("T_L_GOODS") && !IsShippedAdministrator(source.userId)
        && source.goodsHaveShopPri)
        sql += GoodsVisibleInShops(*shops);
    return sql;
}

// The first reason the module row cannot be listed, or empty.
QString ModuleRefusal(const ListQuerySource &source)
{
    // The checks run view, tree field, find columns, and the first failure is the only one
    // reported; the tree field is checked only when nodes are ticked and a find column only when
    // its value is filled.
    if (!IsPlainName(source.view) || source.viewColumns.isEmpty())
        return Refusal(QStringLiteral("VIW"), source.view);
    if (!source.treeIds.isEmpty() && !HasColumn(source.viewColumns, source.treeField))
        return Refusal(QStringLiteral("TREEMODFIELD"), source.treeField);
    for (const ListFindValue &find : source.finds)
        if (IsFilled(find) && !HasColumn(source.viewColumns, find.column))
            return Refusal(QStringLiteral("COL"), find.column);
    return {};
}

}   // namespace

QString MissingModuleText(const QString &module)
{
    return Refusal(QStringLiteral("MOD"), module);
}

ListQuery MakeListQuery(const ListQuerySource &source)
{
    ListQuery query;
    query.error = ModuleRefusal(source);
    const auto order = CheckedOrder(source.orderBy, source.viewColumns);
    // ORDERBY is reported only when the module row itself passed, so the earlier reason wins.
    if (query.error.isEmpty() && !order)
        query.error = Refusal(QStringLiteral("ORDERBY"), source.orderBy);
    if (!query.error.isEmpty())
        return query;
    // "where 1=1" lets every later clause start with " and" whether or not any came before it.
    QString sql = QStringLiteral("select * from [") + source.view + QStringLiteral("] where 1=1 ");
    if (!source.treeIds.isEmpty())
        sql += QStringLiteral(" and [") + source.treeField + QStringLiteral("] in (") + QuotedList(source.treeIds)
               + QStringLiteral(")");
    for (const ListFindValue &find : source.finds)
        if (IsFilled(find))
            sql += FindCondition(find);
    if (source.dictionaryHasProperty && !IsShippedAdministrator(source.userId)
        && source.property.contains(QLatin1String("CREATEUSER")))
        sql += QStringLiteral(" and CREATEUSER=") + QuotedStr(source.userId);
    // ShopClauses writes the error itself; on an error the query goes back with an empty sql.
    sql += ShopClauses(source, query.error);
    if (!query.error.isEmpty())
        return query;
    // The order is known to be present here, since a missing one set the error above.
    query.sql = sql + *order;
    return query;
}

ListQuery MakeTreeQuery(const QString &treeModule, const QStringList &treeColumns, const QString &orderBy)
{
    if (!IsPlainName(treeModule) || treeColumns.isEmpty())
        return {{}, Refusal(QStringLiteral("TREEMOD"), treeModule)};
    const auto order = CheckedOrder(orderBy, treeColumns);
    if (!order)
        return {{}, Refusal(QStringLiteral("ORDERBY"), orderBy)};
    return {QStringLiteral("select * from [") + treeModule + QLatin1Char(']') + *order, {}};
}

std::optional<QStringList> ParseShopList(const QString &shopPri)
{
    const QString text = shopPri.trimmed();
    if (text.isEmpty())
        return QStringList();
    // Accepts only a parenthesised, comma-separated list of at least one single-quoted literal,
    // quotes inside written doubled; "()" and bare words fail.
    static const QRegularExpression list(QStringLiteral("^\\(\\s*'(?:[^']|'')*'(?:\\s*,\\s*'(?:[^']|'')*')*\\s*\\)$"));
    if (!list.match(text).hasMatch())
        return std::nullopt;
    static const QRegularExpression literal(QStringLiteral("'((?:[^']|'')*)'"));
    QStringList ids;
    for (auto it = literal.globalMatch(text); it.hasNext();)
        ids << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return ids;
}

bool HasColumn(const QStringList &columns, const QString &column)
{
    return columns.contains(column, Qt::CaseInsensitive);
}

QString ContainsPattern(const QString &text)
{
    QString pattern;
    for (const QChar c : text) {
        // Backslash is escaped too, so "5%_off" becomes "%5\%\_off%" and a typed backslash stays
        // literal.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

QString QuotedList(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << QuotedStr(id);
    // An empty list gives an empty text; each caller here only calls it with at least one ID.
    return quoted.join(QLatin1Char(','));
}

QString DeleteRowsBatch(const QString &module, const QString &child, const QStringList &ids)
{
    const QString detail = child.trimmed();
    // Empty means nothing to run: a module or detail name that is not plain, or no IDs at all.
    if (!IsPlainName(module) || (!detail.isEmpty() && !IsPlainName(detail)) || ids.isEmpty())
        return {};
    // Operators are deleted by their procedure: no statement writes them through the server.
    if (module.compare(QLatin1String("T_L_EMPLOY"), Qt::CaseInsensitive) == 0 && detail.isEmpty())
        return QStringLiteral("exec PRO_DELETEEMPLOY ") + QuotedStr(ids.join(QLatin1Char(',')));
    const QString list = QuotedList(ids);
    QString sql = QStringLiteral("delete from [") + module + QStringLiteral("] where ID in (") + list
                  + QLatin1Char(')');
    // The detail rows go by MID in the same batch, with the same ID list as the master rows.
    if (!detail.isEmpty())
        sql += QStringLiteral(" delete from [") + detail + QStringLiteral("] where MID in (") + list + QLatin1Char(')');
    return sql;
}

QString PastePrivilegesSql(const QString &userId, const QString &copiedUserId)
{
    // The first argument receives the privileges, the second is the operator they are copied from.
    return QStringLiteral("exec PRO_COPYUSERPRI ") + QuotedStr(userId) + QLatin1Char(',') + QuotedStr(copiedUserId);
}
