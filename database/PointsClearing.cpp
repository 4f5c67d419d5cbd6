#include "database/PointsClearing.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <cmath>
#include <optional>

namespace {

const QString kClearType = QStringLiteral("积分清零");

// The member's stored points; none when there is no such member.
std::optional<double> StoredPoints(SqlConnection &db, const QString &member)
{
    const ResultSet rows = db.query(QStringLiteral("select isnull(JF,0) from T_L_CLIENT where ID=:id"),
                                    {{QStringLiteral("id"), member}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return rows.rows.first().value(0).toDouble();
}

// Whether the ledger already holds the ID: then the call was made before.
bool AlreadySaved(RoutineCall &call, const QString &id, const QString &member, double newPoints, double stored)
{
    const ResultSet saved = call.connection().query(QStringLiteral("select T_L_CLIENT_ID from T_L_JF where ID=:id"),
                                                    {{QStringLiteral("id"), id}});
    if (saved.rows.isEmpty())
        return false;
    if (saved.rows.first().value(0).toString() != member || stored != newPoints)
        call.refuse(PointsClearingText::IdTaken);
    return true;
}

void SaveClearJF(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString id = call.text(QStringLiteral("@ID"));
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    bool number = false;
    const double newPoints = call.arg(QStringLiteral("@NEWJF")).toString().toDouble(&number);
    if (!number || !std::isfinite(newPoints) || newPoints < 0)
        call.refuse(PointsClearingText::BelowZero);
    const std::optional<double> stored = StoredPoints(db, member);
    if (!stored)
        call.refuse(PointsClearingText::UnknownMember);
    if (AlreadySaved(call, id, member, newPoints, *stored))
        return;
    db.execute(QStringLiteral("update T_L_CLIENT set JF=:jf where ID=:id"),
               {{QStringLiteral("jf"), newPoints}, {QStringLiteral("id"), member}});
    db.execute(QStringLiteral("insert into T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, JFTYPE, JF, REMARK, CREATEDATE, CREATEUSER) "
                              "values(:id, :member, :shop, :type, :change, :remark, getdate(), :user)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("member"), member},
                {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
                {QStringLiteral("type"), kClearType},
                {QStringLiteral("change"), newPoints - *stored},
                {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
                {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

}  // namespace

void RegisterPointsClearingRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECLEARJF"),
                          {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@T_L_SHOP_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@USERID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@OLDJF"), QStringLiteral("INT")},
                           {QStringLiteral("@NEWJF"), QStringLiteral("INT")},
                           {QStringLiteral("@JF"), QStringLiteral("INT")},
                           {QStringLiteral("@REMARK"), QStringLiteral("NVARCHAR(200)")}},
                          SaveClearJF);
}
