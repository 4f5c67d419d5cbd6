/*
 * Supports member identification. A replaceable millisecond clock, RunCheck reading a check
 * query's single answer row into a CheckAnswer, a count of members matching typed text, and the
 * password prompt text.
 */
#include "cashier/MemberIdentification.h"

#include "cashier/CardCheck.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

#include <QElapsedTimer>

namespace {

std::function<qint64()> &Clock()
{
    // The default clock starts its timer on the first call and gives milliseconds elapsed since
    // then.
    static std::function<qint64()> clock = [] {
        static QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed();
    };
    return clock;
}

}

qint64 MonotonicMs()
{
    return Clock()();
}

void SetMonotonicClock(std::function<qint64()> clock)
{
    // The replacement clock serves all later MonotonicMs calls.
    Clock() = std::move(clock);
}

CheckAnswer RunCheck(const QString &sql)
{
    QString error;
    // A failed query gives a default-constructed CheckAnswer, which is distinct from NoRow.
    if (!WorkDB->DBSQL(sql, error))
        return {};
    DataSet *rows = WorkDB->GetDS();
    if (rows->IsEmpty())
        return {CheckAnswer::NoRow, {}, {}, {}};
    const QString message = rows->FieldByName(QStringLiteral("MSG")).AsString();
    // Any nonempty MSG is a refusal carrying that text, whatever the other columns hold.
    if (!message.isEmpty())
        return {CheckAnswer::Refused, message, {}, {}};
    return {CheckAnswer::Accepted,
            {},
            rows->FieldByName(QStringLiteral("T_L_CLIENT_ID")).AsString(),
            rows->FieldByName(QStringLiteral("NAME")).AsString()};
}

int MatchingMembers(const QString &text)
{
    QString error;
    // A failed query gives -1, so it is not mistaken for zero matches.
    return WorkDB->DBSQL(MatchingMembersSql(text), error) ? WorkDB->GetDS()->RecordCount() : -1;
}

QString AskPasswordText(const QString &name, bool passwordTyped)
{
    // passwordTyped switches from the first prompt to the retry prompt after a wrong password.
    return QStringLiteral("会员：[") + name
           + (passwordTyped ? QStringLiteral("],密码错误，请重新输入……") : QStringLiteral("],请输入密码……"));
}
