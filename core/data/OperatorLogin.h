#pragma once
#include <QString>

// Operator passwords are kept in T_L_EMPLOY.PASSWORD as salted hashes made by
// the engine's PWDENCRYPT and checked by its PWDCOMPARE. The shop database
// used to compare them case-insensitively and without trailing blanks, so
// both hash and check work on the same folded text; these two helpers are
// the only places that build password SQL.

// The SQL condition that PASSWORD matches the typed password; an empty
// stored password (NULL or '') matches only an empty typed one.
QString PasswordMatchesSql(const QString &typedPassword);
// The SQL expression of a new stored hash of the password.
QString PasswordHashSql(const QString &newPassword);
// The password as the stored hashes take it: upper-cased, trailing blanks cut
// (what the old case-insensitive, trailing-blank-insensitive comparison saw).
QString FoldedPassword(const QString &password);

// Whether a new operator password may be stored: the logins refuse every
// password that IsSafeSqlInput refuses, so such a password would lock the
// operator out; "'", "--", "==", ">" and "<" are refused as well.
bool IsStorablePassword(const QString &password);

// The query of a working (not stopped) operator with that code and password.
QString OperatorLoginSql(const QString &code, const QString &password);

// Copies the operator row that WorkDB holds into AppInfo (UserID, CODE,
// UserName, T_L_SHOP_ID, T_L_SHOP_NAME); the shop name is empty when the
// shop is not found. No password is kept.
void SetLoggedInOperator(const QString &typedCode);

// Copies UPDATEURL and UPDATEFILE of the first T_L_DBINFO row into AppInfo;
// a failed query or no row leaves them as they are.
void LoadUpdateSource();
