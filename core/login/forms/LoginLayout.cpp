/*
 * Builds the login widgets that the standalone login and the operator switch share, and holds the
 * checks and server steps a login goes through. The helpers work on the boxes that
 * MakeOperatorLoginControls returns. CheckLoginInput refuses blank or rejected text, and
 * CheckOperator asks WorkDB whether the code and password match. OpenServerSession,
 * SwitchServerSession and ServerSessionServed handle the session on MainConn, and any nonzero
 * MainConn Tag skips those server steps. A refusal ends in a message box, and for password
 * refusals the password box is also selected and focused.
 */
#include "core/login/forms/LoginLayout.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProxy.h"
#include "core/data/Utils.h"
#include "platform/base/CheckPace.h"
#include "platform/ui/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds a button with the given object name at the end of the row; the form owns it.
QPushButton *AddButton(QBoxLayout *row, QWidget *form, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, form);
    button->setObjectName(name);
    // Enter is handled by the boxes themselves.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// Every password refusal ends here: the message first, then the whole password selected so that
// typing replaces it.
void ShowPasswordRefusal(const QString &text, QLineEdit *edtPassWord)
{
    ShowWarning(text);
    edtPassWord->selectAll();
    edtPassWord->setFocus();
}

}

// Each call puts its row at the grid's current row count, so the edits stack in call order, with
// the label in column 0 and the box in column 1.
QLineEdit *AddLabelledEdit(QGridLayout *grid, QWidget *form, const QString &label, const QString &name)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(name);
    auto *caption = new QLabel(label, form);
    caption->setBuddy(edit);
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// The grid and the button row have no parent until they are added to the vertical layout set on
// the form, which then owns them. buttonRow is returned so that callers can add widgets to it, as
// AddInitialAccountPicture does.
OperatorLoginControls MakeOperatorLoginControls(QWidget *form)
{
    auto *grid = new QGridLayout;
    OperatorLoginControls controls{};
    controls.edtCODE = AddLabelledEdit(grid, form, QStringLiteral("工  号："), QStringLiteral("edtCODE"));
    controls.edtPassWord = AddLabelledEdit(grid, form, QStringLiteral("密  码："), QStringLiteral("edtPassWord"));
    controls.edtPassWord->setEchoMode(QLineEdit::Password);
    controls.buttonRow = new QHBoxLayout;
    controls.buttonRow->addStretch();
    controls.btnOK = AddButton(controls.buttonRow, form, QStringLiteral("确定(&0)"), QStringLiteral("btnOK"));
    controls.btnCancel = AddButton(controls.buttonRow, form, QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"));
    auto *layout = new QVBoxLayout(form);
    layout->addLayout(grid);
    layout->addLayout(controls.buttonRow);

    // The password box is the context of this connection, so the link goes away with the box;
    // Enter in the code box only moves the focus and never submits.
    QObject::connect(controls.edtCODE, &QLineEdit::returnPressed, controls.edtPassWord,
                     [edit = controls.edtPassWord] { edit->setFocus(); });
    // Enter in the password box submits through the OK button, so OK's handler is the one place
    // where a login starts.
    QObject::connect(controls.edtPassWord, &QLineEdit::returnPressed, controls.btnOK, &QPushButton::click);
    QObject::connect(controls.btnCancel, &QPushButton::clicked, form, &QWidget::close);
    return controls;
}

void ShowInitialAccountHint(QLineEdit *edtCODE)
{
    ShowInfo(QStringLiteral("系统初始工号：001，初始密码：306142，进入系统后请自行修改密码！"));
    edtCODE->setFocus();
}

QToolButton *AddInitialAccountPicture(QWidget *form, const OperatorLoginControls &controls)
{
    auto *img1 = new QToolButton(form);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setIcon(form->style()->standardIcon(QStyle::SP_MessageBoxInformation));
    img1->setAutoRaise(true);
    // Index 0 is ahead of the stretch, so the picture sits at the left end of the row while the
    // buttons stay on the right.
    controls.buttonRow->insertWidget(0, img1);
    // The box pointer is copied into the lambda because controls is a reference that need not
    // outlive this call.
    QLineEdit *edtCODE = controls.edtCODE;
    QObject::connect(img1, &QToolButton::clicked, form, [edtCODE] { ShowInitialAccountHint(edtCODE); });
    return img1;
}

void RemoveQuotes(QLineEdit *edit)
{
    // For example "ab'c" becomes "abc"; the text is set again even when it held no quote.
    edit->setText(edit->text().remove(QLatin1Char('\'')));
}

// The order matters: a query failure is reported first, then a refusal from the database, shown in
// place of the wrong-password text. Only a match leads to WorkingOperatorQuery, which leaves the
// operator's row in WorkDB for the caller.
bool CheckOperator(QLineEdit *edtCODE, QLineEdit *edtPassWord)
{
    QString error;
    if (!WorkDB->DBSQL(OperatorCodeCheckSql(edtCODE->text(), edtPassWord->text()), error)) {
        ShowError(QStringLiteral("读取用户数据失败，请联系管理员！"));
        return false;
    }
    if (const QString refusal = CheckAnswerRefusal(); !refusal.isEmpty()) {
        ShowPasswordRefusal(refusal, edtPassWord);
        return false;
    }
    const bool matched = CheckAnswerMatched();
    if (matched && !WorkDB->DBSQL(WorkingOperatorQuery(edtCODE->text()), error)) {
        ShowError(QStringLiteral("读取用户数据失败，请联系管理员！"));
        return false;
    }
    // A failed match and a working-operator query with no row both show the wrong-password
    // warning, so the message does not tell which part failed.
    if (!matched || !WorkDB->IsNotNull()) {
        ShowWrongPassword(edtPassWord);
        return false;
    }
    return true;
}

void ShowWrongPassword(QLineEdit *edtPassWord)
{
    ShowPasswordRefusal(QStringLiteral("用户名或者密码错误！"), edtPassWord);
}

// Only TooManyAttempts gets the CheckPace text; every other value, Failed included, shows the
// wrong-password warning.
void ShowRefusedLogin(ServerLogin login, QLineEdit *edtPassWord)
{
    if (login == ServerLogin::TooManyAttempts)
        ShowPasswordRefusal(CheckPace::kRefusedText, edtPassWord);
    else
        ShowWrongPassword(edtPassWord);
}

// The operator code goes into the parameter named Password and the typed password into
// OperatorPassword before Open, so a failed Open leaves them set; SwitchServerSession is what puts
// the old ones back.
ServerLogin OpenServerSession(const QString &code, const QString &password, QString *refusal)
{
    try {
        MainConn->SetParam(QStringLiteral("Password"), code);
        MainConn->SetParam(QStringLiteral("OperatorPassword"), password);
        MainConn->Open();
        // The proxy is freed only after Open succeeded, so the old one stays in place when the
        // login fails.
        FreeServerProxy();
        return ServerLogin::Open;
    } catch (const LoginRefusedError &e) {
        if (refusal)
            *refusal = e.Message();
        return e.TooManyAttempts() ? ServerLogin::TooManyAttempts : ServerLogin::Refused;
    } catch (const std::exception &) {
        return ServerLogin::Failed;
    }
}

// A nonzero Tag means a direct connection, which has no server session to switch, so it counts as
// open without connecting.
ServerLogin SwitchServerSession(const QString &code, const QString &password)
{
    if (MainConn->Tag != 0)
        return ServerLogin::Open;
    // The old parameters are read before OpenServerSession overwrites them, so that a refused or
    // failed switch can restore them.
    const QString oldCode = MainConn->Param(QStringLiteral("Password"));
    const QString oldPassword = MainConn->Param(QStringLiteral("OperatorPassword"));
    const ServerLogin login = OpenServerSession(code, password);
    if (login != ServerLogin::Open) {
        MainConn->SetParam(QStringLiteral("Password"), oldCode);
        MainConn->SetParam(QStringLiteral("OperatorPassword"), oldPassword);
    }
    return login;
}

// A trivial "select 1" through the server proxy probes the session without logging in again.
bool ServerSessionServed()
{
    if (MainConn->Tag != 0)
        return true;
    if (!MainConn->Connected())
        return false;
    try {
        QString answer;
        TheServerProxy(*MainConn).Execsql_D(MainConn->Param(QStringLiteral("Database")), QStringLiteral("select 1"),
                                            answer, NewRequestId());
        return true;
    } catch (const LinkError &e) {
        return e.Kind() == LinkFailure::None;
    } catch (const std::exception &) {
        return false;
    }
}

// Blankness is tested on the trimmed text, so "  " is refused, but the box's text itself is left
// untrimmed.
bool RefuseBlank(QLineEdit *edit, const QString &warning)
{
    if (!edit->text().trimmed().isEmpty())
        return false;
    ShowWarning(warning);
    edit->setFocus();
    return true;
}

bool CheckLoginInput(QLineEdit *edtCODE, QLineEdit *edtPassWord)
{
    // Because of the short-circuit, at most one blank warning shows, for the code before the
    // password.
    if (RefuseBlank(edtCODE, QStringLiteral("工号不能为空，请输入！"))
        || RefuseBlank(edtPassWord, QStringLiteral("密码不能为空，请输入！")))
        return false;
    // Both texts go to IsSafeSqlInput untrimmed, and either refusal gives the same warning.
    if (!IsSafeSqlInput(edtCODE->text()) || !IsSafeSqlInput(edtPassWord->text())) {
        ShowWarning(QStringLiteral("工号、密码中含由非法字符！"));
        return false;
    }
    return true;
}
