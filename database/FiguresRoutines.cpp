/*
 * Computes a shift's money and count figures from the till table T_D_COSTCASH and from several
 * journal tables. These figures serve PRO_GETCALCSUM, the handover save PRO_JBSUM and the broader
 * summary PRO_GETCALCSUM_BYALL. ReadTill sums the till rows by operation kind and tender.
 * AddTillRows or AddSummaryTill then files those sums under named figures, and AddJournals adds
 * counts taken from the journals. PRO_JBSUM recomputes the figures over the handover's window and
 * refuses any that differ from the sent ones. The file also registers three reminder lists: low
 * stock, count balances ending soon, and members' SELFDEF4 dates.
 */
#include "database/FiguresRoutines.h"
#include "database/kit/Kit.h"
#include "database/kit/Repeat.h"

#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// Times are passed to SQL as text in this form. Texts in this form also compare in time order.
const QString kStoredTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The cash the till took in, by the operation's kind; a cash row of any
// other kind is consumption, so the cash figures always add up to the cash.
const struct {
    // Matched case-insensitively against the till row's CALLTYPE. The three top-up kinds all fold
    // into CHARGEIN.
    const char *callType;
    const char *figure;
} kCashKinds[] = {{"NEWCLIENT", "NEWCLIENTIN"}, {"CARDSALE", "CARDSALEIN"}, {"CZCZ", "CHARGEIN"},  {"JCCZ", "CHARGEIN"},
                  {"TCCZ", "CHARGEIN"},         {"CHANGECARD", "CHANGEIN"}, {"BACKCARD", "BACKIN"}};
// The figure for cash rows whose kind is not in the table.
const char *const kOtherCash = "COSTIN";

// The other tenders, whatever the operation.
const struct {
    // A tender not in this table has no shift figure, and its rows are dropped.
    const char *payType;
    const char *figure;
} kTenders[] = {{"CARD", "CARDCOST"},     {"JF", "JFCOST"},       {"BANK", "BANKCOST"},     {"OTHER", "OTHERCOST"},
                {"ALIPAY", "ALIPAYCOST"}, {"WXPAY", "WXPAYCOST"}, {"PAVLEN", "PAVLENCOST"}, {"COUPON", "COUPONCOST"}};

// A journal's figures: its select gives them in hundredths ("%1" is the
// scope's condition on alias A); skipped when the table is missing.
const struct {
    // A journal is queried only if this table exists.
    const char *table;
    // The sums are multiplied by 100 so Hundredths reads them in the same unit as money. For
    // example, a count of 3 comes back as 300 and becomes 3.00.
    const char *select;
    // The second entry is null when the select gives only one figure.
    const char *figures[2];
} kJournals[] = {
    {"T_L_CLIENT", "select count(*)*100 from T_L_CLIENT A where %1", {"NEWCLIENTCOUNT"}},
    {"T_L_COSTJCD", "select sum(D.TIMES)*100 from T_L_COST A join T_L_COSTJCD D on D.MID=A.ID where %1", {"COSTJC"}},
    {"T_L_COSTJSD", "select count(*)*100 from T_L_COST A join T_L_COSTJSD D on D.MID=A.ID where %1", {"COSTJS"}},
    {"T_L_JFDH",
     "select sum(round(A.QTY*100,0)), sum(round(A.JF*100,0)) from T_L_JFDH A where %1",
     {"GIFTCOUNT", "DHJF"}},
    {"T_L_CHANGERECORD", "select count(*)*100 from T_L_CHANGERECORD A where %1", {"CHANGECOUNT"}},
    {"T_L_BACK", "select count(*)*100 from T_L_BACK A where %1", {"BACKCARD"}},
};

// These are PRO_GETCALCSUM's 21 result columns in order. ComputeFigures starts every one of them
// at zero.
const QList<QString> kShiftFigures{
    QStringLiteral("NEWCLIENTIN"),    QStringLiteral("COSTIN"),      QStringLiteral("CHARGEIN"),
    QStringLiteral("CHANGEIN"),       QStringLiteral("BACKIN"),      QStringLiteral("CARDSALEIN"),
    QStringLiteral("NEWCLIENTCOUNT"), QStringLiteral("COSTJC"),      QStringLiteral("CARDCOST"),
    QStringLiteral("GIFTCOUNT"),      QStringLiteral("JFCOST"),      QStringLiteral("BANKCOST"),
    QStringLiteral("OTHERCOST"),      QStringLiteral("CHANGECOUNT"), QStringLiteral("BACKCARD"),
    QStringLiteral("DHJF"),           QStringLiteral("COSTJS"),      QStringLiteral("ALIPAYCOST"),
    QStringLiteral("WXPAYCOST"),      QStringLiteral("COUPONCOST"),  QStringLiteral("PAVLENCOST")};

