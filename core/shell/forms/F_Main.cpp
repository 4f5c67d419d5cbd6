/*
 * Runs the application's main window. It builds a menu bar, a hidden quick bar, a left navigation
 * panel, a tab area whose first page holds two welcome charts, a status bar, a tray icon and
 * timers. On first show it runs the login form and, once that is accepted, a fixed start-up
 * sequence. A click on the database-built menu or on a fixed item becomes a MenuPlan. ExecutePlan
 * carries the plan out, writing its parameters into the shared Param before opening a modal form,
 * a tab or a chain of forms. Messages from other windows reach HandleMessage through MainBus.
 * Closing asks first, then stops the timers and releases the phone, connection, card reader and
 * hot keys.
 */
#include "core/shell/forms/F_Main.h"

#include "platform/base/FormatSettings.h"

#include "core/data/AccountOptions.h"
#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/ShopAccess.h"
#include "core/data/SmsGateway.h"
#include "core/data/Utils.h"
#include "core/data/WebUtils.h"
#include "core/shell/AfterLogin.h"
#include "core/shell/AppHotKeys.h"
#include "core/shell/Forms.h"
#include "core/shell/MainPhone.h"
#include "core/shell/PhoneHandover.h"
#include "core/shell/SmsHandover.h"
#include "core/shell/WelcomeCharts.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/devices/CardReader.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kDefaultCaption = QStringLiteral("岚禾会员管理软件 V2.0");
const QString kConfig = QStringLiteral("Config.ini");

const QStringList kBackupItems = {QStringLiteral("btnTfrmF_DataBackup"), QStringLiteral("btnTfrmF_DataRestore"),
                                  QStringLiteral("btnTfrmF_BackupDBToMail")};

// An option counts as on only when its text, with spaces trimmed, is exactly "1"; " 1 " counts,
// while "true" or "2" don't.
bool IsOne(const Pkg &package, const char *key)
{
    return package.GetString(QLatin1String(key)).trimmed() == QStringLiteral("1");
}

// Whether the last privilege check of a click went unanswered because the
// link failed (the operator stopped, the server gone): its own message has
// been shown, and "no right" would be wrong.
bool privilegeLinkFailed = false;

// Checks the current operator's right. It sets privilegeLinkFailed only when the answer is no and
// WorkDB's last error was a network one, so a granted right always clears the flag.
bool UserHas(const QString &code)
{
    const bool has = HasPrivilege(CurrentOperatorId(), code);
    privilegeLinkFailed = !has && WorkDB->LastErrorKind() == ErrorKind::Network;
    return has;
}

// Lists several CJK font families in order, so the navigation text falls back on whichever one is
// installed.
QFont NavigationFont(int points)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(points);
    return font;
}

}

TfrmF_Main::TfrmF_Main(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Main"), parent)
{
    // The main window answers Esc in its key handler, so that a form shown
    // in one of its tabs keeps Esc for itself.
    qDeleteAll(findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly));
    // Shown as an ordinary top-level window rather than a dialog.
    setWindowFlags(Qt::Window);
    CreateGlobals();
    LoadConfig();
    BuildWindow();
    ApplyFormLook(this);
    // The skin is applied after LoadConfig and BuildWindow, so it uses the configured SkinName and
    // styles the widgets just built.
    ApplySkin(AppInfo.GetString(QStringLiteral("SkinName")));
    AppInfo.Insert(QStringLiteral("DBType"), QStringLiteral("PV_TESSVIK"));
    // Routes every MainBus message to HandleMessage. The destructor clears the handler, so no
    // message reaches this window once it is gone.
    MainBus().setHandler([this](int msg, qintptr w, qintptr l) { return HandleMessage(msg, w, l); });
}

TfrmF_Main::~TfrmF_Main()
{
    MainBus().setHandler(nullptr);
}

// ---- the window's parts

void TfrmF_Main::BuildWindow()
{
    setWindowTitle(kDefaultCaption);
    barMain = new QMenuBar(this);
    barMain->setObjectName(QStringLiteral("barMain"));
    barMainBar1 = BuildQuickBar();
    // The quick bar starts hidden; LoadAccopt shows it when the account option ShowBar is 1.
    barMainBar1->setVisible(false);

    barLeft = BuildNavigationBar();
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(BuildWelcomePage(), QStringLiteral("欢迎页"));
    connect(pgcMain->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this] { pgcMainDblClick(); });
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 0 is the welcome page, which holds no form; on any other page, focus moves to the
        // form shown in it.
        if (QWidget *page = pgcMain->widget(index); page && index > 0)
            if (QDialog *form = FormOnPage(page))
                form->setFocus();
    });

    auto *spl1 = new QSplitter(Qt::Horizontal, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->addWidget(barLeft);
    auto *grp2 = new QWidget(spl1);
    grp2->setObjectName(QStringLiteral("grp2"));
    auto *pages = new QVBoxLayout(grp2);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(pgcMain);
    spl1->addWidget(grp2);
    // Only the page area grows when the window widens; the navigation bar keeps its fixed
    // 175-pixel width.
    spl1->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(barMain);
    layout->addWidget(barMainBar1);
    layout->addWidget(spl1, 1);
    BuildStatusBar();
    // The status bar is looked up by object name because BuildStatusBar parents it to the window
    // but doesn't return it.
    layout->addWidget(findChild<QStatusBar *>(QStringLiteral("stbMain")));
    BuildHiddenShortcuts();
    BuildTrayIcon();
    BuildTimers();
    resize(1024, 700);
}

