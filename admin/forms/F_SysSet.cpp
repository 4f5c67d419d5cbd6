/*
 * Builds the nine-tab system settings dialog inside the base form's pnl1. Each control is named
 * with a three-letter prefix ("chk", "edt", "cbx", "lbl") plus an option name, and this file finds
 * controls again only by those names. The first show adapts visibility and captions to Config.ini
 * and AppInfo. OK runs SaveOptions, then broadcasts WM_RELOADOPTIONS and applies the
 * repeated-mobile rule to the database.
 */
#include "admin/forms/F_SysSet.h"

#include "admin/ColorBox.h"
#include "admin/SettingsRules.h"
#include "admin/forms/SmsAccountCheck.h"
#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/NewMemberCash.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SysSet);

namespace {

// Each view name becomes a check box "chk" + view and a print count box "edt" + view + "TIMES",
// captioned with "打印" + caption.
const char *const kPrintViews[][2] = {
    {"VIW_PRINT_CHARGEJC", "计次充值小票"},
    {"VIW_PRINT_GOODSCOST", "商品消费小票"},
    {"VIW_PRINT_CHARGE", "储值充值小票"},
    {"VIW_PRINT_FASTCOST", "快速消费小票"},
    {"VIW_PRINT_JFDH", "积分兑换小票"},
    {"VIW_PRINT_JCCOST", "计次消费小票"},
    {"VIW_PRINT_CHANGECARD", "换卡小票"},
    {"VIW_PRINT_BACK", "退卡小票"},
    {"VIW_PRINT_JB", "交班小票"},
    {"VIW_PRINT_T_B_P_BILL", "商品入库单"},
    {"VIW_PRINT_T_B_S_BILL", "商品出库单"},
    {"VIW_PRINT_T_B_I_MOVE", "商品调拨单"},
    {"VIW_PRINT_T_B_I_CHANGE", "库存调整单"},
    {"VIW_PRINT_JSCOST", "计时消费小票"},
    {"VIW_PRINT_CHARGEJC_TC", "套餐充值小票"},
    {"VIW_PRINT_CHARGEJF", "积分充值小票"},
};

// Each pair becomes a check box "chk" + option on the password tab.
const char *const kPasswordChecks[][2] = {
    {"FastCostPass", "快速消费需要密码"}, {"JCCostPass", "计次消费需要密码"}, {"GoodsCostPass", "商品消费需要密码"},
    {"JFDHPass", "积分兑换需要密码"},     {"JFDXPass", "积分抵现需要密码"},   {"JCCZPass", "计次充值需要密码"},
    {"CZCZPass", "储值充值需要密码"},     {"JSCostPass", "计时消费需要密码"},
};

// The upper bound of every number box here is eight digits.
const int kNumberMax = 99999999;

// A number box no wider than its largest number needs.
template <typename Box> Box *WideEnoughFor(Box *box, const QString &largest)
{
    // The text width of the largest formatted value, plus the box's own minimum hint width for its
    // frame and buttons.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(largest) + box->minimumSizeHint().width());
    return box;
}

// Lays controls out in rows of a page or group.
class Rows {
public:
    // The layout is installed on the host at construction. The destructor adds the closing stretch
    // that pushes all rows to the top, so each Rows must stay alive until its last row is added.
    explicit Rows(QWidget *host) : host_(host), layout_(new QVBoxLayout(host)) { }
    ~Rows() { layout_->addStretch(); }
    // A copy would add a second stretch to the same layout when it is destroyed.
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // One row of widgets, left-aligned.
    Rows &Row(std::initializer_list<QWidget *> widgets)
    {
        auto *row = new QHBoxLayout;
        for (QWidget *w : widgets)
            row->addWidget(w);
        // The trailing stretch keeps each row's widgets packed to the left.
        row->addStretch();
        layout_->addLayout(row);
        return *this;
    }
    void Add(QWidget *w) { layout_->addWidget(w); }

