#include "database/CountRoutines.h"

#include "database/BillCodeRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/PayWindowRoutines.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>

namespace {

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
    Currency checkout;
    Currency card;
    Currency pointsMoney;
    qint64 pointsSpent = 0;
    QString couponCode;
    Currency coupon;
    QVariant endDate;   // null: no end date
    QList<Tender> tenders;
    QList<CountLine> lines;
};

// 'yyyy-mm-dd', or empty for no end date; nothing else is read as a date.
QVariant EndDateArg(RoutineCall &call)
{
    const QString text = Text(call, "@ENDDATE");
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid() || text.size() != 10)
        call.refuse(CountText::BadEndDate);
    return date.toString(Qt::ISODate);
}

CountCharge ChargeOf(RoutineCall &call, const QString &callType)
{
    CountCharge charge{Text(call, "@ID"),
                       Text(call, "@T_L_CLIENT_ID"),
                       callType,
                       MoneyArgument(call, "@AMT"),
                       MoneyArgument(call, "@ACTUALAMT"),
                       MoneyArgument(call, "@CARDCOST"),
                       MoneyArgument(call, "@JFCOST"),
                       WholeArgument(call, "@COSTJF"),
                       Text(call, "@COUPONCODE"),
                       MoneyArgument(call, "@COUPONCOST"),
                       EndDateArg(call),
                       CheckoutTenders(call),
                       {}};
    charge.tenders << Tender{"CARD", charge.card, {}}
                   << Tender{"JF", charge.pointsMoney, QString::number(charge.pointsSpent)}
                   << Tender{"COUPON", charge.coupon, charge.couponCode};
    return charge;
}

bool GoodsIsOpen(RoutineCall &call, const QString &goods)
{
    return !call.connection()
                .query(QStringLiteral("select ID from T_L_GOODS_JC where ID=:id and isnull(ISSTOP,0)=0"),
                       {{QStringLiteral("id"), goods}})
                .rows.isEmpty();
}

void CheckLine(RoutineCall &call, const CountLine &line)
{
    if (!GoodsIsOpen(call, line.goods))
        call.refuse(CountText::UnknownGoods);
    if (line.counts <= 0 || line.units <= 0)
        call.refuse(CountText::CountsNotPositive);
}

// The line of a count top-up: the rule must be one of the goods' own.
CountLine RuleLine(RoutineCall &call)
{
    const CountLine line{Text(call, "@T_L_GOODS_JC_ID"),
                         Text(call, "@T_L_GOODS_JC_DETAIL_ID"),
                         {},
                         WholeArgument(call, "@QTY"),
                         WholeArgument(call, "@TIMES")};
    CheckLine(call, line);
    const ResultSet rule = call.connection().query(
        QStringLiteral("select ID from T_L_GOODS_JC_DETAIL where ID=:rule and MID=:goods"),
        {{QStringLiteral("rule"), line.rule}, {QStringLiteral("goods"), line.goods}});
    if (rule.rows.isEmpty())
        call.refuse(CountText::UnknownRule);
    return line;
}

// One line per goods of the package, each checked as a count top-up's.
QList<CountLine> PackageLines(RoutineCall &call)
{
    const QString package = Text(call, "@T_L_GOODS_JC_TC_ID");
    SqlConnection &db = call.connection();
    if (db.query(QStringLiteral("select ID from T_L_GOODS_JC_TC where ID=:id"), {{QStringLiteral("id"), package}})
            .rows.isEmpty())
        call.refuse(CountText::UnknownPackage);
    const ResultSet rows = db.query(
        QStringLiteral("select T_L_GOODS_JC_ID, isnull(TIMES,0) from T_L_GOODS_JC_TC_DETAIL where MID=:id order by ID"),
        {{QStringLiteral("id"), package}});
    if (rows.rows.isEmpty())
        call.refuse(CountText::EmptyPackage);
    QList<CountLine> lines;
    for (const QVariantList &row : rows.rows) {
        lines << CountLine{row.value(0).toString(), {}, package, 1, row.value(1).toLongLong()};
        CheckLine(call, lines.last());
    }
    return lines;
}

void CheckChargeMoney(RoutineCall &call, const CountCharge &charge)
{
    if (charge.due < Currency() || charge.checkout < Currency())
        call.refuse(CountText::DueBelowZero);
    CheckTenders(call, charge.tenders, charge.checkout, charge.pointsMoney, charge.pointsSpent);
}

qint64 TotalCounts(const QList<CountLine> &lines)
{
    qint64 total = 0;
    for (const CountLine &line : lines)
        total += line.counts;
    return total;
}

