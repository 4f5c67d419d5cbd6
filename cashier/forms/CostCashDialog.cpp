/*
 * A checkout dialog whose amounts, ticks and enabled states live in the model, an older checkout
 * built from Param's input and the AccOpt options. Ticks and typed amounts go to the model, and
 * ShowModel copies every tender, scan page and tab state back. The showing flag keeps the boxes'
 * change handlers from feeding those writes back. The first tab holds the plain tenders. The two
 * scan tabs send a customer code to a pay window under the dialog's trade number. OK either runs
 * the current page's scan or checks payment, coupon and password, asks for confirmation and writes
 * the result to Param.
 */
#include "cashier/forms/CostCashDialog.h"

#include "cashier/CardCheck.h"
#include "cashier/CheckoutHandover.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/RecordIds.h"
#include "core/shell/PayWindowHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFirstPage = 0;

// The plain tenders take tab 0, so each scan page sits one tab after its enum value; the same
// value indexes kScanLooks.
int PageOf(ScanPage page)
{
    return 1 + static_cast<int>(page);
}

QLineEdit *TextBox(QWidget *owner, const QString &name, const QString &hint)
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    KeepPlaceholderWhole(box);
    return box;
}

QCheckBox *CheckBox(QWidget *owner, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

QLabel *Label(QWidget *owner, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text, owner);
    label->setObjectName(name);
    return label;
}

MoneyEdit *AmountBox(QWidget *owner, const QString &name)
{
    auto *box = new MoneyEdit(owner);
    box->setObjectName(name);
    return box;
}

// Both the main Return key and the keypad Enter count.
bool IsEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Object names, captions, the pay window form and the query service name of one scan page. The row
// order must follow ScanPage's values, because LookOf indexes by them.
struct ScanLook {
    const char *check, *checkCaption, *amount, *input, *personal, *personalCaption, *tradeNo, *info, *query;
    const char *payWindow, *service;
};
const ScanLook kScanLooks[] = {
    {"chkAlipay", "支付宝", "edtEAlipay", "edtAlipayInput", "chkAlipayPersonal", "支付宝个人账户收款", "lblTradeNo",
     "lblInfo", "btnQueryResult", "TfrmF_Alipay", "alipay"},
    {"chkWXPay", "微信", "edtEWXPay", "edtWXPayInput", "chkWeixinPersonal", "微信个人账户收款", "lblTradeNoWX",
     "lblInfoWX", "btnQueryResultWX", "TfrmF_WXPay", "wxpay"},
};

const ScanLook &LookOf(ScanPage page)
{
    return kScanLooks[static_cast<int>(page)];
}

}   // namespace

// The trade number is made and the due handed back to Param before any widget exists, so both are
// in Param however the dialog closes.
TCostCashDialog::TCostCashDialog(const QString &componentName, bool memberTenders, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent),
      model(CheckoutInput::FromParam(), OlderCheckoutOptions::FromAccOpt(), memberTenders)
{
    setWindowTitle(QStringLiteral("结账"));
    TradeNo = NewTradeNo();
    HandBackTradeNo(Param, TradeNo);
    model.ResetKeys(Param);
    HandBackDue(Param, model.Due());

    edtCOSTAMT = AmountBox(this, QStringLiteral("edtCOSTAMT"));
    // The due can be typed over only when the model allows it.
    edtCOSTAMT->setReadOnly(!model.DueEditable());
    edtCOSTAMT->SetValue(model.Due());
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("应付金额："), this));
    header->addWidget(edtCOSTAMT, 1);

    pgcCost = new QTabWidget(this);
    pgcCost->setObjectName(QStringLiteral("pgcCost"));
    pgcCost->addTab(BuildFirstPage(memberTenders), QStringLiteral("常规支付[F1]"));
    pgcCost->addTab(BuildScanPage(ScanPage::Alipay), QStringLiteral("支付宝支付[F2]"));
    pgcCost->addTab(BuildScanPage(ScanPage::Weixin), QStringLiteral("微信支付[F3]"));
    // A scan tab shows only when ObjectExists finds its pay table.
    pgcCost->setTabVisible(PageOf(ScanPage::Alipay), ObjectExists(QStringLiteral("T_L_ALIPAY")));
    pgcCost->setTabVisible(PageOf(ScanPage::Weixin), ObjectExists(QStringLiteral("T_L_WXPAY")));
    auto *group = new QGroupBox(QStringLiteral("支付方式"), this);
    (new QVBoxLayout(group))->addWidget(pgcCost);

    btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    btnOK->setDefault(true);
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    connect(btnOK, &QPushButton::clicked, this, &TCostCashDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(group);
    layout->addWidget(BuildPasswordPanel());
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    ApplyFormLook(this);
    // Runs after both scan pages are built, since it writes each page's trade number label.
    SetTradeNo();
    // Connected after the box was filled with the due, so opening does not run it. A typed due
    // then goes to the model and the change is recomputed.
    connect(edtCOSTAMT, &QLineEdit::textChanged, this, [this] {
        model.SetDue(edtCOSTAMT->Value());
        SetZhaoLing();
    });
    connect(pgcCost, &QTabWidget::currentChanged, this, &TCostCashDialog::pgcCostChange);
    // Runs last, once every tender and scan page exists, because it shows the model over all of
    // them and may tick a tender.
    SetPayWay();
}

