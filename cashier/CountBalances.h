#pragma once
#include <QDate>
#include <QString>

// The statements of the count-balance report's end-date extension and of the
// package contents window; the forms only wire their widgets to them.

namespace CountBalanceText {
inline const QString ExtendQuestion = QStringLiteral("确定执行【计次余额延期】操作？");
inline const QString Extended = QStringLiteral("延期成功！");
inline const QString NoSuchBalance = QStringLiteral("延期失败，记录不存在！");
}

// The balance row of T_L_JC_LAST with the ID.
QString CountBalanceQuery(const QString &id);
// Gives the balance the end date, or none for an invalid date; the date is
// written in the database's own form, whatever the date box displays.
QString ExtendCountBalanceStatement(const QString &id, const QDate &endDate);
// The goods and counts that the package top-up bill with the ID credited.
QString PackageTopUpGoodsQuery(const QString &billId);
