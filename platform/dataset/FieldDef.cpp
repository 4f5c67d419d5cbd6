#include "platform/dataset/FieldDef.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

bool IsAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// A hash equal for ASCII names that differ only in letter case.
size_t AsciiFoldedHash(const QString &name)
{
    size_t hash = 0;
    for (const QChar c : name)
        hash = hash * 31 + (c >= QLatin1Char('a') && c <= QLatin1Char('z') ? c.unicode() - 32 : c.unicode());
    return hash;
}

constexpr size_t kFewFields = 64;

// The first field, in order, whose name an earlier field has in any letter
// case; -1 for none. Sorted, so a wide result costs no square of compares;
// ASCII names (the usual) by a hash first, as the compare is slow.
int FirstRepeatedName(const FieldDefs &fields)
{
    const auto compare = [&fields](int a, int b) {
        return fields[size_t(a)].name.compare(fields[size_t(b)].name, Qt::CaseInsensitive);
    };
    const bool ascii = std::all_of(fields.cbegin(), fields.cend(), [](const FieldDef &f) { return IsAscii(f.name); });
    std::vector<size_t> hashes(fields.size());
    for (size_t i = 0; ascii && i < fields.size(); ++i)
        hashes[i] = AsciiFoldedHash(fields[i].name);
    // A usual result's few dozen names: every pair by hash is cheaper than
    // sorting.
    if (ascii && fields.size() <= kFewFields) {
        for (size_t k = 1; k < fields.size(); ++k)
            for (size_t j = 0; j < k; ++j)
                if (hashes[j] == hashes[k] && compare(int(j), int(k)) == 0)
                    return int(k);
        return -1;
    }
    std::vector<int> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascii ? hashes[size_t(a)] < hashes[size_t(b)] : compare(a, b) < 0; });
    int first = -1;
    for (size_t k = 1; k < order.size(); ++k) {
        // Equal names are neighbours, or share a hash with names between them.
        for (size_t j = k; j-- > 0 && (ascii ? hashes[size_t(order[j])] == hashes[size_t(order[k])] : j + 1 == k);) {
            if (compare(order[j], order[k]) == 0 && (first < 0 || order[k] < first))
                first = order[k];
        }
    }
    return first;
}

}   // namespace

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
