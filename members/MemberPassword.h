#pragma once
#include <QString>

// Member passwords are stored only as the hash the member check compares
// with (letter case folded, trailing blanks dropped, as PRO_CHECKCLIENTPASS
// does); the clear text never goes into Param, a result or a log.

// The update that stores the hash of the new password for the member.
QString ResetPasswordSql(const QString &clientId, const QString &password);
// Stores it; true only when the member's row was updated. A failed call
// leaves its reason in error.
bool ResetClientPassword(const QString &clientId, const QString &password, QString &error);
// The member's password checked by the database; false when the check
// cannot run.
bool MemberPasswordMatches(const QString &clientId, const QString &password);
