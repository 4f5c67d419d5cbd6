#pragma once
#include <QString>

// The operators' saved member searches in T_L_SUPERFIND; QUERYSQL holds the
// criteria text of MemberCriteria.

// The saved searches of one operator.
QString SavedSearchesSql(const QString &userId);
QString InsertSavedSearchSql(const QString &id, const QString &name, const QString &criteriaText,
                             const QString &userId);
QString DeleteSavedSearchSql(const QString &id);
