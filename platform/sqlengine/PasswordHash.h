#pragma once
#include <QString>

// Operator and member passwords are kept as salted PBKDF2-HMAC-SHA256
// hashes in the text form "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (salt and hash in Base64). The SQL functions PWDENCRYPT and PWDCOMPARE
// offer the same two routines inside statements.

// A new hash of the password with a fresh random salt.
QString MakePasswordHash(const QString &password);

// Whether the password matches the stored hash. A stored value that is not
// such a hash (empty, NULL, clear text), or that asks more iterations than
// MakePasswordHash uses, never matches.
bool CheckPassword(const QString &password, const QString &storedHash);

// A password as the stored hashes take it: upper-cased, trailing blanks cut
// (what the old case-insensitive, trailing-blank-insensitive comparison saw).
QString FoldedPassword(const QString &password);
