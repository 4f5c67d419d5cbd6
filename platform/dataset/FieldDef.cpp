#include "platform/dataset/FieldDef.h"

int FindFieldIndex(const FieldDefs &fields, const QString &name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool ValidFieldDefs(const FieldDefs &fields, QString &error)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.name.trimmed().isEmpty() || f.type < FieldType::String || f.type > LastFieldType || f.size < 0) {
            error = QStringLiteral("Invalid definition of field %1").arg(i + 1);
            return false;
        }
        if (FindFieldIndex(fields, f.name) != int(i)) {
            error = QStringLiteral("Duplicate field name '%1'").arg(f.name);
            return false;
        }
    }
    return true;
}
