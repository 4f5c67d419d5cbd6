/*
 * Saves member card operations: balance and points adjustments, balance and points transfers
 * between members, card return, shop change, count adjustment and card number change.
 * RegisterCardOperationRoutines binds each of these routines to its signature. Each routine
 * describes its row as a Record and answers a call whose ID already exists through the repeat rule
 * before any check. It then validates the inputs against the stored member and changes T_L_CLIENT,
 * and only then writes its own row with Insert. KeyFields and RepeatRecord list the same member,
 * party and amount columns, so a repeat is compared on what the first call inserted. Card return
 * and card change also write till rows through SaveCashRows under the record's ID.
 */
#include "database/CardOperationRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "database/kit/Kit.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

Currency MoneyIn(const RoutineCall &call, const char *name)
{
    // Money arrives as a Currency read by MoneyArg.
    return MoneyArg(call, name);
}

// Points, deposits and fees are whole: a fraction sent by the client is refused, not
// rounded away.
qint64 WholeIn(const RoutineCall &call, const char *name)
{
    return WholeArg(call, name, CardOperationText::NotWhole);
}

// One card operation's stored row: its table, its ID, the member, a second column named by
// partyColumn with its value, and an optional amount. Insert writes these columns and the repeat
// rule compares the same ones.
struct Record {
    const char *table;
    const char *partyColumn;   // the second member, the value before or the new shop
    QString id;
    QString member;
    QVariant party;
    Currency amount;
    const char *amountColumn = "AMT";   // none for a record without an amount
    // How the party column is compared on a repeat: Number for a before value or deposit, Text for
    // a member, shop, count goods or card number.
    Value partyValue = Value::Text;
};

using Field = QPair<QString, QVariant>;

// The columns a repeated call must match.
QList<Field> KeyFields(const Record &record)
{
    // A Currency party (a before value or a deposit) is written as its text, the same form the
    // amount column gets. Any other party goes in as the QVariant it is.
    const QVariant party = record.party.typeId() == qMetaTypeId<Currency>() ? record.party.value<Currency>().ToText()
                                                                            : record.party;
    QList<Field> fields{{QStringLiteral("T_L_CLIENT_ID"), record.member}, {QLatin1String(record.partyColumn), party}};
    // A null amountColumn, as the shop change passes, leaves the amount out of both the insert and
    // the comparison.
    if (record.amountColumn)
        fields << Field{QLatin1String(record.amountColumn), record.amount.ToText()};
    return fields;
}

// The record's row as the repeat rule compares it, with `more` of its own
// (rows it stores elsewhere).
Procedure::Record RepeatRecord(const Record &record, const QList<StoredRows> &more = {})
{
    // The head lists the member and party columns, plus the amount when there is one, exactly as
    // KeyFields inserts them. Its single row holds this call's values, to be compared with the
    // stored row whose ID is record.id.
    StoredRows head{QLatin1String(record.table),
                    QStringLiteral("ID"),
                    {{QStringLiteral("T_L_CLIENT_ID")}, {QLatin1String(record.partyColumn), record.partyValue}},
                    {{record.member, record.party}}};
    if (record.amountColumn) {
        head.columns << StoredColumn{QLatin1String(record.amountColumn), Value::Number};
        head.rows.first() << QVariant::fromValue(record.amount);
    }
    // Rows in `more` (till rows, the new face number) are compared after the head.
    return {record.id, QList<StoredRows>{head} + more};
}

bool AnswerRepeat(RoutineCall &call, const Record &record, const QList<StoredRows> &more = {})
{
    // Every caller returns at once on a true answer, so a repeated ID never changes the member
    // twice. IdTaken is the text the repeat rule is given to refuse with.
    return Procedure::AnswerRepeat(call, RepeatRecord(record, more), CardOperationText::IdTaken);
}

