#pragma once
#include "core/shell/MainMenu.h"
#include "core/shell/MainTimers.h"
#include "platform/ui/BaseForm.h"

#include <QHash>

#include <memory>

class AppHotKeys;
class DBPkg;
class MainPhone;
class QAction;
class QChartView;
class QLabel;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QWidget;

// The one main window: creating it makes the global objects and applies the
// configuration and look; its first show runs the login and the start-up
// after it; closing it asks first and then releases devices, connection and
// hot keys. Other forms reach it only through the message bus MainBus().
class TfrmF_Main : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Main(QWidget *parent = nullptr);
    ~TfrmF_Main() override;

    // The first show: splash, one login, then StartAfterLogin. False when
    // the login did not succeed; the program then ends.
    bool FormShow();
    // Everything after a successful login, in start-up order.
    void StartAfterLogin();
    // True once the program was told to end without the shutdown steps.
    bool Terminated() const { return terminated_; }

    // WM_* messages of the bus, as the window handles them.
    qintptr HandleMessage(int msg, qintptr wParam, qintptr lParam);

    void SetStatusBar();
    void LoadAccopt();
    void HideMenu();
    void SetBackupMenu();
    void pgcMainDblClick();
    void mnuN1Click();
    void CallSysInit();
    void CallHintForm();
    void ResetPhoneState();
    // The SMS of Param SMSNumber, SMSName and SMSContent (message 1324):
    // sent and logged when it returns.
    void SendSingleSMS();
    QAction *FindMenuItemByCode(const QString &code) const;

    bool bShow = false;

signals:
    // The program is to end now, without the shutdown steps: the login
    // failed or WM_TERMINATEAPP came.
    void terminateRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void BuildWindow();
    QToolBar *BuildQuickBar();
    QWidget *BuildNavigationBar();
    QWidget *BuildWelcomePage();
    void BuildStatusBar();
    void BuildHiddenShortcuts();
    void BuildTrayIcon();
    void BuildTimers();

    void FormInit();
    void SetSelfInfo();
    void SetCaption();
    void SetbtnHangUp();
    void MakeMenu();
    void AddMenuNodes(const std::vector<MenuNode> &nodes, QMenuBar *bar, QMenu *menu);
    void MakeChartView();
    void CheckUpdate();
    void DeviceOpen();
    void DeviceClose();
    void ShowPhoneGlyph(bool available);
    void LoadReader();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void ApplyCloudHiding();

    bool FormCloseQuery();
    void FormClose();
    void Terminate();

    void mnuClick(const QString &code);
    void FixedItemClick(const QString &name);
    void ExecutePlan(const MenuPlan &plan);
    // ShowFormModal with the registry's error shown; true when accepted.
    bool OpenModal(const QString &className);
    // Opens the forms of a chain in turn; true when each ended with OK.
    bool OpenChain(const QVector<ChainStep> &chain);
    void OperatorChanged();
    void OpenHelp();

    void WMHotKey(int key);
    void tmrGetDateTimer();
    void tmrCallBackupToMailTimer();
    void tmrHintTimer();
    void tmrYunInfoTimer();
    void tryMainRestoreApp();
    void ClearHideWhenRestored();

    QMenuBar *barMain = nullptr;
    QToolBar *barMainBar1 = nullptr;
    QWidget *barLeft = nullptr;
    QTabWidget *pgcMain = nullptr;
    QWidget *pnlMM3 = nullptr;
    QWidget *pnlMM4 = nullptr;
    QChartView *grdChart = nullptr;
    QChartView *grdChart1 = nullptr;
    QList<QLabel *> statusPanels;
    QLabel *gls1 = nullptr;
    QSystemTrayIcon *tryMain = nullptr;
    QHash<QString, QAction *> fixedItems;
    QHash<QString, QAction *> menuItems;   // upper-cased CODE -> item
    QVector<MenuRow> menuRows;

    std::unique_ptr<DBPkg> pMenu, pData, pData1, pPrint, pCall;
    std::unique_ptr<AppHotKeys> hotKeys;
    std::unique_ptr<MainPhone> phone;

    QTimer *tmrGetDate = nullptr;
    QTimer *tmrCallBackupToMail = nullptr;
    QTimer *tmrHint = nullptr;
    QTimer *tmrYunInfo = nullptr;
    ReentryGuard backupGuard;
    QString loggedUnreadableHour;
    QString lastBackupMinute;

    int ShortCut1 = 0;
    int ShortCut2 = 0;
    bool bHotKey = false;
    bool bHotKey1 = false;
    bool bHide = false;
    bool firstShown_ = false;
    bool closing_ = false;
    bool terminated_ = false;
};