// These figures are compared as whole numbers, matched without regard to case.
const QList<QString> kCountFigures{QStringLiteral("NEWCLIENTCOUNT"), QStringLiteral("COSTJC"),
                                   QStringLiteral("COSTJS"),         QStringLiteral("GIFTCOUNT"),
                                   QStringLiteral("DHJF"),           QStringLiteral("CHANGECOUNT"),
                                   QStringLiteral("BACKCARD"),       QStringLiteral("COUPONCOST")};

// PRO_JBSUM's figures after ID, shop, operator, begin and end.
const QList<QString> kHandoverFigures{
    QStringLiteral("LASTAMT"),     QStringLiteral("NEWCLIENTIN"),    QStringLiteral("CHARGEIN"),
    QStringLiteral("COSTIN"),      QStringLiteral("CHANGEIN"),       QStringLiteral("BACKIN"),
    QStringLiteral("ALLAMT"),      QStringLiteral("OTHERIN"),        QStringLiteral("UPLOAD"),
    QStringLiteral("NEWLAST"),     QStringLiteral("NEWCLIENTCOUNT"), QStringLiteral("CARDCOST"),
    QStringLiteral("JFCOST"),      QStringLiteral("BANKCOST"),       QStringLiteral("OTHERCOST"),
    QStringLiteral("ALIPAYCOST"),  QStringLiteral("WXPAYCOST"),      QStringLiteral("COSTJC"),
    QStringLiteral("COSTJS"),      QStringLiteral("GIFTCOUNT"),      QStringLiteral("DHJF"),
    QStringLiteral("CHANGECOUNT"), QStringLiteral("BACKCARD"),       QStringLiteral("COUPONCOST"),
    QStringLiteral("CARDSALEIN"),  QStringLiteral("PAVLENCOST")};

// PRO_GETCALCSUM_BYALL's figures, in their column order (the counts are
// NewClientCount, BACKCARD, CHANGECOUNT and CostJC).
QList<QString> SummaryColumns()
{
    // There are 55 columns in all. The numbered ones take the suffix 1, 2 or 3 from the top-up or
    // consumption index that AddSummaryTill uses.
    QList<QString> columns{QStringLiteral("NewClientCount"), QStringLiteral("BACKCARD"),
                           QStringLiteral("CHANGECOUNT"),    QStringLiteral("NEWCLIENTIN"),
                           QStringLiteral("CHARGEINJC"),     QStringLiteral("COSTIN"),
                           QStringLiteral("CHANGEIN"),       QStringLiteral("CHARGEIN"),
                           QStringLiteral("BACKIN"),         QStringLiteral("CashAll")};
    for (const char *prefix : {"BANKCOST", "ALIPAYCOST", "WXPAYCOST"})
        for (int i = 1; i <= 3; ++i)
            columns << QLatin1String(prefix) + QString::number(i);
    columns << QStringLiteral("BANKCOSTALL") << QStringLiteral("ALLPAVLENAMT") << QStringLiteral("ALLOTHERAMT")
            << QStringLiteral("WXPAYCOSTALL");
    for (const char *prefix :
         {"CASH", "BANK", "LASTAMT", "JFCOST", "OTHERCOST", "ALIPAY", "WXPAY", "COUPONCOST", "PAVLENPAY", "ALLCOST"})
        for (int i = 1; i <= 3; ++i)
            columns << QLatin1String(prefix) + QString::number(i);
    return columns << QStringLiteral("CostJC") << QStringLiteral("ALLSALEAMT");
}

// The journals' tables the database has, asked once per call.
QStringList ExistingJournals(SqlConnection &db)
{
    QStringList names;
    for (const auto &journal : kJournals)
        names << QLatin1Char('\'') + QLatin1String(journal.table) + QLatin1Char('\'');
    QStringList found;
    // Only user tables count, so a view of the same name is not taken as a journal.
    for (const QVariantList &row :
         db.query(QStringLiteral("select name from [sysobjects] where xtype='U' and name in (%1)").arg(names.join(',')))
             .rows)
        found << row.value(0).toString();
    return found;
}

QString Condition(const FigureScope &scope)
{
    // The window includes its begin and excludes its end.
    QString condition = QStringLiteral("A.CREATEDATE>=:begin and A.CREATEDATE<:end");
    // An empty operator or shop drops that filter, so the figures cover all operators or all
    // shops.
    if (!scope.user.isEmpty())
        condition += QStringLiteral(" and A.CREATEUSER=:user");
    if (!scope.shop.isEmpty())
        condition += QStringLiteral(" and A.T_L_SHOP_ID=:shop");
    return condition;
}

