/*
 * Turns the advanced member search's criteria into SQL conditions, and converts them to and from a
 * versioned JSON text. A static table maps each form control to a column, a value kind and a rule.
 * CriteriaToText and CriteriaFromText convert a control-to-value map through that table, and one
 * bad entry rejects the whole text. CriteriaCondition walks the same table in order and appends
 * one " and ..." clause per present control, with every date bound counted from the today the
 * caller passes, normally DatabaseToday. SearchCondition chains parsing and clause building and
 * logs texts it refuses.
 */
#include "members/MemberCriteria.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "screens/ListQuery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

// Only a text whose "version" equals this exact value is parsed back, so changing it makes every
// stored text unreadable to CriteriaFromText.
constexpr int kTextVersion = 1;
// First item of each Item box; TextFromJson accepts only items after it, so this value never
// becomes a criterion.
const QString kAny = QStringLiteral("不限");
// Whole numbers a JSON number carries exactly.
constexpr double kLargestWholeNumber = 9007199254740991.0;

// Control and column names are ASCII literals, converted with fromLatin1.
Criterion Row(const char *control, const char *column, CriterionKind kind, CriterionRule rule,
              const QStringList &items = {})
{
    return {QString::fromLatin1(control), QString::fromLatin1(column), kind, rule, items};
}

// Table order is the order clauses are appended in. Each ...1/...2 control pair is the lower and
// upper bound of one column, and BIRTHDAY serves three rows: two age bounds and the birthday
// window.
QList<Criterion> BuildTable()
{
    using K = CriterionKind;
    using R = CriterionRule;
    const QStringList sexes{kAny, QStringLiteral("男"), QStringLiteral("女")};
    const QStringList ends{kAny, QStringLiteral("已到期"), QStringLiteral("未到期")};
    const QStringList backs{kAny, QStringLiteral("已退卡"), QStringLiteral("未退卡")};
    const QStringList stops{kAny, QStringLiteral("已停用"), QStringLiteral("未停用")};
    return {
        Row("edtCODE", "CODE", K::Text, R::Contains),
        Row("edtNAME", "NAME", K::Text, R::Contains),
        Row("cbxTYPE", "T_L_CLIENTTYPE_ID", K::Key, R::Equals),
        Row("cbxLEVEL", "T_L_CLIENTLEVEL_ID", K::Key, R::Equals),
        Row("cbxSEX", "SEX", K::Item, R::Equals, sexes),
        Row("edtAGE1", "BIRTHDAY", K::Number, R::AgeAtLeast),
        Row("edtAGE2", "BIRTHDAY", K::Number, R::AgeAtMost),
        Row("cbxT_L_SHOP", "T_L_SHOP_ID", K::Key, R::Equals),
        Row("edtBIRTHDAY", "BIRTHDAY", K::Number, R::BirthdayWithin),
        Row("edtPHONE", "PHONE", K::Text, R::Contains),
        Row("edtMOBILE", "MOBILE", K::Text, R::Contains),
        Row("edtEMAIL", "EMAIL", K::Text, R::Contains),
        Row("edtCARDNO", "CARDNO", K::Text, R::Contains),
        Row("edtADDRESS", "ADDRESS", K::Text, R::Contains),
        Row("edtREMARK", "REMARK", K::Text, R::Contains),
        Row("cbxEND", "ENDDATE", K::Item, R::EndState, ends),
        Row("cbxBACK", "BBACK", K::Item, R::YesNo, backs),
        Row("cbxSTOP", "ISSTOP", K::Item, R::YesNo, stops),
        Row("edtLASTLINKTIME1", "LASTLINKTIME", K::Date, R::DayFrom),
        Row("edtLASTLINKTIME2", "LASTLINKTIME", K::Date, R::DayTo),
        Row("edtLASTCOST1", "LASTCOST", K::Date, R::DayFrom),
        Row("edtLASTCOST2", "LASTCOST", K::Date, R::DayTo),
        Row("edtCREATEDATE1", "CREATEDATE", K::Date, R::DayFrom),
        Row("edtCREATEDATE2", "CREATEDATE", K::Date, R::DayTo),
        Row("edtAMT1", "AMT", K::Number, R::AtLeast),
        Row("edtAMT2", "AMT", K::Number, R::AtMost),
        Row("edtJF1", "JF", K::Number, R::AtLeast),
        Row("edtJF2", "JF", K::Number, R::AtMost),
        Row("edtCOSTTIME1", "COSTTIMES", K::Number, R::AtLeast),
        Row("edtCOSTTIME2", "COSTTIMES", K::Number, R::AtMost),
        Row("edtCOSTAMT1", "COSTAMT", K::Number, R::AtLeast),
        Row("edtCOSTAMT2", "COSTAMT", K::Number, R::AtMost),
        Row("edtENDDATE", "ENDDATE", K::Number, R::EndsWithin),
        Row("edtNOCOST", "LASTCOST", K::Number, R::NoCostFor),
    };
}

