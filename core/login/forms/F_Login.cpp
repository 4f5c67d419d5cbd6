/*
 * Logs an operator in through the cloud directory. btnOKClick checks the three boxes, then
 * LoadYunInfo reaches the directory. ReadAccountRow reads the account's row and sets ServerIP,
 * ServerPort and DBName, and only then does LoadDB open MainConn on that server. The order
 * matters: LoadDB reads the fields ReadAccountRow fills, and ReadAccountRow needs the client
 * LoadYunInfo made. Once the server and CheckOperator accept the operator, the account is
 * remembered in Config.ini, the login is logged and the form ends with mrOk. The frameless window
 * is dragged by its banner and closed or minimised through two labels on it. Its on-screen
 * keyboard types into the last focused box.
 */
#include "core/login/forms/F_Login.h"

#include "core/data/CloudDirectoryClient.h"
#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProxy.h"
#include "core/data/StandaloneConnect.h"
#include "core/data/Utils.h"
#include "core/data/WebUtils.h"
#include "core/login/OperatorSql.h"
#include "core/login/forms/LoginLayout.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TESSVIK_REGISTER_FORM(TfrmF_Login);

namespace {

// Every setting this form reads or writes lives in the [Login] section of Config.ini.
const QString kConfig = QStringLiteral("Config.ini");
const QString kLogin = QStringLiteral("Login");
// The banner picture is scaled to exactly this size, ignoring its aspect ratio. The close and
// minimise areas are placed from this width.
const QSize kBannerSize(420, 150);
// Each string is one keyboard row. MakeKeyboard gives each character a button in the column of its
// index, so the ten-key rows set the grid's width.
const char *const kKeyRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
// This is both the backspace button's text and the key that TypeKey treats as a deletion instead
// of an insertion.
const QString kBackspace = QStringLiteral("←");

// Puts the edit at grid->rowCount(), a row past the ones already used, spanning three columns.
// Successive calls therefore stack the boxes in call order.
QLineEdit *AddHintedEdit(QGridLayout *grid, QWidget *form, const QString &hint, const QString &name)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    grid->addWidget(edit, grid->rowCount(), 0, 1, 3);
    return edit;
}

// Overlays a 28 by 24 label on the banner's top edge, `right` pixels in from its right side. The
// banner is already 420 wide, so right 30 puts the close mark at x 390 and right 60 puts the
// minimise mark at x 360.
QLabel *AddClickArea(QLabel *banner, const QString &text, const QString &name, int right)
{
    auto *area = new QLabel(text, banner);
    area->setObjectName(name);
    area->setAlignment(Qt::AlignCenter);
    area->setGeometry(banner->width() - right, 0, 28, 24);
    area->setCursor(Qt::PointingHandCursor);
    area->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    return area;
}

// Places the icon button in the grid's last row at the given column, so it must be added after the
// widget that opened that row. Here the OK button takes column 0 and the two pictures take columns
// 1 and 2.
QToolButton *AddPicture(QGridLayout *grid, QWidget *form, QStyle::StandardPixmap icon, const QString &name, int column)
{
    auto *picture = new QToolButton(form);
    picture->setObjectName(name);
    picture->setIcon(form->style()->standardIcon(icon));
    picture->setAutoRaise(true);
    grid->addWidget(picture, grid->rowCount() - 1, column);
    return picture;
}

}   // namespace

