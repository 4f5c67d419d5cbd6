#include "platform/dataset/FieldDef.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The first field, in order, whose name an earlier field has in any letter
// case; -1 for none. Sorted, so a wide result costs no square of compares.
int FirstRepeatedName(const FieldDefs &fields)
{
    const auto compare = [&fields](int a, int b) {
        return fields[size_t(a)].name.compare(fields[size_t(b)].name, Qt::CaseInsensitive);
    };
    std::vector<int> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&compare](int a, int b) { return compare(a, b) < 0; });
    int first = -1;
    for (size_t k = 1; k < order.size(); ++k)
        if (compare(order[k - 1], order[k]) == 0 && (first < 0 || order[k] < first))
            first = order[k];
    return first;
}

}  // namespace

int FindFieldIndex(const FieldDefs &fields, const QString &name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool ValidFieldDefs(const FieldDefs &fields, QString &error)
{
    const int repeated = FirstRepeatedName(fields);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.name.trimmed().isEmpty() || f.type < FieldType::String || f.type > LastFieldType || f.size < 0) {
            error = QStringLiteral("Invalid definition of field %1").arg(i + 1);
            return false;
        }
        if (int(i) == repeated) {
            error = QStringLiteral("Duplicate field name '%1'").arg(f.name);
            return false;
        }
    }
    return true;
}
