/*
 * Asks for a second, warning-styled confirmation, then runs PRO_CLEARDATA in the chosen form, logs
 * the initialisation and the logout, and posts the message that ends the program. A failed
 * statement shows its error and leaves the form open.
 */
#include "admin/forms/F_ClearData.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"

TESSVIK_REGISTER_FORM(TfrmF_ClearData);

TfrmF_ClearData::TfrmF_ClearData(QWidget *parent)
    : TfrmChoiceForm({QStringLiteral("frmF_ClearData"),
                      QStringLiteral("数据初始化"),
                      {QStringLiteral("删除系统所有档案和业务单据，恢复初始状态"),
                       QStringLiteral("删除会员档案和业务单据，其他资料不做处理")},
                      2,
                      QStringLiteral("确定[&O]"),
                      QStringLiteral("取消[&C]")},
                     parent)
{
}

void TfrmF_ClearData::btnOKClick()
{
    if (!AskOkCancel(QStringLiteral("确定执行此操作？"), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    // Choice 2 (members and documents only) passes 1; choice 1, or any other value, runs the
    // procedure without an argument.
    const QString statement = Chosen() == 2 ? QStringLiteral("exec PRO_CLEARDATA 1")
                                            : QStringLiteral("exec PRO_CLEARDATA");
    QString errorText;
    if (!WorkDB->doSQL(statement, errorText)) {
        // Nothing was deleted (one transaction); the operator is told so.
        ShowError(errorText);
        return;
    }
    ShowInfo(QStringLiteral("系统初始化成功，系统自动关闭，请重新运行！"), QStringLiteral("提示"));
    // Both log rows are written before the end of the program is posted, so they are recorded
    // while the connection is still open.
    WriteOperLog(2, QStringLiteral("系统初始化"));
    WriteOperLog(2, QStringLiteral("退出系统"));
    SetModalResult(mrOk);
    MainBus().post(WM_TERMINATEAPP);
}
