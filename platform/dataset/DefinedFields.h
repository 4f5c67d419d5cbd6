#pragma once
#include "platform/dataset/FieldDef.h"

// Rearranges a result into fields defined before its load: each defined
// field takes the result's column of the same name (letter case ignored),
// a field without one is null, and columns without a field are dropped.
void FillDefinedFields(const FieldDefs &defined, FieldDefs &fields, std::vector<Record> &rows);
