#pragma once
#include "database/kit/Signature.h"
#include "platform/base/ErrorKind.h"

#include <QString>
#include <QStringList>

// The merchant keys stay sealed in the database: the engine makes and signs
// each request from its journal row and checks the answers' signs, and never
// signs a text of ours. GUI thread (WorkDB).

// The engine's call that makes a step's request from the journal row: a
// payment and a query by payRoutine, a refund by refundRoutine (the steps in
// the clients' order).
enum class RequestStep { Pay, Query, Refund };
QString RequestCall(const Procedure::Signature &payRoutine, const Procedure::Signature &refundRoutine, RequestStep step,
                    const QString &journalId, const QString &userKey, const QString &clientIp = {});
// The "name=value" lines of the request a routine call (PRO_PAYREQUEST_*,
// PRO_REFUNDREQUEST_*) makes, in sending order with the sign last; false
// with the reason in errorText.
bool EngineRequestLines(const QString &call, QStringList &lines, QString &errorText);
// Whether sign is the shop's WeChat Pay sign of text; false also when it
// cannot be checked.
bool PaySignMatches(const QString &text, const QString &sign);

// A database error as the operator reads it: a routine's refusal without the
// engine's SQL state prefix, any other error as it is.
QString EngineRefusal(const QString &error, ErrorKind kind);
