/*
 * Implements T-SQL functions as SQLite scalar functions. kFunctions pairs each name with its
 * argument count (-1 for any), a determinism flag and a callback, and RegisterEngineFunctions
 * registers them all on a connection. Most callbacks go through guarded, which can turn a NULL
 * argument into a NULL result, converts the body's QVariant with ResultToSqlite, and makes an
 * SqlError the statement's error. Date arguments are parsed by ParseSqlDateTime and written back
 * in DateText.h's text forms, and T-SQL date-part abbreviations pass through canonicalPart so they
 * reach the same branches.
 */
#include "platform/sqlengine/EngineFunctions.h"

#include "platform/base/NumberValue.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/PasswordHash.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/sqlengine/SqliteValues.h"

#include <QUuid>

#include <cmath>
#include <optional>

namespace {

using Args = sqlite3_value **;

QString textArg(Args argv, int i)
{
    // ValueFromSqlite then toString means numbers also arrive as text, for example as a date-part
    // name or a search string.
    return ValueFromSqlite(argv[i]).toString();
}

bool anyNull(int argc, Args argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

QDateTime dateArg(Args argv, int i)
{
    const QString text = textArg(argv, i);
    const std::optional<QDateTime> parsed = ParseSqlDateTime(text);
    // The message follows T-SQL's wording. It is thrown inside a guarded body, so it becomes the
    // statement's error.
    if (!parsed)
        throw SqlError(
            QStringLiteral("Conversion failed when converting date and/or time from character string '%1'.").arg(text));
    return *parsed;
}

struct DateParts {
    int year, month, day;
};

// The date of a text in exactly a stored form ("YYYY-MM-DD", with
// " hh:mm:ss" and ".zzz" or not), read from its bytes: year(), month() and
// day() run once per row of a search. Any other text, or an invalid date
// or time, goes the full parser's way (and its error).
std::optional<DateParts> storedDateParts(sqlite3_value *value)
{
    // Each 'd' accepts one digit and every other character must match exactly. The lengths 10, 19
    // and 23 are the prefixes that end after the date, after the seconds, and after the
    // milliseconds.
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const auto *text = sqlite3_value_text(value);
    // The byte count is taken after the text, so it counts the UTF-8 form that call produced.
    const int size = sqlite3_value_bytes(value);
    if (size != 10 && size != 19 && size != 23)
        return std::nullopt;
    for (int i = 0; i < size; ++i)
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return std::nullopt;
    // Folds digits from left to right. For "2024-..." number(0, 4) goes 2, 20, 202, 2024.
    const auto number = [text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    const DateParts parts{number(0, 4), number(5, 2), number(8, 2)};
    // A 30th of February passes the shape but fails here, so it falls back to the parser and its
    // error.
    if (!QDate::isValid(parts.year, parts.month, parts.day))
        return std::nullopt;
    // The time is also checked, so an hour of 25 in an otherwise well-shaped text is sent to the
    // parser as well.
    if (size > 10 && !QTime::isValid(number(11, 2), number(14, 2), number(17, 2), size > 19 ? number(20, 3) : 0))
        return std::nullopt;
    return parts;
}

// year(), month() or day(): the stored form read directly, else parsed.
template <typename Part> void datePartFunction(sqlite3_context *context, int argc, Args argv, Part part)
{
    // A NULL argument is not TEXT, so it misses this fast path and reaches guarded, whose null
    // check returns NULL.
    if (const std::optional<DateParts> parts = storedDateParts(argv[0])) {
        sqlite3_result_int64(context, part(*parts));
        return;
    }
    guarded(context, argc, argv, true, [&] {
        const QDate date = dateArg(argv, 0).date();
        return QVariant(qlonglong(part(DateParts{date.year(), date.month(), date.day()})));
    });
}

// Runs a function body; NULL in any argument gives NULL, an SqlError
// becomes the statement's error.
template <typename Body> void guarded(sqlite3_context *context, int argc, Args argv, bool nullInNullOut, Body body)
{
    // Functions that treat NULL specially pass false and inspect their arguments themselves.
    if (nullInNullOut && anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    try {
        ResultToSqlite(context, body());
    } catch (const SqlError &error) {
        // SQLite copies the message, so the exception's text can go away after this call.
        sqlite3_result_error(context, error.what(), -1);
    }
}

// Day number counted from a Sunday, for week boundaries.
qint64 weekNumber(const QDate &date)
{
    const qint64 days = QDate(1900, 1, 7).daysTo(date);   // 1900-01-07 was a Sunday
    // C++ division truncates toward zero, so days 0..6 form week 0 while -1 would also give 0.
    // (days - 6) / 7 floors instead: day -1, the Saturday before, gives -7 / 7 = -1, a week of its
    // own.
    return days >= 0 ? days / 7 : (days - 6) / 7;
}

qint64 unitsBetween(const QDateTime &a, const QDateTime &b, qint64 unitMs)
{
    // A floored division applied to both ends counts boundaries crossed, not elapsed time. For
    // hours, 10:59:59.999 to 11:00:00.000 is 1 even though the two are 1 ms apart.
    auto floorDiv = [](qint64 v, qint64 d) { return v >= 0 ? v / d : (v - d + 1) / d; };
    return floorDiv(b.toMSecsSinceEpoch(), unitMs) - floorDiv(a.toMSecsSinceEpoch(), unitMs);
}

QString canonicalPart(const QString &part)
{
    // Matching is case-insensitive. A name not in the table comes back lowercased, so full names
    // like "millisecond" pass through, and anything else lands in the final branch of each caller.
    const QString p = part.toLower();
    if (p == QLatin1String("yy") || p == QLatin1String("yyyy"))
        return QStringLiteral("year");
    if (p == QLatin1String("qq") || p == QLatin1String("q"))
        return QStringLiteral("quarter");
    if (p == QLatin1String("mm") || p == QLatin1String("m"))
        return QStringLiteral("month");
    if (p == QLatin1String("dy") || p == QLatin1String("y"))
        return QStringLiteral("dayofyear");
    if (p == QLatin1String("dd") || p == QLatin1String("d"))
        return QStringLiteral("day");
    if (p == QLatin1String("wk") || p == QLatin1String("ww"))
        return QStringLiteral("week");
    if (p == QLatin1String("dw"))
        return QStringLiteral("weekday");
    if (p == QLatin1String("hh"))
        return QStringLiteral("hour");
    if (p == QLatin1String("mi") || p == QLatin1String("n"))
        return QStringLiteral("minute");
    if (p == QLatin1String("ss") || p == QLatin1String("s"))
        return QStringLiteral("second");
    if (p == QLatin1String("ms"))
        return QStringLiteral("millisecond");
    return p;
}

// DATEDIFF counts the boundaries of the part crossed from a to b.
qint64 dateDiff(const QString &part, const QDateTime &a, const QDateTime &b)
{
    const QString p = canonicalPart(part);
    const QDate da = a.date();
    const QDate db = b.date();
    // Only calendar fields are compared. For year, the last day of one year to the first day of
    // the next is 1.
    if (p == QLatin1String("year"))
        return db.year() - da.year();
    if (p == QLatin1String("quarter"))
        return (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    if (p == QLatin1String("month"))
        return (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    // daysTo ignores the time of day, so 23:59 to 00:01 on the next day counts 1.
    if (p == QLatin1String("dayofyear") || p == QLatin1String("day") || p == QLatin1String("weekday"))
        return da.daysTo(db);
    if (p == QLatin1String("week"))
        return weekNumber(db) - weekNumber(da);
    if (p == QLatin1String("hour"))
        return unitsBetween(a, b, 3600 * 1000);
    if (p == QLatin1String("minute"))
        return unitsBetween(a, b, 60 * 1000);
    if (p == QLatin1String("second"))
        return unitsBetween(a, b, 1000);
    // "millisecond", and any unrecognized part, measure the exact gap in milliseconds.
    return a.msecsTo(b);
}

QDateTime dateAdd(const QString &part, qint64 n, const QDateTime &d)
{
    const QString p = canonicalPart(part);
    if (p == QLatin1String("year"))
        return d.addYears(int(n));
    // addMonths moves to the last valid day when the day does not exist in the target month, so
    // day 31 plus one quarter can land on day 30.
    if (p == QLatin1String("quarter"))
        return d.addMonths(int(n * 3));
    if (p == QLatin1String("month"))
        return d.addMonths(int(n));
    if (p == QLatin1String("week"))
        return d.addDays(n * 7);
    if (p == QLatin1String("hour"))
        return d.addSecs(n * 3600);
    if (p == QLatin1String("minute"))
        return d.addSecs(n * 60);
    if (p == QLatin1String("second"))
        return d.addSecs(n);
    if (p == QLatin1String("millisecond"))
        return d.addMSecs(n);
    // Every unrecognized part also adds days.
    return d.addDays(n);   // day, dayofyear, weekday
}

qint64 datePart(const QString &part, const QDateTime &d)
{
    const QString p = canonicalPart(part);
    const QDate date = d.date();
    // Qt numbers Monday as 1 through Sunday as 7. % 7 turns Sunday into 0, so weekday below gives
    // Sunday 1 and Saturday 7.
    const int sundayBased = date.dayOfWeek() % 7;   // Sunday 0 .. Saturday 6
    if (p == QLatin1String("year"))
        return date.year();
    if (p == QLatin1String("quarter"))
        return (date.month() - 1) / 3 + 1;
    if (p == QLatin1String("month"))
        return date.month();
    if (p == QLatin1String("dayofyear"))
        return date.dayOfYear();
    if (p == QLatin1String("day"))
        return date.day();
    if (p == QLatin1String("week"))
        return weekNumber(date) - weekNumber(QDate(date.year(), 1, 1)) + 1;
    if (p == QLatin1String("weekday"))
        return sundayBased + 1;
    if (p == QLatin1String("hour"))
        return d.time().hour();
    if (p == QLatin1String("minute"))
        return d.time().minute();
    if (p == QLatin1String("second"))
        return d.time().second();
    // "millisecond" and any unrecognized part both give the milliseconds.
    return d.time().msec();
}

QString dateByStyle(const QDateTime &d, int style)
{
    // Style numbers follow CONVERT's date styles. Any style not listed, including 0, throws.
    switch (style) {
    case 101:
        return d.toString(QStringLiteral("MM/dd/yyyy"));
    case 102:
        return d.toString(QStringLiteral("yyyy.MM.dd"));
    case 103:
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    case 104:
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    case 8:
    case 108:
        return d.toString(QStringLiteral("hh:mm:ss"));
    case 110:
        return d.toString(QStringLiteral("MM-dd-yyyy"));
    case 111:
        return d.toString(QStringLiteral("yyyy/MM/dd"));
    case 112:
        return d.toString(QStringLiteral("yyyyMMdd"));
    case 20:
    case 120:
        return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 21:
    case 121:
        return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case 23:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case 126:
        return d.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    default:
        throw SqlError(
            QStringLiteral("%1 is not a valid style number when converting to a character string.").arg(style));
    }
}

[[noreturn]] void conversionFailed(const QVariant &value, const QString &type)
{
    throw SqlError(QStringLiteral("Conversion failed when converting the value '%1' to data type %2.")
                       .arg(value.toString(), type.toLower()));
}

QString numberText(const QVariant &value)
{
    // Up to 15 significant digits with trailing zeros dropped, so a double that holds
    // 0.30000000000000004 prints as "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// The length in "TYPE(n)" or "TYPE(p,s)": first number, or fallback.
int typeNumber(const QString &type, int which, int fallback)
{
    const int open = type.indexOf(QLatin1Char('('));
    if (open < 0)
        return fallback;
    // mid plus chopped(1) strips the parentheses. "NUMERIC(10,2)" with which 1 gives "2";
    // "VARCHAR(MAX)" fails toInt and gives the fallback.
    const QStringList numbers = type.mid(open + 1).chopped(1).split(QLatin1Char(','));
    bool ok = false;
    const int n = numbers.value(which).toInt(&ok);
    return ok ? n : fallback;
}

double numberOf(const QVariant &value, const QString &type)
{
    if (IsNumberValue(value))
        return value.toDouble();
    bool ok = false;
    // Text is trimmed before parsing, so " 12.5 " converts, but "abc" raises the conversion error.
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        conversionFailed(value, type);
    return d;
}

// CONVERT / CAST to one of the types the program uses.
QVariant convertValue(const QString &type, const QVariant &value, std::optional<int> style)
{
    // Comparisons below are case-sensitive against upper-case names, and a type matching no branch
    // is handled as a date type. "NVARCHAR(50)" has base "NVARCHAR", which contains "CHAR".
    const QString base = type.section(QLatin1Char('('), 0, 0);
    if (base.contains(QLatin1String("CHAR")) || base.endsWith(QLatin1String("TEXT"))) {
        QString text = numberText(value);
        // A style applies only to text that reads as a date. Numbers and other text ignore it.
        if (style && value.typeId() == QMetaType::QString) {
            if (const std::optional<QDateTime> d = ParseSqlDateTime(text))
                text = dateByStyle(*d, *style);
        }
        if (!type.contains(QLatin1String("MAX")) && !base.endsWith(QLatin1String("TEXT")))
            text = text.left(typeNumber(type, 0, 30));
        return text;
    }
    // By suffix this covers INT, BIGINT, SMALLINT and TINYINT. A double is truncated toward zero,
    // so 2.9 gives 2 and -2.9 gives -2, but the text "3.5" fails toLongLong and raises an error.
    if (base.endsWith(QLatin1String("INT"))) {
        if (value.typeId() == QMetaType::LongLong)
            return value;
        if (value.typeId() == QMetaType::Double)
            return qlonglong(std::trunc(value.toDouble()));
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            conversionFailed(value, base);
        return n;
    }
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") || base == QLatin1String("MONEY")) {
        // The value is rounded to the scale and stays a double. DECIMAL(10,2) gives factor 100,
        // and 3.14159 becomes round(314.159)/100 = 3.14. With no scale the value rounds to a whole
        // number, and MONEY always keeps 4 places.
        const int scale = base == QLatin1String("MONEY") ? 4 : typeNumber(type, 1, 0);
        const double factor = std::pow(10.0, scale);
        return std::round(numberOf(value, base) * factor) / factor;
    }
    if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL"))
        return numberOf(value, base);
    if (base == QLatin1String("BIT")) {
        // The words true and false are checked first. Otherwise any nonzero number gives 1, and
        // text that is not a number raises the conversion error.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true"))
            return qlonglong(1);
        if (text == QLatin1String("false"))
            return qlonglong(0);
        return qlonglong(numberOf(value, base) != 0.0 ? 1 : 0);
    }
    // DATETIME and every other remaining type read the value as a date. DATE keeps only the date,
    // TIME keeps only the time, and the rest keep both with milliseconds.
    const std::optional<QDateTime> d = ParseSqlDateTime(value.toString());
    if (!d)
        conversionFailed(value, base);
    if (base == QLatin1String("DATE"))
        return FormatSqlDate(d->date());
    if (base == QLatin1String("TIME"))
        return FormatSqlTime(d->time());
    return FormatSqlDateTime(*d);
}

QString objectName(const QString &text)
{
    // The text after the last dot, trimmed, with brackets removed only when both are present.
    // "dbo.[Orders]" gives "Orders", and a text with no dot is kept whole.
    QString last = text.section(QLatin1Char('.'), -1).trimmed();
    if (last.startsWith(QLatin1Char('[')) && last.endsWith(QLatin1Char(']')))
        last = last.mid(1, last.size() - 2);
    return last;
}

// A text in a date form becomes its stored form; any other value passes as it is.
void storedDateTime(sqlite3_context *context, sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                               sqlite3_value_bytes(value));
        if (const std::optional<QString> form = StoredDateTime(text)) {
            const QByteArray utf8 = form->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this
            // function returns.
            sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    // NULL, numbers and text that is not a date are returned unchanged.
    sqlite3_result_value(context, value);
}

using Function = void (*)(sqlite3_context *, int, Args);

struct FunctionEntry {
    const char *name;
    int arguments;
    bool deterministic;
    Function function;
};

// Entries marked deterministic are registered with SQLITE_DETERMINISTIC, which lets SQLite reuse
// one result for equal arguments and use the function in index expressions. The others are
// evaluated on every call.
const FunctionEntry kFunctions[] = {
    // What DATETIME columns store (see DateText.h).
    {kStoredDateTimeFunction, 1, true, [](sqlite3_context *c, int, Args v) { storedDateTime(c, v[0]); }},
    {"getdate", 0, false,
     [](sqlite3_context *c, int n, Args v) {
         // The result includes milliseconds; a DATETIME column's triggers store it without them.
         guarded(c, n, v, false, [] { return QVariant(FormatSqlDateTime(QDateTime::currentDateTime())); });
     }},
    {"newid", 0, false,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, false, [] { return QVariant(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()); });
     }},
    {"len", 1, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] {
             // Only trailing spaces are dropped, not leading ones. Numbers are counted in their
             // numberText form, so 0.1 counts as "0.1", which is 3.
             QString s = numberText(ValueFromSqlite(v[0]));
             while (s.endsWith(QLatin1Char(' ')))
                 s.chop(1);
             return QVariant(qlonglong(s.size()));
         });
     }},
    {"year", 1, true,
     [](sqlite3_context *c, int n, Args v) { datePartFunction(c, n, v, [](DateParts d) { return d.year; }); }},
    {"month", 1, true,
     [](sqlite3_context *c, int n, Args v) { datePartFunction(c, n, v, [](DateParts d) { return d.month; }); }},
    {"day", 1, true,
     [](sqlite3_context *c, int n, Args v) { datePartFunction(c, n, v, [](DateParts d) { return d.day; }); }},
    {"charindex", -1, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] {
             // The function is registered with any argument count, so the count is checked here.
             if (n < 2 || n > 3)
                 throw SqlError(QStringLiteral("CHARINDEX takes 2 or 3 arguments"));
             // A start below 1 is raised to 1.
             const qlonglong start = n == 3 ? std::max<qlonglong>(1, sqlite3_value_int64(v[2])) : 1;
             const qsizetype at = textArg(v, 1).indexOf(textArg(v, 0), start - 1, Qt::CaseInsensitive);
             // indexOf is 0-based and gives -1 when nothing is found, so the result is 1-based or
             // 0. CHARINDEX('b', 'abc') gives 2.
             return QVariant(qlonglong(at + 1));
         });
     }},
    {"tsql_left", 2, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] {
             // A negative count is treated as 0, which gives an empty text.
             return QVariant(numberText(ValueFromSqlite(v[0])).left(std::max(0, sqlite3_value_int(v[1]))));
         });
     }},
    {"tsql_right", 2, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] {
             return QVariant(numberText(ValueFromSqlite(v[0])).right(std::max(0, sqlite3_value_int(v[1]))));
         });
     }},
    {"tsql_datediff", 3, false,
     [](sqlite3_context *c, int n, Args v) {
         // The result is positive when the third argument is later than the second.
         guarded(c, n, v, true, [&] { return QVariant(dateDiff(textArg(v, 0), dateArg(v, 1), dateArg(v, 2))); });
     }},
    {"tsql_dateadd", 3, false,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] {
             return QVariant(FormatSqlDateTime(dateAdd(textArg(v, 0), sqlite3_value_int64(v[1]), dateArg(v, 2))));
         });
     }},
    {"tsql_datepart", 2, false,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] { return QVariant(datePart(textArg(v, 0), dateArg(v, 1))); });
     }},
    {"tsql_convert", -1, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, false, [&] {
             // A NULL value gives NULL whatever the type. nullInNullOut is false, so the other
             // arguments are read as they are.
             if (sqlite3_value_type(v[1]) == SQLITE_NULL)
                 return QVariant();
             std::optional<int> style;
             if (n > 2)
                 style = sqlite3_value_int(v[2]);
             return convertValue(textArg(v, 0), ValueFromSqlite(v[1]), style);
         });
     }},
    {"tsql_objectname", 1, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, true, [&] { return QVariant(objectName(textArg(v, 0))); });
     }},
    {"pwdencrypt", 1, false,
     [](sqlite3_context *c, int n, Args v) {
         // Every password of the program is compared folded: a hash of the
         // text as typed ("newpassword") would match no login.
         guarded(c, n, v, true, [&] { return QVariant(MakePasswordHash(FoldedPassword(textArg(v, 0)))); });
     }},
    {"pwdcompare", 2, true,
     [](sqlite3_context *c, int n, Args v) {
         guarded(c, n, v, false, [&] {
             // Any NULL argument gives 0 rather than NULL, which is why the null check happens
             // here instead of in guarded.
             const bool match = !anyNull(n, v) && CheckPassword(FoldedPassword(textArg(v, 0)), textArg(v, 1));
             return QVariant(qlonglong(match ? 1 : 0));
         });
     }},
};

}   // namespace

void RegisterEngineFunctions(sqlite3 *db)
{
    for (const FunctionEntry &f : kFunctions) {
        // SQLITE_UTF8 makes SQLite pass text arguments as UTF-8, which the fromUtf8 reads above
        // expect.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.function, nullptr, nullptr, nullptr);
    }
}