SqlParameters ScopeParameters(const FigureScope &scope)
{
    // The operator and shop are passed even when the condition does not use them.
    return {{QStringLiteral("begin"), scope.begin.toString(kStoredTime)},
            {QStringLiteral("end"), scope.end.toString(kStoredTime)},
            {QStringLiteral("user"), scope.user},
            {QStringLiteral("shop"), scope.shop}};
}

Currency Hundredths(const QVariant &value)
{
    // Truncates to whole hundredths. A null sum, as from a window with no rows, reads as 0.
    return Currency::FromFen(qint64(value.toDouble()));
}

const char *CashFigure(const QString &callType)
{
    for (const auto &kind : kCashKinds)
        if (callType.compare(QLatin1String(kind.callType), Qt::CaseInsensitive) == 0)
            return kind.figure;
    return kOtherCash;
}

const char *TenderFigure(const QString &payType)
{
    for (const auto &tender : kTenders)
        if (payType.compare(QLatin1String(tender.payType), Qt::CaseInsensitive) == 0)
            return tender.figure;
    return nullptr;
}

using TillSums = QMap<QPair<QString, QString>, Currency>;

// The till rows' sums by operation kind and tender, both upper-cased.
TillSums ReadTill(SqlConnection &db, const FigureScope &scope)
{
    const ResultSet rows = db.query(
        QStringLiteral("select A.CALLTYPE, A.PAYTYPE, sum(round(A.AMT*100,0)) from T_D_COSTCASH A where %1 "
                       "group by A.CALLTYPE, A.PAYTYPE")
            .arg(Condition(scope)),
        ScopeParameters(scope));
    TillSums sums;
    for (const QVariantList &row : rows.rows) {
        const QPair<QString, QString> key{row.value(0).toString().toUpper(), row.value(1).toString().toUpper()};
        // Adds rather than assigns, because the upper-casing can fold differently cased rows into
        // one key.
        sums[key] = sums.value(key) + Hundredths(row.value(2));
    }
    return sums;
}

void Add(FigureValues &values, const QString &figure, Currency amount)
{
    values[figure] = values.value(figure) + amount;
}

void AddTillRows(const TillSums &till, FigureValues &values)
{
    for (auto row = till.cbegin(); row != till.cend(); ++row) {
        // For cash rows the operation kind picks the figure; for every other tender the tender
        // does.
        const char *figure = row.key().second == QLatin1String("CASH") ? CashFigure(row.key().first)
                                                                       : TenderFigure(row.key().second);
        if (figure)
            Add(values, QLatin1String(figure), row.value());
    }
}

void AddJournals(SqlConnection &db, const FigureScope &scope, FigureValues &values)
{
    const QStringList present = ExistingJournals(db);
    for (const auto &journal : kJournals) {
        // The name is compared without regard to case, because the catalogue gives names as they
        // were stored.
        if (!present.contains(QLatin1String(journal.table), Qt::CaseInsensitive))
            continue;
        const ResultSet sums = db.query(QString::fromLatin1(journal.select).arg(Condition(scope)),
                                        ScopeParameters(scope));
        for (int i = 0; i < 2 && journal.figures[i]; ++i)
            values[QLatin1String(journal.figures[i])] = Hundredths(sums.rows.value(0).value(i));
    }
}

// The summary's kinds: top-ups (1 stored value, 2 counts and packages) and
// consumptions (1 goods, 2 quick, 3 timed); a tender of any other kind
// counts as consumption in the summary's tender totals (index 3).
const char *const kTopUpKinds[] = {"CZCZ", "JCCZ", "TCCZ"};
const char *const kConsumptionKinds[] = {"SPXF", "KSXF", "JSXF"};

// A consumption kind's columns by tender: prefix + kind's index.
const struct {
    const char *payType;
    const char *prefix;
} kConsumptionTenders[] = {{"CASH", "CASH"},   {"BANK", "BANK"},         {"CARD", "LASTAMT"},
                           {"JF", "JFCOST"},   {"OTHER", "OTHERCOST"},   {"ALIPAY", "ALIPAY"},
                           {"WXPAY", "WXPAY"}, {"COUPON", "COUPONCOST"}, {"PAVLEN", "PAVLENPAY"}};

// The top-up and consumption split of bank, Alipay and WeChat Pay.
const struct {
    const char *payType;
    const char *prefix;
} kSplitTenders[] = {{"BANK", "BANKCOST"}, {"ALIPAY", "ALIPAYCOST"}, {"WXPAY", "WXPAYCOST"}};