    template <typename T> T *Make(const QString &name)
    {
        // Each widget is parented to the host, so the controls of a group belong to that group
        // box. They are still found by name from the form.
        auto *w = new T(host_);
        w->setObjectName(name);
        return w;
    }
    QCheckBox *Check(const QString &option, const QString &caption)
    {
        // For example, option "MinHide" gives "chkMinHide".
        auto *box = Make<QCheckBox>(QStringLiteral("chk") + option);
        box->setText(caption);
        return box;
    }
    QLabel *Label(const QString &name, const QString &caption)
    {
        auto *label = Make<QLabel>(name);
        label->setText(caption);
        return label;
    }
    QSpinBox *Number(const QString &option)
    {
        auto *box = Make<WholeSpinBox>(QStringLiteral("edt") + option);
        // The range is 0..kNumberMax, so a negative stored value cannot be entered.
        box->setRange(0, kNumberMax);
        return box;
    }
    // Whole yuan, as a returned card's deposit is paid back.
    WholeNumberEdit *WholeYuan(const QString &option)
    {
        auto *box = Make<WholeNumberEdit>(QStringLiteral("edt") + option);
        box->SetUnit(WholeUnit::Yuan);
        box->SetRange(0, kNumberMax);
        // Limited to 0..kNumberMax whole yuan and sized to fit the formatted maximum.
        return WideEnoughFor(box, WholeNumberEdit::Formatted(kNumberMax));
    }
    MoneyEdit *Amount(const QString &option)
    {
        auto *box = Make<MoneyEdit>(QStringLiteral("edt") + option);
        box->SetRule(NumberRule::Money(false));
        // Sized to fit the largest amount Currency allows.
        return WideEnoughFor(box, MoneyEdit::Formatted(Currency::kMostAmount));
    }
    QLineEdit *Text(const QString &option) { return Make<QLineEdit>(QStringLiteral("edt") + option); }
    QComboBox *List(const QString &option, const QStringList &items)
    {
        auto *box = Make<QComboBox>(QStringLiteral("cbx") + option);
        box->addItems(items);
        return box;
    }
    // A check box alone on its row.
    Rows &CheckRow(const QString &option, const QString &caption) { return Row({Check(option, caption)}); }
    // A labelled box: the label named "lbl" + option.
    Rows &Labelled(const QString &caption, QWidget *box, const QString &after = {})
    {
        // This drops the three-letter prefix. "edtIP" gives option "IP", so the labels become
        // "lblIP" and, with text after the box, "lblIP2". ShowBoth relies on these label names.
        const QString option = box->objectName().mid(3);
        if (after.isEmpty())
            return Row({Label(QStringLiteral("lbl") + option, caption), box});
        return Row(
            {Label(QStringLiteral("lbl") + option, caption), box, Label(QStringLiteral("lbl") + option + "2", after)});
    }

private:
    QWidget *host_;
    QVBoxLayout *layout_;
};

QWidget *AddPage(QTabWidget *tabs, const QString &name, const QString &caption)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(name);
    // Tabs are appended in call order, so the constructor's order of Build calls is the tab order.
    tabs->addTab(page, caption);
    return page;
}

QGroupBox *AddGroup(Rows &rows, const QString &name, const QString &caption)
{
    // The group is parented to the host of rows and added to its layout, and it then serves as the
    // host of a nested Rows.
    auto *group = rows.Make<QGroupBox>(name);
    group->setTitle(caption);
    rows.Add(group);
    return group;
}

// Shows or hides both "edt" + option and "lbl" + option. Either one that does not exist is
// skipped.
void ShowBoth(QWidget *form, const QString &option, bool visible)
{
    for (const QString &prefix : {QStringLiteral("edt"), QStringLiteral("lbl")})
        if (auto *w = form->findChild<QWidget *>(prefix + option))
            w->setVisible(visible);
}

}   // namespace

