#pragma once
#include <QString>

// The privilege codes of a dictionary module's actions: the module's name
// with the action's suffix, as the catalogue lists them. The screens test
// these, and the server admits a module's rows by them.
namespace ModuleRight {

inline QString New(const QString &module)
{
    return module + QStringLiteral("_NEW");
}

inline QString Edit(const QString &module)
{
    return module + QStringLiteral("_EDIT");
}

inline QString Delete(const QString &module)
{
    return module + QStringLiteral("_DELETE");
}

inline QString Import(const QString &module)
{
    return module + QStringLiteral("_IMPORT");
}

}   // namespace ModuleRight
