#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// SQL values of a payment row taken from a service's answer. Amounts are
// exact: an answer value that is no amount writes no row.
namespace PayRows {

// The quoted text, or NULL when the answer lacks it.
QString Text(const std::optional<QString> &value);
// The amount in yuan as an exact number literal, NULL when missing; false
// when the value is no amount.
bool Yuan(const std::optional<QString> &value, QString &literal);
// Whole fen (digits only) as yuan; NULL when missing; false when not whole fen.
bool FenAsYuan(const std::optional<QString> &value, QString &literal);

// "insert into <table>(<columns>) values(<values>)" through WorkDB, with the
// statement alongside (if any) in the same transaction; false with the
// reason (a second row for a trade number, for one) in errorText.
bool Insert(const QString &table, const QStringList &columns, const QStringList &values, QString &errorText,
            const QString &alongside = {});

inline const QString kBadAmount = QStringLiteral("支付结果中的金额不正确，未保存支付记录！");

}   // namespace PayRows
