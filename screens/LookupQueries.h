#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The queries of the lookup dialogs as functions of the module row, the
// find values, the operator and the shops. Names are pasted into SQL only
// when the catalogue knows them; values are always quoted.

// What a lookup reads of the module dictionary and the catalogue.
struct LookupSource {
    QString module;   // the module (its own table)
    QString view;   // FINDVIEW when not blank, else the module
    QStringList viewColumns;   // the catalogue's columns of the view; empty: no such table or view
    QString orderBy;   // ORDERBY as stored, with or without "order by"
    QString property;   // the module row's PROPERTY
    bool hasPropertyColumn = false;
    bool goodsHasShopPri = false;   // the column dictionary of T_L_GOODS has SHOPPRI
};

// The operator the rows are restricted for.
struct LookupOperator {
    bool isAdmin = false;
    QString userId;
    QString shopPri;   // AppInfo ShopPri, "('a','b')"; blank: no restriction
    bool notFilter = false;   // Param NotFilter 1: every shop
};

// One filled find control: a text matched by part, a picked key or a date.
struct FindValue {
    enum class Kind { Text, Key, Date };
    QString column;
    Kind kind = Kind::Text;
    QString text;   // the text, the key, or the date "yyyy-mm-dd"
};

// " and (ISNULL(SHOPPRI,0)=0 OR ...)" for the goods of a non-administrator
// whose goods dictionary has SHOPPRI; empty otherwise.
QString GoodsShopClause(const LookupSource &source, const LookupOperator &op);
// " and CREATEUSER='<user>'" when the module keeps rows per creator.
QString OwnerClause(const LookupSource &source, const LookupOperator &op);
// " and [T_L_SHOP_ID] in ('a','b')" (on ID for T_L_SHOP) unless NotFilter,
// no shop list or the view has no such column.
QString ShopClause(const LookupSource &source, const LookupOperator &op);
// The condition of one find value on a column of the view; empty for a
// blank value, a column the view lacks or a date that is no date. "%"
// and "_" in a text match literally.
QString FindCondition(const FindValue &value, const QStringList &viewColumns);

// True when a shop list is a parenthesised list of quoted literals.
bool IsShopList(const QString &shops);

// The query of the single pick, or with `selection` of the multiple pick
// ("select 0 AS SEL,*", with the same clauses). Null when the view is not
// in the catalogue or the shop list is malformed; the reason is then in
// `reason`. A sort the view cannot take is left out (and logged).
std::optional<QString> ListLookupQuery(const LookupSource &source, const LookupOperator &op,
                                       const QList<FindValue> &finds, bool selection, QString &reason);
// The tree pick's query on the module's own table ("select * from m order by ...").
std::optional<QString> TreeLookupQuery(const LookupSource &source, QString &reason);

// AddSQL as the caller gave it: empty or "0" (after trimming) is none.
bool HasAddSql(const QString &addSql);

// The multiple pick's names joined by ",", cut to 30 characters + "……".
QString JoinedSelName(const QStringList &names);

// Where a lookup dialog goes below the asking control: above it (by its
// height + 20) when it would reach the task bar, pushed left at the right
// edge, never left of 0.
QPoint PlaceLookupDialog(const QSize &dialog, int selTop, int selLeft, const QSize &screen, int taskbarHeight);

// A lookup grid's shown column (its style key) and width.
struct ShownWidth {
    QString column;
    int width = 0;
};
// The style updates of a lookup's saved layout: each shown column that has
// a style row gets its width, and the shown columns share out their own
// SEQ values in shown order; nothing else changes. Empty when no shown
// column has a row. `seqs` is keyed by COL upper-cased.
QString LookupStyleBatch(const QString &module, const QList<ShownWidth> &shown, const QHash<QString, int> &seqs);
