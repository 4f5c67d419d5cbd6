/*
 * Keeps a process-wide table of form factories keyed by the trimmed, upper-cased class name, so
 * lookups ignore letter case and surrounding spaces. Each entry keeps the name as registered,
 * which is what Names returns.
 */
#include "platform/ui/FormRegistry.h"

#include <QMap>
#include <QStringList>

ClassNotFoundError::ClassNotFoundError(const QString &className)
    : std::runtime_error(QStringLiteral("Class %1 not found").arg(className).toStdString())
{
}

namespace FormRegistry {
namespace {

QMap<QString, Entry> &Table()
{
    // As a function-local static it is built on first use, so registrars running in other units'
    // static initialisers find it constructed.
    static QMap<QString, Entry> table;
    return table;
}

QString KeyOf(const QString &className)
{
    return className.trimmed().toUpper();
}

}

void Register(const QString &className, Factory factory)
{
    // Registering the same key again replaces the earlier factory.
    Table().insert(KeyOf(className), Entry{className, std::move(factory)});
}

void Unregister(const QString &className)
{
    Table().remove(KeyOf(className));
}

bool IsRegistered(const QString &className)
{
    return Table().contains(KeyOf(className));
}

Entry Find(const QString &className)
{
    const auto it = Table().constFind(KeyOf(className));
    if (it == Table().constEnd())
        throw ClassNotFoundError(className);
    return it.value();
}

QStringList Names()
{
    QStringList names;
    for (const Entry &entry : Table())
        names << entry.className;
    return names;
}

Registrar::Registrar(const QString &name, Factory factory) : className(name)
{
    Register(name, std::move(factory));
}

Registrar::~Registrar()
{
    Unregister(className);
}

}