// Returns the 1-based position of the kind in the list, or 0 when the kind is not there. The match
// is case-sensitive, which works because ReadTill has already upper-cased the kinds.
int KindIndex(const QString &callType, const char *const *kinds, int count)
{
    for (int i = 0; i < count; ++i)
        if (callType == QLatin1String(kinds[i]))
            return i + 1;
    return 0;
}

QString Numbered(const char *prefix, int index)
{
    return QLatin1String(prefix) + QString::number(index);
}

// The summary shows count top-ups apart and card sales with the deposits.
const char *SummaryCashFigure(const QString &kind)
{
    // CARDSALEIN is not a summary column, so card sales go under NEWCLIENTIN instead.
    if (kind == QLatin1String("JCCZ") || kind == QLatin1String("TCCZ"))
        return "CHARGEINJC";
    return kind == QLatin1String("CARDSALE") ? "NEWCLIENTIN" : CashFigure(kind);
}

const char *TenderTotal(const QString &tender)
{
    const struct {
        const char *payType;
        const char *total;
    } totals[] = {{"BANK", "BANKCOSTALL"},
                  {"PAVLEN", "ALLPAVLENAMT"},
                  {"OTHER", "ALLOTHERAMT"},
                  {"ALIPAY", "WXPAYCOSTALL"},
                  {"WXPAY", "WXPAYCOSTALL"}};
    for (const auto &total : totals)
        if (tender == QLatin1String(total.payType))
            return total.total;
    return nullptr;
}

void AddSummaryTill(const TillSums &till, FigureValues &values)
{
    for (auto row = till.cbegin(); row != till.cend(); ++row) {
        const QString &kind = row.key().first;
        const QString &tender = row.key().second;
        const Currency amount = row.value();
        // CZCZ gives 1, and JCCZ and TCCZ both give 2. Any other kind gives 0, which the split
        // below files under index 3.
        const int topUp = qMin(KindIndex(kind, kTopUpKinds, 3), 2);
        const int consumption = KindIndex(kind, kConsumptionKinds, 3);
        for (const auto &split : kSplitTenders)
            if (tender == QLatin1String(split.payType))
                Add(values, Numbered(split.prefix, topUp ? topUp : 3), amount);
        for (const auto &paid : kConsumptionTenders)
            if (consumption && tender == QLatin1String(paid.payType)) {
                Add(values, Numbered(paid.prefix, consumption), amount);
                Add(values, Numbered("ALLCOST", consumption), amount);
                Add(values, QStringLiteral("ALLSALEAMT"), amount);
            }
        // Cash is not in the split table. Its total and its per-kind figure come from here
        // instead.
        if (tender == QLatin1String("CASH")) {
            Add(values, QStringLiteral("CashAll"), amount);
            Add(values, QLatin1String(SummaryCashFigure(kind)), amount);
        }
        if (const char *total = TenderTotal(tender))
            Add(values, QLatin1String(total), amount);
    }
}

// Half away from zero, as the handover form sends its counts.
Currency WholeOf(Currency value)
{
    // Adds a half whole of the value's own sign before the division truncates toward zero. So 2.5
    // becomes 3, -2.5 becomes -3, and 2.4 becomes 2.
    const qint64 half = value.Units() < 0 ? -Currency::UnitsPerWhole / 2 : Currency::UnitsPerWhole / 2;
    return Currency::FromUnits((value.Units() + half) / Currency::UnitsPerWhole * Currency::UnitsPerWhole);
}

bool SameFigure(const QString &name, Currency sent, Currency computed)
{
    // A sent count must equal the computed count rounded to a whole number. Money must match to
    // the fen.
    return IsCountFigure(name) ? sent == WholeOf(computed) : sent.ToFen() == computed.ToFen();
}

QDateTime TimeArg(RoutineCall &call, const char *name)
{
    const QDateTime time = ParseFigureTime(call.text(QLatin1String(name)));
    if (!time.isValid())
        call.refuse(FiguresText::BadDate);
    return time;
}

void GetCalcSum(RoutineCall &call)
{
    // Covers every shop; only the operator can narrow it.
    const FigureScope scope{
        TimeArg(call, "@BEGINDATE"), TimeArg(call, "@ENDDATE"), call.text(QStringLiteral("@USERID")), {}};
    const FigureValues values = ComputeFigures(call.connection(), scope);
    ResultSet result;
    QVariantList row;
    for (const QString &name : kShiftFigures) {
        result.columns << ResultColumn{name, QStringLiteral("MONEY"), ColumnType::Money};
        // Gives one row with a MONEY column for each shift figure.
        row << values.value(name).ToDouble();
    }
    result.rows << row;
    call.addResultSet(result);
}

struct Handover {
    QString id;
    QString shop;
    QString user;
    QDateTime begin;
    QDateTime end;
    FigureValues figures;
};

