#pragma once
#include <QString>

// Quotes a text as an SQL literal, doubling every apostrophe: the one form
// of a value written into a statement's text, in every layer.
QString QuotedStr(const QString &text);
