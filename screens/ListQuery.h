#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One filled find control of a list: its find row's COL and the value.
struct ListFindValue {
    enum Kind { Text, Lookup, Date, DateFrom, DateTo };
    QString column;
    Kind kind = Text;
    QString text;   // the typed text, or the ID chosen in a lookup
    QDate date;
};

// Everything a list's query is made of: the module row, the catalogue's
// columns of what it lists, the find values, the ticked tree nodes and the
// operator.
struct ListQuerySource {
    QString module;
    QString view;   // VIW, or the module when blank
    QStringList viewColumns;   // empty: no table or view of that name
    QString orderBy;
    QString property;
    bool dictionaryHasProperty = false;
    QString treeField;
    QStringList treeIds;   // the ticked nodes
    QList<ListFindValue> finds;
    QString userId;
    QString shopPri;   // AppInfo ShopPri: "('a','b')", blank for all shops
    bool goodsHaveShopPri = false;   // T_L_GOODS's column dictionary has SHOPPRI
};

// The query text, or the reason the module row cannot be listed.
struct ListQuery {
    QString sql;
    QString error;
    bool Ok() const { return error.isEmpty(); }
};

// The select of a list: the view (a plain name the catalogue knows), the
// tree clause, the find conditions (texts matched anywhere with "%" and "_"
// taken literally, an end date up to the end of its day), the owner clause
// of a "CREATEUSER" module, the operator's shops on T_L_SHOP_ID (when the
// view has it) and the goods' shop clause, and the parsed ORDERBY.
ListQuery MakeListQuery(const ListQuerySource &source);
// The error of a module without its dictionary row.
QString MissingModuleText(const QString &module);

// The tree of a list: "select * from" the tree module in its own ORDERBY.
ListQuery MakeTreeQuery(const QString &treeModule, const QStringList &treeColumns, const QString &orderBy);

// The shop IDs of a ShopPri list "('a','b')"; an empty list for a blank
// text, none when the text is no such list.
std::optional<QStringList> ParseShopList(const QString &shopPri);

// The texts of a LIKE pattern that finds the text anywhere, with the
// pattern characters of the text escaped by "\".
QString ContainsPattern(const QString &text);

// Whether the catalogue's columns hold the column (names compare without case).
bool HasColumn(const QStringList &columns, const QString &column);

// The quoted IDs joined by ",".
QString QuotedList(const QStringList &ids);

// One batch (one transaction) that deletes the rows of the module and,
// with a detail table, their detail rows by MID (operators: the call of
// PRO_DELETEEMPLOY); empty when a name is not plain.
QString DeleteRowsBatch(const QString &module, const QString &child, const QStringList &ids);

// The call that gives the operator the copied operator's privileges.
QString PastePrivilegesSql(const QString &userId, const QString &copiedUserId);