Handover HandoverOf(RoutineCall &call)
{
    Handover handover{call.text(QStringLiteral("@ID")),
                      call.text(QStringLiteral("@T_L_SHOP_ID")),
                      call.text(QStringLiteral("@USERID")),
                      TimeArg(call, "@BEGINDATE"),
                      TimeArg(call, "@ENDDATE"),
                      {}};
    for (const QString &name : kHandoverFigures) {
        Currency value;
        // Every figure must parse exactly to the money precision. A count figure must also be
        // whole, so 2.50 is refused for NEWCLIENTCOUNT.
        if (!Procedure::ParseExact(call.text(QLatin1Char('@') + name), Procedure::kMoneyDecimals, value)
            || (IsCountFigure(name) && WholeOf(value) != value))
            call.refuse(FiguresText::NotANumber);
        handover.figures.insert(name, value);
    }
    return handover;
}

// What a handover stores under its ID: its operator, window and figures.
Procedure::Record HandoverRecord(const Handover &handover)
{
    // The record covers the operator, the window and every handover figure stored under the ID.
    // The shop and CREATEDATE are not part of it.
    Procedure::StoredRows row{QStringLiteral("T_L_JBSUM"),
                              QStringLiteral("ID"),
                              {{QStringLiteral("CREATEUSER")},
                               {QStringLiteral("BEGINDATE"), Procedure::Value::Moment},
                               {QStringLiteral("ENDDATE"), Procedure::Value::Moment}},
                              {{handover.user, handover.begin, handover.end}}};
    for (const QString &name : kHandoverFigures) {
        row.columns << Procedure::StoredColumn{name, Procedure::Value::Number};
        row.rows.first() << QVariant::fromValue(handover.figures.value(name));
    }
    return {handover.id, {row}};
}

Currency LastBalance(RoutineCall &call, const QString &user)
{
    // Takes the NEWLAST of the operator's handover with the latest end, read as text.
    const ResultSet last = call.connection().query(
        QStringLiteral("select top 1 cast(NEWLAST as nvarchar(40)) from T_L_JBSUM where CREATEUSER=:user order by "
                       "ENDDATE DESC"),
        {{QStringLiteral("user"), user}});
    return Procedure::StoredOrZero(last.rows.value(0).value(0));
}

// A handover must take up where the operator's last one ended, and hand
// over exactly the business recorded over its window.
void CheckAgainstJournals(RoutineCall &call, const Handover &handover)
{
    // Any earlier handover of the operator that ends after this one's begin means the windows
    // overlap or this one comes late, and it is refused.
    const bool later = !call.connection()
                            .query(QStringLiteral("select 1 from T_L_JBSUM where CREATEUSER=:user and ENDDATE>:begin"),
                                   {{QStringLiteral("user"), handover.user},
                                    {QStringLiteral("begin"), handover.begin.toString(kStoredTime)}})
                            .rows.isEmpty();
    if (later)
        call.refuse(FiguresText::LaterHandover);
    // Recomputes the figures over the same window and operator for all shops, and compares each
    // shift figure with the one sent.
    const FigureValues computed = ComputeFigures(call.connection(), {handover.begin, handover.end, handover.user, {}});
    // The opening balance must equal the last handover's closing balance.
    bool same = handover.figures.value(QStringLiteral("LASTAMT")).ToFen() == LastBalance(call, handover.user).ToFen();
    for (const QString &name : kShiftFigures)
        same = same && SameFigure(name, handover.figures.value(name), computed.value(name));
    if (!same)
        call.refuse(FiguresText::FiguresChanged);
}

void CheckTotals(RoutineCall &call, const FigureValues &figures)
{
    Currency all;
    // ALLAMT must equal LASTAMT plus the six cash-in figures. NEWLAST must equal ALLAMT plus
    // OTHERIN less UPLOAD. For example, with LASTAMT 100 and COSTIN 50, ALLAMT is 150; with
    // OTHERIN 10 and UPLOAD 120, NEWLAST is 40.
    for (const char *name : {"LASTAMT", "NEWCLIENTIN", "COSTIN", "CHARGEIN", "CHANGEIN", "BACKIN", "CARDSALEIN"})
        all = all + figures.value(QLatin1String(name));
    const Currency left = figures.value(QStringLiteral("ALLAMT")) + figures.value(QStringLiteral("OTHERIN"))
                          - figures.value(QStringLiteral("UPLOAD"));
    if (all.ToFen() != figures.value(QStringLiteral("ALLAMT")).ToFen()
        || left.ToFen() != figures.value(QStringLiteral("NEWLAST")).ToFen())
        call.refuse(FiguresText::TotalsWrong);
}

