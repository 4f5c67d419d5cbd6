#include "platform/dataset/FieldDef.h"

#include <QSet>

int FindFieldIndex(const FieldDefs &fields, const QString &name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool ValidFieldDefs(const FieldDefs &fields, QString &error)
{
    QSet<QString> seen;   // case-folded, as FindFieldIndex compares
    seen.reserve(qsizetype(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.name.trimmed().isEmpty() || f.type < FieldType::String || f.type > LastFieldType || f.size < 0) {
            error = QStringLiteral("Invalid definition of field %1").arg(i + 1);
            return false;
        }
        const QString folded = f.name.toCaseFolded();
        if (seen.contains(folded)) {
            error = QStringLiteral("Duplicate field name '%1'").arg(f.name);
            return false;
        }
        seen.insert(folded);
    }
    return true;
}