// Days and years far outside the calendar stay on its edge, so every bound
// is a real date.
QDate ClampedDate(const QDate &date, qint64 days)
{
    static const QDate first(1, 1, 1);
    static const QDate last(9999, 12, 31);
    // The day offset is bounded to ±4,000,000 before the add, so a huge qint64 cannot overflow the
    // Julian day sum; the sum is then held to 0001-01-01..9999-12-31.
    const qint64 target = qBound(first.toJulianDay(), date.toJulianDay() + qBound(-4000000LL, days, 4000000LL),
                                 last.toJulianDay());
    return QDate::fromJulianDay(target);
}

// Dates go into SQL as quoted yyyy-MM-dd literals through QuotedStr.
QString Day(const QDate &date)
{
    return QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// The last day of birth of someone at least the years old today; on 28
// February of a common year those born on 29 February have their birthday.
QDate LatestBirthForAge(const QDate &today, qint64 years)
{
    // Years are bounded so the subtraction stays in range, and the birth year is held to 1..9999.
    // Example: today 2024-03-15 and years 30 give 1994-03-15.
    const qint64 bounded = qBound(-9999LL, years, 9999LL);
    const int year = int(qBound(1LL, today.year() - bounded, 9999LL));
    const QDate monthStart(year, today.month(), 1);
    // The day is cut to the month's length: today 2024-02-29 and years 1 give 2023-02-28.
    QDate birth(year, today.month(), qMin(today.day(), monthStart.daysInMonth()));
    // Example: today 2023-02-28 and years 3 give the leap year 2020, so the result moves to
    // 2020-02-29 and someone born that day counts as 3.
    const bool birthdayOnLeapDay = today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    if (birthdayOnLeapDay && QDate::isLeapYear(year))
        birth = birth.addDays(1);
    return birth;
}

QString Clause(const QString &column, const QString &op, const QString &value)
{
    // Every clause begins with " and " so clauses can simply be concatenated onto a query's
    // existing condition.
    return QStringLiteral(" and ") + column + op + value;
}

// Month and day as one number (1231 for 31 December); 29 February is 28
// February when the February of the window has no 29th.
QString MonthDay(bool leapDayIsOwn)
{
    const QString plain = QStringLiteral("month(BIRTHDAY)*100+day(BIRTHDAY)");
    // When the window's February has a 29th, 29 February is compared as 229 like any other day.
    if (leapDayIsOwn)
        return QLatin1Char('(') + plain + QLatin1Char(')');
    // Otherwise 229 is mapped to 228, so leap-day births fall on 28 February of the window.
    return QStringLiteral("(case when month(BIRTHDAY)=2 and day(BIRTHDAY)=29 then 228 else ") + plain
           + QStringLiteral(" end)");
}

int MonthDayNumber(const QDate &date)
{
    return date.month() * 100 + date.day();
}

// Condition for birthdays from today through today plus days, compared on month*100+day only, so
// the birth year plays no part.
QString BirthdayWithin(qint64 days, const QDate &today)
{
    // A negative window matches nothing.
    if (days < 0)
        return QStringLiteral(" and 1=0");
    const QDate end = ClampedDate(today, days);
    // A window of a year or more covers every day, so only rows with a birthday pass. Example:
    // today 2024-03-01 and days 365 give end 2025-03-01, which is not before 2025-02-28.
    if (end >= today.addYears(1).addDays(-1))
        return QStringLiteral(" and BIRTHDAY is not null");
    // The February inside the window is this year's when today is in January or February,
    // otherwise next year's.
    const int februaryYear = today.month() <= 2 ? today.year() : today.year() + 1;
    const QString monthDay = MonthDay(QDate::isLeapYear(februaryYear));
    const QString from = QString::number(MonthDayNumber(today));
    const QString to = QString::number(MonthDayNumber(end));
    // Within one year a between range works; across New Year the window wraps into an or of two
    // ranges. Example: today 2024-12-20 and days 20 end on 2025-01-09, giving monthDay>=1220 or
    // monthDay<=109, with 229 mapped to 228 because 2025 is not leap.
    if (end.year() == today.year())
        return QStringLiteral(" and ") + monthDay + QStringLiteral(" between ") + from + QStringLiteral(" and ") + to;
    return QStringLiteral(" and (") + monthDay + QStringLiteral(">=") + from + QStringLiteral(" or ") + monthDay
           + QStringLiteral("<=") + to + QLatin1Char(')');
}

// The first item: the flag is set; the second: it is 0 or empty.
QString YesNoClause(const Criterion &criterion, const QString &item)
{
    // Only the exact second item counts as set; any other text, the third item included, asks for
    // 0.
    const bool set = item == criterion.items.value(1);
    // isnull(...,0) makes a NULL flag count as 0.
    return Clause(QStringLiteral("isnull(") + criterion.column + QStringLiteral(",0)"), QStringLiteral("="),
                  set ? QStringLiteral("1") : QStringLiteral("0"));
}

// Expired: an end date before today, as the card check counts it; a card
// ending today is not expired.
QString EndStateClause(const QString &item, const QDate &today)
{
    // Any item other than "已到期" takes the not-expired branch, which also keeps rows without an end
    // date.
    if (item == QStringLiteral("已到期"))
        return Clause(QStringLiteral("ENDDATE"), QStringLiteral("<"), Day(today));
    return QStringLiteral(" and (ENDDATE is null or ENDDATE>=") + Day(today) + QLatin1Char(')');
}

QString NumberClause(const Criterion &criterion, qint64 number, const QDate &today)
{
    switch (criterion.rule) {
    case CriterionRule::AgeAtLeast:
        // Born before the day after the latest birth for the age: today 2024-03-15 and number 30
        // give BIRTHDAY < '1994-03-16'.
        return Clause(QStringLiteral("BIRTHDAY"), QStringLiteral("<"),
                      Day(LatestBirthForAge(today, number).addDays(1)));
    case CriterionRule::AgeAtMost:
        // Not yet number+1 years old: today 2024-03-15 and number 30 give BIRTHDAY >=
        // '1993-03-16'.
        return Clause(QStringLiteral("BIRTHDAY"), QStringLiteral(">="),
                      Day(LatestBirthForAge(today, number + 1).addDays(1)));
    case CriterionRule::BirthdayWithin:
        return BirthdayWithin(number, today);
    case CriterionRule::EndsWithin:
        // Ends from today through today plus number days: number 7 on 2024-03-15 gives ENDDATE
        // from 2024-03-15 and before 2024-03-23.
        return Clause(QStringLiteral("ENDDATE"), QStringLiteral(">="), Day(today))
               + Clause(QStringLiteral("ENDDATE"), QStringLiteral("<"), Day(ClampedDate(today, number + 1)));
    case CriterionRule::NoCostFor:
        // The last cost, or the creation day when there is none, lies before today+1-number:
        // number 30 on 2024-03-15 gives before '2024-02-15'.
        return Clause(QStringLiteral("ISNULL(LASTCOST,CREATEDATE)"), QStringLiteral("<"),
                      Day(ClampedDate(today, 1 - number)));
    case CriterionRule::AtMost:
        return Clause(criterion.column, QStringLiteral("<="), QString::number(number));
    // AtLeast lands here, as would any rule not listed above.
    default:
        return Clause(criterion.column, QStringLiteral(">="), QString::number(number));
    }
}

QString CriterionClause(const Criterion &criterion, const QVariant &value, const QDate &today)
{
    switch (criterion.kind) {
    case CriterionKind::Text:
        // The typed text passes through ContainsPattern and is matched with like, with backslash
        // declared as the escape character.
        return Clause(criterion.column, QStringLiteral(" like "), QuotedStr(ContainsPattern(value.toString())))
               + QStringLiteral(" escape '\\'");
    case CriterionKind::Key:
        // Keys are compared as quoted strings.
        return Clause(criterion.column, QStringLiteral("="), QuotedStr(value.toString()));
    case CriterionKind::Item:
        if (criterion.rule == CriterionRule::EndState)
            return EndStateClause(value.toString(), today);
        if (criterion.rule == CriterionRule::YesNo)
            return YesNoClause(criterion, value.toString());
        return Clause(criterion.column, QStringLiteral("="), QuotedStr(value.toString()));
    case CriterionKind::Number:
        // The value is read with toLongLong.
        return NumberClause(criterion, value.toLongLong(), today);
    case CriterionKind::Date:
        // DayTo bounds strictly below the next day, so the whole last day, whatever the time, is
        // included; DayFrom starts at the given day.
        return criterion.rule == CriterionRule::DayTo
                   ? Clause(criterion.column, QStringLiteral("<"), Day(ClampedDate(value.toDate(), 1)))
                   : Clause(criterion.column, QStringLiteral(">="), Day(value.toDate()));
    }
    // Reached only for a kind outside the enum, and adds no clause.
    return {};
}

QJsonValue ToJson(const Criterion &criterion, const QVariant &value)
{
    switch (criterion.kind) {
    case CriterionKind::Number:
        // Numbers go out as JSON doubles; NumberFromJson refuses any that do not come back whole.
        return double(value.toLongLong());
    case CriterionKind::Date:
        // ISO form yyyy-MM-dd, the only form DateFromJson accepts.
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

std::optional<QVariant> NumberFromJson(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    const double number = json.toDouble();
    // Fractions and magnitudes beyond 2^53-1, where a double stops holding every whole number, are
    // refused.
    if (std::trunc(number) != number || std::fabs(number) > kLargestWholeNumber)
        return std::nullopt;
    return QVariant(qlonglong(number));
}

std::optional<QVariant> DateFromJson(const QJsonValue &json)
{
    // The pattern demands exactly four, two and two digits, and isValid then rejects days such as
    // 2024-02-30.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = QDate::fromString(json.toString(), Qt::ISODate);
    if (!json.isString() || !iso.match(json.toString()).hasMatch() || !date.isValid())
        return std::nullopt;
    return QVariant(date);
}

std::optional<QVariant> TextFromJson(const Criterion &criterion, const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    const QString text = json.toString();
    // Item values must be a listed item after the first; other kinds only need non-blank text,
    // which is kept untrimmed.
    const bool filled = criterion.kind == CriterionKind::Item ? criterion.items.indexOf(text) > 0 : IsFilledText(text);
    if (!filled)
        return std::nullopt;
    return QVariant(text);
}

std::optional<QVariant> FromJson(const Criterion &criterion, const QJsonValue &json)
{
    switch (criterion.kind) {
    case CriterionKind::Number:
        return NumberFromJson(json);
    case CriterionKind::Date:
        return DateFromJson(json);
    default:
        return TextFromJson(criterion, json);
    }
}

}   // namespace

// Built once on first use and kept for the program's life, so pointers returned by FindCriterion
// stay valid.
const QList<Criterion> &MemberCriteriaTable()
{
    static const QList<Criterion> table = BuildTable();
    return table;
}

const Criterion *FindCriterion(const QString &control)
{
    // Linear, case-sensitive match on the control name; nullptr when nothing matches.
    for (const Criterion &criterion : MemberCriteriaTable()) {
        if (criterion.control == control)
            return &criterion;
    }
    return nullptr;
}

bool IsAmountCriterion(const Criterion &criterion)
{
    return criterion.kind == CriterionKind::Number
           && (criterion.column == QLatin1String("AMT") || criterion.column == QLatin1String("COSTAMT"));
}

bool IsFilledText(const QString &text)
{
    // A text of only spaces counts as empty.
    return !text.trimmed().isEmpty();
}

QString CriteriaToText(const MemberCriteria &criteria)
{
    QJsonObject values;
    // Controls in the map that the table lacks are dropped from the text.
    for (const Criterion &criterion : MemberCriteriaTable()) {
        if (criteria.contains(criterion.control))
            values.insert(criterion.control, ToJson(criterion, criteria.value(criterion.control)));
    }
    const QJsonObject text{{QStringLiteral("version"), kTextVersion}, {QStringLiteral("criteria"), values}};
    return QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact));
}

