#include "database/ConsumptionRoutines.h"

#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

const QString kChargeCallType = QStringLiteral("CZCZ");

// A money argument: exact decimal text, a blank or missing one is 0.
Currency MoneyArg(RoutineCall &call, const char *name)
{
    const QString text = call.text(QLatin1String(name)).trimmed();
    Currency amount;
    if (!text.isEmpty() && !Currency::Parse(text, amount))
        call.refuse(ConsumptionText::NotANumber);
    return amount;
}

bool AccountOptionIsOn(SqlConnection &db, const QString &name)
{
    const ResultSet rows = db.query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:name"),
                                    {{QStringLiteral("name"), name}});
    return rows.rows.value(0).value(0).toString().trimmed() == QLatin1String("1");
}

// The member check of the cashier for the business code, repeated inside the
// transaction: the client's check may be stale or skipped.
void CheckMember(RoutineCall &call, const QString &member, const QString &businessCode)
{
    // The engine takes only literal procedure arguments.
    const auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    const ResultSet check = call.connection().query(
        QStringLiteral("exec PRO_CHECKCARDID %1, %2").arg(quoted(member), quoted(businessCode)));
    if (check.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const QString refusal = check.rows.first().value(0).toString();
    if (!refusal.isEmpty())
        call.refuse(refusal);
}

struct Tender {
    const char *kind;
    Currency amount;
    QString remark;
};

struct Charge {
    QString id;
    QString member;
    Currency total;
    Currency gift;
    Currency paid;
    Currency checkout;
    Currency change;
    QList<Tender> tenders;   // the cash row already net of change
};

Charge ChargeOf(RoutineCall &call)
{
    Charge charge{call.text(QStringLiteral("@ID")), call.text(QStringLiteral("@T_L_CLIENT_ID")),
                  MoneyArg(call, "@CHARGEAMT"),     MoneyArg(call, "@GIFTAMT"),
                  MoneyArg(call, "@PAYAMT"),        MoneyArg(call, "@ACTUALAMT"),
                  MoneyArg(call, "@ZHAOLING"),      {}};
    charge.tenders = {{"CASH", MoneyArg(call, "@CASHCOST") - charge.change, {}},
                      {"BANK", MoneyArg(call, "@BANKCOST"), call.text(QStringLiteral("@BANKNO"))},
                      {"OTHER", MoneyArg(call, "@OTHERCOST"), call.text(QStringLiteral("@OTHERREMARK"))},
                      {"ALIPAY", MoneyArg(call, "@ALIPAYCOST"), call.text(QStringLiteral("@TRADENO"))},
                      {"WXPAY", MoneyArg(call, "@WXPAYCOST"), call.text(QStringLiteral("@TRADENO"))},
                      {"PAVLEN", MoneyArg(call, "@PAVLENCOST"), call.text(QStringLiteral("@TRADENO"))}};
    return charge;
}

Currency TenderSum(const QList<Tender> &tenders)
{
    Currency sum;
    for (const Tender &tender : tenders)
        sum = sum + tender.amount;
    return sum;
}

// The amounts must add up to the fen: the client computes them from
// floating-point boxes, and a negative paid amount with a gift would pass a
// total-only check while money leaves the till.
void CheckChargeAmounts(RoutineCall &call, const Charge &charge)
{
    if (!AccountOptionIsOn(call.connection(), QStringLiteral("CHARGEFUZHI"))
        && (charge.total <= Currency() || charge.paid < Currency() || charge.gift < Currency()))
        call.refuse(ConsumptionText::BelowZeroCharge);
    if ((charge.paid + charge.gift).ToFen() != charge.total.ToFen())
        call.refuse(ConsumptionText::TotalMismatch);
    if (TenderSum(charge.tenders).ToFen() != charge.checkout.ToFen())
        call.refuse(ConsumptionText::TenderMismatch);
}

// A saved bill under the ID: the same top-up repeated succeeds unchanged.
bool ChargeAlreadySaved(RoutineCall &call, const Charge &charge)
{
    const ResultSet saved = call.connection().query(
        QStringLiteral("select T_L_CLIENT_ID, AMT, GIVEAMT from T_L_CHARGE where ID=:id"),
        {{QStringLiteral("id"), charge.id}});
    if (saved.rows.isEmpty())
        return false;
    const QVariantList &row = saved.rows.first();
    if (row.value(0).toString().compare(charge.member, Qt::CaseInsensitive) != 0
        || Currency::FromDouble(row.value(1).toDouble()).ToFen() != charge.total.ToFen()
        || Currency::FromDouble(row.value(2).toDouble()).ToFen() != charge.gift.ToFen())
        call.refuse(ConsumptionText::IdTaken);
    return true;
}

void InsertTenders(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders)
{
    for (const Tender &tender : tenders) {
        if (tender.amount == Currency())
            continue;
        call.connection().execute(
            QStringLiteral("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, REMARK, T_L_SHOP_ID, "
                           "CREATEDATE, CREATEUSER) values(:id, :bill, :type, :kind, :amt, :remark, :shop, getdate(), "
                           ":user)"),
            {{QStringLiteral("id"), billId + QLatin1Char('-') + QLatin1String(tender.kind)},
             {QStringLiteral("bill"), billId},
             {QStringLiteral("type"), callType},
             {QStringLiteral("kind"), QLatin1String(tender.kind)},
             {QStringLiteral("amt"), tender.amount.ToText()},
             {QStringLiteral("remark"), tender.remark},
             {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
             {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    }
}

void InsertCharge(RoutineCall &call, const Charge &charge)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, "
                       "CASHCOST, BANKCOST, REMARK, CREATEDATE, CREATEUSER) values(:id, :id, :type, :member, :shop, "
                       ":total, :gift, :cash, :bank, :remark, getdate(), :user)"),
        {{QStringLiteral("id"), charge.id},
         {QStringLiteral("type"), kChargeCallType},
         {QStringLiteral("member"), charge.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("total"), charge.total.ToText()},
         {QStringLiteral("gift"), charge.gift.ToText()},
         {QStringLiteral("cash"), charge.tenders.at(0).amount.ToText()},
         {QStringLiteral("bank"), charge.tenders.at(1).amount.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

void SaveChargeAmt(RoutineCall &call)
{
    const Charge charge = ChargeOf(call);
    CheckMember(call, charge.member, QStringLiteral("CHARGE"));
    CheckChargeAmounts(call, charge);
    if (ChargeAlreadySaved(call, charge))
        return;
    InsertCharge(call, charge);
    InsertTenders(call, charge.id, kChargeCallType, charge.tenders);
    ChangeMemberBalance(call, charge.member, charge.total, false);
}

RoutineParameter Text(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(200)")};
}

RoutineParameter Money(const char *name)
{
    return {QLatin1String(name), QStringLiteral("MONEY")};
}

// The trailing parameters the cashier adds only when it finds them declared.
RoutineParameter OptionalText(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(200)"), true, QString()};
}

RoutineParameter OptionalMoney(const char *name)
{
    return {QLatin1String(name), QStringLiteral("MONEY"), true, 0};
}

}   // namespace

Currency ChangeMemberBalance(RoutineCall &call, const QString &member, Currency change, bool mayOverdraw)
{
    SqlConnection &db = call.connection();
    const ResultSet stored = db.query(QStringLiteral("select isnull(AMT,0) from T_L_CLIENT where ID=:id"),
                                      {{QStringLiteral("id"), member}});
    if (stored.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const QVariant old = stored.rows.first().value(0);
    const Currency balance = Currency::FromDouble(old.toDouble()) + change;
    if (balance < Currency() && !mayOverdraw)
        call.refuse(ConsumptionText::BalanceTooSmall);
    const qint64 written = db.execute(
                                 QStringLiteral("update T_L_CLIENT set AMT=:amt where ID=:id and isnull(AMT,0)=:old"),
                                 {{QStringLiteral("amt"), balance.ToText()},
                                  {QStringLiteral("id"), member},
                                  {QStringLiteral("old"), old}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(ConsumptionText::MemberChanged);
    return balance;
}

void RegisterConsumptionRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECHARGEAMT"),
                          {Text("@ID"),
                           Text("@T_L_CLIENT_ID"),
                           Text("@T_L_SHOP_ID"),
                           Text("@USERID"),
                           Money("@CHARGEAMT"),
                           Money("@GIFTAMT"),
                           Money("@PAYAMT"),
                           Text("@REMARK"),
                           Money("@ACTUALAMT"),
                           Money("@CASHCOST"),
                           Money("@BANKCOST"),
                           Text("@BANKNO"),
                           Money("@OTHERCOST"),
                           Text("@OTHERREMARK"),
                           Money("@ZHAOLING"),
                           OptionalText("@TRADENO"),
                           OptionalMoney("@ALIPAYCOST"),
                           OptionalMoney("@WXPAYCOST"),
                           OptionalText("@T_L_YEWUYUAN_ID"),
                           OptionalMoney("@PAVLENCOST")},
                          SaveChargeAmt);
}