void Insert(RoutineCall &call, const Record &record, const QList<Field> &results)
{
    // Key fields come first, then the routine's results, each bound through a numbered
    // placeholder. Example: the shop change inserts T_L_CLIENT_ID, NEWSHOPID and OLDSHOPID as :f0,
    // :f1 and :f2.
    const QList<Field> fields = KeyFields(record) + results;
    QStringList columns;
    QStringList names;
    // Shop, operator and reason come from the call's @T_L_SHOP_ID, @USERID and @REMARK. CREATEDATE
    // is the server's getdate().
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
    // Reads the member's stored value of the given column. A member with no row is refused with
    // UnknownMember, and the stored value then goes through StoredOrZero.
    const ResultSet stored = call.connection().query(
        QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(StoredNumber(QLatin1String(column))),
        {{QStringLiteral("id"), member}});
    if (stored.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    return StoredOrZero(stored.rows.first().value(0));
}

// A till row of a card operation: what the shop takes in is positive.
Tender CashRow(const char *kind, Currency amount)
{
    // The third member, left empty, is the same empty text CashRows puts in every compared row.
    return {QLatin1String(kind), amount, {}};
}

// The till rows as the repeat rule compares them.
StoredRows CashRows(const QList<Tender> &tenders)
{
    // Starts from Checkout().Rows() and adds one row per non-zero tender, every one compared as
    // CASH whatever kind the tender was built with. Example: a return with refund 0 and deposit 50
    // compares a single CASH row of -50.
    StoredRows rows = Checkout().Rows();
    for (const Tender &tender : tenders)
        if (tender.amount != Currency())
            rows.rows << QVariantList{QStringLiteral("CASH"), QVariant::fromValue(tender.amount), QString()};
    return rows;
}

// A stored member value changed by a signed amount. current is what the screen showed, change the
// amount, and after what the screen expects. column names the T_L_CLIENT column, table the record
// table, and businessCode the operation CheckMember checks.
struct Adjustment {
    const char *table;
    const char *column;
    const char *businessCode;
    Currency current;
    Currency change;
    Currency after;
};

Record AdjustmentRecord(RoutineCall &call, const Adjustment &adjustment)
{
    // The party is the value before, compared as a number, and the amount is the change, so a
    // repeat must carry the same before value and change.
    return {adjustment.table,
            "BEFOREVALUE",
            call.text(QStringLiteral("@ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID")),
            QVariant::fromValue(adjustment.current),
            adjustment.change,
            "AMT",
            Value::Number};
}

// The change is applied to the stored value, so a screen showing an old
// current value is refused rather than trusted.
bool PrepareAdjustment(RoutineCall &call, const Adjustment &adjustment, const Record &record)
{
    // The repeat is answered first: by the time a repeat arrives the stored value has already
    // moved, and it would otherwise be refused as stale.
    if (AnswerRepeat(call, record))
        return false;
    // Compared in fen. Example: current 100.00 with change -30.50 must come with after 69.50, or
    // the call is refused.
    if ((adjustment.current + adjustment.change).ToFen() != adjustment.after.ToFen())
        call.refuse(CardOperationText::AfterMismatch);
    CheckMember(call, record.member, QLatin1String(adjustment.businessCode));
    if (StoredValue(call, record.member, adjustment.column).ToFen() != adjustment.current.ToFen())
        call.refuse(CardOperationText::StaleCurrent);
    return true;
}

Currency Points(qint64 points)
{
    // Points and counts travel as Currency at one yuan each, so 5 points become 5.00 and ToWhole
    // turns them back. This lets them use the amount column and Currency comparisons.
    return Currency::Yuan * points;
}

void SaveChangeAmt(RoutineCall &call)
{
    const Adjustment adjustment{
        "T_L_CHANGEAMT", "AMT", "AMTCHANGE", MoneyIn(call, "@OLDAMT"), MoneyIn(call, "@AMT"), MoneyIn(call, "@NEWAMT")};
    const Record record = AdjustmentRecord(call, adjustment);
    if (!PrepareAdjustment(call, adjustment, record))
        return;
    // The balance ChangeMemberBalance reports after the change is what the record keeps as
    // AFTERVALUE.
    const Currency after = ChangeMemberBalance(call, record.member, adjustment.change, false);
    Insert(call, record, {After(after.ToText())});
}

void SaveChangeJF(RoutineCall &call)
{
    const Adjustment adjustment{"T_L_CHANGEJF",
                                "JF",
                                "JFCHANGE",
                                Points(WholeIn(call, "@OLDJF")),
                                Points(WholeIn(call, "@JF")),
                                Points(WholeIn(call, "@NEWJF"))};
    const Record record = AdjustmentRecord(call, adjustment);
    if (!PrepareAdjustment(call, adjustment, record))
        return;
    // WholeIn has already refused fractions, so rounding down loses nothing. The record ID is
    // passed in both ID positions the points change takes.
    const qint64 after = ChangeMemberPoints(call, {record.member, adjustment.change.ToWhole(Rounding::Down),
                                                   QStringLiteral("积分调整"), record.id, record.id});
    Insert(call, record, {After(after)});
}

Record TransferRecord(RoutineCall &call, const char *table, Currency amount)
{
    // The party is the receiving member, compared as text, and the amount is what moves.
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
    if (AnswerRepeat(call, record))
        return false;
    // A zero or negative amount is refused. So is a receiver equal to the giver ignoring case,
    // before either member is checked.
    if (record.amount <= Currency())
        call.refuse(CardOperationText::NotPositive);
    if (record.member.compare(record.party.toString(), Qt::CaseInsensitive) == 0)
        call.refuse(CardOperationText::SameMember);
    CheckMember(call, record.member, QStringLiteral("MOVEAMT"));
    CheckMember(call, record.party.toString(), QStringLiteral("MOVEAMT"));
    return true;
}

void SaveMoveAmt(RoutineCall &call)
{
    const Record record = TransferRecord(call, "T_L_MOVEAMT", MoneyIn(call, "@AMT"));
    if (!PrepareTransfer(call, record))
        return;
    // The giver's balance after the debit is the AFTERVALUE kept. The receiver is credited by the
    // same amount afterwards.
    const Currency after = ChangeMemberBalance(call, record.member, -record.amount, false);
    ChangeMemberBalance(call, record.party.toString(), record.amount, false);
    Insert(call, record, {After(after.ToText())});
}

void SaveMoveJF(RoutineCall &call)
{
    const Record record = TransferRecord(call, "T_L_MOVEJF", Points(WholeIn(call, "@JF")));
    if (!PrepareTransfer(call, record))
        return;
    const qint64 points = record.amount.ToWhole(Rounding::Down);
    const qint64 after = ChangeMemberPoints(
        call, {record.member, -points, QStringLiteral("积分转出"), record.id + QStringLiteral("-OUT"), record.id});
    ChangeMemberPoints(call, {record.party.toString(), points, QStringLiteral("积分转入"),
                              record.id + QStringLiteral("-IN"), record.id});
    Insert(call, record, {After(after)});
}

// A deposit is paid back in whole yuan; a card's whole deposit stored with
// fen before deposits were whole may go back with its fen.
void CheckDepositPaidBack(RoutineCall &call, Currency deposit, Currency held)
{
    // Example with 100.50 held: a deposit of 100 passes as whole, 100.50 passes as the whole
    // amount held, 50.50 is refused as not whole, and 101 is refused as out of range.
    if (deposit < Currency() || deposit > held)
        call.refuse(CardOperationText::DepositOutOfRange);
    if (deposit != Points(deposit.ToWhole(Rounding::Down)) && deposit != held)
        call.refuse(CardOperationText::NotWhole);
}

// The member's card closed: the whole balance leaves it; the refund (at most
// the balance) and the deposit paid back leave the till as negative cash
// rows. The bill keeps the balance closed and the part of it forfeited, so
// the balance reconciles from the bills.
void SaveReturnCard(RoutineCall &call)
{
    const Currency deposit = MoneyIn(call, "@YAJIN");
    const Record record{"T_L_BACK",
                        "YAJIN",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        QVariant::fromValue(deposit),
                        MoneyIn(call, "@AMT"),
                        "AMT",
                        Value::Number};
    // Both till rows are negative because the refund and the deposit leave the till. They are
    // built before the repeat check, so a repeat must carry the same refund and deposit.
    const QList<Tender> paidBack{CashRow("REFUND", -record.amount), CashRow("YAJIN", -deposit)};
    if (AnswerRepeat(call, record, {CashRows(paidBack)}))
        return;
    CheckMember(call, record.member, QStringLiteral("BACKCARD"));
    const Currency balance = StoredValue(call, record.member, "AMT");
    const Currency held = StoredValue(call, record.member, "YAJIN");
    if (record.amount < Currency() || record.amount > balance)
        call.refuse(CardOperationText::RefundOutOfRange);
    CheckDepositPaidBack(call, deposit, held);
    // The whole stored balance leaves the card, not just the refund. Example: with balance 80 and
    // refund 50, the record keeps CLOSEDAMT 80 and FORFEITAMT 30.
    ChangeMemberBalance(call, record.member, -balance, false);
    // Marks the card returned and lowers the deposit only while the deposit is still the one read
    // and the card is not yet returned. Any other row count refuses as a changed member.
    const qint64 closed = call.connection()
                              .execute(QStringLiteral(
                                           "update T_L_CLIENT set BBACK=1, YAJIN=:after where ID=:id and %1=:held "
                                           "and isnull(BBACK,0)=0")
                                           .arg(StoredNumber(QStringLiteral("YAJIN"))),
                                       {{QStringLiteral("after"), (held - deposit).ToText()},
                                        {QStringLiteral("id"), record.member},
                                        {QStringLiteral("held"), held.ToText()}})
                              .rowsAffected;
    if (closed != 1)
        call.refuse(ConsumptionText::MemberChanged);
    Insert(call, record,
           {After((held - deposit).ToText()),
            {QStringLiteral("CLOSEDAMT"), balance.ToText()},
            {QStringLiteral("FORFEITAMT"), (balance - record.amount).ToText()}});
    // The till rows are written last, under the record ID and the BACKCARD kind.
    SaveCashRows(call, record.id, QStringLiteral("BACKCARD"), paidBack);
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
    if (AnswerRepeat(call, record))
        return;
    // Naming the current shop as the new one is refused, comparing without case.
    if (record.party.toString().compare(oldShop, Qt::CaseInsensitive) == 0)
        call.refuse(CardOperationText::SameShop);
    CheckMember(call, record.member, QStringLiteral("CHANGESHOP"));
    RefuseUnknownShop(call, record.party.toString());
    // Moves the member only while its stored shop, with NULL read as empty, is still the one the
    // screen showed. Otherwise the call is refused as StaleShop.
    const qint64 moved = call.connection()
                             .execute(QStringLiteral("update T_L_CLIENT set T_L_SHOP_ID=:new where ID=:id and "
                                                     "isnull(T_L_SHOP_ID,'')=:old"),
                                      {{QStringLiteral("new"), record.party},
                                       {QStringLiteral("id"), record.member},
                                       {QStringLiteral("old"), oldShop}})
                             .rowsAffected;
    if (moved != 1)
        call.refuse(CardOperationText::StaleShop);
    // The new shop is the party and the old shop a result column. There is no amount column.
    Insert(call, record, {{QStringLiteral("OLDSHOPID"), oldShop}});
}

bool Exists(RoutineCall &call, const QString &sql, const QString &value)
{
    // The value is bound as :v, which the given SQL must use.
    return !call.connection().query(sql, {{QStringLiteral("v"), value}}).rows.isEmpty();
}

// The count change applied to the stored count (0 without a row, which is
// then made); a stale current count or a result below zero is refused.
void SaveChangeJC(RoutineCall &call)
{
    // Counts are whole. Example: current 5 with @TIMES -2 needs @NEWTIMES 3, or the call is
    // refused as a mismatch.
    const qint64 current = WholeIn(call, "@OLDTIMES");
    const qint64 after = WholeIn(call, "@NEWTIMES");
    const Record record{"T_L_CHANGEJC",
                        "T_L_GOODS_JC_ID",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        call.text(QStringLiteral("@T_L_GOODS_JC_ID")),
                        Points(WholeIn(call, "@TIMES"))};
    if (AnswerRepeat(call, record))
        return;
    const qint64 change = record.amount.ToWhole(Rounding::Down);
    if (current + change != after)
        call.refuse(CardOperationText::AfterMismatch);
    CheckMember(call, record.member, QStringLiteral("JCCHANGE"));
    const QString goods = record.party.toString();
    if (!Exists(call, QStringLiteral("select 1 from T_L_GOODS_JC where ID=:v"), goods))
        call.refuse(CardOperationText::UnknownCountGoods);
    const CountBalance stored = StoredCounts(call, record.member, goods);
    if (stored.times != current)
        call.refuse(CardOperationText::StaleCurrent);
    // Example: stored 1 with change -2 gives -1, which is refused as below zero.
    const qint64 times = stored.times + change;
    if (times < 0)
        call.refuse(CardOperationText::CountBelowZero);
    // WriteCounts receives the row as read and the MemberChanged text.
    WriteCounts(call, record.member, goods, stored, times, ConsumptionText::MemberChanged);
    // The record keeps the stored count before and the count after, beside the change as its
    // amount.
    Insert(call, record, {{QStringLiteral("BEFOREVALUE"), stored.times}, After(times)});
}

// A new number must be free and not a lost card's number kept out of use.
void CheckNewNumber(RoutineCall &call, const QString &number, const char *clientColumn, const QString &taken,
                    const QString &blacklisted)
{
    // The column name comes from the caller's literal; only the number is bound.
    if (Exists(call, QStringLiteral("select 1 from T_L_CLIENT where %1=:v").arg(QLatin1String(clientColumn)), number))
        call.refuse(taken);
    // A number is also refused when it is the old card or face number of a change record with
    // LIMIT 1, the flag SaveChangeRecord stores. A number retired that way therefore stays out of
    // use.
    if (Exists(call,
               QStringLiteral("select 1 from T_L_CHANGERECORD where \"LIMIT\"=1 and (OLDCODE=:v or OLDCARDBACKNO=:v)"),
               number))
        call.refuse(blacklisted);
}

// The member behind the old number: known, not the walk-in customer, not
// returned, and the old number the one stored.
QVariantList ReplacedMember(RoutineCall &call, const QString &member)
{
    // The walk-in ID is refused before any lookup.
    if (member == kWalkInMemberId)
        call.refuse(CardOperationText::WalkIn);
    const ResultSet row = call.connection().query(
        QStringLiteral("select CODE, CARDBACKNO, isnull(BBACK,0) from T_L_CLIENT where ID=:id"),
        {{QStringLiteral("id"), member}});
    if (row.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    if (row.rows.first().value(2).toInt() == 1)
        call.refuse(CardOperationText::Returned);
    // The screen's old number must equal the stored CODE ignoring case. CODE and CARDBACKNO are
    // returned for the guarded update and the record.
    if (row.rows.first().value(0).toString().compare(call.text(QStringLiteral("@OLDCODE")), Qt::CaseInsensitive) != 0)
        call.refuse(CardOperationText::OldNumber);
    return row.rows.first();
}

// The member moved to the new card (and face) number, the fee taken in cash.
// A repeat must name the same face number and fee.
void SaveChangeRecord(RoutineCall &call)
{
    const QString face = call.text(QStringLiteral("@CARDBACKNO")).trimmed();
    const Record record{"T_L_CHANGERECORD",
                        "NEWCODE",
                        call.text(QStringLiteral("@ID")),
                        call.text(QStringLiteral("@T_L_CLIENT_ID")),
                        call.text(QStringLiteral("@NEWCODE")).trimmed(),
                        Points(WholeIn(call, "@AMT"))};
    // The fee is positive because the shop takes it in.
    const QList<Tender> fee{CashRow("FEE", record.amount)};
    // A repeat must match the member, the new number and the fee, the stored NEWCARDBACKNO, and
    // the fee's till row.
    if (AnswerRepeat(
            call, record,
            {{QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("ID"), {{QStringLiteral("NEWCARDBACKNO")}}, {{face}}},
             CashRows(fee)}))
        return;
    if (record.party.toString().isEmpty())
        call.refuse(CardOperationText::NoNewNumber);
    // A zero fee is allowed; a CashRows row is only written for a non-zero fee.
    if (record.amount < Currency())
        call.refuse(CardOperationText::FeeBelowZero);
    const QVariantList member = ReplacedMember(call, record.member);
    CheckNewNumber(call, record.party.toString(), "CODE", CardOperationText::NumberTaken,
                   CardOperationText::NumberLost);
    // The face number is checked only when one is given.
    if (!face.isEmpty())
        CheckNewNumber(call, face, "CARDBACKNO", CardOperationText::FaceTaken, CardOperationText::FaceLost);
    // An empty face number is stored as NULL, clearing the member's CARDBACKNO.
    const QVariant newFace = face.isEmpty() ? QVariant() : QVariant(face);
    // Guarded by the CODE read in ReplacedMember, so a member changed in between is refused.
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
    SaveCashRows(call, record.id, QStringLiteral("CHANGECARD"), fee);
}

}   // namespace

void RegisterCardOperationRoutines(RoutineSet &routines)
{
    // Each pair binds a routine signature to its body, and Register is called once per pair.
    for (const auto &[signature, body] : {std::pair<Signature, void (*)(RoutineCall &)>{kSaveChangeAmt, SaveChangeAmt},
                                          {kSaveChangeJf, SaveChangeJF},
                                          {kSaveMoveAmt, SaveMoveAmt},
                                          {kSaveMoveJf, SaveMoveJF},
                                          {kSaveReturnCard, SaveReturnCard},
                                          {kSaveChangeRecord, SaveChangeRecord},
                                          {kSaveChangeJc, SaveChangeJC},
                                          {kSaveChangeShop, SaveChangeShop}})
        Register(routines, signature, body);
}
