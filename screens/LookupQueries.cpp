/*
 * Builds the lookup dialogs' queries, their place on the screen, the joined names of a multiple
 * pick and the updates of a saved column layout. ListLookupQuery refuses a view the catalogue does
 * not know or a malformed shop list, then joins the select, the conditions from ListConditions and
 * the checked sort. Each clause function returns an empty text when it does not apply, so
 * ListConditions concatenates them without tests.
 */
#include "screens/LookupQueries.h"

#include "core/data/Dictionary.h"
#include "core/data/GoodsVisibility.h"
#include "platform/base/SqlLiteral.h"
#include "screens/ListQuery.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kGoods = QStringLiteral("T_L_GOODS");

QString Bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// "where 1=1" and every clause; the select list and the sort around it.
QString ListConditions(const LookupSource &source, const LookupOperator &op, const QList<FindValue> &finds)
{
    QString sql = QStringLiteral(" where 1=1 ");
    for (const FindValue &find : finds)
        sql += FindCondition(find, source.viewColumns);
    // The clauses always come in this order: find values, goods shops, owner, shops.
    return sql + GoodsShopClause(source, op) + OwnerClause(source, op) + ShopClause(source, op);
}

}   // namespace

QString GoodsShopClause(const LookupSource &source, const LookupOperator &op)
{
    // The goods module is compared with case, and a malformed shop list adds no goods clause
    // rather than an error.
    if (source.module != kGoods || op.isAdmin || !source.goodsHasShopPri || !IsShopList(op.shopPri))
        return {};
    return GoodsVisibleInShops(ParseShopList(op.shopPri).value_or(QStringList()));
}

QString OwnerClause(const LookupSource &source, const LookupOperator &op)
{
    if (!source.hasPropertyColumn || op.isAdmin || !source.property.contains(QStringLiteral("CREATEUSER")))
        return {};
    return QStringLiteral(" and CREATEUSER=") + QuotedStr(op.userId);
}

QString ShopClause(const LookupSource &source, const LookupOperator &op)
{
    // T_L_SHOP is restricted on its own ID, every other view on its T_L_SHOP_ID, whichever the
    // view has.
    const QString column = source.module.compare(QStringLiteral("T_L_SHOP"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("ID")
                               : QStringLiteral("T_L_SHOP_ID");
    if (op.notFilter || op.shopPri.trimmed().isEmpty() || !HasColumn(source.viewColumns, column))
        return {};
    // The trimmed list, with its parentheses, is pasted as it stands; ListLookupQuery checks a
    // nonblank one with IsShopList before any clause is built.
    return QStringLiteral(" and ") + Bracketed(column) + QStringLiteral(" in") + op.shopPri.trimmed();
}

QString FindCondition(const FindValue &value, const QStringList &viewColumns)
{
    // The value is tested after trimming, but the text and key conditions use it untrimmed.
    if (value.text.trimmed().isEmpty() || !HasColumn(viewColumns, value.column))
        return {};
    const QString column = QStringLiteral(" and ") + Bracketed(value.column);
    switch (value.kind) {
    case FindValue::Kind::Text:
        return column + QStringLiteral(" like ") + QuotedStr(ContainsPattern(value.text))
               + QStringLiteral(" escape '\\'");
    case FindValue::Kind::Key:
        return column + QLatin1Char('=') + QuotedStr(value.text);
    case FindValue::Kind::Date: {
        // A date must parse as yyyy-MM-dd; the original text, not a reformatted date, is compared
        // for equality.
        const QDate date = QDate::fromString(value.text, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? column + QLatin1Char('=') + QuotedStr(value.text) : QString();
    }
    }
    return {};
}

bool IsShopList(const QString &shops)
{
    // Whitespace is allowed around each literal and comma, and at least one literal is needed, so
    // "()" is no list.
    static const QRegularExpression list(QStringLiteral(R"(^\(\s*'(?:[^']|'')*'\s*(?:,\s*'(?:[^']|'')*'\s*)*\)$)"));
    return list.match(shops.trimmed()).hasMatch();
}

std::optional<QString> ListLookupQuery(const LookupSource &source, const LookupOperator &op,
                                       const QList<FindValue> &finds, bool selection, QString &reason)
{
    if (source.viewColumns.isEmpty()) {
        reason = QStringLiteral("查询对象不存在：") + source.view;
        return std::nullopt;
    }
    if (!op.shopPri.trimmed().isEmpty() && !IsShopList(op.shopPri)) {
        reason = QStringLiteral("门店列表无效：") + op.shopPri;
        return std::nullopt;
    }
    // The multiple pick gets an extra SEL column of 0 before every view column.
    const QString select = selection ? QStringLiteral("select 0 AS SEL,* from ") : QStringLiteral("select * from ");
    // A sort that CheckedOrderClause rejects leaves the query unsorted rather than failing it.
    const QString order = CheckedOrderClause(source.module, source.orderBy, source.viewColumns).value_or(QString());
    return select + source.view + ListConditions(source, op, finds) + order;
}

std::optional<QString> TreeLookupQuery(const LookupSource &source, QString &reason)
{
    if (source.viewColumns.isEmpty()) {
        reason = QStringLiteral("查询对象不存在：") + source.module;
        return std::nullopt;
    }
    const QString order = CheckedOrderClause(source.module, source.orderBy, source.viewColumns).value_or(QString());
    // The tree always reads the module's own table, never FINDVIEW, so the refusal names the
    // module.
    return QStringLiteral("select * from ") + source.module + order;
}

bool HasAddSql(const QString &addSql)
{
    const QString text = addSql.trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
}

QString JoinedSelName(const QStringList &names)
{
    const QString joined = names.join(QLatin1Char(','));
    // Only a join longer than 30 characters is cut; one of 35 keeps its first 30 and gains "……".
    return joined.size() > 30 ? joined.left(30) + QStringLiteral("……") : joined;
}

QPoint PlaceLookupDialog(const QSize &dialog, int selTop, int selLeft, const QSize &screen, int taskbarHeight)
{
    // With screen height 768, dialog 300, selTop 500 and taskbar 40, 840 exceeds 768, so the
    // dialog opens at 180, above the control.
    const int top = screen.height() < dialog.height() + selTop + taskbarHeight ? selTop - dialog.height() - 20 : selTop;
    int left = selLeft;
    // The right edge is tested first; a dialog wider than the screen gets a negative left there.
    if (screen.width() < dialog.width() + selLeft)
        left = screen.width() - dialog.width();
    else if (selLeft < 0)
        left = 0;
    return {left, top};
}

QString LookupStyleBatch(const QString &module, const QList<ShownWidth> &shown, const QHash<QString, int> &seqs)
{
    QList<ShownWidth> kept;
    QList<int> order;
    for (const ShownWidth &column : shown)
        if (seqs.contains(column.column.toUpper())) {
            kept.append(column);
            order.append(seqs.value(column.column.toUpper()));
        }
    // The kept SEQ values are sorted and handed out in shown order, so shown B (SEQ 5) then A (SEQ
    // 2) gives B 2 and A 5, and the set of SEQs stays the same.
    std::sort(order.begin(), order.end());
    QString batch;
    for (int i = 0; i < kept.size(); ++i)
        batch += QStringLiteral(" update T_L_STYLE set WIDTH=") + QString::number(kept[i].width)
                 + QStringLiteral(",SEQ=") + QString::number(order[i]) + QStringLiteral(" where MOD=")
                 + QuotedStr(module) + QStringLiteral(" and COL=") + QuotedStr(kept[i].column);
    return batch;
}
