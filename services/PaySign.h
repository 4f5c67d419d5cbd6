#pragma once
#include "platform/base/ErrorKind.h"

#include <QString>

// Signing with a merchant key kept sealed in the database: the engine signs
// (FUN_PAYSIGN) and hands no key out. GUI thread (WorkDB).
//   option "APPKey": the RSA-SHA1 signature text; "WXSecret", "WXSecretS":
//   the MD5 sign. False with the reason in errorText when the key is
//   missing, cannot be opened or the call fails.
bool SignWithOption(const QString &option, const QString &text, QString &signature, QString &errorText);
bool SignWithAppKey(const QString &text, QString &signature, QString &errorText);

// A database error as the operator reads it: a routine's refusal without the
// engine's SQL state prefix, any other error as it is.
QString EngineRefusal(const QString &error, ErrorKind kind);