TfrmF_SysSet::TfrmF_SysSet(QWidget *parent) : TfrmF_OPT(QStringLiteral("frmF_SysSet"), parent)
{
    setWindowTitle(QStringLiteral("系统设置"));
    pgc1 = new QTabWidget(pnl1);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // Scroll buttons are off, so all nine tab captions must fit across the dialog.
    pgc1->setUsesScrollButtons(false);
    (new QVBoxLayout(pnl1))->addWidget(pgc1);
    BuildOptionsTab();
    BuildPhoneTab();
    BuildSmsTab();
    BuildPasswordTab();
    BuildPrintTab();
    BuildSimpleTabs();
    BuildPaymentTab();
    // The dialog always opens on the first tab.
    pgc1->setCurrentIndex(0);
}

void TfrmF_SysSet::BuildOptionsTab()
{
    Rows page(AddPage(pgc1, QStringLiteral("tab1"), QStringLiteral("系统选项设置")));
    {
        // The inner braces end this group's Rows, adding its stretch, before the next group is
        // added to the page.
        Rows g(AddGroup(page, QStringLiteral("grpProgram"), QStringLiteral("程序设置")));
        g.CheckRow(QStringLiteral("MinHide"), QStringLiteral("系统最小化时隐藏到托盘"))
            .CheckRow(QStringLiteral("RestoreNeedPass"),
                      QStringLiteral("从托盘恢复时需要录入登录用户密码（管理员密码也行）"))
            .Row({g.Check(QStringLiteral("ColorIsNotNull"), QStringLiteral("必填数据项颜色标识")),
                  g.Label(QStringLiteral("lblNotNullColor"), QStringLiteral("必填项数据颜色：")),
                  g.Make<ColorBox>(QStringLiteral("clrNotNullColor"))})
            .CheckRow(QStringLiteral("ShowBar"), QStringLiteral("显示快捷操作栏"))
            .CheckRow(QStringLiteral("FormTop"), QStringLiteral("启用F8键呼出窗口并置顶/最小化窗口"));
    }
    Rows g(AddGroup(page, QStringLiteral("grpBusiness"), QStringLiteral("商品/消费/积分设置")));
    // The count sits between the check box and its trailing label, so the row reads "enable … N
    // points … per yuan".
    g.Row({g.Check(QStringLiteral("CANJFDX"), QStringLiteral("启用积分抵现功能")), g.Number(QStringLiteral("JFDXNUM")),
           g.Label(QStringLiteral("lblJFDXNUM"), QStringLiteral("积分抵一元现金"))})
        .CheckRow(QStringLiteral("CHANGEAMT"), QStringLiteral("允许修改实收金额（应收金额可实收金额可以不一致）"))
        .Row(
            {g.Check(QStringLiteral("YAJIN"), QStringLiteral("办卡缴纳押金")), g.WholeYuan(QStringLiteral("YAJINAMT"))})
        .CheckRow(QStringLiteral("BACKYAJIN"), QStringLiteral("会员退卡时需要退押金"))
        .CheckRow(QStringLiteral("CardReadOnly"), QStringLiteral("会员操作只允许刷卡，不允许手动录入卡号"))
        .Row({g.Check(QStringLiteral("TICHENG"), QStringLiteral("启用业务员提成")),
              g.Check(QStringLiteral("TICHENGAMTAVG"), QStringLiteral("提成业绩均分"))})
        .Labelled(QStringLiteral("结账时默认结算方式："),
                  g.List(QStringLiteral("PAYWAY"), {QStringLiteral(" "), QStringLiteral("余额"), QStringLiteral("现金"),
                                                    QStringLiteral("银行卡"), QStringLiteral("其它")}))
        .Row({g.Label(QStringLiteral("lblClearJF1"), QStringLiteral("自动清除")),
              g.Number(QStringLiteral("CLEARSPECIALJFDAY")),
              g.Label(QStringLiteral("lblClearJF2"), QStringLiteral("天前积分"))})
        .Row({g.Check(QStringLiteral("FastZK"), QStringLiteral("快速消费启用折扣")),
              g.Check(QStringLiteral("JFUpgrade"), QStringLiteral("开启积分自动升级功能"))})
        .Row({g.Check(QStringLiteral("MobileRepeat"), QStringLiteral("会员档案手机号码不允许重复")),
              g.Check(QStringLiteral("CanTouZhi"), QStringLiteral("允许会员卡透支使用"))})
        .Row({g.Check(QStringLiteral("JFJS"), QStringLiteral("启用推荐人积分功能")),
              g.Label(QStringLiteral("lblTJJF"), QStringLiteral("每推荐一位会员，送推荐人")),
              g.Number(QStringLiteral("TJJF")), g.Label(QStringLiteral("lblTJJF2"), QStringLiteral("积分"))})
        .Row({g.Label(QStringLiteral("lblCOSTPERJF"), QStringLiteral("会员（被推荐）每消费")),
              g.Amount(QStringLiteral("COSTPERJF")),
              g.Label(QStringLiteral("lblCOSTPERJF2"), QStringLiteral("元，推荐人可获积分1分"))})
        .Row({g.Check(QStringLiteral("SALECARD"), QStringLiteral("售卡缴纳金额")),
              g.Amount(QStringLiteral("SALECARDAMT"))})
        .Row({g.Check(QStringLiteral("GOODSCODE"), QStringLiteral("商品档案自动编号")),
              g.Check(QStringLiteral("COSTNOTEXIT"), QStringLiteral("商品消费界面消费后界面不退出"))})
        .Row({g.Check(QStringLiteral("ZERONOCOST"), QStringLiteral("会员卡余额为0不允许消费")),
              g.Check(QStringLiteral("MUTIGOODS"), QStringLiteral("商品消费明细行同商品不合并"))})
        .Labelled(QStringLiteral("消费小数点设置："),
                  g.List(QStringLiteral("COSTDECIMAL"),
                         {QString(), QStringLiteral("抹零到元"), QStringLiteral("四舍五入到元")}))
        .CheckRow(QStringLiteral("CHARGEFUZHI"), QStringLiteral("储值充值允许负值（退款的情况，业务员将无效）"))
        .Row({g.Check(QStringLiteral("JCCHARGEJF"), QStringLiteral("计次充值积分")),
              g.Check(QStringLiteral("JCTCCHARGEJF"), QStringLiteral("计次套餐充值积分"))});
    // The default payment is chosen by the program, not shown.
    findChild<QWidget *>(QStringLiteral("cbxPAYWAY"))->hide();
    findChild<QWidget *>(QStringLiteral("lblPAYWAY"))->hide();
}

