#include "database/kit/CallText.h"

#include <QStringList>

namespace Procedure {

namespace {

QString Quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Blank(Arg arg)
{
    return arg == Arg::Money || arg == Arg::Whole ? QStringLiteral("0") : QStringLiteral("''");
}

}   // namespace

CallText &CallText::Text(const char *name, const QString &value)
{
    literals_.insert(QLatin1String(name), Quoted(value));
    return *this;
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

QString CallText::Sql() const
{
    QStringList arguments;
    for (const Parameter &parameter : signature_.parameters)
        if (parameter.group == Group::Always || groups_.contains(int(parameter.group)))
            arguments << literals_.value(QLatin1String(parameter.name), Blank(parameter.arg));
    return QStringLiteral("exec ") + QLatin1String(signature_.name) + QLatin1Char(' ')
        + arguments.join(QLatin1Char(','));
}

}   // namespace Procedure
