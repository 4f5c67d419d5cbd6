#pragma once
#include "platform/base/ErrorKind.h"

#include <QString>

// The standard modal message boxes: the given caption, one OK button.
// ShowError drops the prefix of a procedure's refusal (StripServerErrorPrefix).
void ShowError(const QString &message, const QString &caption = QStringLiteral("错误"));
void ShowInfo(const QString &message, const QString &caption = QStringLiteral("提示"));
void ShowWarning(const QString &message, const QString &caption = QStringLiteral("提示"));

enum class BoxIcon { Warning, Question, Information };
// The OK/Cancel question; true for OK. OK is the default button unless cancelIsDefault.
bool AskOkCancel(const QString &message, const QString &caption = QStringLiteral("提示"),
                 BoxIcon icon = BoxIcon::Warning, bool cancelIsDefault = false);
// The Yes/No question; true for Yes. Yes is the default button unless noIsDefault.
bool AskYesNo(const QString &message, const QString &caption = QStringLiteral("提示"), BoxIcon icon = BoxIcon::Question,
              bool noIsDefault = false);

// Makes the boxes above the way code below the user interface notifies the
// operator (see UserNotice.h).
void InstallMessageBoxNotifier();
