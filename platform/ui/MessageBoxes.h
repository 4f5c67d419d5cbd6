#pragma once
#include <QString>

// The standard modal message boxes: the given caption, one OK button.
// ShowError drops the first "SQL State: 42000, SQL Error Code: 50000" (any
// letter case) that a refusal raised in the database carries.
void ShowError(const QString &message, const QString &caption = QStringLiteral("错误"));
void ShowInfo(const QString &message, const QString &caption = QStringLiteral("提示"));
void ShowWarning(const QString &message, const QString &caption = QStringLiteral("提示"));

QString StripServerErrorPrefix(const QString &message);
