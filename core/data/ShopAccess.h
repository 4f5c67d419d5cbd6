#pragma once
#include <QString>

class DBPkg;

// The shops the logged-in operator may see, as an SQL list "('a','b')" for
// AppInfo ShopPri. Empty (no restriction) for the administrator "-1" and
// when the database has no FUN_GETSHOPPRI; "('')" (no shop) when the
// operator may see none or the query fails, which is logged.
QString GetShopPri();

// Filters an open data set that has the column to the rows of the shops in
// AppInfo ShopPri; does nothing when ShopPri is blank.
void ApplyShopFilter(DBPkg *data, const QString &field);
