#pragma once
#include <QString>
#include <QStringList>

// A cell that fails its row in a workbook import, named so the operator can
// find and mend it: "行号：3，列：B（期初余额），内容：1,234.50，原因：不是数字".
QString FailedCellText(int row, int column, const QString &title, const QString &text, const QString &reason);

// The closing message of an import: the text, then the failed rows (the
// first twenty, and how many there were in all).
QString WithFailedRows(const QString &done, const QStringList &failures);

// The column's letters as the workbook shows them: A to Z, then AA.
QString ColumnLetters(int column);

namespace ImportFailureText {
inline const QString NotANumber = QStringLiteral("不是数字");
inline const QString NotWhole = QStringLiteral("不是整数");
inline const QString Negative = QStringLiteral("不能是负数");
inline const QString NotFound = QStringLiteral("没有找到对应的档案");
}   // namespace ImportFailureText