std::optional<MemberCriteria> CriteriaFromText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    const QJsonObject object = document.object();
    // The top object must hold exactly the two keys version and criteria; any extra key refuses
    // the text.
    if (error.error != QJsonParseError::NoError || !document.isObject() || object.size() != 2
        || object.value(QStringLiteral("version")) != QJsonValue(kTextVersion)
        || !object.value(QStringLiteral("criteria")).isObject())
        return std::nullopt;
    const QJsonObject values = object.value(QStringLiteral("criteria")).toObject();
    MemberCriteria criteria;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Criterion *criterion = FindCriterion(it.key());
        // An unknown control or a value refused by FromJson rejects the whole text, not just that
        // entry.
        const std::optional<QVariant> value = criterion ? FromJson(*criterion, it.value()) : std::nullopt;
        if (!value)
            return std::nullopt;
        criteria.insert(it.key(), *value);
    }
    return criteria;
}

QString CriteriaCondition(const MemberCriteria &criteria, const QDate &today)
{
    QString condition;
    // An empty map gives an empty string, leaving the caller's query unchanged.
    for (const Criterion &criterion : MemberCriteriaTable()) {
        if (criteria.contains(criterion.control))
            condition += CriterionClause(criterion, criteria.value(criterion.control), today);
    }
    return condition;
}

std::optional<QString> SearchCondition(const QString &text, const QDate &today)
{
    const std::optional<MemberCriteria> criteria = CriteriaFromText(text);
    if (!criteria) {
        // Only the first 200 characters of the refused text are logged.
        LogDataError(QStringLiteral("会员搜索条件无效，未执行：") + text.left(200));
        return std::nullopt;
    }
    return CriteriaCondition(*criteria, today);
}

QDate DatabaseToday()
{
    QString error;
    // Today comes from the server's getdate(), so the client's clock does not shift ages or
    // windows; a failed query or an empty result gives an invalid QDate.
    if (!WorkDB->DBSQL(QStringLiteral("select getdate() as TODAY"), error) || WorkDB->GetDS()->IsEmpty())
        return {};
    return WorkDB->GetDS()->FieldByName(QStringLiteral("TODAY")).AsDateTime().date();
}