void TfrmF_SysSet::BuildPhoneTab()
{
    Rows g(AddPage(pgc1, QStringLiteral("tab2"), QStringLiteral("智能电话设置")));
    // These boxes become edtIP, edtOutNumber, cbxRecordType and so on, with labels named from the
    // same option.
    g.Labelled(QStringLiteral("IP前缀："), g.Text(QStringLiteral("IP")))
        .Labelled(QStringLiteral("外线加拨："), g.Text(QStringLiteral("OutNumber")),
                  QStringLiteral("（如17951，无需加拨留空，仅限外地号码）"))
        .Row({g.Check(QStringLiteral("MustRecord"), QStringLiteral("客户端强制录音")),
              g.List(QStringLiteral("RecordType"),
                     {QStringLiteral("所有通话录音"), QStringLiteral("所有去电录音"), QStringLiteral("所有来电录音")})})
        .Labelled(QStringLiteral("通话时长小于"), g.Number(QStringLiteral("PhoneCallTime")),
                  QStringLiteral("秒不记入通话记录（0表示都计入通话记录）"))
        .Labelled(QStringLiteral("通话时长小于"), g.Number(QStringLiteral("RecordEffCallTime")),
                  QStringLiteral("秒不记录录音"))
        .Labelled(QStringLiteral("并等待"), g.Number(QStringLiteral("DailWait")), QStringLiteral("毫秒后拨号"));
}

