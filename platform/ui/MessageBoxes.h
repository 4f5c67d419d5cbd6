#pragma once
#include <QString>

// The standard modal message boxes: the given caption, one OK button.
// ShowError drops the first "SQL State: 42000, SQL Error Code: 50000" (any
// letter case) that a refusal raised in the database carries.
void ShowError(const QString &message, const QString &caption = QStringLiteral("错误"));
void ShowInfo(const QString &message, const QString &caption = QStringLiteral("提示"));
void ShowWarning(const QString &message, const QString &caption = QStringLiteral("提示"));

// The OK/Cancel question with a warning sign (or an information sign); true
// for OK.
bool AskOkCancel(const QString &message, const QString &caption = QStringLiteral("提示"), bool informationIcon = false);
// The Yes/No question with a warning sign; true for Yes.
bool AskYesNo(const QString &message, bool yesIsDefault, const QString &caption = QStringLiteral("提示"));

// Makes the boxes above the way code below the user interface notifies the
// operator (see UserNotice.h).
void InstallMessageBoxNotifier();

QString StripServerErrorPrefix(const QString &message);
