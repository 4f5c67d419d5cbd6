/*
 * Finds each defined field's result column once, then rebuilds every row in defined order by
 * moving values out. A missing column, or a row too short to hold it, leaves that value null.
 */
#include "platform/dataset/DefinedFields.h"

void FillDefinedFields(const FieldDefs &defined, FieldDefs &fields, std::vector<Record> &rows)
{
    std::vector<int> source;
    source.reserve(defined.size());
    for (const FieldDef &field : defined)
        source.push_back(FindFieldIndex(fields, field.name));
    for (Record &row : rows) {
        Record filled(defined.size());
        for (size_t i = 0; i < defined.size(); ++i)
            if (source[i] >= 0 && size_t(source[i]) < row.size())
                filled[i] = std::move(row[size_t(source[i])]);
        row = std::move(filled);
    }
    fields = defined;
}
