/*
 * Saves count top-ups, either one goods rule or a whole package, saves count consumptions, and
 * lists a member's count balances. Both top-ups read their arguments into a CountCharge, add their
 * lines and then run SaveCountCharge. That routine compares the call with ChargeRecord first, then
 * checks the member, the lines and the money, uses the coupon, and writes the bill, the tenders,
 * the member's balance and points and each line's credit. A count consumption follows the same
 * order with CostRecord, but it takes counts off the balance instead of adding them.
 */
#include "database/CountRoutines.h"

#include "database/BillCodeRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/kit/Kit.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>

using namespace Procedure;

namespace {

// Business codes stored in CHARGETYPE or COSTTYPE, and passed as the call type to the checkout and
// tender helpers.
const QString kCountChargeType = QStringLiteral("JCCZ");
const QString kPackageChargeType = QStringLiteral("TCCZ");
const QString kCountCostType = QStringLiteral("JCXF");

QString Text(RoutineCall &call, const char *name)
{
    return call.text(QLatin1String(name)).trimmed();
}

// One balance credited by a top-up.
struct CountLine {
    QString goods;
    QString rule;
    QString package;
    qint64 units = 0;
    qint64 counts = 0;
};

// A count or package top-up as the checkout left it.
struct CountCharge {
    QString id;
    QString member;
    QString callType;
    Currency due;
    // The stored end date is this value for every line of the bill, and so is the value compared
    // by the repeat rule.
    QVariant endDate;   // null: no end date
    QString salesmen;
    Checkout checkout;
    QList<CountLine> lines;
};

// 'yyyy-mm-dd', or empty for no end date; nothing else is read as a date.
QVariant EndDateArg(RoutineCall &call)
{
    // An empty or all-blank argument means no end date, so a null QVariant is stored.
    const QString text = Text(call, "@ENDDATE");
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length check accepts only ten characters, so only the zero-padded form passes. The date
    // is returned as its ISO text.
    if (!date.isValid() || text.size() != 10)
        call.refuse(CountText::BadEndDate);
    return date.toString(Qt::ISODate);
}

CountCharge ChargeOf(RoutineCall &call, const QString &callType)
{
    // The lines start empty; each top-up fills them after this call.
    return {Text(call, "@ID"),  Text(call, "@T_L_CLIENT_ID"),
            callType,           MoneyArg(call, "@AMT"),
            EndDateArg(call),   call.text(QStringLiteral("@T_L_YEWUYUAN_ID")),
            ReadCheckout(call), {}};
}

// Number and Text name a stored column together with how the repeat rule compares it, as a number
// or as text.
StoredColumn Number(const char *name)
{
    return {QLatin1String(name), Value::Number};
}

StoredColumn Text(const char *name)
{
    return {QLatin1String(name), Value::Text};
}

// What a top-up stores under its ID: the bill, its tenders and its lines.
Record ChargeRecord(const CountCharge &charge)
{
    // One T_L_CHARGEJCD row per line, matched to the bill by MID, holding the same six values that
    // CreditLine inserts.
    StoredRows lines{QStringLiteral("T_L_CHARGEJCD"),
                     QStringLiteral("MID"),
                     {Text("T_L_GOODS_JC_ID"),
                      Text("T_L_GOODS_JC_DETAIL_ID"),
                      Text("T_L_GOODS_JC_TC_ID"),
                      Number("QTY"),
                      Number("TIMES"),
                      {QStringLiteral("ENDDATE"), Value::Moment}},
                     {}};
    for (const CountLine &line : charge.lines)
        lines.rows << QVariantList{line.goods, line.rule, line.package, line.units, line.counts, charge.endDate};
    const Checkout &paid = charge.checkout;
    // The bill row compares the member, type, due amount, change, trade number and salesmen; other
    // T_L_CHARGE columns, such as the bill code, are not part of the match.
    return {charge.id,
            {{QStringLiteral("T_L_CHARGE"),
              QStringLiteral("ID"),
              {Text("T_L_CLIENT_ID"), Text("CHARGETYPE"), Number("AMT"), Number("ZHAOLING"), Text("TRADENO"),
               Text("T_L_YEWUYUAN_ID")},
              {{charge.member, charge.callType, QVariant::fromValue(charge.due), QVariant::fromValue(paid.change),
                paid.tradeNo, charge.salesmen}}},
             paid.Rows(),
             lines}};
}

bool GoodsIsOpen(RoutineCall &call, const QString &goods)
{
    // A goods counts as open only if its row exists and ISSTOP is null or 0.
    return !call.connection()
                .query(QStringLiteral("select ID from T_L_GOODS_JC where ID=:id and isnull(ISSTOP,0)=0"),
                       {{QStringLiteral("id"), goods}})
                .rows.isEmpty();
}

void CheckLine(RoutineCall &call, const CountLine &line)
{
    if (!GoodsIsOpen(call, line.goods))
        call.refuse(CountText::UnknownGoods);
    // Units and counts must both be above 0. Package lines always have 1 unit, so only their
    // counts can fail here.
    if (line.counts <= 0 || line.units <= 0)
        call.refuse(CountText::CountsNotPositive);
}

// The line of a count top-up as sent.
CountLine RuleLine(RoutineCall &call)
{
    // A rule top-up has no package, so that field stays empty.
    return {Text(call, "@T_L_GOODS_JC_ID"),
            Text(call, "@T_L_GOODS_JC_DETAIL_ID"),
            {},
            WholeArg(call, "@QTY"),
            WholeArg(call, "@TIMES")};
}

// The rule must be one of the goods' own.
void CheckRuleLine(RoutineCall &call, const CountLine &line)
{
    CheckLine(call, line);
    // Requires a T_L_GOODS_JC_DETAIL row whose MID is the goods, so a rule that belongs to another
    // goods is refused.
    const ResultSet rule = call.connection().query(
        QStringLiteral("select ID from T_L_GOODS_JC_DETAIL where ID=:rule and MID=:goods"),
        {{QStringLiteral("rule"), line.rule}, {QStringLiteral("goods"), line.goods}});
    if (rule.rows.isEmpty())
        call.refuse(CountText::UnknownRule);
}

// One line per goods of the package.
QList<CountLine> PackageLines(RoutineCall &call)
{
    const QString package = Text(call, "@T_L_GOODS_JC_TC_ID");
    SqlConnection &db = call.connection();
    if (db.query(QStringLiteral("select ID from T_L_GOODS_JC_TC where ID=:id"), {{QStringLiteral("id"), package}})
            .rows.isEmpty())
        call.refuse(CountText::UnknownPackage);
    // The lines are ordered by ID so that a repeated call builds them in the same order. That
    // order gives each line its number in CreditLine and its place in ChargeRecord.
    const ResultSet rows = db.query(
        QStringLiteral("select T_L_GOODS_JC_ID, isnull(TIMES,0) from T_L_GOODS_JC_TC_DETAIL where MID=:id order by ID"),
        {{QStringLiteral("id"), package}});
    if (rows.rows.isEmpty())
        call.refuse(CountText::EmptyPackage);
    QList<CountLine> lines;
    // A null TIMES is read as 0, and CheckLine then refuses that line as not positive.
    for (const QVariantList &row : rows.rows)
        lines << CountLine{row.value(0).toString(), {}, package, 1, row.value(1).toLongLong()};
    return lines;
}

void CheckChargeMoney(RoutineCall &call, const CountCharge &charge)
{
    // Neither the due amount nor the checkout amount may be negative. The checkout must then cover
    // the due amount, and it is checked under this bill's type and ID.
    if (charge.due < Currency() || charge.checkout.amount < Currency())
        call.refuse(CountText::DueBelowZero);
    CheckDue(call, charge.checkout, charge.due, ConsumptionText::DueMismatch);
    CheckCheckout(call, charge.checkout, charge.callType, charge.id);
}

void InsertChargeBill(RoutineCall &call, const CountCharge &charge, const char *kind)
{
    const Checkout &paid = charge.checkout;
    // The cash column holds cash net of change. GIVEAMT is always 0 for a count top-up. Money
    // values are bound as text.
    call.connection().execute(
        QStringLiteral("insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, "
                       "CASHCOST, BANKCOST, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING) "
                       "values(:id, :code, :type, :member, :shop, :due, 0, :cash, :bank, :remark, getdate(), :user, "
                       ":salesmen, :tradeno, :change)"),
        {{QStringLiteral("id"), charge.id},
         {QStringLiteral("code"),
          NextBillCode(call.connection(), QStringLiteral("T_L_CHARGE"), QDate::currentDate(), QLatin1String(kind))},
         {QStringLiteral("type"), charge.callType},
         {QStringLiteral("member"), charge.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("due"), charge.due.ToText()},
         {QStringLiteral("cash"), paid.NetCash().ToText()},
         {QStringLiteral("bank"), paid.bank.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("salesmen"), charge.salesmen},
         {QStringLiteral("tradeno"), paid.tradeNo},
         {QStringLiteral("change"), paid.change.ToText()}});
}

// The counts onto the member's balance of the goods with the top-up's end
// date, and the line with the balance's end date before it, so a
// cancellation can give it back.
void CreditLine(RoutineCall &call, const CountCharge &charge, qsizetype index)
{
    const CountLine &line = charge.lines.at(index);
    // The balance as read is passed to WriteCounts together with the BalanceChanged refusal, and
    // the sum is built from it. For example, 5 stored counts plus a line of 10 gives 15.
    const CountBalance before = StoredCounts(call, charge.member, line.goods);
    WriteCounts(call, charge.member, line.goods, before, before.times + line.counts, charge.endDate,
                CountText::BalanceChanged);
    call.connection().execute(
        QStringLiteral("insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, T_L_GOODS_JC_DETAIL_ID, "
                       "T_L_GOODS_JC_TC_ID, QTY, TIMES, ENDDATE, PREVENDDATE, PREVKEPT) values(:id, :bill, :goods, "
                       ":rule, :package, :units, :counts, :end, :previous, 1)"),
        {{QStringLiteral("id"), charge.id + QLatin1Char('-') + QString::number(index + 1)},
         {QStringLiteral("bill"), charge.id},
         {QStringLiteral("goods"), line.goods},
         {QStringLiteral("rule"), line.rule},
         {QStringLiteral("package"), line.package},
         {QStringLiteral("units"), line.units},
         {QStringLiteral("counts"), line.counts},
         {QStringLiteral("end"), charge.endDate},
         {QStringLiteral("previous"), before.endDate}});
}

// The card part off the balance, the points spent and earned with their
// ledger rows.
void ChangeMemberForCharge(RoutineCall &call, const CountCharge &charge, const char *pointsOption)
{
    const Checkout &paid = charge.checkout;
    // Only a nonzero card part touches the balance; the CanTouZhi option is passed along as the
    // overdraft allowance.
    if (paid.card != Currency())
        ChangeMemberBalance(call, charge.member, -paid.card,
                            AccountOptionIsOn(call.connection(), QStringLiteral("CanTouZhi")));
    // The points spent are always posted, even when they are 0, under the ledger ID bill ID plus
    // "-JFDX".
    ChangeMemberPoints(call, {charge.member, -paid.pointsSpent, QStringLiteral("积分抵现"),
                              charge.id + QStringLiteral("-JFDX"), charge.id});
    if (!AccountOptionIsOn(call.connection(), QLatin1String(pointsOption)))
        return;
    // Points are earned only on the part not paid by points money or coupon. For example, amount
    // 100 with 10 in points money and a coupon of 5 earns on 85.
    const qint64 earned = PointsEarnedOn(call, charge.member, paid.amount - paid.pointsMoney - paid.coupon);
    ChangeMemberPoints(
        call, {charge.member, earned, QStringLiteral("充值积分"), charge.id + QStringLiteral("-JF"), charge.id});
}

// The shared road of both top-ups once their lines are known: an identical
// repeat answered first, then the member, the lines and the money checked.
void SaveCountCharge(RoutineCall &call, const CountCharge &charge, const char *kind, const char *pointsOption,
                     void (*checkLine)(RoutineCall &, const CountLine &))
{
    // The repeat is answered before any check, so a saved bill is accepted again even though its
    // coupon is now used and its balance has changed.
    if (AnswerRepeat(call, ChargeRecord(charge), ConsumptionText::IdTaken))
        return;
    CheckMember(call, charge.member, QStringLiteral("JCCHARGE"));
    for (const CountLine &line : charge.lines)
        checkLine(call, line);
    CheckChargeMoney(call, charge);
    // The coupon is used before any write, so a coupon that is no longer unused stops the call
    // before the bill is inserted.
    UseCouponOnce(call, charge.checkout, charge.member, charge.id);
    InsertChargeBill(call, charge, kind);
    SaveTenderRows(call, charge.id, charge.callType, charge.checkout);
    ChangeMemberForCharge(call, charge, pointsOption);
    for (qsizetype i = 0; i < charge.lines.size(); ++i)
        CreditLine(call, charge, i);
    // This must run after every credit, so that AFTERAMT and AFTERJF show the final balance and
    // points.
    RecordBalanceAfter(call, "T_L_CHARGE", charge.id, charge.member);
}

void SaveChargeJc(RoutineCall &call)
{
    CountCharge charge = ChargeOf(call, kCountChargeType);
    charge.lines << RuleLine(call);
    // The procedure name also serves as the kind for the bill code. JCCHARGEJF is the option that
    // turns points earning on.
    SaveCountCharge(call, charge, "PRO_SAVECHARGEJC", "JCCHARGEJF", CheckRuleLine);
}

void SaveChargeJcPackage(RoutineCall &call)
{
    CountCharge charge = ChargeOf(call, kPackageChargeType);
    charge.lines = PackageLines(call);
    // Package lines carry no rule, so only the goods and counts are checked.
    SaveCountCharge(call, charge, "PRO_SAVECHARGEJC_TC", "JCTCCHARGEJF", CheckLine);
}

// The points a count spent in this shop earns: none for a goods without shop
// settings; refused in a shop that does not show it.
qint64 ShopPointsPerCount(RoutineCall &call, const QString &goods)
{
    // The left join keeps the goods row even when this shop has no settings row. In that case SHOW
    // is null and reads as 0.
    const ResultSet rule = call.connection().query(
        QStringLiteral("select isnull(G.SHOPPRI,0), S.SHOW, isnull(S.JF,0) from T_L_GOODS_JC G left join "
                       "T_L_GOODS_JC_SHOP S on S.T_L_GOODS_JC_ID=G.ID and S.T_L_SHOP_ID=:shop where G.ID=:goods"),
        {{QStringLiteral("goods"), goods}, {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))}});
    const QVariantList row = rule.rows.value(0);
    // If SHOPPRI is not 1, shop settings are ignored and no points are earned. A goods with no row
    // at all also yields 0 here.
    if (row.value(0).toInt() != 1)
        return 0;
    if (row.value(1).toInt() != 1)
        call.refuse(CountText::NotInShop);
    return row.value(2).toLongLong();
}

