#pragma once
#include <QString>
#include <QVariant>

#include <functional>

// What a row check's condition (SqlConnection::RowCheck) asks of the session
// whose statement runs on this thread, as engine_session(what, argument);
// null when unset. The server sets it for each request, from the request's
// operator and privileges.
using SessionAnswer = std::function<QVariant(const QString &what, const QString &argument)>;
void SetThreadSessionAnswer(SessionAnswer answer);
QVariant AskThreadSession(const QString &what, const QString &argument);
