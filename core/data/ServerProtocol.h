#pragma once
#include "platform/base/ErrorKind.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The exchange between the program and the application server: HTTP POST
// bodies made of fields, each a little-endian u32 byte count and the bytes.
//
//   /login             in: database, operator code, password[, cloud account]
//                      out: session token, operator ID
//   /logout            in: nothing   out: nothing; ends the token's session
//   /directory         GET: 200 when the server holds the cloud directory
//                      POST in: account, DBTYPE   out: result, data packet of
//                      the account's directory row (none when unknown)
//   /method/GetData_D  in: DBName, Cmdstr              out: result, Rcmdstr, OutDelta
//   /method/Execsql_D  in: DBName, Cmdstr              out: result, Rcmdstr
//   /method/SaveData_D in: DBName, InDelta, Tablename, KeyField   out: result, Rcmdstr
//
// Method calls carry the token as "Authorization: Bearer <token>" and a
// request id; a repeated id gets the stored answer. Status 200 carries the
// method's answer (its result text empty on success); any other status one
// field with the reason (401: no valid session or login refused; 429: login
// refused unchecked, too many failed attempts).
namespace ServerProtocol {

inline constexpr char kLoginPath[] = "/login";
inline constexpr char kLogoutPath[] = "/logout";
inline constexpr char kDirectoryPath[] = "/directory";
inline constexpr char kMethodPath[] = "/method/";
inline constexpr char kRequestIdHeader[] = "X-Request-Id";
inline constexpr char kContentType[] = "application/octet-stream";

// The server's refusals of a call the session's operator may not make, as
// the method's result text (after a procedure refusal's prefix), each with
// its code (RefusalOf).
inline const QString &kNoRight = RefusalText::NoRight;
// The reason of a 401 to a call whose session ended because its operator
// was stopped or deleted meanwhile (not a lost session: no new login helps).
inline const QString kOperatorGone = QStringLiteral("The session's operator is stopped or deleted");
// The reason of a 429 to a login refused unchecked: too many failed logins
// of that operator from the address are still answered.
inline const QString kTooManyAttempts = QStringLiteral("Login refused: too many failed attempts, try again later");
inline const QString &kOtherOperator = RefusalText::OtherOperator;
// The reason of a 401 to a login without a cloud account at a server that
// holds the cloud directory.
inline const QString kCloudAccountsOnly = QStringLiteral(
    "Login refused: this server serves cloud accounts only; log in with the account");

// What a form shows for a failed call: its own failure text, then on a line
// of its own the reason the call's error text gives staff (StaffText), when
// it gives one. A refusal's code and the engine's texts, which name tables and
// statements, are for the program and the error log only.
QString FailureText(const QString &failure, const QString &error);

// A call's result text as staff read it: a refusal's words by its code, a
// procedure's message without the SQL state prefix; empty for the engine's
// own failures, whose texts name tables and statements (the form's failure
// text then stands alone).
QString StaffText(const QString &resultText);

QByteArray PackFields(const QList<QByteArray> &fields);
// False unless the body holds exactly `count` whole fields. A body moved in
// gives its last field without a copy.
bool UnpackFields(QByteArray body, qsizetype count, QList<QByteArray> &fields);

}