void InsertCostBill(RoutineCall &call, const QString &id, const QString &member, const CountLine &line, qint64 earned)
{
    // AMT and ACTUALAMT are 0 because a count consumption is paid from counts, not money; JF
    // records the points earned.
    call.connection().execute(
        QStringLiteral("insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, JF, "
                       "REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID) values(:id, :code, :type, :member, :shop, 0, "
                       "0, :earned, :remark, getdate(), :user, :salesmen)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_COST"), QDate::currentDate(),
                                               QStringLiteral("PRO_SAVECOSTJC"))},
         {QStringLiteral("type"), kCountCostType},
         {QStringLiteral("member"), member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("earned"), earned},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("salesmen"), call.text(QStringLiteral("@T_L_YEWUYUAN_ID"))}});
    // The single line of the bill always has the ID bill ID plus "-1".
    call.connection().execute(
        QStringLiteral("insert into T_L_COSTJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) values(:line, :id, :goods, :counts)"),
        {{QStringLiteral("line"), id + QStringLiteral("-1")},
         {QStringLiteral("id"), id},
         {QStringLiteral("goods"), line.goods},
         {QStringLiteral("counts"), line.counts}});
}

// What a count consumption stores under its ID.
Record CostRecord(const QString &id, const QString &member, const QString &salesmen, const CountLine &line)
{
    // The repeat rule compares only the member, type, salesmen, goods and counts.
    return {id,
            {{QStringLiteral("T_L_COST"),
              QStringLiteral("ID"),
              {Text("T_L_CLIENT_ID"), Text("COSTTYPE"), Text("T_L_YEWUYUAN_ID")},
              {{member, kCountCostType, salesmen}}},
             {QStringLiteral("T_L_COSTJCD"),
              QStringLiteral("MID"),
              {Text("T_L_GOODS_JC_ID"), Number("TIMES")},
              {{line.goods, line.counts}}}}};
}

