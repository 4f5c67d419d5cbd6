#pragma once
#include "platform/dataset/FieldDef.h"

#include <QVariant>

// Conversions of values to and from the storage form of a field type.

// The value in the storage form of the type; false when it does not fit
// (then `out` is untouched). Null stays null.
bool ToFieldValue(FieldType type, const QVariant &value, QVariant &out);
// As ToFieldValue, raising DataSetError naming the field.
QVariant ToFieldValueOrThrow(const FieldDef &field, const QVariant &value);

// Both null, or equal values of one type.
bool SameValue(const QVariant &a, const QVariant &b);
// Order of two non-null stored values of one type: <0, 0, >0. Texts
// compare by code points, or ignoring case when asked.
int CompareValues(FieldType type, const QVariant &a, const QVariant &b,
                  Qt::CaseSensitivity textCase = Qt::CaseSensitive);

// The text of a stored value as the data set gives it (AsString): dates
// and times in the process's formats, floats in general format, currency
// as its shortest exact text, Booleans as "True"/"False"; null gives "".
QString ValueText(FieldType type, const QVariant &value);

bool IsNumericType(FieldType type);