TfrmF_Login::TfrmF_Login(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Login"), parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    // The window is frameless, so the banner's labels and DragBanner stand in for the title bar's
    // close, minimise and move.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    // SetFixedSize makes the window follow the layout's size hint, so showing or hiding the
    // keyboard group changes the window's height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 8);

    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setFixedSize(kBannerSize);
    imgLogin->setStyleSheet(QStringLiteral("background-color: #2f6fa8;"));
    // When Login.jpg is missing or unreadable, the pixmap is null and the plain blue background
    // shows instead.
    const QPixmap banner(ProgramPath(QStringLiteral("Login.jpg")));
    if (!banner.isNull())
        imgLogin->setPixmap(banner.scaled(kBannerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    imgLogin->installEventFilter(this);
    lblClose = AddClickArea(imgLogin, QStringLiteral("×"), QStringLiteral("lblClose"), 30);
    lblMin = AddClickArea(imgLogin, QStringLiteral("—"), QStringLiteral("lblMin"), 60);
    // Clicks on the two labels reach eventFilter, which closes or minimises when the button is
    // released.
    lblClose->installEventFilter(this);
    lblMin->installEventFilter(this);
    layout->addWidget(imgLogin);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(40, 8, 40, 0);
    edtAccountID = AddHintedEdit(grid, this, QStringLiteral("账号"), QStringLiteral("edtAccountID"));
    edtCODE = AddHintedEdit(grid, this, QStringLiteral("工号"), QStringLiteral("edtCODE"));
    edtPassword = AddHintedEdit(grid, this, QStringLiteral("密码"), QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral(" 登  陆"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Without auto-default, Enter in a box does not press the button. Enter moves from box to box
    // through the connections below, and only the password box's Enter clicks OK.
    btnOK->setAutoDefault(false);
    grid->addWidget(btnOK, grid->rowCount(), 0);
    img1 = AddPicture(grid, this, QStyle::SP_MessageBoxInformation, QStringLiteral("img1"), 1);
    imgKeyBoard = AddPicture(grid, this, QStyle::SP_ComputerIcon, QStringLiteral("imgKeyBoard"), 2);
    layout->addLayout(grid);
    grp1 = MakeKeyboard();
    layout->addWidget(grp1);
    // Watching the boxes' focus events lets eventFilter remember the last focused box as the
    // keyboard's target.
    for (QLineEdit *edit : {edtAccountID, edtCODE, edtPassword})
        edit->installEventFilter(this);

    connect(edtAccountID, &QLineEdit::returnPressed, edtCODE, [this] { edtCODE->setFocus(); });
    connect(edtCODE, &QLineEdit::returnPressed, edtPassword, [this] { edtPassword->setFocus(); });
    connect(edtPassword, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Login::btnOKClick);
    connect(imgKeyBoard, &QToolButton::clicked, this, &TfrmF_Login::ToggleKeyboard);
    // The information picture shows the cloud demo account, then puts the focus on the code box.
    connect(img1, &QToolButton::clicked, this, [this] {
        ShowInfo(QStringLiteral("云端演示账号：001，初始工号：001，初始密码：306142，进入系统后请自行修改密码！"));
        edtCODE->setFocus();
    });
    ApplyFormLook(this);
    // DBType is sent with the account to the directory in ReadAccountRow and to the cloud login
    // log.
    DBType = kDatabaseName;
    // The keyboard starts hidden; the form is as high as the rest.
    grp1->hide();
}

TfrmF_Login::~TfrmF_Login() = default;

// Builds one button per character of kKeyRows, plus a backspace. No key takes focus, so a click
// leaves the focus, and typingTarget, on the box being typed in. Each letter's lambda captures its
// own text.
QGroupBox *TfrmF_Login::MakeKeyboard()
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("grp1"));
    auto *keys = new QGridLayout(group);
    keys->setSpacing(2);
    int row = 0;
    for (const char *line : kKeyRows) {
        const QString letters = QString::fromLatin1(line);
        for (int column = 0; column < letters.size(); ++column) {
            auto *key = new QPushButton(letters.mid(column, 1), group);
            key->setObjectName(QStringLiteral("key_") + letters.mid(column, 1));
            key->setFocusPolicy(Qt::NoFocus);
            key->setFixedSize(32, 28);
            keys->addWidget(key, row, column);
            connect(key, &QPushButton::clicked, this, [this, text = key->text()] { TypeKey(text); });
        }
        ++row;
    }
    auto *back = new QPushButton(kBackspace, group);
    back->setObjectName(QStringLiteral("key_back"));
    back->setFocusPolicy(Qt::NoFocus);
    // After the loop row is 4, so the backspace goes in row 3. It spans columns 7 to 9, right
    // after zxcvbnm's seven keys in columns 0 to 6.
    keys->addWidget(back, row - 1, 7, 1, 3);
    connect(back, &QPushButton::clicked, this, [this] { TypeKey(kBackspace); });
    return group;
}

// Each showing refills the account box from [Login] Account, which is written only after a
// successful login. The focus goes to the account box if it is empty, otherwise straight to the
// code box.
void TfrmF_Login::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    edtAccountID->setText(ReadIniString(kConfig, kLogin, QStringLiteral("Account"), QString()));
    (edtAccountID->text().isEmpty() ? edtAccountID : edtCODE)->setFocus();
}

// The checks below only act on the events. Whether an event is filtered is left to the base class.
bool TfrmF_Login::eventFilter(QObject *watched, QEvent *event)
{
    // Any watched line edit that gains focus becomes the keyboard's target; only the three boxes
    // are watched.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        typingTarget = static_cast<QLineEdit *>(watched);
    // Every banner event goes to DragBanner, which acts only on presses and moves.
    if (watched == imgLogin)
        DragBanner(event);
    // Closing is a reject, so the caller sees the form as cancelled.
    if (event->type() == QEvent::MouseButtonRelease && watched == lblClose)
        reject();
    if (event->type() == QEvent::MouseButtonRelease && watched == lblMin)
        showMinimized();
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// The window system moves the window while the button is held; where it
// refuses (no window manager, as under Xvfb), the form follows the mouse.
void TfrmF_Login::DragBanner(QEvent *event)
{
    // dragStart holds the cursor's offset from the window's top-left corner. It becomes (-1, -1)
    // when the window system takes over the move, which makes the MouseMove branch do nothing.
    // Example: a press at global (500, 300) on a window at (400, 200) gives (100, 100), and a move
    // to (520, 310) then puts the window at (420, 210).
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        dragStart = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        if (windowHandle() && windowHandle()->startSystemMove())
            dragStart = QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseMove && dragStart != QPoint(-1, -1)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a move with the left button held drags the window; hovering does not.
        if (mouse->buttons() & Qt::LeftButton)
            move(mouse->globalPosition().toPoint() - dragStart);
    }
}

void TfrmF_Login::ToggleKeyboard()
{
    grp1->setVisible(!grp1->isVisible());
    // activate() recomputes the layout at once, so the fixed-size window shrinks or grows with the
    // keyboard right away.
    layout()->activate();
    edtCODE->setFocus();
}

void TfrmF_Login::TypeKey(const QString &key)
{
    // Types into the last focused box, or into the code box if no box has had focus yet. Focus is
    // given back so the cursor stays there.
    QLineEdit *edit = typingTarget ? typingTarget : edtCODE;
    // A key whose text equals kBackspace deletes the character before the cursor. Every other key
    // inserts its text at the cursor, replacing any selection.
    if (key == kBackspace)
        edit->backspace();
    else
        edit->insert(key);
    edit->setFocus();
}

bool TfrmF_Login::LoadYunInfo()
{
    MainConn->Close();
    directory = std::make_unique<CloudDirectoryClient>(
        ReadIniString(kConfig, kLogin, QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1")),
        ReadIniString(kConfig, kLogin, QStringLiteral("ServerPort"), QStringLiteral("210")),
        ReadIniString(kConfig, kLogin, QStringLiteral("ServerCA"), QString()));
    return directory->Reach();
}

bool TfrmF_Login::LoadDB()
{
    // Uses ServerIP, ServerPort and DBName, so it must run after ReadAccountRow. The upper-cased
    // database name serves as both user name and database.
    MainConn->Close();
    MainConn->Tag = 0;
    MainConn->SetParam(QStringLiteral("HostName"), ServerIP);
    MainConn->SetParam(QStringLiteral("Port"), ServerPort);
    MainConn->SetParam(QStringLiteral("ServerCA"),
                       ReadIniString(kConfig, kLogin, QStringLiteral("ServerCA"), QString()));
    MainConn->SetParam(QStringLiteral("User_Name"), DBName.toUpper());
    MainConn->SetParam(QStringLiteral("Database"), DBName.toUpper());
    MainConn->SetParam(QStringLiteral("Account"), edtAccountID->text());
    MainConn->SetParam(QStringLiteral("ConnectTimeOut"), QStringLiteral("36000"));
    MainConn->SetParam(QStringLiteral("CommunicationTimeOut"), QStringLiteral("36000"));
    // serverLogin keeps how the session opening ended, so that btnOKClick can tell a failure from
    // a refusal.
    serverLogin = OpenServerSession(edtCODE->text(), edtPassword->text());
    return serverLogin == ServerLogin::Open;
}

bool TfrmF_Login::CheckInput()
{
    // Stops at the first blank box, in the order account, code, password, each with its own
    // message.
    if (RefuseBlank(edtAccountID, QStringLiteral("云账号不能为空，请输入！"))
        || RefuseBlank(edtCODE, QStringLiteral("工号不能为空，请输入！"))
        || RefuseBlank(edtPassword, QStringLiteral("密码不能为空，请输入！")))
        return false;
    // Only when no box is blank are all three texts passed to IsSafeSqlInput. Any refused text
    // gives the same shared warning.
    for (QLineEdit *edit : {edtAccountID, edtCODE, edtPassword}) {
        if (!IsSafeSqlInput(edit->text())) {
            ShowWarning(QStringLiteral("云账号、工号、密码中含由非法字符！"));
            return false;
        }
    }
    return true;
}

bool TfrmF_Login::ReadAccountRow()
{
    QString error;
    // Asks the directory for the typed account and DBType and fills WorkDB's data set. A failed
    // request and a WorkDB that is not IsNotNull get different messages.
    if (!directory->AccountRow(edtAccountID->text(), DBType, *WorkDB->GetDS(), error)) {
        ShowError(QStringLiteral("获取云端配置失败，请联系管理员！"));
        return false;
    }
    if (!WorkDB->IsNotNull()) {
        ShowWarning(QStringLiteral("云账号不存在，请重新输入！"));
        edtAccountID->setFocus();
        return false;
    }
    DataSet &row = *WorkDB->GetDS();
    // Reads one field of the current row as text. The names must match the directory row's
    // columns.
    const auto field = [&row](const char *name) { return row.FieldByName(QLatin1String(name)).AsString(); };
    // Only a found row sets these three fields, which LoadDB reads next, and the update and hint
    // keys of AppInfo.
    ServerIP = field("ServerIP");
    ServerPort = field("ServerPort");
    DBName = field("DBName");
    AppInfo.Insert(QStringLiteral("UPDATEURL"), field("UPDATEURL"));
    AppInfo.Insert(QStringLiteral("UPDATEFILE"), field("UPDATEFILE"));
    AppInfo.Insert(QStringLiteral("YunHint"), field("HINT"));
    return true;
}

void TfrmF_Login::btnOKClick()
{
    if (!CheckInput())
        return;
    for (QLineEdit *edit : {edtAccountID, edtCODE, edtPassword})
        RemoveQuotes(edit);
    // An account pasted with a blank around it is still the account.
    edtAccountID->setText(edtAccountID->text().trimmed());
    if (!LoadYunInfo()) {
        ShowWarning(QStringLiteral("与云端连接失败，请检查网络！"));
        return;
    }
    FreeServerProxy();
    if (!ReadAccountRow())
        return;
    if (!LoadDB()) {
        // Failed means the session could not be opened at all. Any other failing result is a
        // refusal of the operator, which ShowRefusedLogin reports against the password box.
        if (serverLogin == ServerLogin::Failed) {
            ShowError(QStringLiteral("与云端连接失败，请联系管理员！"));
            return;
        }
        // The server checks the operator at the session's login.
        ShowRefusedLogin(serverLogin, edtPassword);
        return;
    }
    // From here WorkDB's requests go through MainConn, the account's own server, instead of
    // filling rows from the directory.
    WorkDB->SetConn(MainConn);
    if (!CheckOperator(edtCODE, edtPassword))
        return;
    const QString account = edtAccountID->text();
    // The account is written only after the operator has passed, so showEvent offers the account
    // of the last successful login.
    WriteIniString(kConfig, kLogin, QStringLiteral("Account"), account);
    SetLoggedInOperator(edtCODE->text());
    AppInfo.Insert(QStringLiteral("AccountID"), account);
    WriteOperLog(1, QStringLiteral("登陆系统"));
    QString error;
    // The directory's log never stops a login.
    WorkDB->doSQL(CloudLoginLogSql(GetLocalIP(), QSysInfo::machineHostName(), DBType, account), error);
    // Only this path sets mrOk; every earlier return leaves the form open for another try.
    SetModalResult(mrOk);
}
