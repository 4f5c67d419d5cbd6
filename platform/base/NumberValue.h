#pragma once
#include <QVariant>

// Whether a value holds one of Qt's built-in integer types, of any width and
// sign (a `long` too: std::int64_t is one).
bool IsIntegerValue(const QVariant &value);
// Whether a value holds a built-in number: an integer or a float or double.
// (Currency, a type of the data set, is told apart where it is known.)
bool IsNumberValue(const QVariant &value);
