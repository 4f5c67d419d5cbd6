#pragma once
#include <QString>
#include <QStringList>

// The catalogue's columns of a table or view (as CatalogueColumns gives
// them), read once per name. Everything read is forgotten when the module
// dictionary is read again, as F10 and the dictionary editor do after a
// change; a name without columns is asked again each time.
QStringList CachedCatalogueColumns(const QString &table);
