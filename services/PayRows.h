#pragma once
#include "database/kit/Signature.h"
#include "database/kit/Texts.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// A payment row taken from a service's answer, saved through its routine.
// Amounts are exact: an answer value that is no amount writes no row.
namespace PayRows {

// The amount in yuan as exact text, empty when missing; false when the value
// is no amount.
bool Yuan(const std::optional<QString> &value, QString &amount);
// Whole fen (digits only) as yuan; empty when missing; false when not whole fen.
bool FenAsYuan(const std::optional<QString> &value, QString &amount);

// The call of a payment row's routine: the journal row it settles, the
// operator, and each answer field by its column name: the amounts as read
// (Yuan, FenAsYuan), the others from the answer (empty when it lacks them).
QString RowCall(const Procedure::Signature &signature, const QString &journalId, const QHash<QString, QString> &amounts,
                const std::function<std::optional<QString>(const QString &column)> &field);
// Runs it through WorkDB; false with the reason (a second row for a trade
// number, for one) in errorText.
bool Save(const QString &call, QString &errorText);

inline const QString kBadAmount = PayRowText::BadAmount;

}   // namespace PayRows