void InsertHandover(RoutineCall &call, const Handover &handover)
{
    SqlParameters values{{QStringLiteral("id"), handover.id},
                         {QStringLiteral("shop"), handover.shop},
                         {QStringLiteral("user"), handover.user},
                         {QStringLiteral("begin"), handover.begin.toString(kStoredTime)},
                         {QStringLiteral("end"), handover.end.toString(kStoredTime)}};
    QStringList names;
    for (const QString &name : kHandoverFigures) {
        names << QLatin1Char(':') + name;
        // Each figure is passed as text in its exact form.
        values.insert(name, handover.figures.value(name).ToText());
    }
    // CREATEDATE comes from the server's own clock.
    call.connection().execute(
        QStringLiteral("insert into T_L_JBSUM(ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE, BEGINDATE, ENDDATE, %1) "
                       "values(:id, :shop, :user, getdate(), :begin, :end, %2)")
            .arg(kHandoverFigures.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
        values);
}

void SaveHandover(RoutineCall &call)
{
    // Parsing comes first, so a malformed figure is refused before anything else is read.
    const Handover handover = HandoverOf(call);
    // A repeat is answered before the checks. When its end is after its begin, its own stored row
    // would otherwise fail the later-handover test.
    if (Procedure::AnswerRepeat(call, HandoverRecord(handover), FiguresText::IdTaken))
        return;
    Procedure::RefuseUnknownShop(call, call.text(QStringLiteral("@T_L_SHOP_ID")));
    CheckAgainstJournals(call, handover);
    CheckTotals(call, handover.figures);
    InsertHandover(call, handover);
}

FigureValues ComputeSummary(SqlConnection &db, const FigureScope &scope)
{
    FigureValues values;
    // Every summary column starts at zero, so columns without rows still appear.
    for (const QString &name : SummaryColumns())
        values.insert(name, Currency());
    AddSummaryTill(ReadTill(db, scope), values);
    FigureValues journals;
    AddJournals(db, scope, journals);
    // The journals are gathered into a separate map and only the four count columns are copied
    // over. The summary's other columns come from the till alone.
    values.insert(QStringLiteral("NewClientCount"), journals.value(QStringLiteral("NEWCLIENTCOUNT")));
    values.insert(QStringLiteral("CostJC"), journals.value(QStringLiteral("COSTJC")));
    for (const char *count : {"BACKCARD", "CHANGECOUNT"})
        values.insert(QLatin1String(count), journals.value(QLatin1String(count)));
    return values;
}

QString NameOf(SqlConnection &db, const char *table, const QString &id)
{
    const ResultSet row = db.query(QStringLiteral("select NAME from %1 where ID=:id").arg(QLatin1String(table)),
                                   {{QStringLiteral("id"), id}});
    // Gives an empty name when no row has the ID.
    return row.rows.value(0).value(0).toString();
}

// The period's end is the last whole second it includes.
void GetSummary(RoutineCall &call)
{
    const QString shop = call.text(QStringLiteral("@T_L_SHOP_ID")).trimmed();
    const QString user = call.text(QStringLiteral("@USERID")).trimmed();
    // Adds one second so that the end's last second falls inside the exclusive bound. For example,
    // an end of 23:59:59 becomes the next midnight.
    const FigureScope scope{TimeArg(call, "@BEGINDATE"), TimeArg(call, "@ENDDATE").addSecs(1), user, shop};
    const FigureValues values = ComputeSummary(call.connection(), scope);
    ResultSet result;
    QVariantList row;
    for (const QString &name : SummaryColumns()) {
        result.columns << ResultColumn{name, QStringLiteral("MONEY"), ColumnType::Money};
        row << values.value(name).ToDouble();
    }
    const QList<QPair<QString, QVariant>> labels{
        {QStringLiteral("BEGINDATE"), scope.begin},
        {QStringLiteral("ENDDATE"), scope.end.addSecs(-1)},
        {QStringLiteral("T_L_SHOP_ID"), shop},
        {QStringLiteral("T_L_SHOP_NAME"),
         shop.isEmpty() ? QStringLiteral("所有门店") : NameOf(call.connection(), "T_L_SHOP", shop)},
        {QStringLiteral("USERID"), user},
        {QStringLiteral("USERNAME"),
         user.isEmpty() ? QStringLiteral("所有操作员") : NameOf(call.connection(), "T_L_EMPLOY", user)}};
    for (const auto &label : labels) {
        // QDateTime values become DATETIME columns and every other value a text column.
        const bool date = label.second.typeId() == QMetaType::QDateTime;
        result.columns << ResultColumn{label.first, date ? QStringLiteral("DATETIME") : QStringLiteral("NVARCHAR(100)"),
                                       date ? ColumnType::DateTime : ColumnType::Text};
        row << label.second;
    }
    result.rows << row;
    call.addResultSet(result);
}

QString AccountOption(SqlConnection &db, const QString &name)
{
    // Gives an empty text when the option is missing.
    return db.query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:n"), {{QStringLiteral("n"), name}})
        .rows.value(0)
        .value(0)
        .toString()
        .trimmed();
}

ResultSet TextColumns(const QStringList &names)
{
    ResultSet result;
    for (const QString &name : names)
        result.columns << ResultColumn{name, QStringLiteral("NVARCHAR(100)"), ColumnType::Text};
    return result;
}

// The days from today to the last one a reminder looks at, by its option.
QPair<QString, QString> ReminderDays(SqlConnection &db, const QString &option)
{
    const QDate today = QDate::currentDate();
    // A negative or non-numeric option counts as 0 days. With 3, the range runs from today's
    // midnight to the midnight four days later, so today is included.
    const QDate after = today.addDays(qMax(0, AccountOption(db, option).toInt()) + 1);
    return {today.startOfDay().toString(kStoredTime), after.startOfDay().toString(kStoredTime)};
}

// Stock below the account option WarnQty (none while it is no number) of
// the shop ("-1": every shop), a goods type and a goods item when given.
void StockWarning(RoutineCall &call)
{
    ResultSet result = TextColumns({QStringLiteral("T_L_SHOP_ID"), QStringLiteral("T_L_SHOP_NAME"),
                                    QStringLiteral("T_L_GOODS_ID"), QStringLiteral("CODE"), QStringLiteral("NAME"),
                                    QStringLiteral("UNIT")});
    for (const char *name : {"QTY", "WARNQTY"})
        result.columns << ResultColumn{QLatin1String(name), QStringLiteral("DECIMAL(18,4)"), ColumnType::Float};
    Currency warn;
    // Without a numeric WarnQty the result has its columns but no rows.
    if (Currency::Parse(AccountOption(call.connection(), QStringLiteral("WarnQty")), warn)) {
        const QString shop = call.text(QStringLiteral("@T_L_SHOP_ID"));
        const QString type = call.text(QStringLiteral("@T_L_GOODSTYPE_ID"));
        const QString goods = call.text(QStringLiteral("@T_L_GOODS_ID"));
        // The warning level is selected as WARNQTY, and goods marked as services are left out.
        QString sql = QStringLiteral(
            "select S.T_L_SHOP_ID, P.NAME, S.T_L_GOODS_ID, G.CODE, G.NAME, G.UNIT, S.QTY, :warn from T_L_STOCK S "
            "join T_L_GOODS G on G.ID=S.T_L_GOODS_ID left join T_L_SHOP P on P.ID=S.T_L_SHOP_ID "
            "where S.QTY<:warn and isnull(G.SERVICE,0)<>1");
        // An empty shop or the head shop's ID lists every shop.
        if (!shop.isEmpty() && shop != kHeadShopId)
            sql += QStringLiteral(" and S.T_L_SHOP_ID=:shop");
        if (!type.isEmpty())
            sql += QStringLiteral(" and G.T_L_GOODSTYPE_ID=:type");
        if (!goods.isEmpty())
            sql += QStringLiteral(" and S.T_L_GOODS_ID=:goods");
        result.rows = call.connection()
                          .query(sql + QStringLiteral(" order by S.T_L_SHOP_ID, G.CODE"),
                                 {{QStringLiteral("warn"), warn.ToDouble()},
                                  {QStringLiteral("shop"), shop},
                                  {QStringLiteral("type"), type},
                                  {QStringLiteral("goods"), goods}})
                          .rows;
    }
    call.addResultSet(result);
}

// Count balances left that end within BeforeJCEnd days, today included.
void CountsEnding(RoutineCall &call)
{
    const auto [from, to] = ReminderDays(call.connection(), QStringLiteral("BeforeJCEnd"));
    ResultSet result = TextColumns({QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NAME"),
                                    QStringLiteral("MOBILE"), QStringLiteral("T_L_GOODS_JC_NAME")});
    // Only balances with times still left and an end inside the reminder range are listed.
    result.columns << ResultColumn{QStringLiteral("TIMES"), QStringLiteral("INT"), ColumnType::Integer}
                   << ResultColumn{QStringLiteral("ENDDATE"), QStringLiteral("DATETIME"), ColumnType::DateTime};
    result.rows = call.connection()
                      .query(QStringLiteral("select C.ID, C.CODE, C.NAME, C.MOBILE, G.NAME, J.TIMES, J.ENDDATE "
                                            "from T_L_JC_LAST J join T_L_CLIENT C on C.ID=J.T_L_CLIENT_ID "
                                            "left join T_L_GOODS_JC G on G.ID=J.T_L_GOODS_JC_ID "
                                            "where J.ENDDATE>=:from and J.ENDDATE<:to and J.TIMES>0 "
                                            "order by J.ENDDATE, C.CODE"),
                             {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}})
                      .rows;
    call.addResultSet(result);
}

