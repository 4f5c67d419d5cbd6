#pragma once
#include <QString>

// The rows the program ships carry IDs that read as negative integers ("-1"
// the administrator, the walk-in member, the head shop). One test says which
// rows those are, in C++ and in the engine's SQL alike.

// Whether the ID reads as a negative integer (blanks around ignored, any
// number of digits): such a row is never deleted and its ID never changes.
bool IsSystemRowId(const QString &id);
// The same test as an SQL expression on a column or value (`expression` is
// SQL, not a literal).
QString SystemRowIdSql(const QString &expression);

// Any operator whose ID is a system row's holds every privilege.
inline bool HoldsEveryPrivilege(const QString &operatorId)
{
    return IsSystemRowId(operatorId);
}

// The shipped administrator, for the places that compare with his row itself.
inline const QString kShippedAdministratorId = QStringLiteral("-1");
inline bool IsShippedAdministrator(const QString &operatorId)
{
    return operatorId == kShippedAdministratorId;
}

// The walk-in customer's member row: a sale without a member is booked on it.
inline const QString kWalkInMemberId = QStringLiteral("-1");
// The head shop, whose operators see and work for every shop.
inline const QString kHeadShopId = QStringLiteral("-1");