// What a repeated call must match of the bill saved under its ID.
struct SavedBill {
    const char *table;
    const char *typeColumn;
    const char *linesTable;
    QString type;
    QString id;
    QString member;
    Currency amount;
    qint64 counts = 0;
};

// A bill already saved under the ID: the same call repeated (its answer was
// lost) succeeds unchanged; another member, amount or counts under it is refused.
bool AlreadySaved(RoutineCall &call, const SavedBill &bill)
{
    const ResultSet saved = call.connection().query(
        QStringLiteral("select T_L_CLIENT_ID, AMT, %1, (select isnull(sum(TIMES),0) from %2 where MID=:id) "
                       "from %3 where ID=:id")
            .arg(QLatin1String(bill.typeColumn), QLatin1String(bill.linesTable), QLatin1String(bill.table)),
        {{QStringLiteral("id"), bill.id}});
    if (saved.rows.isEmpty())
        return false;
    const QVariantList &row = saved.rows.first();
    if (row.value(0).toString().compare(bill.member, Qt::CaseInsensitive) != 0
        || Currency::FromDouble(row.value(1).toDouble()).ToFen() != bill.amount.ToFen()
        || row.value(2).toString() != bill.type || row.value(3).toLongLong() != bill.counts)
        call.refuse(ConsumptionText::IdTaken);
    return true;
}

// Adds the counts to the member's balance of the goods (made when there is
// none) and gives it the end date; guarded against a change since the read.
void CreditCounts(RoutineCall &call, const QString &member, const CountLine &line, const QVariant &endDate)
{
    SqlConnection &db = call.connection();
    const SqlParameters key{{QStringLiteral("member"), member}, {QStringLiteral("goods"), line.goods}};
    const ResultSet balance = db.query(QStringLiteral("select ID, isnull(TIMES,0) from T_L_JC_LAST where "
                                                      "T_L_CLIENT_ID=:member and T_L_GOODS_JC_ID=:goods order by ID"),
                                       key);
    if (balance.rows.isEmpty()) {
        db.execute(QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) "
                                  "values(newid(), :member, :goods, :times, :end)"),
                   {{QStringLiteral("member"), member},
                    {QStringLiteral("goods"), line.goods},
                    {QStringLiteral("times"), line.counts},
                    {QStringLiteral("end"), endDate}});
        return;
    }
    const qint64 old = balance.rows.first().value(1).toLongLong();
    const qint64 written = db.execute(QStringLiteral("update T_L_JC_LAST set TIMES=:times, ENDDATE=:end "
                                                     "where ID=:id and isnull(TIMES,0)=:old"),
                                      {{QStringLiteral("times"), old + line.counts},
                                       {QStringLiteral("end"), endDate},
                                       {QStringLiteral("id"), balance.rows.first().value(0)},
                                       {QStringLiteral("old"), old}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(CountText::BalanceChanged);
}

void InsertChargeBill(RoutineCall &call, const CountCharge &charge, const char *kind)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, "
                       "CASHCOST, BANKCOST, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING) "
                       "values(:id, :code, :type, :member, :shop, :due, 0, :cash, :bank, :remark, getdate(), :user, "
                       ":salesmen, :tradeno, :change)"),
        {{QStringLiteral("id"), charge.id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_CHARGE"), QDate::currentDate(), QLatin1String(kind))},
         {QStringLiteral("type"), charge.callType},
         {QStringLiteral("member"), charge.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("due"), charge.due.ToText()},
         {QStringLiteral("cash"), charge.tenders.at(0).amount.ToText()},
         {QStringLiteral("bank"), charge.tenders.at(1).amount.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("salesmen"), call.text(QStringLiteral("@T_L_YEWUYUAN_ID"))},
         {QStringLiteral("tradeno"), call.text(QStringLiteral("@TRADENO"))},
         {QStringLiteral("change"), MoneyArgument(call, "@ZHAOLING").ToText()}});
    for (qsizetype i = 0; i < charge.lines.size(); ++i) {
        const CountLine &line = charge.lines.at(i);
        call.connection().execute(
            QStringLiteral("insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, T_L_GOODS_JC_DETAIL_ID, "
                           "T_L_GOODS_JC_TC_ID, QTY, TIMES, ENDDATE) values(:id, :bill, :goods, :rule, :package, "
                           ":units, :counts, :end)"),
            {{QStringLiteral("id"), charge.id + QLatin1Char('-') + QString::number(i + 1)},
             {QStringLiteral("bill"), charge.id},
             {QStringLiteral("goods"), line.goods},
             {QStringLiteral("rule"), line.rule},
             {QStringLiteral("package"), line.package},
             {QStringLiteral("units"), line.units},
             {QStringLiteral("counts"), line.counts},
             {QStringLiteral("end"), charge.endDate}});
    }
}