// The card, points and coupon tenders are added only when memberTenders is set. Otherwise
// edtECOUPONCODE stays null, which btnOKClick and CouponAccepted test.
QWidget *TCostCashDialog::BuildFirstPage(bool memberTenders)
{
    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    auto *grid = new QGridLayout(tab1);
    edtBANKNO = TextBox(tab1, QStringLiteral("edtBANKNO"), QStringLiteral("请输入银行卡号……"));
    edtEREMARK = TextBox(tab1, QStringLiteral("edtEREMARK"),
                         memberTenders ? QStringLiteral("请输入备注信息") : QStringLiteral("请输入备注……"));
    if (memberTenders) {
        AddTender(grid, PlainTender::Card, QStringLiteral("储值支付"), QStringLiteral("chkCARD"),
                  QStringLiteral("edtECARD"), Label(tab1, QStringLiteral("lblAMT"), model.BalanceLabel()));
    }
    AddTender(grid, PlainTender::Cash, QStringLiteral("现金支付"), QStringLiteral("chkCASH"),
              QStringLiteral("edtECASH"));
    if (memberTenders) {
        // An empty points label falls back to a fixed caption.
        const QString points = model.PointsLabel();
        AddTender(grid, PlainTender::Points, QStringLiteral("积分抵现"), QStringLiteral("chkJF"),
                  QStringLiteral("edtEJF"),
                  Label(tab1, QStringLiteral("lblJF"), points.isEmpty() ? QStringLiteral("（当前会员积分）") : points));
    }
    AddTender(grid, PlainTender::Bank, QStringLiteral("银行卡"), QStringLiteral("chkBANK"), QStringLiteral("edtEBANK"),
              edtBANKNO);
    AddTender(grid, PlainTender::Other, QStringLiteral("其它"), QStringLiteral("chkOTHER"), QStringLiteral("edtEOTHER"),
              edtEREMARK);
    if (memberTenders) {
        edtECOUPONCODE = TextBox(tab1, QStringLiteral("edtECOUPONCODE"), QStringLiteral("请输入电子券号后回车"));
        // The dialog's eventFilter takes Enter here to look up the code.
        edtECOUPONCODE->installEventFilter(this);
        AddTender(grid, PlainTender::Coupon, QStringLiteral("电子券"), QStringLiteral("chkCOUPON"),
                  QStringLiteral("edtECOUPON"), edtECOUPONCODE);
        // The amount comes only from the code's lookup.
        Box(PlainTender::Coupon)->setReadOnly(true);
        // Any edit of the code clears the looked-up amount, so an amount never outlives the code
        // it came from.
        connect(edtECOUPONCODE, &QLineEdit::textChanged, this, [this] {
            model.SetCouponAmount(Currency());
            ShowModel();
        });
    }
    // The change row goes under the last tender added, whichever tenders these were.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("找零："), tab1), row, 0);
    lblZhaoLing = Label(tab1, QStringLiteral("lblZhaoLing"));
    grid->addWidget(lblZhaoLing, row, 1, 1, 2);
    return tab1;
}

// A tender the model does not offer gets both controls disabled. The row is appended to tenders,
// which Box and ShowModel search. A click passes its tick to chkCARDClick, and a typed amount goes
// to edtECARDChange.
void TCostCashDialog::AddTender(QGridLayout *grid, PlainTender tender, const QString &caption, const QString &check,
                                const QString &box, QWidget *companion)
{
    QWidget *page = grid->parentWidget();
    const int row = grid->rowCount();
    auto *checkBox = CheckBox(page, check, caption);
    auto *amount = AmountBox(page, box);
    grid->addWidget(checkBox, row, 0);
    grid->addWidget(amount, row, 1);
    if (companion)
        grid->addWidget(companion, row, 2);
    checkBox->setEnabled(model.Offered(tender));
    amount->setEnabled(model.Offered(tender));
    tenders << TenderRow{tender, checkBox, amount};
    connect(checkBox, &QCheckBox::clicked, this, [this, tender](bool ticked) { chkCARDClick(tender, ticked); });
    connect(amount, &QLineEdit::textChanged, this, [this, tender] { edtECARDChange(tender); });
}