void TfrmF_SysSet::BuildSmsTab()
{
    Rows g(AddPage(pgc1, QStringLiteral("tab3"), QStringLiteral("短信设置")));
    // The box echoes as a password. Its secret form is set by MarkSecret, and CheckSmsAccount
    // reads it back through TfrmF_OPT::SecretValue.
    QLineEdit *password = g.Text(QStringLiteral("SmsPassWord"));
    password->setEchoMode(QLineEdit::Password);
    MarkSecret(password, SecretForm::Md5Digest);
    auto *balance = g.Make<QPushButton>(QStringLiteral("btnSMSAMT"));
    balance->setText(QStringLiteral("查询余额"));
    connect(balance, &QPushButton::clicked, this, &TfrmF_SysSet::btnSMSAMTClick);
    g.Labelled(QStringLiteral("用户名："), g.Text(QStringLiteral("SmsUserName")))
        .Row({g.Label(QStringLiteral("lblSmsPassWord"), QStringLiteral("密  码：")), password, balance})
        .CheckRow(QStringLiteral("SMSCHARGE"), QStringLiteral("会员充值后发送通知短信"))
        .CheckRow(QStringLiteral("SMSCOST"), QStringLiteral("会员消费后发送通知短信"))
        .CheckRow(QStringLiteral("SMSJFDH"), QStringLiteral("会员积分兑换后发送通知短信"));
}

void TfrmF_SysSet::BuildPasswordTab()
{
    Rows g(AddPage(pgc1, QStringLiteral("tab4"), QStringLiteral("密码设置")));
    g.Labelled(QStringLiteral("会员卡初始密码："), g.Text(QStringLiteral("ClientPass")));
    // Every entry gives one check box row, in table order.
    for (const auto &[option, caption] : kPasswordChecks)
        g.CheckRow(QString::fromLatin1(option), QString::fromUtf8(caption));
}

void TfrmF_SysSet::BuildPrintTab()
{
    Rows g(AddPage(pgc1, QStringLiteral("tab5"), QStringLiteral("打印设置")));
    for (const auto &[view, caption] : kPrintViews) {
        const QString option = QString::fromLatin1(view);
        // For example, VIW_PRINT_JB gives chkVIW_PRINT_JB, lblVIW_PRINT_JBTIMES and
        // edtVIW_PRINT_JBTIMES.
        g.Row({g.Check(option, QStringLiteral("打印") + QString::fromUtf8(caption)),
               g.Label(QStringLiteral("lbl") + option + QStringLiteral("TIMES"), QStringLiteral("打印次数：")),
               g.Number(option + QStringLiteral("TIMES"))});
    }
    auto *design = g.Make<QPushButton>(QStringLiteral("btnPrintSet"));
    design->setText(QStringLiteral("打印样式设计"));
    // Opens the print layout form modally by its registered class name.
    connect(design, &QPushButton::clicked, this, [] { ShowFormModal(QStringLiteral("TfrmF_PrintSet")); });
    g.Row({g.Check(QStringLiteral("PrintDialog"), QStringLiteral("打印前先弹出打印设置对话框")), design});
}