// The card part off the balance, the points spent and earned with their
// ledger rows.
void ChangeMemberForCharge(RoutineCall &call, const CountCharge &charge, const char *pointsOption)
{
    if (charge.card != Currency())
        ChangeMemberBalance(call, charge.member, -charge.card, AccountOption(call, "CanTouZhi"));
    ChangeMemberPoints(call, {charge.member, -charge.pointsSpent, QStringLiteral("积分抵现"),
                              charge.id + QStringLiteral("-JFDX"), charge.id});
    if (!AccountOption(call, pointsOption))
        return;
    const qint64 earned = PointsEarnedOn(call, charge.member, charge.checkout - charge.pointsMoney - charge.coupon);
    ChangeMemberPoints(
        call, {charge.member, earned, QStringLiteral("充值积分"), charge.id + QStringLiteral("-JF"), charge.id});
}

// The shared road of both top-ups once their lines are known.
void SaveCountCharge(RoutineCall &call, CountCharge &charge, const char *kind, const char *pointsOption)
{
    CheckChargeMoney(call, charge);
    CheckTradeNo(call, charge.id);
    if (AlreadySaved(call, {"T_L_CHARGE", "CHARGETYPE", "T_L_CHARGEJCD", charge.callType, charge.id, charge.member,
                            charge.due, TotalCounts(charge.lines)}))
        return;
    UseCouponOnce(call, charge.couponCode, charge.member, charge.checkout, charge.coupon);
    InsertChargeBill(call, charge, kind);
    SaveTenderRows(call, charge.id, charge.callType, charge.tenders);
    ChangeMemberForCharge(call, charge, pointsOption);
    for (const CountLine &line : charge.lines)
        CreditCounts(call, charge.member, line, charge.endDate);
    RecordBalanceAfter(call, "T_L_CHARGE", charge.id, charge.member);
}

void SaveChargeJc(RoutineCall &call)
{
    CountCharge charge = ChargeOf(call, kCountChargeType);
    CheckMember(call, charge.member, QStringLiteral("JCCHARGE"));
    charge.lines << RuleLine(call);
    SaveCountCharge(call, charge, "PRO_SAVECHARGEJC", "JCCHARGEJF");
}

void SaveChargeJcPackage(RoutineCall &call)
{
    CountCharge charge = ChargeOf(call, kPackageChargeType);
    CheckMember(call, charge.member, QStringLiteral("JCCHARGE"));
    charge.lines = PackageLines(call);
    SaveCountCharge(call, charge, "PRO_SAVECHARGEJC_TC", "JCTCCHARGEJF");
}

// The points a count spent in this shop earns: none for a goods without shop
// settings; refused in a shop that does not show it.
qint64 ShopPointsPerCount(RoutineCall &call, const QString &goods)
{
    const ResultSet rule = call.connection().query(
        QStringLiteral("select isnull(G.SHOPPRI,0), S.SHOW, isnull(S.JF,0) from T_L_GOODS_JC G left join "
                       "T_L_GOODS_JC_SHOP S on S.T_L_GOODS_JC_ID=G.ID and S.T_L_SHOP_ID=:shop where G.ID=:goods"),
        {{QStringLiteral("goods"), goods}, {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))}});
    const QVariantList row = rule.rows.value(0);
    if (row.value(0).toInt() != 1)
        return 0;
    if (row.value(1).toInt() != 1)
        call.refuse(CountText::NotInShop);
    return row.value(2).toLongLong();
}

// One guarded update of one usable balance holding enough counts.
void TakeCounts(RoutineCall &call, const QString &member, const CountLine &line)
{
    const qint64 taken = call.connection()
                             .execute(
                                 QStringLiteral(
                                     "update T_L_JC_LAST set TIMES=TIMES-:counts where ID=(select min(ID) from "
                                     "VIW_T_L_JC_LAST_USE where T_L_CLIENT_ID=:member and T_L_GOODS_JC_ID=:goods and "
                                     "TIMES>=:counts) and TIMES>=:counts"),
                                 {{QStringLiteral("counts"), line.counts},
                                  {QStringLiteral("member"), member},
                                  {QStringLiteral("goods"), line.goods}})
                             .rowsAffected;
    if (taken != 1)
        call.refuse(CountText::NotEnough);
}