// The amount is read-only because the model sets it. The code box stays disabled until the model
// enables it, and the manual query button stays hidden until a pay attempt fails.
QWidget *TCostCashDialog::BuildScanPage(ScanPage page)
{
    const ScanLook &look = LookOf(page);
    auto *tab = new QWidget;
    tab->setObjectName(page == ScanPage::Alipay ? QStringLiteral("tab2") : QStringLiteral("tab3"));
    auto *grid = new QGridLayout(tab);
    ScanControls c{page,
                   CheckBox(tab, QLatin1String(look.check), QString::fromUtf8(look.checkCaption)),
                   CheckBox(tab, QLatin1String(look.personal), QString::fromUtf8(look.personalCaption)),
                   AmountBox(tab, QLatin1String(look.amount)),
                   TextBox(tab, QLatin1String(look.input), QString()),
                   Label(tab, QLatin1String(look.tradeNo)),
                   Label(tab, QLatin1String(look.info)),
                   new QPushButton(QStringLiteral("手动查询支付结果"), tab)};
    c.amount->setReadOnly(true);
    c.input->setEnabled(false);
    c.input->installEventFilter(this);
    c.query->setObjectName(QLatin1String(look.query));
    c.query->setAutoDefault(false);
    c.query->hide();
    c.info->setWordWrap(true);
    grid->addWidget(c.check, 0, 0);
    grid->addWidget(c.amount, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("请在以下框中扫描客户授权码"), tab), 1, 0, 1, 2);
    grid->addWidget(c.input, 2, 0, 1, 2);
    grid->addWidget(c.personal, 3, 0, 1, 2);
    grid->addWidget(c.tradeNo, 4, 0, 1, 2);
    grid->addWidget(c.info, 5, 0, 1, 2);
    grid->addWidget(c.query, 6, 0, 1, 2);
    // Ticking either the page box or the personal account box sends both states to the model.
    for (QCheckBox *box : {c.check, c.personal})
        connect(box, &QCheckBox::clicked, this, [this, page] { chkAlipayPropertiesChange(page); });
    connect(c.query, &QPushButton::clicked, this, [this, page] { btnQueryResultClick(page); });
    scans << c;
    return tab;
}

QGroupBox *TCostCashDialog::BuildPasswordPanel()
{
    pnlPassword = new QGroupBox(QStringLiteral("会员密码验证"), this);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    edtPassword = TextBox(pnlPassword, QStringLiteral("edtPassword"), QString());
    edtPassword->setEchoMode(QLineEdit::Password);
    auto *row = new QHBoxLayout(pnlPassword);
    row->addWidget(new QLabel(QStringLiteral("会员密码："), pnlPassword));
    row->addWidget(edtPassword, 1);
    return pnlPassword;
}

// The tender of AccOpt PayWay is ticked and filled at opening.
void TCostCashDialog::SetPayWay()
{
    ShowModel();
    const std::optional<PlainTender> tender = model.PayWayTender();
    if (!tender)
        return;
    chkCARDClick(*tender, true);
}

// Gives null for a tender whose row was not added.
MoneyEdit *TCostCashDialog::Box(PlainTender tender) const
{
    for (const TenderRow &row : tenders)
        if (row.tender == tender)
            return row.box;
    return nullptr;
}

// While showing is set, the textChanged signals these writes cause are ignored by edtECARDChange.
// A box is rewritten only when its value differs or it is blank, so an amount being typed that
// already equals the model is left as it is.
void TCostCashDialog::ShowModel()
{
    showing = true;
    for (const TenderRow &row : tenders) {
        row.check->setChecked(model.Ticked(row.tender));
        if (row.box->Value() != model.Amount(row.tender) || row.box->IsBlank())
            row.box->SetValue(model.Amount(row.tender));
    }
    for (const ScanControls &c : scans) {
        c.check->setChecked(model.ScanTicked(c.page));
        c.personal->setChecked(model.Personal(c.page));
        c.amount->SetValue(model.ScanAmount(c.page));
        c.input->setEnabled(model.ScanBoxEnabled(c.page));
    }
    // Tab 0 and the scan tabs are enabled as the model decides.
    for (int page = kFirstPage; page < pgcCost->count(); ++page)
        pgcCost->setTabEnabled(page, model.PageEnabled(page));
    showing = false;
    SetZhaoLing();
    SetPasswordShow();
}

