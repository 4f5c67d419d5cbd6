/*
 * Builds the member lookups and card checks that the card dialogs send, and re-checks a chosen
 * member against WorkDB. Both lookups share one WHERE clause that compares the trimmed, quoted
 * text with CODE, MOBILE or CARDBACKNO. Both check procedures share one EXEC builder. A timing
 * helper tells typed text from a swiped card.
 */
#include "cashier/CardCheck.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/CardInputHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

namespace {

constexpr qint64 kSwipeMs = 800;

QString MatchCondition(const QString &text)
{
    // The text is quoted once and used in all three comparisons, so a member matches if any one of
    // the columns equals it.
    const QString quoted = QuotedStr(text.trimmed());
    return QStringLiteral(" WHERE CODE=") + quoted + QStringLiteral(" or MOBILE=") + quoted
           + QStringLiteral(" or CARDBACKNO=") + quoted;
}

QString CheckSql(const QString &procedure, const QString &value, const QString &businessCode, bool cardInput)
{
    // For example, procedure PRO_CHECKCARD, value 123 and code FASTCOST give EXEC PRO_CHECKCARD
    // '123','FASTCOST', with each value passed through QuotedStr.
    QString sql = QStringLiteral("EXEC ") + procedure + QLatin1Char(' ') + QuotedStr(value) + QLatin1Char(',')
                  + QuotedStr(businessCode);
    // ",1" is added only when the caller asks for it and ColumnExists finds @CARDINPUT on the
    // procedure. Otherwise the call keeps two arguments.
    if (cardInput && DeclaresCardInput(procedure))
        sql += QStringLiteral(",1");
    return sql;
}

}

bool OffersWalkIn(const QString &businessCode)
{
    const QString code = businessCode.toUpper();
    return code == QLatin1String("FASTCOST") || code == QLatin1String("GOODSCOST");
}

QString MatchingMembersSql(const QString &text)
{
    return QStringLiteral("SELECT 1 FROM T_L_CLIENT with (nolock)") + MatchCondition(text);
}

QString MemberChoiceSql(const QString &text)
{
    return QStringLiteral("SELECT * FROM VIW_T_L_CLIENT with (nolock)") + MatchCondition(text);
}

bool DeclaresCardInput(const QString &procedure)
{
    return ColumnExists(procedure, QStringLiteral("@CARDINPUT"));
}

QString CheckCardSql(const QString &text, const QString &businessCode, bool cardInput)
{
    return CheckSql(QStringLiteral("PRO_CHECKCARD"), text.trimmed(), businessCode, cardInput);
}

QString CheckCardIdSql(const QString &memberId, const QString &businessCode, bool cardInput)
{
    return CheckSql(QStringLiteral("PRO_CHECKCARDID"), memberId, businessCode, cardInput);
}

bool CheckCardId(const QString &clientId, QString &message)
{
    QString error;
    // A failed query and an empty result both give the same MSG_READFAIL message.
    if (!WorkDB->DBSQL(CheckCardIdSql(clientId, CardBusiness(), false), error) || WorkDB->GetDS()->IsEmpty()) {
        message = MSG_READFAIL;
        return false;
    }
    // The procedure accepts the member by returning an empty MSG; any other text is the refusal
    // shown to the user.
    const QString refusal = WorkDB->GetDS()->FieldByName(QStringLiteral("MSG")).AsString();
    if (refusal.isEmpty())
        return true;
    message = refusal;
    return false;
}

bool HasInitialPassword(const QString &clientId)
{
    return MemberPasswordVerdict(clientId, AccOpt.GetString(QStringLiteral("ClientPass"))).matched;
}

bool IsTypedByHand(qint64 firstCharMs, qint64 nowMs)
{
    // The comparison is strict, so 800 ms still counts as a swipe and 801 ms counts as typed.
    return nowMs - firstCharMs > kSwipeMs;
}
