/*
 * Registers three small procedures: sending or withdrawing a coupon by code, deleting a coupon
 * type together with its coupons, and setting a count balance's end date. Each procedure runs its
 * statements on the call's connection with the call's arguments bound as parameters.
 */
#include "database/CouponCountRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

void SetCouponSent(RoutineCall &call)
{
    const SqlParameters code{{QStringLiteral("c"), call.text(QStringLiteral("@CODE"))}};
    // A SENT of 1 marks the coupon as sent and restamps CREATEDATE; any other value deletes it.
    // Both statements require ISSEND=0, so a coupon that was already sent is left unchanged.
    call.connection().execute(call.arg(QStringLiteral("@SENT")).toInt() == 1
                                  ? QStringLiteral("update T_L_COUPON set ISSEND=1, CREATEDATE=getdate() "
                                                   "where CODE=:c and ISSEND=0")
                                  : QStringLiteral("delete from T_L_COUPON where CODE=:c and ISSEND=0"),
                              code);
}

void DeleteCouponType(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    db.execute(QStringLiteral("delete from T_L_COUPON_TYPE where ID=:id"),
               {{QStringLiteral("id"), call.text(QStringLiteral("@ID"))}});
    // This removes every coupon whose type no longer exists, including coupons already orphaned
    // under other types, not only those of this ID.
    db.execute(
        QStringLiteral("delete from T_L_COUPON where T_L_COUPON_TYPE_ID not in (select ID from T_L_COUPON_TYPE)"));
}

// A 延期 stands for good: the top-up lines of the balance before it no
// longer decide its end date when one of them is cancelled.
void SetCountEndDate(RoutineCall &call)
{
    const QString id = call.text(QStringLiteral("@ID"));
    SqlConnection &db = call.connection();
    // The end date argument is bound as it was given, without the format check used by the
    // top-ups.
    db.execute(QStringLiteral("update T_L_JC_LAST set ENDDATE=:d where ID=:id"),
               {{QStringLiteral("d"), call.arg(QStringLiteral("@ENDDATE"))}, {QStringLiteral("id"), id}});
    // Lines are marked only when the balance row has the lowest ID for its member and goods. The
    // marked lines are the member's not-yet-marked top-up lines for that goods, and a line is
    // never unmarked.
    db.execute(QStringLiteral("update T_L_CHARGEJCD set EXTENDED=1 where isnull(EXTENDED,0)=0 and exists(select 1 "
                              "from T_L_JC_LAST B join T_L_CHARGE H on H.T_L_CLIENT_ID=B.T_L_CLIENT_ID where B.ID=:id "
                              "and H.ID=T_L_CHARGEJCD.MID and B.T_L_GOODS_JC_ID=T_L_CHARGEJCD.T_L_GOODS_JC_ID and "
                              "B.ID=(select min(F.ID) from T_L_JC_LAST F where F.T_L_CLIENT_ID=B.T_L_CLIENT_ID and "
                              "F.T_L_GOODS_JC_ID=B.T_L_GOODS_JC_ID))"),
               {{QStringLiteral("id"), id}});
}

// Parameters default to NVARCHAR(50); SENT is declared as INT.
RoutineParameter Text(const char *name, const char *type = "NVARCHAR(50)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

}   // namespace

void RegisterCouponCountRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SETCOUPONSENT"), {Text("@CODE"), Text("@SENT", "INT")}, SetCouponSent);
    routines.addProcedure(QStringLiteral("PRO_DELETECOUPONTYPE"), {Text("@ID")}, DeleteCouponType);
    routines.addProcedure(QStringLiteral("PRO_SETJCENDDATE"), {Text("@ID"), Text("@ENDDATE")}, SetCountEndDate);
}