void TCostCashDialog::SetZhaoLing()
{
    // The label shows the model's text of the change; the tooltip shows its plain amount.
    lblZhaoLing->setText(model.ChangeLabel());
    lblZhaoLing->setToolTip(model.Change().ToText());
}

// Hidden, the panel takes no room.
void TCostCashDialog::SetPasswordShow()
{
    pnlPassword->setVisible(model.PasswordShown());
    // Activating the layout first makes sizeHint reflect the panel's new visibility before the
    // size is fixed.
    layout()->activate();
    setFixedSize(sizeHint());
}

void TCostCashDialog::SetTradeNo()
{
    for (const ScanControls &c : scans)
        c.tradeNo->setText(QStringLiteral("订单号:") + TradeNo);
}

// The coupon's amount box is read-only, so ticking it focuses the code box; any other ticked
// tender focuses its amount box.
void TCostCashDialog::chkCARDClick(PlainTender tender, bool ticked)
{
    model.Tick(tender, ticked);
    ShowModel();
    if (ticked && tender == PlainTender::Coupon)
        edtECOUPONCODE->setFocus();
    else if (ticked)
        Box(tender)->setFocus();
}

// Only the ticks are refreshed, not the amounts, so the box being typed in is not rewritten under
// the cursor.
void TCostCashDialog::edtECARDChange(PlainTender tender)
{
    if (showing)
        return;
    model.Type(tender, Box(tender)->Value());
    showing = true;
    for (const TenderRow &row : tenders)
        row.check->setChecked(model.Ticked(row.tender));
    showing = false;
    SetZhaoLing();
    SetPasswordShow();
}

// Without T_L_COUPON, Enter does nothing. A code that finds no amount shows the lookup's warning
// and leaves the model as it was.
void TCostCashDialog::edtECOUPONCODEKeyDown()
{
    if (!ObjectExists(QStringLiteral("T_L_COUPON")))
        return;
    const CouponLookup found = LookupCoupon(edtECOUPONCODE->text());
    if (!found.amount)
        return ShowWarning(found.warning);
    model.Type(PlainTender::Coupon, *found.amount);
    ShowModel();
}

void TCostCashDialog::chkAlipayPropertiesChange(ScanPage page)
{
    const ScanControls &c = Controls(page);
    model.SetScan(page, c.check->isChecked(), c.personal->isChecked());
    ShowModel();
    // OK stops being the default button while either scan code box is enabled.
    const bool scanning = model.ScanBoxEnabled(ScanPage::Alipay) || model.ScanBoxEnabled(ScanPage::Weixin);
    btnOK->setDefault(!scanning);
    if (c.input->isEnabled())
        c.input->setFocus();
}

// Opening a scan tab ticks that page if it was unticked and passes the change to the model, so
// choosing the tab chooses the payment. Tab 0 matches no scan page.
void TCostCashDialog::pgcCostChange(int index)
{
    for (const ScanControls &c : scans) {
        if (PageOf(c.page) != index)
            continue;
        if (!c.check->isChecked()) {
            c.check->setChecked(true);
            chkAlipayPropertiesChange(c.page);
        }
        if (c.input->isEnabled())
            c.input->setFocus();
    }
}

void TCostCashDialog::keyPressEvent(QKeyEvent *event)
{
    // F1, F2 and F3 give pages 0, 1 and 2; for example, F2 selects the Alipay tab. The key is
    // consumed even when its tab is hidden or disabled.
    const int page = event->key() - Qt::Key_F1;
    if (event->modifiers() == Qt::NoModifier && page >= 0 && page < pgcCost->count()) {
        if (pgcCost->isTabVisible(page) && pgcCost->isTabEnabled(page))
            pgcCost->setCurrentIndex(page);
        return;
    }
    TfrmBaseFormStyle::keyPressEvent(event);
}

