#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

// A prompt, the password box, "显示密码" that shows the typed text while
// ticked, and the default button (Enter in the box clicks it).
struct PasswordPromptControls {
    QLineEdit *edtPass;
    QPushButton *btnOK;
};
PasswordPromptControls MakePasswordPrompt(QWidget *form, const QString &prompt, const QString &okText);

// Whether one of the operators has that password, checked against the stored
// hash by the database; nothing after showing "查询密码失败，请联系管理员！", or
// the database's refusal to check it for now (too many failed checks).
std::optional<bool> EmployeePasswordMatches(const QStringList &employeeIds, const QString &typedPassword);
