#pragma once
#include "screens/ListQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

// The member list's queries and decisions: the find panel's query, the
// filter buttons and the advanced search, stop and restart, and the SMS
// numbers of the chosen rows. Filters and searches carry criteria texts
// (MemberCriteria), never SQL.

// Who lists: the shop of the operator (AppInfo T_L_SHOP_ID) and the shops
// he sees (AppInfo ShopPri, "('a','b')", blank for all).
struct MemberListOperator {
    QString shopId;
    QString shopPri;
    bool admin = false;
    bool hasShopPriFunction = false;   // the database has FUN_GETSHOPPRI
};

// The find panel's and the tree's query: the base list's query without the
// owner and goods clauses, restricted to the operator's own shop when he is
// not the administrator and the database cannot tell his shops.
ListQuery ClientListQuery(ListQuerySource source, const MemberListOperator &who);

// A filter button's query: the operator's own shop unless it is "-1", then
// the condition of the button's criteria.
ListQuery ClientFilterQuery(const QString &view, const QStringList &viewColumns, const MemberListOperator &who,
                            const QString &condition);

// The advanced search's query: no own-shop clause.
ListQuery ClientSearchQuery(const QString &view, const QStringList &viewColumns, const MemberListOperator &who,
                            const QString &condition);

// One button of the "过滤" menu: its caption and criteria text.
struct ClientFilterButton {
    QString name;
    QString criteria;
};

// The shared filters (rows of NAME, FILTERRSQL ordered by seq) or saved
// searches (NAME, QUERYSQL) that hold criteria; any other row makes no
// button and logs a line.
QList<ClientFilterButton> FilterButtons(const QList<QStringList> &rows);

QString ClientFiltersSql();

// Stop (ISSTOP 1) or restart (0) of one member.
QString SetClientStopSql(const QString &id, bool stop);
// Whether the member's row now has that state.
QString ClientStopStateSql(const QString &id);

// The SMS numbers of several selected rows: each 11-character mobile number
// followed by ",".
QString SmsMobileList(const QStringList &mobiles);
// Whether one row's mobile number can be sent to.
bool IsSmsMobile(const QString &mobile);
