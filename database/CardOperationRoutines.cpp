#include "database/CardOperationRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

Currency MoneyArg(RoutineCall &call, const char *name)
{
    Currency amount;
    if (!Currency::Parse(call.text(QLatin1String(name)).trimmed(), amount))
        call.refuse(ConsumptionText::NotANumber);
    return amount;
}

// Points, deposits and fees are whole: a fraction sent by the client is refused, not
// rounded away.
Currency WholeArg(RoutineCall &call, const char *name)
{
    const Currency value = MoneyArg(call, name);
    if (value.Units() % Currency::UnitsPerWhole != 0)
        call.refuse(CardOperationText::NotWhole);
    return value;
}

qint64 Whole(Currency value)
{
    return value.Units() / Currency::UnitsPerWhole;
}

struct Record {
    const char *table;
    const char *partyColumn;   // the second member, the value before or the new shop
    QString id;
    QString member;
    QVariant party;
    Currency amount;
    const char *amountColumn = "AMT";   // none for a record without an amount
};

using Field = QPair<QString, QVariant>;

// The columns a repeated call must match.
QList<Field> KeyFields(const Record &record)
{
    QList<Field> fields{{QStringLiteral("T_L_CLIENT_ID"), record.member},
                        {QLatin1String(record.partyColumn), record.party}};
    if (record.amountColumn)
        fields << Field{QLatin1String(record.amountColumn), record.amount.ToDouble()};
    return fields;
}

// A record already saved under the ID: the same call repeated succeeds
// unchanged, another member or value under it is refused.
bool AlreadySaved(RoutineCall &call, const Record &record)
{
    const QList<Field> fields = KeyFields(record);
    QStringList columns;
    for (const Field &field : fields)
        columns << field.first;
    const ResultSet saved = call.connection().query(
        QStringLiteral("select %1 from %2 where ID=:id")
            .arg(columns.join(QLatin1Char(',')), QLatin1String(record.table)),
        {{QStringLiteral("id"), record.id}});
    if (saved.rows.isEmpty())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (saved.rows.first().value(i).toString().compare(fields.at(i).second.toString(), Qt::CaseInsensitive) != 0)
            call.refuse(CardOperationText::IdTaken);
    return true;
}

void Insert(RoutineCall &call, const Record &record, const QList<Field> &results)
{
    const QList<Field> fields = KeyFields(record) + results;
    QStringList columns;
    QStringList names;
    QVariantMap values{{QStringLiteral("id"), record.id},
                       {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
                       {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
                       {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))}};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        columns << fields.at(i).first;
        names << QStringLiteral(":f%1").arg(i);
        values.insert(QStringLiteral("f%1").arg(i), fields.at(i).second);
    }
    call.connection().execute(
        QStringLiteral("insert into %1(ID, %2, T_L_SHOP_ID, CREATEUSER, CREATEDATE, REMARK) "
                       "values(:id, %3, :shop, :user, getdate(), :remark)")
            .arg(QLatin1String(record.table), columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
        values);
}

Field After(const QVariant &value)
{
    return {QStringLiteral("AFTERVALUE"), value};
}

