#pragma once
#include <QString>
#include <QStringList>

// The SQL of the operator dialogs and privilege editors, built apart from
// their forms. Every value is quoted.

// The shops an operator is granted besides his own, and every shop but his own.
QString GrantedShopsQuery(const QString &employId);
QString OtherShopsQuery(const QString &employId);
// Replaces the operator's granted shops by shopIds, in one batch.
QString GrantShopsBatch(const QString &employId, const QStringList &shopIds);

// The IDs among employeeIds whose stored password matches the typed one.
QString PasswordOwnersQuery(const QStringList &employeeIds, const QString &typedPassword);
QString PasswordChangeSql(const QString &employId, const QString &newPassword);

// The privilege catalogue in tree order, SEL 1 where the user holds the code.
QString PrivilegeTreeQuery(const QString &userId);
QString GrantPrivilegeSql(const QString &recordId, const QString &userId, const QString &privilege);
QString RevokePrivilegeSql(const QString &userId, const QString &privilege);

// The cloud login's row in the directory's log, sent through the account's session.
QString CloudLoginLogSql(const QString &ip, const QString &computerName, const QString &dbType,
                         const QString &account);
