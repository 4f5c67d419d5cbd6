/*
 * Builds a small password prompt and checks a typed password against one or more operators through
 * WorkDB. MakePasswordPrompt lays out the label, a hidden-text box, a show-password tick box and a
 * default button. It hands back only the box and the button, and the caller connects the button
 * and reads the box. EmployeePasswordMatches then runs one database check per operator ID.
 */
#include "core/login/forms/PasswordPrompt.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/Utils.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPromptControls MakePasswordPrompt(QWidget *form, const QString &prompt, const QString &okText)
{
    auto *label = new QLabel(prompt, form);
    auto *edtPass = new QLineEdit(form);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    label->setBuddy(edtPass);
    auto *chkShowPass = new QCheckBox(QStringLiteral("显示密码"), form);
    chkShowPass->setObjectName(QStringLiteral("chkShowPass"));
    auto *btnOK = new QPushButton(okText, form);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is clicked by Enter in the password box.
    btnOK->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(chkShowPass);
    row->addStretch();
    row->addWidget(btnOK);
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(label);
    layout->addWidget(edtPass);
    layout->addLayout(row);

    // Ticking switches only the echo mode; the typed text stays in the box either way.
    QObject::connect(chkShowPass, &QCheckBox::toggled, edtPass,
                     [edtPass](bool shown) { edtPass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    return {edtPass, btnOK};
}

// IDs are checked in order and the first match ends the loop, so with {A, B} where only B matches,
// two queries run and the result is true. An empty list gives false without any query. A query
// failure or a refusal stops at once with no result, after its message, and the remaining IDs are
// not tried.
std::optional<bool> EmployeePasswordMatches(const QStringList &employeeIds, const QString &typedPassword)
{
    for (const QString &id : employeeIds) {
        QString error;
        if (!WorkDB->DBSQL(OperatorIdCheckSql(id, typedPassword), error)) {
            ShowError(QStringLiteral("查询密码失败，请联系管理员！"));
            return std::nullopt;
        }
        if (const QString refusal = CheckAnswerRefusal(); !refusal.isEmpty()) {
            ShowWarning(refusal);
            return std::nullopt;
        }
        if (CheckAnswerMatched())
            return true;
    }
    return false;
}
