#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The SQL of the operator dialogs and privilege editors, built apart from
// their forms. Every value is quoted.

// The shops an operator is granted besides his own, and every shop but his own.
QString GrantedShopsQuery(const QString &employId);
QString OtherShopsQuery(const QString &employId);
// Rights and passwords are written by the database's procedures alone (the
// application server refuses statements that write them).

// Replaces the operator's granted shops by shopIds.
QString GrantShopsSql(const QString &employId, const QStringList &shopIds);

// Stores the new password; with the typed old one when an operator changes
// his own (the procedure then checks it), without for another's.
QString PasswordChangeSql(const QString &employId, const QString &newPassword,
                          const std::optional<QString> &oldPassword = std::nullopt);

// The privilege catalogue in tree order, SEL 1 where the user holds the code.
QString PrivilegeTreeQuery(const QString &userId);
// Grants the codes of `granted` and takes those of `revoked`.
QString SavePrivilegesSql(const QString &userId, const QStringList &granted, const QStringList &revoked);

// The cloud login's row in the directory's log, sent through the account's session.
QString CloudLoginLogSql(const QString &ip, const QString &computerName, const QString &dbType, const QString &account);