void TfrmF_SysSet::BuildSimpleTabs()
{
    {
        Rows g(AddPage(pgc1, QStringLiteral("tab6"), QStringLiteral("IC读卡器设置")));
        QSpinBox *length = g.Number(QStringLiteral("ICLENGTH"));
        // The fixed card number length starts at 10 digits.
        length->setValue(10);
        g.CheckRow(QStringLiteral("UseIC"), QStringLiteral("启用非接触式IC卡（M1芯片）"))
            .Labelled(QStringLiteral("固定长度："), length, QStringLiteral("位"));
    }
    {
        Rows g(AddPage(pgc1, QStringLiteral("tab7"), QStringLiteral("库存设置")));
        g.Labelled(QStringLiteral("当单件商品库存低于"), g.Number(QStringLiteral("WarnQty")),
                   QStringLiteral("出现在库存预警报表"))
            .CheckRow(QStringLiteral("ZEROOUT"), QStringLiteral("库存为0不允许出库"));
    }
    // This last Rows lives to the end of the function, so its stretch is added after the reminder
    // rows.
    Rows g(AddPage(pgc1, QStringLiteral("tab8"), QStringLiteral("提醒设置")));
    g.CheckRow(QStringLiteral("PopHint"), QStringLiteral("开启弹屏提醒"))
        .Labelled(QStringLiteral("提前多少天提醒会员生日："), g.Number(QStringLiteral("BeforeBirth")))
        .Labelled(QStringLiteral("提前多少天提醒会员到期："), g.Number(QStringLiteral("BeforeEnd")))
        .Labelled(QStringLiteral("提前多少天提醒计次到期："), g.Number(QStringLiteral("BeforeJCEnd")))
        .Labelled(QStringLiteral("提前多少天提醒自定义到期："), g.Number(QStringLiteral("BeforeSelfEnd")));
}

void TfrmF_SysSet::BuildPaymentTab()
{
    Rows page(AddPage(pgc1, QStringLiteral("tab9"), QStringLiteral("支付接口设置")));
    {
        Rows g(AddGroup(page, QStringLiteral("grpAlipay"), QStringLiteral("支付宝接口设置")));
        auto *key = g.Make<QPlainTextEdit>(QStringLiteral("edtAPPKey"));
        // The private key is multi-line text, kept to a fixed 60-pixel height, and is marked to be
        // kept as typed.
        key->setFixedHeight(60);
        MarkSecret(key, SecretForm::AsTyped);
        g.Labelled(QStringLiteral("支付宝APPID："), g.Text(QStringLiteral("APAppID")))
            .Labelled(QStringLiteral("支付宝应用私钥："), key);
    }
    {
        Rows g(AddGroup(page, QStringLiteral("grpWeChat"), QStringLiteral("微信接口设置")));
        auto *simple = g.Make<QRadioButton>(QStringLiteral("rdbSimpleShop"));
        simple->setText(QStringLiteral("普通商户"));
        auto *special = g.Make<QRadioButton>(QStringLiteral("rdbSpecialShop"));
        special->setText(QStringLiteral("特约商户"));
        // Connected to clicked, not toggled, so setting a radio from code does not hide or show
        // the WeChat fields. FormShow calls ApplyShopKind itself for that.
        connect(simple, &QRadioButton::clicked, this, &TfrmF_SysSet::ApplyShopKind);
        connect(special, &QRadioButton::clicked, this, &TfrmF_SysSet::ApplyShopKind);
        QLineEdit *secret = g.Text(QStringLiteral("WXSecret"));
        secret->setEchoMode(QLineEdit::Password);
        MarkSecret(secret, SecretForm::AsTyped);
        g.Row({simple, special})
            .Labelled(QStringLiteral("公共账号AppId："), g.Text(QStringLiteral("WXAppID")))
            .Labelled(QStringLiteral("微信商户号："), g.Text(QStringLiteral("WXSHOPID")))
            .Labelled(QStringLiteral("API密钥："), secret)
            .Labelled(QStringLiteral("微信子商户号："), g.Text(QStringLiteral("WXSubShop")));
    }
    Rows g(AddGroup(page, QStringLiteral("grpShop"),
                    QStringLiteral("专用综合移动支付接口（支付宝,微信等同时支持，可通过销售商获取，方便快捷）")));
    // The store number is the only field of the combined mobile payment group.
    g.Labelled(QStringLiteral("门店编号："), g.Text(QStringLiteral("ShopID")));
}