void SaveCostJc(RoutineCall &call)
{
    const QString id = Text(call, "@ID");
    const QString member = Text(call, "@T_L_CLIENT_ID");
    // The units are fixed at 1, so CheckLine here only tests that the counts are above 0.
    const CountLine line{Text(call, "@T_L_GOODS_JC_ID"), {}, {}, 1, WholeArg(call, "@TIMES")};
    if (AnswerRepeat(call, CostRecord(id, member, call.text(QStringLiteral("@T_L_YEWUYUAN_ID")), line),
                     ConsumptionText::IdTaken))
        return;
    CheckMember(call, member, QStringLiteral("JCCOST"));
    CheckLine(call, line);
    // For example, 3 points per count on a consumption of 4 counts earns 12.
    const qint64 earned = ShopPointsPerCount(call, line.goods) * line.counts;
    TakeCounts(call, member, line.goods, line.counts);
    InsertCostBill(call, id, member, line, earned);
    ChangeMemberPoints(call, {member, earned, QStringLiteral("计次消费积分"), id + QStringLiteral("-JF"), id});
    // LASTCOST and COSTTIMES are updated, but COSTAMT is not, since the bill has no money amount.
    call.connection().execute(
        QStringLiteral("update T_L_CLIENT set LASTCOST=getdate(), COSTTIMES=isnull(COSTTIMES,0)+1 where ID=:id"),
        {{QStringLiteral("id"), member}});
    RecordBalanceAfter(call, "T_L_COST", id, member);
}

