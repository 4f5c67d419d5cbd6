/*
 * Collects one literal SQL text per parameter name and renders them as an exec statement in the
 * order of the signature's parameters. Text, Money and Whole store an already rendered literal,
 * and setting a name twice keeps the last one. Send and SendNamed only record which trailing
 * groups may appear, so they can come in any order before Sql.
 */
#include "database/kit/CallText.h"

#include "platform/base/SqlLiteral.h"

#include <QStringList>

namespace Procedure {

namespace {

// A parameter that was never set still needs a literal in its place: 0 for the numeric kinds,
// empty quoted text for all others.
QString Blank(Arg arg)
{
    return arg == Arg::Money || arg == Arg::Whole ? QStringLiteral("0") : QStringLiteral("''");
}

}   // namespace

CallText &CallText::Text(const char *name, const QString &value)
{
    literals_.insert(QLatin1String(name), QuotedStr(value));
    return *this;
}

CallText &CallText::Head(const QString &id, const QString &member, const QString &shop, const QString &user)
{
    return Text("@ID", id).Text("@T_L_CLIENT_ID", member).Text("@T_L_SHOP_ID", shop).Text("@USERID", user);
}

CallText &CallText::Money(const char *name, Currency value)
{
    literals_.insert(QLatin1String(name), value.ToText());
    return *this;
}

CallText &CallText::Whole(const char *name, qint64 value)
{
    literals_.insert(QLatin1String(name), QString::number(value));
    return *this;
}

CallText &CallText::Send(Group group, bool declared)
{
    if (declared)
        groups_.insert(int(group));
    return *this;
}

CallText &CallText::SendNamed(Group group, bool declared)
{
    if (declared)
        namedGroups_.insert(int(group));
    return *this;
}

QString CallText::Sql() const
{
    QStringList arguments;
    QStringList named;
    for (const Parameter &parameter : signature_.parameters) {
        const QString name = QLatin1String(parameter.name);
        const QString literal = literals_.value(name, Blank(parameter.arg));
        // A parameter whose group was sent neither way is dropped, and so is any literal set under
        // a name the signature lacks.
        if (parameter.group == Group::Always || groups_.contains(int(parameter.group)))
            arguments << literal;
        else if (namedGroups_.contains(int(parameter.group)))
            named << name + QLatin1Char('=') + literal;
    }
    // Named values go after every positional one, since exec accepts no positional value after a
    // named one.
    arguments += named;
    return QStringLiteral("exec ") + QLatin1String(signature_.name) + QLatin1Char(' ')
           + arguments.join(QLatin1Char(','));
}

}   // namespace Procedure
