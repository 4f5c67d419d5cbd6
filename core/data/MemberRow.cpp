/*
 * Loads one member's view row into a caller's DBPkg and reads columns from it; HasMemberRow guards
 * every read.
 */
#include "core/data/MemberRow.h"

#include "core/data/DBPkg.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

bool LoadMemberRow(DBPkg &member, const QString &memberId, QString &error)
{
    if (member.DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(memberId), error))
        return true;
    // Closing the dataset after a failure makes HasMemberRow false rather than leaving the
    // previous member's row readable.
    member.GetDS()->Close();
    return false;
}

bool HasMemberRow(DBPkg &member)
{
    const DataSet *rows = member.GetDS();
    return rows->Active() && !rows->IsEmpty();
}

QString MemberColumn(DBPkg &member, const QString &column)
{
    DataSet *rows = member.GetDS();
    const int field = rows->FindField(column);
    // FindField is negative for an unknown column, and that reads as empty just like a missing
    // row.
    return HasMemberRow(member) && field >= 0 ? rows->FieldAt(field).AsString() : QString();
}
