/*
 * Shows the administrator, once after login, the note of values changed to whole numbers. It then
 * clears that note both in the database and in the account options.
 */
#include "admin/WholeNumberNotice.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "core/shell/AfterLogin.h"
#include "platform/base/LogFile.h"
#include "platform/ui/MessageBoxes.h"

namespace {

const QString kNoteOption = QStringLiteral("WholeNumberNote");

// Static initialisation registers the task, so it runs after each login without any caller asking
// for it.
const bool kRegistered = [] {
    RegisterAfterLoginTask([](QWidget *) { ShowWholeNumberNote(); });
    return true;
}();

}   // namespace

void ShowWholeNumberNote()
{
    const QString note = AccOpt.GetString(kNoteOption);
    if (!IsAdminUser() || note.isEmpty())
        return;
    ShowInfo(QStringLiteral("打开数据库时，以下积分数值已改为整数（兑换积分和计时积分只升不降；会员等级按原比例换成最小"
                            "的整数对，无法保持时积分向上取整）：\n")
             + note);
    QString error;
    // The note is cleared only when the procedure succeeds. On failure it stays and is shown again
    // at the next login.
    if (!WorkDB->doSQL(QStringLiteral("exec PRO_CLEARWHOLENUMBERNOTE"), error)) {
        LogDataError(error);
        return;
    }
    AccOpt.Insert(kNoteOption, QString());
}
