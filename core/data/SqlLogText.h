#pragma once
#include <QString>

// The shape of an SQL text for a log: every string and number literal
// replaced by "?", so that no password, card number or amount is written.
// A text that cannot be split into tokens gives only its length.
QString SqlWithoutLiterals(const QString &sql);