// Code and name hold the texts, letter case ignored; an empty text matches all.
void GetGoodsJcTimes(RoutineCall &call)
{
    QString sql = QStringLiteral(
        "select J.T_L_GOODS_JC_ID, G.CODE as T_L_GOODS_JC_CODE, G.NAME as T_L_GOODS_JC_NAME, J.TIMES, J.ENDDATE "
        "from T_L_JC_LAST J join T_L_GOODS_JC G on G.ID=J.T_L_GOODS_JC_ID where J.T_L_CLIENT_ID=:member");
    SqlParameters parameters{{QStringLiteral("member"), Text(call, "@T_L_CLIENT_ID")}};
    for (const char *column : {"CODE", "NAME"}) {
        // The argument name is built from the column, so @CODE filters G.CODE and @NAME filters
        // G.NAME, each through a named parameter of the same name.
        const QString text = Text(call, QStringLiteral("@%1").arg(QLatin1String(column)).toLatin1().constData());
        if (text.isEmpty())
            continue;
        // This is an uppercase substring test, and a null column counts as ''. For example, "ab"
        // matches the code "XAB1".
        sql += QStringLiteral(" and charindex(upper(:%1), upper(isnull(G.%1,'')))>0").arg(QLatin1String(column));
        parameters.insert(QLatin1String(column), text);
    }
    call.addSelect(sql + QStringLiteral(" order by G.CODE, G.NAME"), parameters);
}

RoutineParameter Param(const char *name)
{
    // Every parameter of PRO_GETGOODSJCTIMES is declared as NVARCHAR(200).
    return {QLatin1String(name), QStringLiteral("NVARCHAR(200)")};
}

}   // namespace

void RegisterCountRoutines(RoutineSet &routines)
{
    Register(routines, kSaveChargeJc, SaveChargeJc);
    Register(routines, kSaveChargeJcPackage, SaveChargeJcPackage);
    Register(routines, kSaveCostJc, SaveCostJc);
    routines.addProcedure(QStringLiteral("PRO_GETGOODSJCTIMES"),
                          {Param("@T_L_CLIENT_ID"), Param("@CODE"), Param("@NAME")}, GetGoodsJcTimes);
}
