#include "database/NewMemberCashRoutines.h"

#include "database/MemberRoutines.h"
#include "database/kit/Kit.h"
#include "database/kit/Tenders.h"
#include "database/kit/Texts.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

// What a registration takes by option: the option, its amount's option and
// the till row's kind.
struct RegistrationMoney {
    const char *option;
    const char *amountOption;
    const char *callType;
    bool wholeYuan;
};
// The deposit is whole yuan, as a card's return pays it back: a setting with
// fen, saved before the settings took whole yuan only, takes its whole yuan.
constexpr RegistrationMoney kDeposit{"YAJIN", "YAJINAMT", "NEWCLIENT", true};
constexpr RegistrationMoney kCardSale{"SALECARD", "SALECARDAMT", "CARDSALE", false};

// The option's amount when it is on; 0 when it is off or its amount is no
// positive sum of money, so nothing is taken.
Currency AmountTaken(SqlConnection &db, const RegistrationMoney &money)
{
    Currency amount;
    if (!AccountOptionIsOn(db, QLatin1String(money.option))
        || !ParseExact(AccountText(db, QLatin1String(money.amountOption)), kMoneyDecimals, amount))
        return {};
    if (money.wholeYuan)
        amount = Currency::Yuan * amount.ToWhole(Rounding::Down);
    return amount <= Currency() ? Currency() : amount;
}

// The member exists and the operator registered it.
void CheckCreator(RoutineCall &call, const QString &member)
{
    if (member.trimmed() == kWalkInMemberId)
        call.refuse(MemberCheckText::WalkIn);
    const ResultSet row = call.connection().query(
        QStringLiteral("select case when CREATEUSER=:user then 1 else 0 end from T_L_CLIENT where ID=:id"),
        {{QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}, {QStringLiteral("id"), member}});
    if (row.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    if (row.rows.first().value(0).toInt() != 1)
        call.refuse(NewMemberCashText::NotCreator);
}

bool HasTillRows(SqlConnection &db, const QString &member)
{
    return !db.query(QStringLiteral("select 1 from T_D_COSTCASH where BILLID=:id"), {{QStringLiteral("id"), member}})
                .rows.isEmpty();
}

void SaveTaken(RoutineCall &call, const QString &member, const RegistrationMoney &money, Currency amount)
{
    const QString kind = QLatin1String(money.callType);
    SaveCashRows(call, member, kind, {{kind, amount, {}}});
}

void SaveNewClientCash(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    CheckCreator(call, member);
    SqlConnection &db = call.connection();
    if (HasTillRows(db, member))
        return;
    const Currency deposit = AmountTaken(db, kDeposit);
    if (deposit != Currency()) {
        db.execute(QStringLiteral("update T_L_CLIENT set YAJIN=:amt where ID=:id"),
                   {{QStringLiteral("amt"), deposit.ToText()}, {QStringLiteral("id"), member}});
        SaveTaken(call, member, kDeposit, deposit);
    }
    SaveTaken(call, member, kCardSale, AmountTaken(db, kCardSale));
}

}   // namespace

void RegisterNewMemberCashRoutines(RoutineSet &routines)
{
    Register(routines, kSaveNewClientCash, SaveNewClientCash);
}