void TfrmF_SysSet::showEvent(QShowEvent *event)
{
    TfrmF_OPT::showEvent(event);
    // FormShow runs only on the first show, not again each time the dialog is re-shown after being
    // hidden.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmF_SysSet::FormShow()
{
    // Only the exact value "1" in the Login section shows the auto-clear points row. A missing key
    // reads as empty and keeps the row hidden.
    const bool clearPoints = ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"),
                                           QStringLiteral("CLEARSPECIALJFDAY"), {})
                             == QLatin1String("1");
    for (const char *name : {"lblClearJF1", "edtCLEARSPECIALJFDAY", "lblClearJF2"})
        findChild<QWidget *>(QString::fromLatin1(name))->setVisible(clearPoints);
    // When AppInfo says OnlyIC is 1, IC cards are forced on and the box is locked.
    if (AppInfo.GetInteger(QStringLiteral("OnlyIC")) == 1) {
        auto *useIC = findChild<QCheckBox *>(QStringLiteral("chkUseIC"));
        useIC->setChecked(true);
        useIC->setEnabled(false);
    }
    const QString hotKey = AppInfo.GetString(QStringLiteral("HotKeyStr1"));
    if (!hotKey.isEmpty()) {
        auto *formTop = findChild<QCheckBox *>(QStringLiteral("chkFormTop"));
        // The caption names the real hot key: "HotKeyStr1" set to "F9" makes it read "启用F9键…".
        formTop->setText(formTop->text().replace(QStringLiteral("F8"), hotKey));
    }
    ApplyShopKind();
    // This box reflects the rule currently in the database, as MobileRepeatRefused reports it.
    findChild<QCheckBox *>(QStringLiteral("chkMobileRepeat"))->setChecked(MobileRepeatRefused());
    if (const QString deposit = DepositWithFenNotice(); !deposit.isEmpty())
        ShowWarning(deposit);
}

void TfrmF_SysSet::ApplyShopKind()
{
    // If neither radio is checked, both the simple-merchant fields and the sub-merchant field are
    // hidden.
    const bool simple = findChild<QRadioButton *>(QStringLiteral("rdbSimpleShop"))->isChecked();
    const bool special = findChild<QRadioButton *>(QStringLiteral("rdbSpecialShop"))->isChecked();
    for (const char *name : {"WXAppID", "WXSHOPID", "WXSecret"})
        ShowBoth(this, QString::fromLatin1(name), simple);
    ShowBoth(this, QStringLiteral("WXSubShop"), special);
}

void TfrmF_SysSet::btnOKClick()
{
    // If saving fails, nothing is broadcast and the dialog stays open.
    if (!SaveOptions())
        return;
    MainBus().send(WM_RELOADOPTIONS);
    // This runs only after the options are saved. A failure here is reported, but the dialog still
    // closes with mrOk.
    UpdateMobileRepeat();
    SetModalResult(mrOk);
}

void TfrmF_SysSet::UpdateMobileRepeat()
{
    QString error;
    const bool refuse = findChild<QCheckBox *>(QStringLiteral("chkMobileRepeat"))->isChecked();
    // Applies the refuse or allow rule for repeated mobile numbers through WorkDB.
    if (!WorkDB->doSQL(MobileRepeatSql(refuse), error)) {
        LogDataError(QStringLiteral("会员手机号重复规则更新失败：") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("会员手机号重复规则保存失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    // The member column dictionary is refreshed only after the rule was applied, so it matches the
    // database.
    ColDictCache.Refresh(QStringLiteral("T_L_CLIENT"));
}

void TfrmF_SysSet::btnSMSAMTClick()
{
    // Needs edtSmsUserName and edtSmsPassWord to exist among this form's children, which
    // BuildSmsTab creates.
    CheckSmsAccount(this);
}