// Members whose self-defined date SELFDEF4 falls within BeforeSelfEnd
// days; nothing where the member table has no such column.
void SelfDefinedEnding(RoutineCall &call)
{
    ResultSet result = TextColumns({QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NAME"),
                                    QStringLiteral("MOBILE"), QStringLiteral("SELFDEF4")});
    // The column's presence is checked in the system catalogue before it is selected.
    const bool present = !call.connection()
                              .query(QStringLiteral("select 1 from [syscolumns] where name='SELFDEF4' and "
                                                    "id=(select id from [sysobjects] where name='T_L_CLIENT')"))
                              .rows.isEmpty();
    if (present) {
        const auto [from, to] = ReminderDays(call.connection(), QStringLiteral("BeforeSelfEnd"));
        const ResultSet members = call.connection().query(QStringLiteral(
            "select ID, CODE, NAME, MOBILE, SELFDEF4 from T_L_CLIENT where isnull(SELFDEF4,'')<>'' order by CODE"));
        for (const QVariantList &member : members.rows) {
            // Each date is parsed from free text and reformatted. Text that does not parse gives
            // an empty string and is skipped. The formatted text then compares by time against the
            // range bounds.
            const QString due = ParseFigureTime(member.value(4).toString()).toString(kStoredTime);
            if (!due.isEmpty() && due >= from && due < to)
                result.rows << member;
        }
    }
    call.addResultSet(result);
}

