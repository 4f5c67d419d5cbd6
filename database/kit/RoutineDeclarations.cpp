/*
 * Finds a routine's declaration by name, trimmed and upper-cased, in a table built once from
 * Declared::kAll; an unknown name yields null.
 */
#include "database/kit/RoutineDeclarations.h"

#include <QHash>

namespace Procedure {

const Declaration *DeclarationOf(const QString &routine)
{
    static const QHash<QString, const Declaration *> byName = [] {
        QHash<QString, const Declaration *> names;
        for (const Declaration &declaration : Declared::kAll)
            names.insert(QString::fromLatin1(declaration.name), &declaration);
        return names;
    }();
    return byName.value(routine.trimmed().toUpper());
}

}   // namespace Procedure
