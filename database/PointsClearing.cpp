#include "database/PointsClearing.h"
#include "database/kit/Kit.h"
#include "database/kit/MemberLedger.h"
#include "database/kit/Repeat.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

const QString kClearType = QStringLiteral("积分清零");

// The member's points set to whole points through the member ledger, the
// ledger row (under the ID) with the change from the stored points, the
// points set and the remark: the old points and the change sent may be stale.
void SaveClearJF(RoutineCall &call)
{
    const QString id = call.text(QStringLiteral("@ID"));
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    const qint64 newPoints = WholeArg(call, "@NEWJF", PointsClearingText::BelowZero);
    const Record record{
        id,
        {{QStringLiteral("T_L_JF"),
          QStringLiteral("ID"),
          {{QStringLiteral("T_L_CLIENT_ID")}, {QStringLiteral("JFTYPE")}, {QStringLiteral("NEWJF"), Value::Number}},
          {{member, kClearType, newPoints}}}}};
    if (AnswerRepeat(call, record, PointsClearingText::IdTaken))
        return;
    if (newPoints < 0)
        call.refuse(PointsClearingText::BelowZero);
    if (call.connection()
            .query(QStringLiteral("select 1 from T_L_CLIENT where ID=:id"), {{QStringLiteral("id"), member}})
            .rows.isEmpty())
        call.refuse(PointsClearingText::UnknownMember);
    const PointsChange change{member, newPoints - MemberPoints(call, member), kClearType, id, {}};
    if (change.points == 0)
        RecordPoints(call, change);
    else
        ChangeMemberPoints(call, change);
    call.connection().execute(QStringLiteral("update T_L_JF set REMARK=:remark, NEWJF=:points where ID=:id"),
                              {{QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
                               {QStringLiteral("points"), newPoints},
                               {QStringLiteral("id"), id}});
}

}   // namespace

void RegisterPointsClearingRoutines(RoutineSet &routines)
{
    Register(routines, kSaveClearJf, SaveClearJF);
}