Currency StoredValue(RoutineCall &call, const QString &member, const char *column)
{
    const ResultSet stored = call.connection().query(
        QStringLiteral("select isnull(%1,0) from T_L_CLIENT where ID=:id").arg(QLatin1String(column)),
        {{QStringLiteral("id"), member}});
    if (stored.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    return Currency::FromDouble(stored.rows.first().value(0).toDouble());
}

// A till row of a card operation: what the shop takes in is positive.
void InsertCash(RoutineCall &call, const QString &id, const char *callType, const char *kind, Currency amount)
{
    if (amount == Currency())
        return;
    call.connection().execute(
        QStringLiteral("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, "
                       "CREATEUSER) values(:id, :bill, :type, 'CASH', :amt, :shop, getdate(), :user)"),
        {{QStringLiteral("id"), id + QLatin1Char('-') + QLatin1String(kind)},
         {QStringLiteral("bill"), id},
         {QStringLiteral("type"), QLatin1String(callType)},
         {QStringLiteral("amt"), amount.ToText()},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

struct Adjustment {
    const char *table;
    const char *column;
    const char *businessCode;
    Currency current;
    Currency change;
    Currency after;
};

// The change is applied to the stored value, so a screen showing an old
// current value is refused rather than trusted.
bool PrepareAdjustment(RoutineCall &call, const Adjustment &adjustment, const Record &record)
{
    if ((adjustment.current + adjustment.change).ToFen() != adjustment.after.ToFen())
        call.refuse(CardOperationText::AfterMismatch);
    if (AlreadySaved(call, record))
        return false;
    CheckMember(call, record.member, QLatin1String(adjustment.businessCode));
    if (StoredValue(call, record.member, adjustment.column).ToFen() != adjustment.current.ToFen())
        call.refuse(CardOperationText::StaleCurrent);
    return true;
}

Record AdjustmentRecord(RoutineCall &call, const Adjustment &adjustment)
{
    return {adjustment.table,
            "BEFOREVALUE",
            call.text(QStringLiteral("@ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID")),
            adjustment.current.ToText(),
            adjustment.change};
}

void SaveChangeAmt(RoutineCall &call)
{
    const Adjustment adjustment{
        "T_L_CHANGEAMT",          "AMT", "AMTCHANGE", MoneyArg(call, "@OLDAMT"), MoneyArg(call, "@AMT"),
        MoneyArg(call, "@NEWAMT")};
    const Record record = AdjustmentRecord(call, adjustment);
    if (!PrepareAdjustment(call, adjustment, record))
        return;
    const Currency after = ChangeMemberBalance(call, record.member, adjustment.change, false);
    Insert(call, record, {After(after.ToText())});
}

void SaveChangeJF(RoutineCall &call)
{
    const Adjustment adjustment{
        "T_L_CHANGEJF", "JF", "JFCHANGE", WholeArg(call, "@OLDJF"), WholeArg(call, "@JF"), WholeArg(call, "@NEWJF")};
    const Record record = AdjustmentRecord(call, adjustment);
    if (!PrepareAdjustment(call, adjustment, record))
        return;
    const qint64 after = ChangeMemberPoints(
        call, {record.member, Whole(adjustment.change), QStringLiteral("积分调整"), record.id, record.id});
    Insert(call, record, {After(adjustment.change == Currency() ? Whole(adjustment.current) : after)});
}

Record TransferRecord(RoutineCall &call, const char *table, Currency amount)
{
    return {table,
            "T_L_CLIENT_ID2",
            call.text(QStringLiteral("@ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID2")),
            amount};
}

// Both members pass the transfer's check; the giver must cover the amount.
// A repeat is answered before the checks: its member may have changed since.
bool PrepareTransfer(RoutineCall &call, const Record &record)
{
    if (record.amount <= Currency())
        call.refuse(CardOperationText::NotPositive);
    if (record.member.compare(record.party.toString(), Qt::CaseInsensitive) == 0)
        call.refuse(CardOperationText::SameMember);
    if (AlreadySaved(call, record))
        return false;
    CheckMember(call, record.member, QStringLiteral("MOVEAMT"));
    CheckMember(call, record.party.toString(), QStringLiteral("MOVEAMT"));
    return true;
}

void SaveMoveAmt(RoutineCall &call)
{
    const Record record = TransferRecord(call, "T_L_MOVEAMT", MoneyArg(call, "@AMT"));
    if (!PrepareTransfer(call, record))
        return;
    const Currency after = ChangeMemberBalance(call, record.member, -record.amount, false);
    ChangeMemberBalance(call, record.party.toString(), record.amount, false);
    Insert(call, record, {After(after.ToText())});
}

void SaveMoveJF(RoutineCall &call)
{
    const Record record = TransferRecord(call, "T_L_MOVEJF", WholeArg(call, "@JF"));
    if (!PrepareTransfer(call, record))
        return;
    const qint64 points = Whole(record.amount);
    const qint64 after = ChangeMemberPoints(
        call, {record.member, -points, QStringLiteral("积分转出"), record.id + QStringLiteral("-OUT"), record.id});
    ChangeMemberPoints(call, {record.party.toString(), points, QStringLiteral("积分转入"),
                              record.id + QStringLiteral("-IN"), record.id});
    Insert(call, record, {After(after)});
}

// The member's card closed: the refund (at most the balance, the rest is
// forfeited) and the deposit paid back leave the till as negative cash rows.
void SaveReturnCard(RoutineCall &call)
{
    const Currency deposit = WholeArg(call, "@YAJIN");
    const Record record{"T_L_BACK",
                        "YAJIN",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        deposit.ToDouble(),
                        MoneyArg(call, "@AMT")};
    if (AlreadySaved(call, record))
        return;
    CheckMember(call, record.member, QStringLiteral("BACKCARD"));
    const Currency balance = StoredValue(call, record.member, "AMT");
    const Currency held = StoredValue(call, record.member, "YAJIN");
    if (record.amount < Currency() || record.amount > balance)
        call.refuse(CardOperationText::RefundOutOfRange);
    if (deposit < Currency() || deposit > held)
        call.refuse(CardOperationText::DepositOutOfRange);
    ChangeMemberBalance(call, record.member, -balance, false);
    const qint64 closed =
        call.connection()
            .execute(
                QStringLiteral("update T_L_CLIENT set BBACK=1, YAJIN=:after where ID=:id and isnull(YAJIN,0)=:held "
                               "and isnull(BBACK,0)=0"),
                {{QStringLiteral("after"), (held - deposit).ToText()},
                 {QStringLiteral("id"), record.member},
                 {QStringLiteral("held"), held.ToDouble()}})
            .rowsAffected;
    if (closed != 1)
        call.refuse(ConsumptionText::MemberChanged);
    Insert(call, record, {After((held - deposit).ToText())});
    InsertCash(call, record.id, "BACKCARD", "REFUND", -record.amount);
    InsertCash(call, record.id, "BACKCARD", "YAJIN", -deposit);
}

// The stored shop must still be the one the screen showed, the new one an
// existing other shop.
void SaveChangeShop(RoutineCall &call)
{
    const QString oldShop = call.text(QStringLiteral("@OLDSHOPID"));
    const Record record{"T_L_CHANGESHOP",
                        "NEWSHOPID",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        call.text(QStringLiteral("@NEWSHOPID")),
                        Currency(),
                        nullptr};
    if (record.party.toString().compare(oldShop, Qt::CaseInsensitive) == 0)
        call.refuse(CardOperationText::SameShop);
    if (AlreadySaved(call, record))
        return;
    CheckMember(call, record.member, QStringLiteral("CHANGESHOP"));
    if (call.connection()
            .query(QStringLiteral("select ID from T_L_SHOP where ID=:id"), {{QStringLiteral("id"), record.party}})
            .rows.isEmpty())
        call.refuse(CardOperationText::UnknownShop);
    const qint64 moved = call.connection()
                             .execute(QStringLiteral("update T_L_CLIENT set T_L_SHOP_ID=:new where ID=:id and "
                                                     "isnull(T_L_SHOP_ID,'')=:old"),
                                      {{QStringLiteral("new"), record.party},
                                       {QStringLiteral("id"), record.member},
                                       {QStringLiteral("old"), oldShop}})
                             .rowsAffected;
    if (moved != 1)
        call.refuse(CardOperationText::StaleShop);
    Insert(call, record, {{QStringLiteral("OLDSHOPID"), oldShop}});
}

bool Exists(RoutineCall &call, const QString &sql, const QString &value)
{
    return !call.connection().query(sql, {{QStringLiteral("v"), value}}).rows.isEmpty();
}

// The member's count of one count goods: the row and its times, none when
// the member has no row for the goods yet.
struct CountBalance {
    QVariant rowId;
    qint64 times = 0;
};

CountBalance StoredCount(RoutineCall &call, const QString &member, const QString &goods)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select ID, isnull(TIMES,0) from T_L_JC_LAST where T_L_CLIENT_ID=:member and T_L_GOODS_JC_ID=:goods"),
        {{QStringLiteral("member"), member}, {QStringLiteral("goods"), goods}});
    if (rows.rows.isEmpty())
        return {};
    return {rows.rows.first().value(0), rows.rows.first().value(1).toLongLong()};
}

void WriteCount(RoutineCall &call, const Record &record, const CountBalance &stored, qint64 times)
{
    if (stored.rowId.isNull()) {
        call.connection().execute(
            QStringLiteral("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values(newid(), :member, "
                           ":goods, :times)"),
            {{QStringLiteral("member"), record.member}, {QStringLiteral("goods"), record.party}, {QStringLiteral("times"), times}});
        return;
    }
    const qint64 changed = call.connection()
                               .execute(QStringLiteral("update T_L_JC_LAST set TIMES=:times where ID=:id and "
                                                       "isnull(TIMES,0)=:old"),
                                        {{QStringLiteral("times"), times},
                                         {QStringLiteral("id"), stored.rowId},
                                         {QStringLiteral("old"), stored.times}})
                               .rowsAffected;
    if (changed != 1)
        call.refuse(ConsumptionText::MemberChanged);
}

// The count change applied to the stored count (0 without a row, which is
// then made); a stale current count or a result below zero is refused.
void SaveChangeJC(RoutineCall &call)
{
    const Currency current = WholeArg(call, "@OLDTIMES");
    const Currency after = WholeArg(call, "@NEWTIMES");
    const Record record{"T_L_CHANGEJC",
                        "T_L_GOODS_JC_ID",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        call.text(QStringLiteral("@T_L_GOODS_JC_ID")),
                        WholeArg(call, "@TIMES")};
    if (current + record.amount != after)
        call.refuse(CardOperationText::AfterMismatch);
    if (AlreadySaved(call, record))
        return;
    CheckMember(call, record.member, QStringLiteral("JCCHANGE"));
    if (!Exists(call, QStringLiteral("select 1 from T_L_GOODS_JC where ID=:v"), record.party.toString()))
        call.refuse(CardOperationText::UnknownCountGoods);
    const CountBalance stored = StoredCount(call, record.member, record.party.toString());
    if (stored.times != Whole(current))
        call.refuse(CardOperationText::StaleCurrent);
    const qint64 times = stored.times + Whole(record.amount);
    if (times < 0)
        call.refuse(CardOperationText::CountBelowZero);
    WriteCount(call, record, stored, times);
    Insert(call, record, {{QStringLiteral("BEFOREVALUE"), stored.times}, After(times)});
}

// A new number must be free and not a lost card's number kept out of use.
void CheckNewNumber(RoutineCall &call, const QString &number, const char *clientColumn, const QString &taken,
                    const QString &blacklisted)
{
    if (Exists(call, QStringLiteral("select 1 from T_L_CLIENT where %1=:v").arg(QLatin1String(clientColumn)), number))
        call.refuse(taken);
    if (Exists(call,
               QStringLiteral("select 1 from T_L_CHANGERECORD where \"LIMIT\"=1 and (OLDCODE=:v or OLDCARDBACKNO=:v)"),
               number))
        call.refuse(blacklisted);
}

// The member behind the old number: known, not the walk-in customer, not
// returned, and the old number the one stored.
QVariantList ReplacedMember(RoutineCall &call, const QString &member)
{
    if (member == QLatin1String("-1"))
        call.refuse(CardOperationText::WalkIn);
    const ResultSet row = call.connection().query(
        QStringLiteral("select CODE, CARDBACKNO, isnull(BBACK,0) from T_L_CLIENT where ID=:id"),
        {{QStringLiteral("id"), member}});
    if (row.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    if (row.rows.first().value(2).toInt() == 1)
        call.refuse(CardOperationText::Returned);
    if (row.rows.first().value(0).toString().compare(call.text(QStringLiteral("@OLDCODE")), Qt::CaseInsensitive) != 0)
        call.refuse(CardOperationText::OldNumber);
    return row.rows.first();
}

// The member moved to the new card (and face) number, the fee taken in cash.
void SaveChangeRecord(RoutineCall &call)
{
    const QString face = call.text(QStringLiteral("@CARDBACKNO")).trimmed();
    const Record record{"T_L_CHANGERECORD",
                        "NEWCODE",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        call.text(QStringLiteral("@NEWCODE")).trimmed(),
                        WholeArg(call, "@AMT")};
    if (record.party.toString().isEmpty())
        call.refuse(CardOperationText::NoNewNumber);
    if (record.amount < Currency())
        call.refuse(CardOperationText::FeeBelowZero);
    if (AlreadySaved(call, record))
        return;
    const QVariantList member = ReplacedMember(call, record.member);
    CheckNewNumber(call, record.party.toString(), "CODE", CardOperationText::NumberTaken,
                   CardOperationText::NumberLost);
    if (!face.isEmpty())
        CheckNewNumber(call, face, "CARDBACKNO", CardOperationText::FaceTaken, CardOperationText::FaceLost);
    const QVariant newFace = face.isEmpty() ? QVariant() : QVariant(face);
    const qint64 moved = call.connection()
                             .execute(
                                 QStringLiteral(
                                     "update T_L_CLIENT set CODE=:new, CARDBACKNO=:face where ID=:id and CODE=:old"),
                                 {{QStringLiteral("new"), record.party},
                                  {QStringLiteral("face"), newFace},
                                  {QStringLiteral("id"), record.member},
                                  {QStringLiteral("old"), member.value(0)}})
                             .rowsAffected;
    if (moved != 1)
        call.refuse(ConsumptionText::MemberChanged);
    Insert(
        call, record,
        {{QStringLiteral("OLDCODE"), member.value(0)},
         {QStringLiteral("OLDCARDBACKNO"), member.value(1)},
         {QStringLiteral("NEWCARDBACKNO"), newFace},
         {QStringLiteral("\"LIMIT\""), call.text(QStringLiteral("@LIMIT")).trimmed() == QLatin1String("1") ? 1 : 0}});
    InsertCash(call, record.id, "CHANGECARD", "FEE", record.amount);
}

RoutineParameter Text(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(200)")};
}

RoutineParameter Number(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(50)")};
}

QList<RoutineParameter> Head()
{
    return {Text("@ID"), Text("@T_L_CLIENT_ID"), Text("@T_L_SHOP_ID"), Text("@USERID")};
}

}   // namespace

void RegisterCardOperationRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECHANGEAMT"),
                          Head() << Number("@OLDAMT") << Number("@NEWAMT") << Number("@AMT") << Text("@REMARK"),
                          SaveChangeAmt);
    routines.addProcedure(QStringLiteral("PRO_SAVECHANGEJF"),
                          Head() << Number("@OLDJF") << Number("@JF") << Number("@NEWJF") << Text("@REMARK"),
                          SaveChangeJF);
    routines.addProcedure(QStringLiteral("PRO_SAVEMOVEAMT"),
                          Head() << Number("@AMT") << Text("@T_L_CLIENT_ID2") << Text("@REMARK"), SaveMoveAmt);
    routines.addProcedure(QStringLiteral("PRO_SAVEMOVEJF"),
                          Head() << Number("@JF") << Text("@T_L_CLIENT_ID2") << Text("@REMARK"), SaveMoveJF);
    routines.addProcedure(QStringLiteral("PRO_SAVERETURNCARD"),
                          Head() << Number("@AMT") << Number("@YAJIN") << Text("@REMARK"), SaveReturnCard);
    routines.addProcedure(
        QStringLiteral("PRO_SAVECHANGERECORD"),
        Head() << Text("@OLDCODE") << Text("@NEWCODE") << Number("@AMT") << Text("@REMARK")
               << RoutineParameter{QStringLiteral("@LIMIT"), QStringLiteral("INT"), true, 0}
               << RoutineParameter{QStringLiteral("@CARDBACKNO"), QStringLiteral("NVARCHAR(50)"), true, QString()},
        SaveChangeRecord);
    routines.addProcedure(QStringLiteral("PRO_SAVECHANGEJC"),
                          QList<RoutineParameter>{Text("@ID"), Text("@T_L_GOODS_JC_ID"), Text("@T_L_CLIENT_ID"),
                                                  Text("@T_L_SHOP_ID"), Text("@USERID"), Number("@OLDTIMES"),
                                                  Number("@NEWTIMES"), Number("@TIMES"), Text("@REMARK")},
                          SaveChangeJC);
    routines.addProcedure(QStringLiteral("PRO_SAVECHANGESHOP"),
                          Head() << Text("@OLDSHOPID") << Text("@NEWSHOPID") << Text("@REMARK"), SaveChangeShop);
}