QToolBar *TfrmF_Main::BuildQuickBar()
{
    auto *bar = new QToolBar(QStringLiteral("导航条"), this);
    bar->setObjectName(QStringLiteral("barMainBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each quick-bar action goes into fixedItems under its name, where FindMenuItemByCode and the
    // visibility rules look it up.
    for (const FixedItem &item : QuickBarItems()) {
        QAction *action = bar->addAction(item.caption);
        action->setObjectName(item.name);
        action->setToolTip(HintOfCaption(item.caption));
        connect(action, &QAction::triggered, this, [this, name = item.name] { FixedItemClick(name); });
        fixedItems.insert(item.name, action);
    }
    return bar;
}

QWidget *TfrmF_Main::BuildNavigationBar()
{
    auto *grp1 = new QGroupBox(QStringLiteral("业务中心"), this);
    grp1->setObjectName(QStringLiteral("barLeft"));
    grp1->setFixedWidth(175);
    grp1->setFont(NavigationFont(12));
    auto *items = new QVBoxLayout(grp1);
    for (const FixedItem &item : NavigationItems()) {
        auto *button = new QToolButton(grp1);
        auto *action = new QAction(item.caption, button);
        action->setObjectName(item.name);
        button->setObjectName(item.name);
        button->setDefaultAction(action);
        button->setFont(NavigationFont(9));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setAutoRaise(true);
        connect(action, &QAction::triggered, this, [this, name = item.name] { FixedItemClick(name); });
        fixedItems.insert(item.name, action);
        items->addWidget(button);
    }
    items->addStretch();
    return grp1;
}

QWidget *TfrmF_Main::BuildWelcomePage()
{
    auto *tabMain = new QWidget;
    tabMain->setObjectName(QStringLiteral("tabMain"));
    // Makes a panel holding a new chart view and writes the view back through the reference, into
    // grdChart or grdChart1.
    const auto chartPanel = [tabMain](const char *panelName, const char *chartName, QChartView *&view) {
        auto *panel = new QWidget(tabMain);
        panel->setObjectName(QLatin1String(panelName));
        view = new QChartView(new QChart, panel);
        view->setObjectName(QLatin1String(chartName));
        view->setRenderHint(QPainter::Antialiasing);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        return panel;
    };
    pnlMM3 = chartPanel("pnlMM3", "grdChart", grdChart);
    pnlMM4 = chartPanel("pnlMM4", "grdChart1", grdChart1);
    auto *layout = new QVBoxLayout(tabMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch keeps the upper chart at half the page's height.
    layout->addWidget(pnlMM3, 1);
    layout->addWidget(pnlMM4, 1);
    return tabMain;
}

void TfrmF_Main::BuildStatusBar()
{
    auto *stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    // Seven panels: 0 server, 1 shop, 2 user, 3 login time, 4 link text, 5 phone glyph (gls1), and
    // 6, which stays hidden.
    const int widths[] = {200, 160, 160, 220, 200, 28, 80};
    for (int i = 0; i < 7; ++i) {
        auto *panel = new QLabel(stbMain);
        panel->setObjectName(QStringLiteral("stbMainPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        stbMain->addWidget(panel);
        statusPanels << panel;
    }
    gls1 = statusPanels[5];
    gls1->setObjectName(QStringLiteral("gls1"));
    gls1->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16, 16));
    gls1->setToolTip(QStringLiteral("只智能语音设备未接入"));
    statusPanels[6]->setVisible(false);
}

void TfrmF_Main::BuildHiddenShortcuts()
{
    const auto shortcut = [this](const char *name, const char *caption, const QKeySequence &keys,
                                 std::function<void()> run) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        // The actions sit in no menu; adding them to the window with WindowShortcut lets their
        // keys fire while any widget in this window has focus.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    shortcut("mnuLock", "锁屏", QKeySequence(Qt::Key_F12), [this] { FixedItemClick(QStringLiteral("btnLock")); });
    shortcut("mnuCallRptSet", "调报表设置", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
             [this] { OpenModal(QStringLiteral("TfrmF_ReportSet")); });
    shortcut("mnuN1", "刷新缓存", QKeySequence(Qt::Key_F10), [this] { mnuN1Click(); });
}

void TfrmF_Main::BuildTrayIcon()
{
    // With no system tray, no icon is made, and changeEvent won't hide the window on minimize,
    // since it checks tryMain.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tryMain = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    tryMain->setObjectName(QStringLiteral("tryMain"));
    tryMain->setToolTip(kDefaultCaption);
    // Any activation of the tray icon maximizes and activates the window, then asks for the
    // password when RestoreNeedPass is on.
    connect(tryMain, &QSystemTrayIcon::activated, this, [this] {
        showMaximized();
        activateWindow();
        tryMainRestoreApp();
    });
    tryMain->show();
}

void TfrmF_Main::BuildTimers()
{
    const auto timer = [this](const char *name, int interval, bool once, void (TfrmF_Main::*handler)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        t->setSingleShot(once);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    // Intervals: a 2-minute keep-alive, a 1-minute mail-backup check, and one-shot 5 s reminder
    // and 4 s cloud notice timers. None of them starts here; StartAfterLogin starts them.
    tmrGetDate = timer("tmrGetDate", 120000, false, &TfrmF_Main::tmrGetDateTimer);
    tmrCallBackupToMail = timer("tmrCallBackupToMail", 60000, false, &TfrmF_Main::tmrCallBackupToMailTimer);
    tmrHint = timer("tmrHint", 5000, true, &TfrmF_Main::tmrHintTimer);
    tmrYunInfo = timer("tmrYunInfo", 4000, true, &TfrmF_Main::tmrYunInfoTimer);
}

// ---- first show and the start-up after login

void TfrmF_Main::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Showing again after a hide counts as a restore, so the show/hide hot key hides on its next
    // press.
    ClearHideWhenRestored();
    // Login runs only on the first show; a show after a hide or minimize skips it.
    if (firstShown_)
        return;
    firstShown_ = true;
    // Deferred to the event loop, so the window finishes showing before the modal login opens over
    // it.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

bool TfrmF_Main::FormShow()
{
    // The splash opens only when both the image file and its form class exist, so either one may
    // be absent.
    if (QFile::exists(ProgramPath(QStringLiteral("splash.jpg")))
        && FormRegistry::IsRegistered(QStringLiteral("TfrmF_Spash")))
        OpenModal(QStringLiteral("TfrmF_Spash"));
    // The login form is chosen by deployment: one for cloud, one for standalone, and TfrmF_LoginM
    // otherwise.
    QString login = QStringLiteral("TfrmF_LoginM");
    if (IsCloud())
        login = QStringLiteral("TfrmF_Login");
    else if (IsStandalone())
        login = QStringLiteral("TfrmF_LoginS");
    // A cancelled or failed login ends the program through Terminate rather than leaving an empty
    // main window.
    if (!OpenModal(login)) {
        Terminate();
        return false;
    }
    StartAfterLogin();
    return true;
}

// The order follows what each step needs. FormInit creates the packages MakeChartView queries
// with. MakeMenu fills menuRows and menuItems before HideMenu hides items in them. bShow is set
// before DeviceOpen passes it to the phone.
void TfrmF_Main::StartAfterLogin()
{
    // Set here too, so the login won't run again on a later show even when this sequence is
    // started without going through showEvent.
    firstShown_ = true;
    FormInit();
    SetSelfInfo();
    SetCaption();
    SetStatusBar();
    SetbtnHangUp();
    MakeMenu();
    LoadModDict();
    LoadAccopt();
    MakeChartView();
    SetBackupMenu();
    CheckUpdate();
    // Mailed backups are made of the local database only.
    if (IsStandalone())
        tmrCallBackupToMail->start();
    if (IsCloud())
        tmrYunInfo->start();
    // bShow marks a completed login; FormClose writes the exit log only when it is set.
    bShow = true;
    // The phone device opens only when the ini value Version/Phone is exactly "1".
    if (ReadIniString(kConfig, QStringLiteral("Version"), QStringLiteral("Phone"), QString()) == QStringLiteral("1"))
        DeviceOpen();
    LoadReader();
    tmrHint->start();
    // ShopPri is stored after login and read again by OperatorChanged when a form chain changes
    // the operator.
    AppInfo.Insert(QStringLiteral("ShopPri"), GetShopPri());
    RegisterHotKeys();
    HideMenu();
    tmrGetDate->start();
    RunAfterLoginTasks(this);
}

void TfrmF_Main::FormInit()
{
    // All four query packages use the main connection; pData and pData1 feed the two welcome
    // charts.
    for (auto *data : {&pCall, &pData, &pData1, &pPrint}) {
        *data = std::make_unique<DBPkg>(this);
        (*data)->SetConn(MainConn);
    }
    AppInfo.Insert(QStringLiteral("AppType"), QStringLiteral("PV_TESSVIK"));
}

void TfrmF_Main::SetSelfInfo()
{
    AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
    // OnlyIC is stored as 1 or 0, and is 1 only when the ini value is exactly "1".
    const bool onlyIC = ReadIniString(kConfig, QStringLiteral("Login"), QStringLiteral("OnlyIC"), QString())
                        == QStringLiteral("1");
    AppInfo.Insert(QStringLiteral("OnlyIC"), onlyIC ? 1 : 0);
}

void TfrmF_Main::SetCaption()
{
    // Falls back to the default caption when the ini has no App/Caption entry.
    setWindowTitle(ReadIniString(kConfig, QStringLiteral("App"), QStringLiteral("Caption"), kDefaultCaption));
}

void TfrmF_Main::SetStatusBar()
{
    QString server;
    if (IsCloud())
        server = QStringLiteral("云端账号：") + AppInfo.GetString(QStringLiteral("AccountID"));
    else if (IsStandalone())
        server = QStringLiteral("服务器：本机");
    else
        server = QStringLiteral("服务器：") + AppInfo.GetString(QStringLiteral("ServerIP"));
    const QDateTime now = QDateTime::currentDateTime();
    statusPanels[0]->setText(server);
    statusPanels[1]->setText(QStringLiteral("登陆店面：") + AppInfo.GetString(QStringLiteral("T_L_SHOP_NAME")));
    statusPanels[2]->setText(QStringLiteral("登录用户：") + AppInfo.GetString(QStringLiteral("UserName")));
    statusPanels[3]->setText(QStringLiteral("登录时间：") + DateToStr(now.date()) + QLatin1Char(' ')
                             + TimeToStr(now.time()));
    statusPanels[4]->setText(AppInfo.GetString(QStringLiteral("Link")));
    // A link failure during this check leaves bSense false, the same as a missing right.
    AppInfo.Insert(QStringLiteral("bSense"), UserHas(QStringLiteral("SENSE")));
}

void TfrmF_Main::SetbtnHangUp()
{
    // value() on a missing name gives a null pointer, so btnHangUpList must be one of the fixed
    // items built earlier.
    fixedItems.value(QStringLiteral("btnHangUpList"))->setVisible(ObjectExists(QStringLiteral("T_L_HANGUP")));
}

void TfrmF_Main::LoadAccopt()
{
    ::LoadAccopt();
    barMainBar1->setVisible(IsOne(AccOpt, "ShowBar"));
}

void TfrmF_Main::MakeChartView()
{
    // A failed query passes a null data set, which FillChart treats as empty, so the chart is
    // cleared rather than left showing old data. Both charts share one category field.
    const auto build = [](QChartView *view, DBPkg *data, const WelcomeChartSource &source) {
        QString error;
        const bool loaded = data->DBSQL(source.query, error);
        FillChart(view, loaded ? data->GetDS() : nullptr, source.seriesFields, QStringLiteral("日期"));
    };
    build(grdChart, pData.get(), MembersChart());
    build(grdChart1, pData1.get(), IncomeChart());
}

void TfrmF_Main::CheckUpdate()
{
    // With no UpdateURL there is no update check at all.
    const QString url = AppInfo.GetString(QStringLiteral("UpdateURL")).trimmed();
    if (url.isEmpty())
        return;
    // UpdateFile is a semicolon-separated list; empty entries, such as one after a trailing
    // semicolon, are dropped.
    const QStringList files = AppInfo.GetString(QStringLiteral("UpdateFile"))
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // UpdateNotice gives an empty text when there is nothing to tell, and then no box appears.
    const QString notice = UpdateNotice(HttpGet(url, true), QCoreApplication::applicationVersion(), files);
    if (!notice.isEmpty())
        ShowInfo(notice, QStringLiteral("提示"));
}

void TfrmF_Main::DeviceOpen()
{
    // The phone's callbacks point at this window: an availability change redraws the status glyph,
    // and a busy hint shows the toast.
    PhoneWindows windows = DefaultPhoneWindows();
    windows.availableChanged = [this](bool available) { ShowPhoneGlyph(available); };
    windows.showBusyHint = [this] { CallHintForm(); };
    phone = std::make_unique<MainPhone>(windows);
    phone->SetStarted(bShow);
    phone->DeviceOpen();
    SetPhoneDeviceOpen(true);
    // Pushes the current availability once, so the glyph is right without waiting for the first
    // change.
    phone->Dev_OnAvailableChanged(PhoneAvailability());
}

void TfrmF_Main::DeviceClose()
{
    // The flag is in the shared Param: it may be an earlier window's.
    if (phone)
        phone->DeviceClose();
    SetPhoneDeviceOpen(false);
}

void TfrmF_Main::ShowPhoneGlyph(bool available)
{
    // The same two standard icons as the initial glyph: apply for available, cancel for not.
    const QStyle::StandardPixmap glyph = available ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton;
    gls1->setPixmap(style()->standardIcon(glyph).pixmap(16, 16));
    gls1->setToolTip(available ? QStringLiteral("智能语音设备可用！") : QStringLiteral("智能语音设备不可用！"));
}

void TfrmF_Main::ResetPhoneState()
{
    if (phone)
        phone->ResetPhoneState();
}

void TfrmF_Main::LoadReader()
{
    // bICCard records whether the reader opened; FormClose closes the reader only when it is true.
    AppInfo.Insert(QStringLiteral("bICCard"), OpenReader());
}

void TfrmF_Main::resizeEvent(QResizeEvent *event)
{
    TfrmBaseFormStyle::resizeEvent(event);
    // PgcWidth in AppInfo is refreshed on every resize, so it always holds the tab area's current
    // width.
    AppInfo.Insert(QStringLiteral("PgcWidth"), pgcMain->width());
}

// ---- the data-driven menu

void TfrmF_Main::MakeMenu()
{
    // Each call starts with a fresh package and a cleared bar and menuItems, so a failed query
    // leaves an empty menu.
    pMenu = std::make_unique<DBPkg>(this);
    pMenu->SetConn(MainConn);
    barMain->clear();
    menuItems.clear();
    QString error;
    if (!pMenu->DBSQL(MenuQuery(), error))
        return;
    menuRows = MenuRowsFrom(*pMenu->GetDS());
    AddMenuNodes(BuildMenuTree(menuRows), barMain, nullptr);
}

// Walks the menu tree recursively. At the top level bar is set; below it, menu is set. Drop-down
// nodes recurse into their own QMenu.
void TfrmF_Main::AddMenuNodes(const std::vector<MenuNode> &nodes, QMenuBar *bar, QMenu *menu)
{
    for (const MenuNode &node : nodes) {
        if (node.kind == MenuItemKind::Separator) {
            bar ? bar->addSeparator() : menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        // Actions are named btn plus the row code, the same form the fixed items use.
        const QString name = QStringLiteral("btn") + node.row.code;
        if (node.kind == MenuItemKind::DropDown) {
            QMenu *dropDown = bar ? bar->addMenu(node.row.name) : menu->addMenu(node.row.name);
            dropDown->setObjectName(name);
            action = dropDown->menuAction();
            AddMenuNodes(node.children, nullptr, dropDown);
        } else {
            action = bar ? bar->addAction(node.row.name) : menu->addAction(node.row.name);
        }
        action->setObjectName(name);
        // Rows with an empty type get no click handler.
        if (!node.row.type.isEmpty())
            connect(action, &QAction::triggered, this, [this, code = node.row.code] { mnuClick(code); });
        // Keys are upper-cased so lookups ignore case. When two rows share a code, the first one
        // keeps the entry.
        if (!menuItems.contains(node.row.code.toUpper()))
            menuItems.insert(node.row.code.toUpper(), action);
    }
}

QAction *TfrmF_Main::FindMenuItemByCode(const QString &code) const
{
    // For example, code DataBackup finds the menu item stored as DATABACKUP first, and otherwise
    // the fixed item btnDataBackup.
    if (QAction *item = menuItems.value(code.toUpper()))
        return item;
    return fixedItems.value(QStringLiteral("btn") + code);
}

void TfrmF_Main::mnuClick(const QString &code)
{
    // Looks the clicked code up in menuRows, ignoring case. The first match is planned; a code not
    // found does nothing.
    for (const MenuRow &row : menuRows) {
        if (row.code.compare(code, Qt::CaseInsensitive) == 0) {
            // Cleared before planning, so only this click's privilege checks can set it.
            privilegeLinkFailed = false;
            ExecutePlan(PlanMenuClick(row, UserHas));
            return;
        }
    }
}

void TfrmF_Main::FixedItemClick(const QString &name)
{
    privilegeLinkFailed = false;
    ExecutePlan(PlanFixedItem(name, UserHas));
}

void TfrmF_Main::ExecutePlan(const MenuPlan &plan)
{
    // Parameters go into Param before any action, so the form opened below can read them. They are
    // written even when the plan is a refusal.
    for (const auto &[key, value] : plan.params)
        Param.Insert(key, value);
    switch (plan.kind) {
    case MenuActionKind::Nothing:
        break;
    case MenuActionKind::Refuse:
        // A refusal after a link failure stays silent, since that failure already showed its own
        // message.
        if (!privilegeLinkFailed)
            ShowWarning(plan.message, QStringLiteral("提示"));
        break;
    case MenuActionKind::CloseMain:
        close();
        break;
    case MenuActionKind::OpenHelp:
        OpenHelp();
        break;
    case MenuActionKind::SysInit:
        CallSysInit();
        break;
    case MenuActionKind::HangUp:
        if (phone)
            phone->HangUpCommand();
        // Without a phone box nothing hangs up: say so rather than nothing.
        if (!phone || PhoneAvailability() != 1)
            ShowWarning(QStringLiteral("智能语音设备不可用！"), QStringLiteral("提示"));
        break;
    case MenuActionKind::OpenModal:
        OpenModal(plan.formClass);
        break;
    case MenuActionKind::OpenTab:
        OpenFormInTab(plan.formClass, plan.tabSuffix, this, pgcMain);
        break;
    case MenuActionKind::ModalChain:
        // Operator-dependent state is refreshed only when every form in the chain was accepted and
        // the plan says the operator changes.
        if (OpenChain(plan.chain) && plan.operatorChanges)
            OperatorChanged();
        break;
    }
}

// An exception from ShowFormModal becomes an error box and counts as not accepted; otherwise the
// result is what ModalAccepted reports.
bool TfrmF_Main::OpenModal(const QString &className)
{
    try {
        ShowFormModal(className);
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()), QStringLiteral("错误"));
        return false;
    }
    return ModalAccepted();
}

bool TfrmF_Main::OpenChain(const QVector<ChainStep> &chain)
{
    // Each step writes its parameters, then makes its copies: a copy {to, from} sets Param[to] to
    // Param[from] as the earlier forms left it. The chain stops at the first form not accepted.
    for (const ChainStep &step : chain) {
        for (const auto &[key, value] : step.params)
            Param.Insert(key, value);
        for (const auto &[to, from] : step.copies)
            Param.Insert(to, Param.GetValue(from));
        if (!OpenModal(step.formClass))
            return false;
    }
    return true;
}

void TfrmF_Main::OperatorChanged()
{
    // Re-reads the shop rights, status bar and menu hiding for the new operator.
    AppInfo.Insert(QStringLiteral("ShopPri"), GetShopPri());
    SetStatusBar();
    HideMenu();
}

void TfrmF_Main::OpenHelp()
{
    // The help file's path appears in native separators in both warnings.
    const QString file = ProgramPath(QStringLiteral("帮助.chm"));
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFile::exists(file))
        ShowWarning(QStringLiteral("找不到帮助文件“%1”！").arg(shown), QStringLiteral("提示"));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowWarning(QStringLiteral("没有能打开帮助文件“%1”的程序！").arg(shown), QStringLiteral("提示"));
}

void TfrmF_Main::CallSysInit()
{
    // Only an administrator reaches the password check, and the data-clearing form opens only
    // after that check is accepted.
    if (!IsAdminUser()) {
        ShowWarning(QStringLiteral("仅系统管理员可执行此操作！"), QStringLiteral("提示"));
        return;
    }
    if (OpenModal(QStringLiteral("TfrmF_PassCheck")))
        OpenModal(QStringLiteral("TfrmF_ClearData"));
}

void TfrmF_Main::HideMenu()
{
    // Cloud hiding runs first; backup items are then hidden outside standalone mode.
    if (IsCloud())
        ApplyCloudHiding();
    SetBackupMenu();
}

void TfrmF_Main::ApplyCloudHiding()
{
    QString error;
    // Nothing is hidden when the account query fails or the account doesn't hide menus.
    if (!WorkDB->DBSQL(CloudAccountQuery(AppInfo.GetString(QStringLiteral("AccountID"))), error)
        || !CloudAccountHidesMenus(*WorkDB->GetDS()))
        return;
    for (const ItemVisibility &item : CloudFixedItemVisibility(UserHas))
        fixedItems.value(item.name)->setVisible(item.visible);
    for (const ItemVisibility &item : CloudMenuItemVisibility(menuRows, UserHas)) {
        // Drop-down menus keep their visibility; only items without a submenu are shown or hidden.
        if (QAction *action = menuItems.value(item.name.toUpper()); action && !action->menu())
            action->setVisible(item.visible);
    }
}

void TfrmF_Main::SetBackupMenu()
{
    // Standalone keeps the backup items; other modes hide them.
    if (IsStandalone())
        return;
    for (const QString &name : kBackupItems) {
        // mid(3) drops the btn prefix to get the code, so btnTfrmF_DataBackup is looked up as
        // TfrmF_DataBackup, in the menu and then among the fixed items.
        if (QAction *item = FindMenuItemByCode(name.mid(3)))
            item->setVisible(false);
    }
}

void TfrmF_Main::pgcMainDblClick()
{
    const int index = pgcMain->currentIndex();
    // The welcome page at index 0 never closes, and an empty tab widget (index -1) returns here
    // too.
    if (index <= 0)
        return;
    QWidget *page = pgcMain->widget(index);
    pgcMain->removeTab(index);
    // deleteLater lets the double-click signal finish before the page and its form are destroyed.
    page->deleteLater();
    if (pgcMain->count() > 0)
        pgcMain->setCurrentIndex(pgcMain->count() - 1);
}

void TfrmF_Main::mnuN1Click()
{
    // F10 refreshes the dictionary caches, then reloads the account options and the quick bar's
    // visibility.
    RefreshDictCaches();
    LoadAccopt();
}

// ---- hot keys, tray, popups

void TfrmF_Main::RegisterHotKeys()
{
    hotKeys = std::make_unique<AppHotKeys>();
    // The show/hide hot key is registered only when FormTop is on. Its key name comes from the
    // ini, and is F8 if the entry is missing.
    if (IsOne(AccOpt, "FormTop")) {
        const QString name = ReadIniString(kConfig, QStringLiteral("Login"), QStringLiteral("Key1"),
                                           QStringLiteral("F8"));
        AppInfo.Insert(QStringLiteral("HotKeyStr1"), name);
        ShortCut1 = AppHotKeys::KeyOfName(name);
        bHotKey = hotKeys->Register(ShortCut1, [this] { WMHotKey(ShortCut1); });
        if (!bHotKey)
            LogDataError(QStringLiteral("注册热键F8失败！"));
    }
    // F11 is always registered; it opens the btnLGoodsCost1 item.
    ShortCut2 = Qt::Key_F11;
    bHotKey1 = hotKeys->Register(ShortCut2, [this] { WMHotKey(ShortCut2); });
}

void TfrmF_Main::UnregisterHotKeys()
{
    if (bHotKey)
        hotKeys->Unregister(ShortCut1);
    if (bHotKey1)
        hotKeys->Unregister(ShortCut2);
    hotKeys.reset();
}

void TfrmF_Main::WMHotKey(int key)
{
    // The show/hide key toggles on bHide. If hidden, it maximizes, raises the open modal dialog or
    // this window, and asks for the restore password. Otherwise it minimizes.
    if (key == ShortCut1 && bHotKey) {
        if (bHide) {
            showMaximized();
            if (QWidget *active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this)
                active->raise();
            tryMainRestoreApp();
            bHide = false;
        } else {
            showMinimized();
            bHide = true;
        }
        return;
    }
    if (key == ShortCut2) {
        showMaximized();
        // F11 maximizes but opens nothing while a modal form is open.
        if (!ModalFormOpen())
            FixedItemClick(QStringLiteral("btnLGoodsCost1"));
    }
}

void TfrmF_Main::changeEvent(QEvent *event)
{
    TfrmBaseFormStyle::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    ClearHideWhenRestored();
    // With MinHide on and a tray icon present, minimizing hides the window to the tray. The hide
    // is deferred so it doesn't run inside the state-change event.
    if (isMinimized() && tryMain && IsOne(AccOpt, "MinHide"))
        QTimer::singleShot(0, this, &QWidget::hide);
}

// Restored by any means (tray, taskbar, window manager): the next show/hide key hides again.
void TfrmF_Main::ClearHideWhenRestored()
{
    if (isVisible() && !isMinimized())
        bHide = false;
}

void TfrmF_Main::tryMainRestoreApp()
{
    // The restore password is asked only when the RestoreNeedPass option is on.
    if (IsOne(AccOpt, "RestoreNeedPass"))
        OpenModal(QStringLiteral("TfrmF_InputPass"));
}

void TfrmF_Main::CallHintForm()
{
    // Creates a new toast on each call; each toast closes itself on its own timer.
    FindFormClass(QStringLiteral("TfrmF_FormHint")).create(this)->show();
}

// ---- timers

void TfrmF_Main::tmrGetDateTimer()
{
    QString error;
    // Runs the keep-alive query on AuxDB; the result and the error are dropped.
    AuxDB->DBSQL(KeepAliveQuery(), error);
}

void TfrmF_Main::tmrCallBackupToMailTimer()
{
    backupGuard.Run([this] {
        const QDateTime now = TimerClockNow();
        switch (MailBackupSchedule(AccOpt, now)) {
        case BackupSchedule::UnreadableHour: {
            const QString hour = AccOpt.GetString(QStringLiteral("HOUR"));
            // An unreadable HOUR is logged once per distinct value, not on every one-minute tick.
            if (hour != loggedUnreadableHour)
                LogDataError(QStringLiteral("自动备份时间无法识别：\"") + hour + QStringLiteral("\"，自动备份未执行"));
            loggedUnreadableHour = hour;
            return;
        }
        case BackupSchedule::Due: {
            // A tick late in a minute and one early in the next stay one backup.
            const QString minute = now.toString(QStringLiteral("yyyyMMddHHmm"));
            if (minute == lastBackupMinute)
                return;
            // Remembers the minute, so the backup form opens at most once per calendar minute.
            lastBackupMinute = minute;
            OpenModal(QStringLiteral("TfrmF_CallBackupToMail"));
            return;
        }
        case BackupSchedule::Off:
        case BackupSchedule::NotDue:
            return;
        }
    });
}

void TfrmF_Main::tmrHintTimer()
{
    tmrHint->stop();
    const QString notHintDay = ReadIniString(kConfig, QStringLiteral("Version"), QStringLiteral("NotHintDay"),
                                             QString());
    // A reminder query counts only when it runs and returns at least one row.
    const auto returnsRows = [](const QString &sql) {
        QString error;
        return WorkDB->DBSQL(sql, error) && !WorkDB->GetDS()->IsEmpty();
    };
    if (ReminderDue(notHintDay, TimerClockNow().date(), AccOpt, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                    returnsRows))
        OpenModal(QStringLiteral("TfrmF_Hint"));
}

void TfrmF_Main::tmrYunInfoTimer()
{
    tmrYunInfo->stop();
    // The cloud notice window shows only when YunHint has text.
    if (!AppInfo.GetString(QStringLiteral("YunHint")).isEmpty())
        FindFormClass(QStringLiteral("TfrmF_YunHint")).create(this)->show();
}

// ---- messages

qintptr TfrmF_Main::HandleMessage(int msg, qintptr wParam, qintptr lParam)
{
    switch (msg) {
    case WM_SETCALLWINDOW:
        // lParam carries a pointer to the call window's QObject.
        if (phone)
            phone->SetCallWindow(reinterpret_cast<QObject *>(lParam));
        break;
    case WM_DIALNUMBER:
        if (phone)
            phone->OutCall();
        break;
    case WM_PLAYRECORD:
        // An empty text means nothing to report. Without a phone the text is empty too, so no
        // warning shows.
        if (const QString failure = phone ? phone->PlayRecord() : QString(); !failure.isEmpty())
            ShowWarning(failure, QStringLiteral("提示"));
        break;
    case WM_USBCOMMAND:
        if (phone)
            phone->OnEvent(int(wParam), int(lParam));
        break;
    case WM_MAINCOMMAND:
        if (wParam == MAINCMD_CLOSETAB) {
            // The tab of a form that closed itself goes; without one, the
            // active tab goes as a double click does.
            const int pages = pgcMain->count();
            RemoveClosedFormTabs(pgcMain);
            // An unchanged tab count means no closed form's tab was removed.
            if (pgcMain->count() == pages)
                pgcMainDblClick();
        } else if (wParam == MAINCMD_RELOADOPTIONS) {
            LoadAccopt();
        } else if (wParam == MAINCMD_REFRESHSTATUS) {
            SetStatusBar();
        }
        break;
    case WM_TERMINATEAPP:
        Terminate();
        break;
    case WM_RELOADOPTIONS:
        LoadAccopt();
        break;
    case WM_SENDSMS:
        SendSingleSMS();
        break;
    default:
        break;
    }
    // Every message returns 0, handled or not.
    return 0;
}

void TfrmF_Main::SendSingleSMS()
{
    const NoticeSms sms = NoticeSms::FromParam(Param);
    // Name is passed before number, unlike NoticeSms's field order.
    SendSingleSms(sms.name, sms.number, sms.content);
}

// ---- closing

void TfrmF_Main::reject()
{
    // Esc, or any other reject, goes through the same close confirmation.
    close();
}

void TfrmF_Main::closeEvent(QCloseEvent *event)
{
    // After Terminate, or once a close has passed the question, the window closes without asking,
    // so a second close event doesn't ask again.
    if (terminated_ || closing_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // closing_ is set before FormClose, so a close triggered during the cleanup passes straight
    // through.
    closing_ = true;
    FormClose();
    event->accept();
}

bool TfrmF_Main::FormCloseQuery()
{
    // In standalone mode with a CloseSave form, that form decides; otherwise a plain OK/Cancel
    // question does.
    if (IsStandalone() && FormRegistry::IsRegistered(QStringLiteral("TfrmF_CloseSave")))
        return OpenModal(QStringLiteral("TfrmF_CloseSave"));
    return AskOkCancel(QStringLiteral("确定要退出系统？"));
}

void TfrmF_Main::FormClose()
{
    tmrGetDate->stop();
    tmrCallBackupToMail->stop();
    tmrHint->stop();
    tmrYunInfo->stop();
    // Closes the phone device only when the shared flag says it is open.
    if (PhoneDeviceOpen())
        DeviceClose();
    // The exit is logged only after a completed login.
    if (bShow)
        WriteOperLog(2, QStringLiteral("退出系统"));
    if (MainConn->Connected())
        MainConn->Close();
    if (AppInfo.GetValue(QStringLiteral("bICCard")).toBool())
        CloseReader();
    if (hotKeys)
        UnregisterHotKeys();
}

void TfrmF_Main::Terminate()
{
    // terminated_ makes the next closeEvent accept without asking. The window hides, and whatever
    // receives terminateRequested decides how the program ends.
    terminated_ = true;
    hide();
    emit terminateRequested();
}
