#include "database/ConsumptionRoutines.h"
#include "database/BillCodeRoutines.h"
#include "database/PayWindowRoutines.h"
#include "database/StockRoutines.h"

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

QString Quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The tenders of every money operation; the cash row net of change.
QList<Tender> PaidTenders(RoutineCall &call)
{
    const QString tradeNo = call.text(QStringLiteral("@TRADENO"));
    return {{"CASH", MoneyArg(call, "@CASHCOST") - MoneyArg(call, "@ZHAOLING"), {}},
            {"BANK", MoneyArg(call, "@BANKCOST"), call.text(QStringLiteral("@BANKNO"))},
            {"OTHER", MoneyArg(call, "@OTHERCOST"), call.text(QStringLiteral("@OTHERREMARK"))},
            {"ALIPAY", MoneyArg(call, "@ALIPAYCOST"), tradeNo},
            {"WXPAY", MoneyArg(call, "@WXPAYCOST"), tradeNo},
            {"PAVLEN", MoneyArg(call, "@PAVLENCOST"), tradeNo}};
}

struct Charge {
    QString id;
    QString member;
    Currency total;
    Currency gift;
    Currency paid;
    Currency checkout;
    QList<Tender> tenders;
};

Charge ChargeOf(RoutineCall &call)
{
    return {call.text(QStringLiteral("@ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID")),
            MoneyArg(call, "@CHARGEAMT"),
            MoneyArg(call, "@GIFTAMT"),
            MoneyArg(call, "@PAYAMT"),
            MoneyArg(call, "@ACTUALAMT"),
            PaidTenders(call)};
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

// The member's balance and points once the bill's changes are made.
void RecordMemberAfter(RoutineCall &call, const char *table, const QString &billId, const QString &member)
{
    call.connection().execute(QStringLiteral("update %1 set AFTERAMT=(select AMT from T_L_CLIENT where ID=:member), "
                                             "AFTERJF=(select JF from T_L_CLIENT where ID=:member) where ID=:id")
                                  .arg(QLatin1String(table)),
                              {{QStringLiteral("member"), member}, {QStringLiteral("id"), billId}});
}

// What a repeated call must match of the bill saved under its ID.
struct SavedBill {
    const char *table;
    const char *secondColumn;
    QString id;
    QString member;
    Currency amount;   // AMT
    Currency second;
};

// A bill already saved under the ID: the same call repeated (its answer was
// lost) succeeds unchanged; another member or amount under it is refused.
bool AlreadySaved(RoutineCall &call, const SavedBill &bill)
{
    const ResultSet saved = call.connection().query(
        QStringLiteral("select T_L_CLIENT_ID, AMT, %1 from %2 where ID=:id")
            .arg(QLatin1String(bill.secondColumn), QLatin1String(bill.table)),
        {{QStringLiteral("id"), bill.id}});
    if (saved.rows.isEmpty())
        return false;
    const QVariantList &row = saved.rows.first();
    if (row.value(0).toString().compare(bill.member, Qt::CaseInsensitive) != 0
        || Currency::FromDouble(row.value(1).toDouble()).ToFen() != bill.amount.ToFen()
        || Currency::FromDouble(row.value(2).toDouble()).ToFen() != bill.second.ToFen())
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
        QStringLiteral(
            "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, "
            "CASHCOST, BANKCOST, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING) values(:id, "
            ":code, :type, :member, :shop, :total, :gift, :cash, :bank, :remark, getdate(), :user, :salesmen, "
            ":tradeno, :change)"),
        {{QStringLiteral("id"), charge.id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_CHARGE"), QDate::currentDate())},
         {QStringLiteral("type"), kChargeCallType},
         {QStringLiteral("member"), charge.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("total"), charge.total.ToText()},
         {QStringLiteral("gift"), charge.gift.ToText()},
         {QStringLiteral("cash"), charge.tenders.at(0).amount.ToText()},
         {QStringLiteral("salesmen"), call.text(QStringLiteral("@T_L_YEWUYUAN_ID"))},
         {QStringLiteral("tradeno"), call.text(QStringLiteral("@TRADENO"))},
         {QStringLiteral("change"), MoneyArg(call, "@ZHAOLING").ToText()},
         {QStringLiteral("bank"), charge.tenders.at(1).amount.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

void SaveChargeAmt(RoutineCall &call)
{
    const Charge charge = ChargeOf(call);
    CheckMember(call, charge.member, QStringLiteral("CHARGE"));
    CheckChargeAmounts(call, charge);
    CheckTradeNo(call, charge.id);
    if (AlreadySaved(call, {"T_L_CHARGE", "GIVEAMT", charge.id, charge.member, charge.total, charge.gift}))
        return;
    InsertCharge(call, charge);
    InsertTenders(call, charge.id, kChargeCallType, charge.tenders);
    ChangeMemberBalance(call, charge.member, charge.total, false);
    RecordMemberAfter(call, "T_L_CHARGE", charge.id, charge.member);
}

const QString kQuickCostCallType = QStringLiteral("KSXF");

struct Cost {
    QString id;
    QString member;
    Currency amount;
    Currency checkout;
    Currency card;
    Currency points;
    Currency coupon;
    qint64 pointsCharged = 0;
    QString couponCode;
    QList<Tender> tenders;
};

qint64 WholeArg(RoutineCall &call, const char *name)
{
    const QString text = call.text(QLatin1String(name)).trimmed();
    bool whole = false;
    const qint64 value = text.isEmpty() ? 0 : text.toLongLong(&whole);
    if (!text.isEmpty() && !whole)
        call.refuse(ConsumptionText::NotANumber);
    return value;
}

Cost CostOf(RoutineCall &call)
{
    Cost cost{call.text(QStringLiteral("@ID")),
              call.text(QStringLiteral("@T_L_CLIENT_ID")),
              MoneyArg(call, "@COSTAMT"),
              MoneyArg(call, "@ACTUALAMT"),
              MoneyArg(call, "@CARDCOST"),
              MoneyArg(call, "@JFCOST"),
              MoneyArg(call, "@COUPONCOST"),
              WholeArg(call, "@COSTJF"),
              call.text(QStringLiteral("@COUPONCODE")).trimmed(),
              PaidTenders(call)};
    cost.tenders << Tender{"CARD", cost.card, {}} << Tender{"JF", cost.points, QString::number(cost.pointsCharged)}
                 << Tender{"COUPON", cost.coupon, cost.couponCode};
    return cost;
}

bool IsWalkIn(const QString &member)
{
    return member == QLatin1String("-1");
}

qint64 AccountNumber(SqlConnection &db, const QString &name)
{
    const ResultSet rows = db.query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:name"),
                                    {{QStringLiteral("name"), name}});
    return rows.rows.value(0).value(0).toString().trimmed().toLongLong();
}

// Points pay JFDXNUM points a yuan, rounded up to whole points.
void CheckPointsTender(RoutineCall &call, const Cost &cost)
{
    const qint64 perYuan = AccountNumber(call.connection(), QStringLiteral("JFDXNUM"));
    const bool pointsPay = cost.points != Currency();
    if (pointsPay && perYuan <= 0)
        call.refuse(ConsumptionText::PointsMismatch);
    const qint64 expected = pointsPay ? (cost.points.ToFen() * perYuan + 99) / 100 : 0;
    if (cost.points < Currency() || cost.pointsCharged != expected)
        call.refuse(ConsumptionText::PointsMismatch);
}

// Only the cash row (net of change) may be negative; the tenders add up to
// the checkout amount to the fen.
void CheckTenderSplit(RoutineCall &call, const Cost &cost)
{
    for (const Tender &tender : cost.tenders)
        if (tender.amount < Currency() && QLatin1String(tender.kind) != QLatin1String("CASH"))
            call.refuse(ConsumptionText::TenderMismatch);
    if (TenderSum(cost.tenders).ToFen() != cost.checkout.ToFen())
        call.refuse(ConsumptionText::TenderMismatch);
    CheckPointsTender(call, cost);
}

void CheckCostAmounts(RoutineCall &call, const Cost &cost)
{
    if (cost.amount <= Currency())
        call.refuse(ConsumptionText::AmountNotPositive);
    if (IsWalkIn(cost.member) && (cost.card != Currency() || cost.points != Currency() || cost.coupon != Currency()))
        call.refuse(ConsumptionText::WalkInTender);
    CheckTenderSplit(call, cost);
}

// The coupon is checked again and marked used only while still unused.
void UseCoupon(RoutineCall &call, const Cost &cost)
{
    if (cost.coupon == Currency())
        return;
    const ResultSet check = call.connection().query(
        QStringLiteral("select dbo.FUN_CHECKCOUPON(%1, %2, %3)")
            .arg(Quoted(cost.couponCode), Quoted(cost.member), cost.checkout.ToText()));
    const QString refusal = check.rows.value(0).value(0).toString();
    if (!refusal.isEmpty())
        call.refuse(refusal);
    const qint64 marked = call.connection()
                              .execute(QStringLiteral("update T_L_COUPON set ISUSED=1, USEDATE=getdate() "
                                                      "where CODE=:code and isnull(ISUSED,0)=0"),
                                       {{QStringLiteral("code"), cost.couponCode}})
                              .rowsAffected;
    if (marked != 1)
        call.refuse(ConsumptionText::CouponTaken);
}

// The level's points rule (its shop row first): JFGET points for every whole
// JFCOST of the amount not paid by points or coupon.
qint64 EarnedPoints(RoutineCall &call, const Cost &cost)
{
    const ResultSet rule = call.connection().query(
        QStringLiteral("select D.JFCOST, D.JFGET, 0 from T_L_CLIENT C join T_L_CLIENTLEVEL_DETAIL D on "
                       "D.T_L_CLIENTLEVEL_ID=C.T_L_CLIENTLEVEL_ID and D.T_L_SHOP_ID=:shop where C.ID=:id and "
                       "isnull(D.JFCOST,0)>0 union all select L.JFCOST, L.JFGET, 1 from T_L_CLIENT C join "
                       "T_L_CLIENTLEVEL L on L.ID=C.T_L_CLIENTLEVEL_ID where C.ID=:id order by 3"),
        {{QStringLiteral("id"), cost.member}, {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))}});
    if (rule.rows.isEmpty())
        return 0;
    const qint64 stepFen = Currency::FromDouble(rule.rows.first().value(0).toDouble()).ToFen();
    const qint64 base = (cost.checkout - cost.points - cost.coupon).ToFen();
    if (stepFen <= 0 || base <= 0)
        return 0;
    return base / stepFen * rule.rows.first().value(1).toLongLong();
}

void InsertCost(RoutineCall &call, const Cost &cost, qint64 earned, const QString &callType)
{
    call.connection().execute(
        QStringLiteral(
            "insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, "
            "CARDCOST, CASHCOST, BANKCOST, JFCOST, OTHERCOST, JF, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, "
            "TRADENO, ZHAOLING, COSTJF, COUPONCODE, COUPONCOST) values(:id, :code, :type, :member, :shop, :amt, "
            ":actual, :card, :cash, :bank, :points, :other, :earned, :remark, getdate(), :user, :salesmen, "
            ":tradeno, :change, :costjf, :coupon, :couponcost)"),
        {{QStringLiteral("id"), cost.id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_COST"), QDate::currentDate())},
         {QStringLiteral("type"), callType},
         {QStringLiteral("member"), cost.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("amt"), cost.amount.ToText()},
         {QStringLiteral("actual"), cost.checkout.ToText()},
         {QStringLiteral("card"), cost.card.ToText()},
         {QStringLiteral("cash"), cost.tenders.at(0).amount.ToText()},
         {QStringLiteral("bank"), cost.tenders.at(1).amount.ToText()},
         {QStringLiteral("points"), cost.points.ToText()},
         {QStringLiteral("other"), cost.tenders.at(2).amount.ToText()},
         {QStringLiteral("earned"), earned},
         {QStringLiteral("salesmen"), call.text(QStringLiteral("@T_L_YEWUYUAN_ID"))},
         {QStringLiteral("tradeno"), call.text(QStringLiteral("@TRADENO"))},
         {QStringLiteral("change"), MoneyArg(call, "@ZHAOLING").ToText()},
         {QStringLiteral("costjf"), cost.pointsCharged},
         {QStringLiteral("coupon"), cost.couponCode},
         {QStringLiteral("couponcost"), cost.coupon.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

void ChangeMemberForCost(RoutineCall &call, const Cost &cost, qint64 earned)
{
    if (IsWalkIn(cost.member))
        return;
    if (cost.card != Currency())
        ChangeMemberBalance(call, cost.member, -cost.card,
                            AccountOptionIsOn(call.connection(), QStringLiteral("CanTouZhi")));
    ChangeMemberPoints(call, {cost.member, -cost.pointsCharged, QStringLiteral("积分抵现"),
                              cost.id + QStringLiteral("-JFDX"), cost.id});
    ChangeMemberPoints(call,
                       {cost.member, earned, QStringLiteral("消费积分"), cost.id + QStringLiteral("-JF"), cost.id});
    call.connection().execute(
        QStringLiteral("update T_L_CLIENT set LASTCOST=getdate(), COSTTIMES=isnull(COSTTIMES,0)+1, "
                       "COSTAMT=isnull(COSTAMT,0)+:amt where ID=:id"),
        {{QStringLiteral("amt"), cost.amount.ToText()}, {QStringLiteral("id"), cost.member}});
}

void SaveCostAmt(RoutineCall &call)
{
    SaveConsumption(call, {kQuickCostCallType, QStringLiteral("FASTCOST"), {}});
}

// Read in the caller's transaction, changed exactly, written back only where
// the value is still the one read.
Currency GuardedChange(RoutineCall &call, const QString &member, const QString &column, Currency change,
                       bool mayGoNegative, const QString &belowZero)
{
    SqlConnection &db = call.connection();
    const ResultSet stored = db.query(QStringLiteral("select isnull(%1,0) from T_L_CLIENT where ID=:id").arg(column),
                                      {{QStringLiteral("id"), member}});
    if (stored.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const QVariant old = stored.rows.first().value(0);
    const Currency value = Currency::FromDouble(old.toDouble()) + change;
    if (value < Currency() && !mayGoNegative)
        call.refuse(belowZero);
    const qint64 written =
        db.execute(
              QStringLiteral("update T_L_CLIENT set %1=:value where ID=:id and isnull(%1,0)=:old").arg(column),
              {{QStringLiteral("value"), value.ToText()}, {QStringLiteral("id"), member}, {QStringLiteral("old"), old}})
            .rowsAffected;
    if (written != 1)
        call.refuse(ConsumptionText::MemberChanged);
    return value;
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

// The checkout's tenders as every money procedure takes them.
QList<RoutineParameter> TenderParameters()
{
    return {Money("@CASHCOST"),       Money("@BANKCOST"),           Text("@BANKNO"),
            Money("@OTHERCOST"),      Text("@OTHERREMARK"),         Money("@ZHAOLING"),
            OptionalText("@TRADENO"), OptionalMoney("@ALIPAYCOST"), OptionalMoney("@WXPAYCOST")};
}

}   // namespace

void SaveConsumption(RoutineCall &call, const ConsumptionKind &kind)
{
    const Cost cost = CostOf(call);
    CheckMember(call, cost.member, kind.businessCode);
    CheckCostAmounts(call, cost);
    CheckTradeNo(call, cost.id);
    if (AlreadySaved(call, {"T_L_COST", "ACTUALAMT", cost.id, cost.member, cost.amount, cost.checkout}))
        return;
    UseCoupon(call, cost);
    const qint64 earned = IsWalkIn(cost.member) ? 0 : EarnedPoints(call, cost);
    InsertCost(call, cost, earned, kind.callType);
    if (kind.saveLines)
        kind.saveLines(call, cost.id, cost.amount);
    InsertTenders(call, cost.id, kind.callType, cost.tenders);
    ChangeMemberForCost(call, cost, earned);
    if (!IsWalkIn(cost.member))
        RecordMemberAfter(call, "T_L_COST", cost.id, cost.member);
}

QList<RoutineParameter> ConsumptionParameters(const QList<RoutineParameter> &afterSalesmen)
{
    return QList<RoutineParameter>{Text("@ID"), Text("@T_L_CLIENT_ID"), Text("@T_L_SHOP_ID"), Text("@USERID"),
                                   Text("@T_L_YEWUYUAN_ID")}
        + afterSalesmen
        + QList<RoutineParameter>{Money("@COSTAMT"),
                                  Text("@REMARK"),
                                  Money("@ACTUALAMT"),
                                  Money("@CARDCOST"),
                                  Money("@JFCOST"),
                                  {QStringLiteral("@COSTJF"), QStringLiteral("INT")}}
        + TenderParameters()
        + QList<RoutineParameter>{OptionalText("@COUPONCODE"), OptionalMoney("@COUPONCOST"),
                                  OptionalMoney("@PAVLENCOST")};
}

// The member check of the cashier for the business code, repeated inside the
// transaction: the client's check may be stale or skipped.
void CheckMember(RoutineCall &call, const QString &member, const QString &businessCode)
{
    // The engine takes only literal procedure arguments.
    const ResultSet check = call.connection().query(
        QStringLiteral("exec PRO_CHECKCARDID %1, %2").arg(Quoted(member), Quoted(businessCode)));
    if (check.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const QString refusal = check.rows.first().value(0).toString();
    if (!refusal.isEmpty())
        call.refuse(refusal);
}

Currency ChangeMemberBalance(RoutineCall &call, const QString &member, Currency change, bool mayOverdraw)
{
    return GuardedChange(call, member, QStringLiteral("AMT"), change, mayOverdraw, ConsumptionText::BalanceTooSmall);
}

qint64 ChangeMemberPoints(RoutineCall &call, const PointsChange &change)
{
    if (change.points == 0)
        return 0;
    const Currency points = GuardedChange(call, change.member, QStringLiteral("JF"),
                                          Currency::FromUnits(change.points * Currency::UnitsPerWhole), false,
                                          ConsumptionText::PointsTooFew);
    call.connection().execute(
        QStringLiteral("insert into T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, SOURCEID, JFTYPE, JF, CREATEDATE, "
                       "CREATEUSER) values(:id, :member, :shop, :source, :type, :change, getdate(), :user)"),
        {{QStringLiteral("id"), change.ledgerId},
         {QStringLiteral("member"), change.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("source"), change.sourceId},
         {QStringLiteral("type"), change.type},
         {QStringLiteral("change"), change.points},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    return points.Units() / Currency::UnitsPerWhole;
}

void TakeBackMemberPoints(RoutineCall &call, const QString &member, qint64 points)
{
    if (points != 0)
        GuardedChange(call, member, QStringLiteral("JF"), Currency::FromUnits(-points * Currency::UnitsPerWhole), true,
                      {});
}

void RegisterConsumptionRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECHARGEAMT"),
                          QList<RoutineParameter>{Text("@ID"), Text("@T_L_CLIENT_ID"), Text("@T_L_SHOP_ID"),
                                                  Text("@USERID"), Money("@CHARGEAMT"), Money("@GIFTAMT"),
                                                  Money("@PAYAMT"), Text("@REMARK"), Money("@ACTUALAMT")}
                              + TenderParameters()
                              + QList<RoutineParameter>{OptionalText("@T_L_YEWUYUAN_ID"), OptionalMoney("@PAVLENCOST")},
                          SaveChargeAmt);
    routines.addProcedure(QStringLiteral("PRO_SAVECOSTAMT"), ConsumptionParameters({}), SaveCostAmt);
}

// What the count procedures share with the money operations.

Currency MoneyArgument(RoutineCall &call, const char *name)
{
    return MoneyArg(call, name);
}

qint64 WholeArgument(RoutineCall &call, const char *name)
{
    return WholeArg(call, name);
}

bool AccountOption(RoutineCall &call, const char *name)
{
    return AccountOptionIsOn(call.connection(), QLatin1String(name));
}

QList<Tender> CheckoutTenders(RoutineCall &call)
{
    return PaidTenders(call);
}

void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders)
{
    InsertTenders(call, billId, callType, tenders);
}

void CheckTenders(RoutineCall &call, const QList<Tender> &tenders, Currency checkout, Currency pointsMoney,
                  qint64 points)
{
    Cost cost;
    cost.tenders = tenders;
    cost.checkout = checkout;
    cost.points = pointsMoney;
    cost.pointsCharged = points;
    CheckTenderSplit(call, cost);
}

void UseCouponOnce(RoutineCall &call, const QString &code, const QString &member, Currency checkout, Currency coupon)
{
    Cost cost;
    cost.couponCode = code;
    cost.member = member;
    cost.checkout = checkout;
    cost.coupon = coupon;
    UseCoupon(call, cost);
}

qint64 PointsEarnedOn(RoutineCall &call, const QString &member, Currency paid)
{
    Cost cost;
    cost.member = member;
    cost.checkout = paid;
    return EarnedPoints(call, cost);
}

void RecordBalanceAfter(RoutineCall &call, const char *table, const QString &billId, const QString &member)
{
    RecordMemberAfter(call, table, billId, member);
}