QList<RoutineParameter> TextParameters(const QStringList &names)
{
    QList<RoutineParameter> parameters;
    // Every parameter is text of up to 50 characters.
    for (const QString &name : names)
        parameters << RoutineParameter{QLatin1Char('@') + name, QStringLiteral("NVARCHAR(50)")};
    return parameters;
}

}   // namespace

FigureValues ComputeFigures(SqlConnection &db, const FigureScope &scope)
{
    FigureValues values;
    // Every shift figure is present even when no rows back it.
    for (const QString &name : kShiftFigures)
        values.insert(name, Currency());
    AddTillRows(ReadTill(db, scope), values);
    AddJournals(db, scope, values);
    return values;
}

bool IsCountFigure(const QString &name)
{
    return kCountFigures.contains(name, Qt::CaseInsensitive);
}

QDateTime ParseFigureTime(const QString &text)
{
    QString plain = text.trimmed();
    // Slashes become dashes and a T becomes a space, so one set of formats can read either style.
    plain.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('T'), QLatin1Char(' '));
    // Drops any fraction of a second.
    plain = plain.left(plain.indexOf(QLatin1Char('.')) < 0 ? plain.size() : plain.indexOf(QLatin1Char('.')));
    // Tries full time, then hours and minutes, then the date alone. The first valid reading wins;
    // none gives an invalid time.
    for (const char *format : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d"}) {
        const QDateTime time = QDateTime::fromString(plain, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

void RegisterFiguresRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_GETCALCSUM"), TextParameters({"BEGINDATE", "ENDDATE", "USERID"}),
                          GetCalcSum);
    // After the five fixed arguments, each handover figure is its own text argument.
    routines.addProcedure(
        QStringLiteral("PRO_JBSUM"),
        TextParameters(QStringList{"ID", "T_L_SHOP_ID", "USERID", "BEGINDATE", "ENDDATE"} + kHandoverFigures),
        SaveHandover);
    routines.addProcedure(QStringLiteral("PRO_JXC_QTYWARN"),
                          {{QStringLiteral("@T_L_SHOP_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@T_L_GOODSTYPE_ID"), QStringLiteral("NVARCHAR(50)"), true},
                           {QStringLiteral("@T_L_GOODS_ID"), QStringLiteral("NVARCHAR(50)"), true}},
                          StockWarning);
    routines.addProcedure(QStringLiteral("PRO_HINT_GETJCENDDATE"), {}, CountsEnding);
    routines.addProcedure(QStringLiteral("PRO_HINT_GETSELFDEF4"), {}, SelfDefinedEnding);
    routines.addProcedure(QStringLiteral("PRO_GETCALCSUM_BYALL"),
                          TextParameters({"BEGINDATE", "ENDDATE", "T_L_SHOP_ID", "USERID"}), GetSummary);
}
