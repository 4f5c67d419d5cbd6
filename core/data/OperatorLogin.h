#pragma once
#include "platform/sqlengine/PasswordHash.h"

#include <QString>

// Operator passwords are kept in T_L_EMPLOY.PASSWORD as salted hashes made by
// the engine's PWDENCRYPT, of the folded text (FoldedPassword: letter case
// and trailing blanks aside). Sessions of the application server read them
// as NULL: the database compares them (PRO_CHECKEMPLOYPASS, PRO_SETPASSWORD).

// The SQL expression of a new stored hash of the password.
QString PasswordHashSql(const QString &newPassword);

// Whether a new operator password may be stored: the logins refuse every
// password that IsSafeSqlInput refuses, so such a password would lock the
// operator out; "'", "--", "==", ">" and "<" are refused as well.
bool IsStorablePassword(const QString &password);

// The database's check of a typed password: one row, MATCHED 1 when it is
// the password of the working operator of the code (of the ID). An empty
// password and an operator without one never match.
QString OperatorCodeCheckSql(const QString &code, const QString &typedPassword);
QString OperatorIdCheckSql(const QString &employId, const QString &typedPassword);
// Whether WorkDB holds a check's answer that the password matched.
bool CheckAnswerMatched();
// The refusal of the check's answer WorkDB holds: empty unless the database
// refused the check unchecked (too many failed checks), which is never a
// wrong password.
QString CheckAnswerRefusal();

// A member's typed password checked by the database (PRO_CHECKCLIENTPASS:
// letter case and trailing blanks aside; an empty stored password matches
// only an empty entry): matched, or refused unchecked with the refusal to
// show in place of the wrong password's text. Neither when the check cannot
// run.
struct PasswordVerdict {
    bool matched = false;
    QString refusal;

    // What an unmatched check shows: the refusal, or the wrong password's text.
    QString Text(const QString &wrongPassword) const { return refusal.isEmpty() ? wrongPassword : refusal; }
};
PasswordVerdict MemberPasswordVerdict(const QString &clientId, const QString &password);

// The working (not stopped) operator of the code, his whole row.
QString WorkingOperatorQuery(const QString &code);

// Copies the operator row that WorkDB holds into AppInfo (UserID, CODE,
// UserName, T_L_SHOP_ID, T_L_SHOP_NAME); the shop name is empty when the
// shop is not found. No password is kept.
void SetLoggedInOperator(const QString &typedCode);

// Copies UPDATEURL and UPDATEFILE of the first T_L_DBINFO row into AppInfo;
// a failed query or no row leaves them as they are.
void LoadUpdateSource();