// Enter in the scan and coupon boxes is theirs: it never presses OK.
bool TCostCashDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (IsEnter(event)) {
        if (watched == edtECOUPONCODE) {
            edtECOUPONCODEKeyDown();
            return true;
        }
        // Only the scan code boxes are matched; Enter anywhere else goes to the base class.
        for (const ScanControls &c : scans) {
            if (watched == c.input) {
                ScanEnter(c.page);
                return true;
            }
        }
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// One attempt in the pay window under the dialog's trade number; a payment
// of this dialog left in doubt is asked again there first.
void TCostCashDialog::ScanEnter(ScanPage page)
{
    const ScanControls &c = Controls(page);
    const QString code = c.input->text().trimmed();
    // An empty code warns and opens no window.
    if (code.isEmpty())
        return ShowWarning(CheckoutText::ScanNoCode);
    PayWindowRequest payment;
    payment.tradeNo = TradeNo;
    payment.amt = model.ScanAmount(page);
    payment.userKey = code;
    payment.lastTradeNo = TradeNo;
    const PayWindowOutcome outcome = OpenPayWindow(QLatin1String(LookOf(page).payWindow), payment);
    // The window hands back the number it used: a refused number is never paid again.
    if (!outcome.tradeNo.isEmpty() && outcome.tradeNo != TradeNo) {
        TradeNo = outcome.tradeNo;
        SetTradeNo();
    }
    if (outcome.done)
        return Accept(page);
    // On failure the window's LastErrMsg is shown, and the manual query button appears for a
    // payment left in doubt.
    c.info->setText(OlderCheckoutText::PayFailed + LastErrMsg);
    c.query->show();
}

// Asks the page's service about the current trade number and scan amount. A confirmed payment is
// accepted as a successful scan would be. Only the Alipay page puts QueryFailed before the error.
void TCostCashDialog::btnQueryResultClick(ScanPage page)
{
    const ScanControls &c = Controls(page);
    if (OpenPayQuery({QLatin1String(LookOf(page).service), TradeNo, model.ScanAmount(page)}))
        return Accept(page);
    c.info->setText(page == ScanPage::Alipay ? OlderCheckoutText::QueryFailed + LastErrMsg : LastErrMsg);
}

// Writes the scan result under the trade number actually paid, then closes with mrOk.
void TCostCashDialog::Accept(ScanPage page)
{
    model.WriteScanResult(Param, page, TradeNo);
    SetModalResult(mrOk);
}

void TCostCashDialog::btnOKClick()
{
    // On a scan tab whose code box is enabled, OK means scanning, not settling.
    for (const ScanControls &c : scans)
        if (pgcCost->currentIndex() == PageOf(c.page) && c.input->isEnabled())
            return ScanEnter(c.page);
    // Checks run in order: payment, coupon, then password, stopping at the first refusal.
    // Confirmation is asked only after all three pass.
    if (Refused() || !CouponAccepted() || !PasswordAccepted())
        return;
    if (!AskOkCancel(OlderCheckoutText::Confirm, QStringLiteral("提示"), BoxIcon::Question))
        return;
    // Without member tenders there is no code box, and an empty coupon code is written.
    model.WriteResult(Param, edtBANKNO->text(), edtEREMARK->text(),
                      edtECOUPONCODE ? edtECOUPONCODE->text() : QString());
    SetModalResult(mrOk);
}

bool TCostCashDialog::Refused()
{
    const std::optional<OlderCheckout::Refusal> refusal = model.CheckPayment();
    if (!refusal)
        return false;
    ShowWarning(refusal->text);
    // A refusal may name the tender box to focus.
    if (refusal->focus)
        Box(*refusal->focus)->setFocus();
    return true;
}

bool TCostCashDialog::CouponAccepted()
{
    // With no code box, a blank code or no FUN_CHECKCOUPON, the coupon does not block OK.
    if (!edtECOUPONCODE || edtECOUPONCODE->text().trimmed().isEmpty()
        || !ObjectExists(QStringLiteral("FUN_CHECKCOUPON")))
        return true;
    const CouponVerdict verdict = CheckCoupon(edtECOUPONCODE->text(), model.ClientId(), model.Due());
    if (verdict.failed)
        ShowError(verdict.text);
    else if (!verdict.text.isEmpty())
        ShowWarning(verdict.text);
    // A verdict that is not failed but carries text is shown as a warning and still blocks OK.
    return !verdict.failed && verdict.text.isEmpty();
}

// The typed password is checked by the database against the member's, never compared here.
bool TCostCashDialog::PasswordAccepted()
{
    // The password is checked only when the model shows the panel.
    if (!model.PasswordShown())
        return true;
    const PasswordVerdict verdict = MemberPasswordVerdict(model.ClientId(), edtPassword->text());
    if (verdict.matched)
        return true;
    ShowWarning(verdict.Text(OlderCheckoutText::WrongPassword));
    edtPassword->setFocus();
    return false;
}
