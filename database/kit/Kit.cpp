/*
 * Bridges procedure signatures to the SQL engine and holds the argument readers that procedure
 * bodies share. Register turns a signature into engine parameters, with trailing groups optional
 * and defaulting to empty text. When the signature names @T_L_SHOP_ID, it also wraps the body with
 * a shop check. The readers parse argument text exactly and refuse through call.refuse anything
 * unreadable, fractional or beyond an INT or MONEY column. The stored-number helpers and the
 * account-option lookups read values back as text on the same connection.
 */
#include "database/kit/Kit.h"
#include "database/kit/Texts.h"

#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QRegularExpression>

#include <limits>

namespace Procedure {

namespace {

// A number refused only for its size is refused as too large.
const QString &NotReadable(const QString &text)
{
    // Fifteen or more integer digits, with or without a fraction, mark text refused for its size:
    // "123456789012345" gives ValueTooLarge, while "12a" gives NotANumber.
    static const QRegularExpression tooLong(QStringLiteral("^[+-]?\\d{15,}(\\.\\d*)?$"));
    return tooLong.match(text).hasMatch() ? ConsumptionText::ValueTooLarge : ConsumptionText::NotANumber;
}

QString DeclaredType(Arg arg)
{
    switch (arg) {
    case Arg::Money:
        return QStringLiteral("MONEY");
    case Arg::Whole:
        return QStringLiteral("INT");
    case Arg::Batch:
        return QStringLiteral("NVARCHAR(MAX)");
    case Arg::Moment:
        return QStringLiteral("DATETIME");
    case Arg::Text:
        break;
    }
    // Text, and any kind not listed, falls through to NVARCHAR(200).
    return QStringLiteral("NVARCHAR(200)");
}

bool NamesShop(const Signature &signature)
{
    for (const Parameter &parameter : signature.parameters)
        if (qstrcmp(parameter.name, "@T_L_SHOP_ID") == 0)
            return true;
    return false;
}

}   // namespace

QList<RoutineParameter> EngineParameters(const Signature &signature)
{
    QList<RoutineParameter> parameters;
    for (const Parameter &parameter : signature.parameters) {
        const bool optional = parameter.group != Group::Always;
        parameters << RoutineParameter(QLatin1String(parameter.name), DeclaredType(parameter.arg), optional,
                                       optional ? QVariant(QString()) : QVariant());
    }
    return parameters;
}

void Register(RoutineSet &routines, const Signature &signature, ProcedureBody body)
{
    if (NamesShop(signature))
        body = [body = std::move(body)](RoutineCall &call) {
            RefuseUnknownShop(call, call.text(QStringLiteral("@T_L_SHOP_ID")));
            body(call);
        };
    routines.addProcedure(QLatin1String(signature.name), EngineParameters(signature), std::move(body));
}

void RefuseUnknownShop(RoutineCall &call, const QString &shop)
{
    if (call.connection()
            .query(QStringLiteral("select 1 from T_L_SHOP where ID=:shop"), {{QStringLiteral("shop"), shop}})
            .rows.isEmpty())
        call.refuse(ConsumptionText::UnknownShop);
}

bool ParseExact(const QString &text, int decimals, Currency &out)
{
    const QString trimmed = text.trimmed();
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype end = trimmed.size();
        // Trailing zeros after the dot are not counted. With 2 decimals, "1.2300" counts 2 places
        // and passes, while "1.234" counts 3 and fails.
        while (end > dot + 1 && trimmed.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end - dot - 1 > decimals)
            return false;
    }
    return Currency::Parse(trimmed, out);
}

Currency MoneyArg(const RoutineCall &call, const char *name)
{
    const QString text = call.text(QLatin1String(name)).trimmed();
    Currency amount;
    // Blank text keeps the default Currency, which the header's rule treats as 0; only non-blank
    // text is checked.
    if (!text.isEmpty() && !ParseExact(text, kMoneyDecimals, amount))
        call.refuse(NotReadable(text));
    return amount;
}

qint64 WholeArg(const RoutineCall &call, const char *name, const QString &notWhole)
{
    const QString text = call.text(QLatin1String(name)).trimmed();
    Currency value;
    // The first check separates unreadable text from a fraction. "abc" is refused as NotANumber,
    // while "2.5" parses, fails ParseExact with 0 places and is refused with notWhole; "2.000"
    // passes both.
    if (!text.isEmpty() && !Currency::Parse(text, value))
        call.refuse(NotReadable(text));
    if (!text.isEmpty() && !ParseExact(text, 0, value))
        call.refuse(notWhole);
    // Dividing the units by UnitsPerWhole gives the whole number, which must then fit an INT
    // column.
    return FitsInt(call, value.Units() / Currency::UnitsPerWhole);
}

qint64 WholeArg(const RoutineCall &call, const char *name)
{
    return WholeArg(call, name, ConsumptionText::NotANumber);
}

qint64 FitsInt(const RoutineCall &call, qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        call.refuse(ConsumptionText::ValueTooLarge);
    return value;
}

Currency FitsMoney(const RoutineCall &call, Currency value)
{
    if (value < -Currency::kMostAmount || value > Currency::kMostAmount)
        call.refuse(ConsumptionText::ValueTooLarge);
    return value;
}

Currency WholeMoney(const RoutineCall &call, qint64 value)
{
    // The limit is kMostAmount rounded down to whole units, so the whole value times Yuan stays
    // within the MONEY range.
    const qint64 most = Currency::kMostAmount.ToWhole(Rounding::Down);
    if (value < -most || value > most)
        call.refuse(ConsumptionText::ValueTooLarge);
    return Currency::Yuan * value;
}

std::optional<QDateTime> MomentArg(const QVariant &value)
{
    // A real date-time value is taken as it is; anything else is read from its trimmed text by
    // ParseSqlDateTime.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return ParseSqlDateTime(value.toString().trimmed());
}

QString StoredNumber(const QString &column)
{
    // The cast hands the stored number over as decimal text, and isnull turns NULL into 0.
    return QStringLiteral("cast(isnull(%1,0) as nvarchar(40))").arg(column);
}

bool ReadStored(const QVariant &value, Currency &out)
{
    return Currency::Parse(value.toString(), out);
}

Currency StoredOrZero(const QVariant &value)
{
    Currency amount;
    ReadStored(value, amount);
    return amount;
}

void CallNested(RoutineCall &outer, const Signature &signature, const QVariantMap &arguments, const ProcedureBody &body)
{
    const QList<RoutineParameter> parameters = EngineParameters(signature);
    QVariantList values;
    // Values are looked up by engine parameter name; a name missing from arguments gets empty
    // text, as a blank positional argument would.
    for (const RoutineParameter &parameter : parameters)
        values << arguments.value(parameter.name, QString());
    RoutineCall nested(outer.connection(), parameters, values);
    body(nested);
}

QString AccountText(SqlConnection &db, const QString &name)
{
    const ResultSet rows = db.query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:name"),
                                    {{QStringLiteral("name"), name}});
    // With no row the result is empty text, because QList::value gives a default QVariant out of
    // range.
    return rows.rows.value(0).value(0).toString().trimmed();
}

bool AccountOptionIsOn(SqlConnection &db, const QString &name)
{
    return AccountText(db, name) == QLatin1String("1");
}

qint64 AccountNumber(SqlConnection &db, const QString &name)
{
    // Text that is no number reads as 0, toLongLong's failure value.
    return AccountText(db, name).toLongLong();
}

}   // namespace Procedure
