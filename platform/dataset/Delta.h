#pragma once
#include "platform/dataset/FieldDef.h"

#include <QVariant>

// The four kinds of a change-log row, in the order a save must apply them.
enum class DeltaRowKind : quint8 {
    OldValues = 1,   // the values before a modification; comes right before its Modified row
    Modified = 2,   // new values; only the fields flagged `assigned` were changed
    Inserted = 3,   // every value of a new row
    Deleted = 4,   // the values of a row as it was loaded
};

struct DeltaRow {
    DeltaRowKind kind = DeltaRowKind::Inserted;
    Record values;   // null for fields not assigned
    std::vector<bool> assigned;   // per field; all true except in Modified rows
};

// The change log of a data set, as a save or a packet carries it.
struct Delta {
    FieldDefs fields;
    std::vector<DeltaRow> rows;

    bool IsEmpty() const { return rows.empty(); }
    int FieldIndex(const QString &name) const { return FindFieldIndex(fields, name); }
};
