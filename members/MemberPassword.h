#pragma once
#include <QString>

// Member passwords are stored only as the hash the member check compares
// with (letter case folded, trailing blanks dropped, as PRO_CHECKCLIENTPASS
// does); the clear text never goes into Param, a result or a log.

// The update that sets the member's new password, folded: the database
// stores its hash in place of any text that differs from the stored one.
QString ResetPasswordSql(const QString &clientId, const QString &password);
// Stores it; true only when the member's row was updated. A failed call
// leaves its reason in error.
bool ResetClientPassword(const QString &clientId, const QString &password, QString &error);