void InsertCostBill(RoutineCall &call, const QString &id, const QString &member, const CountLine &line, qint64 earned)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, JF, "
                       "REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID) values(:id, :code, :type, :member, :shop, 0, "
                       "0, :earned, :remark, getdate(), :user, :salesmen)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_COST"), QDate::currentDate(), QStringLiteral("PRO_SAVECOSTJC"))},
         {QStringLiteral("type"), kCountCostType},
         {QStringLiteral("member"), member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("earned"), earned},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("salesmen"), call.text(QStringLiteral("@T_L_YEWUYUAN_ID"))}});
    call.connection().execute(
        QStringLiteral("insert into T_L_COSTJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) values(:line, :id, :goods, :counts)"),
        {{QStringLiteral("line"), id + QStringLiteral("-1")},
         {QStringLiteral("id"), id},
         {QStringLiteral("goods"), line.goods},
         {QStringLiteral("counts"), line.counts}});
}

void SaveCostJc(RoutineCall &call)
{
    const QString id = Text(call, "@ID");
    const QString member = Text(call, "@T_L_CLIENT_ID");
    const CountLine line{Text(call, "@T_L_GOODS_JC_ID"), {}, {}, 1, WholeArgument(call, "@TIMES")};
    CheckMember(call, member, QStringLiteral("JCCOST"));
    CheckLine(call, line);
    const qint64 earned = ShopPointsPerCount(call, line.goods) * line.counts;
    if (AlreadySaved(call, {"T_L_COST", "COSTTYPE", "T_L_COSTJCD", kCountCostType, id, member, {}, line.counts}))
        return;
    TakeCounts(call, member, line);
    InsertCostBill(call, id, member, line, earned);
    ChangeMemberPoints(call, {member, earned, QStringLiteral("计次消费积分"), id + QStringLiteral("-JF"), id});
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
        const QString text = Text(call, QStringLiteral("@%1").arg(QLatin1String(column)).toLatin1().constData());
        if (text.isEmpty())
            continue;
        sql += QStringLiteral(" and charindex(upper(:%1), upper(isnull(G.%1,'')))>0").arg(QLatin1String(column));
        parameters.insert(QLatin1String(column), text);
    }
    call.addSelect(sql + QStringLiteral(" order by G.CODE, G.NAME"), parameters);
}

RoutineParameter Param(const char *name, const char *type = "NVARCHAR(200)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

RoutineParameter Optional(const char *name, const char *type = "NVARCHAR(200)")
{
    return {QLatin1String(name), QLatin1String(type), true, QString()};
}

// The checkout's values in the order the top-up forms send them.
QList<RoutineParameter> CheckoutParameters()
{
    return {Param("@ACTUALAMT", "MONEY"),
            Param("@CARDCOST", "MONEY"),
            Param("@JFCOST", "MONEY"),
            Param("@CASHCOST", "MONEY"),
            Param("@BANKCOST", "MONEY"),
            Param("@BANKNO"),
            Param("@OTHERCOST", "MONEY"),
            Param("@OTHERREMARK"),
            Param("@ZHAOLING", "MONEY"),
            Optional("@TRADENO"),
            Optional("@ALIPAYCOST", "MONEY"),
            Optional("@WXPAYCOST", "MONEY"),
            Optional("@T_L_YEWUYUAN_ID"),
            Optional("@PAVLENCOST", "MONEY"),
            Optional("@ENDDATE"),
            Optional("@COSTJF", "INT"),
            Optional("@COUPONCODE"),
            Optional("@COUPONCOST", "MONEY")};
}

QList<RoutineParameter> BillHead()
{
    return {Param("@ID"), Param("@T_L_CLIENT_ID"), Param("@T_L_SHOP_ID"), Param("@USERID")};
}

}   // namespace

void RegisterCountRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECHARGEJC"),
                          BillHead()
                              + QList<RoutineParameter>{Param("@T_L_GOODS_JC_ID"), Param("@T_L_GOODS_JC_DETAIL_ID"),
                                                        Param("@AMT", "MONEY"), Param("@QTY", "INT"),
                                                        Param("@TIMES", "INT"), Param("@REMARK")}
                              + CheckoutParameters(),
                          SaveChargeJc);
    routines.addProcedure(
        QStringLiteral("PRO_SAVECHARGEJC_TC"),
        BillHead() + QList<RoutineParameter>{Param("@T_L_GOODS_JC_TC_ID"), Param("@AMT", "MONEY"), Param("@REMARK")}
            + CheckoutParameters(),
        SaveChargeJcPackage);
    routines.addProcedure(QStringLiteral("PRO_SAVECOSTJC"),
                          BillHead()
                              + QList<RoutineParameter>{Param("@T_L_YEWUYUAN_ID"), Param("@T_L_GOODS_JC_ID"),
                                                        Param("@TIMES", "INT"), Param("@REMARK")},
                          SaveCostJc);
    routines.addProcedure(QStringLiteral("PRO_GETGOODSJCTIMES"),
                          {Param("@T_L_CLIENT_ID"), Param("@CODE"), Param("@NAME")}, GetGoodsJcTimes);
}
