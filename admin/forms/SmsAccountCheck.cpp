/*
 * Checks the form's SMS account boxes in order and stops at the first missing value, moving focus
 * to that box. Only then does it send the user name and the digest of the stored password to the
 * gateway.
 */
#include "admin/forms/SmsAccountCheck.h"

#include "admin/SettingsRules.h"
#include "admin/forms/F_OPT.h"
#include "core/data/SmsGateway.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>

bool CheckSmsAccount(QWidget *form)
{
    auto *user = form->findChild<QLineEdit *>(QStringLiteral("edtSmsUserName"));
    auto *password = form->findChild<QLineEdit *>(QStringLiteral("edtSmsPassWord"));
    // Whitespace alone counts as an empty user name.
    if (user->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("短信账户不能为空，请输入！"), QStringLiteral("提示"));
        user->setFocus();
        return false;
    }
    // The password is taken through SecretValue rather than the box's text, which is what is
    // actually stored for that box.
    const QString stored = TfrmF_OPT::SecretValue(password);
    if (stored.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("短信账户密码不能为空，请输入！"), QStringLiteral("提示"));
        password->setFocus();
        return false;
    }
    // The user name is sent untrimmed. The notice's valid flag decides both the message style and
    // the return value.
    const BalanceNotice notice = SmsBalanceNotice(QuerySmsBalance({user->text(), SmsPasswordDigest(stored)}));
    if (notice.valid)
        ShowInfo(notice.text, QStringLiteral("提示"));
    else
        ShowError(notice.text, QStringLiteral("错误"));
    return notice.valid;
}
