#pragma once
#include <QString>

class DBPkg;

// The member row the forms show and read: VIW_T_L_CLIENT by ID.

// Loads the row; a failed query leaves no row (never the one before) and
// gives the reason.
bool LoadMemberRow(DBPkg &member, const QString &memberId, QString &error);
bool HasMemberRow(DBPkg &member);
// A column of the loaded row; empty without a row or such a column.
QString MemberColumn(DBPkg &member, const QString &column);
