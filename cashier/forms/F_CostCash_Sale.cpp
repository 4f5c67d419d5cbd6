/*
 * A checkout dialog that splits an amount due over several tenders. A CheckoutModel, built from
 * Param and the account options, holds all tender state; ShowModel copies it into the widgets
 * while the showing flag stops their change handlers from writing it back, and user edits flow the
 * other way into the model. An on-screen keypad sends key presses to whichever filtered box last
 * had the focus. OK, and Enter in a scan box, run the same chain: coupon recheck, the model's
 * payment check, coupon and password checks. Only then is the result written to Param and the
 * dialog closed, a scan tender first taking one attempt in its pay window.
 */
#include "cashier/forms/F_CostCash_Sale.h"

#include "cashier/CheckoutHandover.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/shell/Forms.h"
#include "core/shell/PayWindowHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CostCash_Sale);

namespace {

// Picture-button texts that mark a tender as chosen or not in the model.
const QString kChecked = QStringLiteral("☑");
const QString kUnchecked = QStringLiteral("☐");

// Boxes start disabled; ShowModel enables each one only when its tender is chosen or its scan is
// enabled.
QLineEdit *TextBox(QWidget *owner, const QString &name, const QString &hint = {})
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    KeepPlaceholderWhole(box);
    box->setEnabled(false);
    return box;
}

// The companion of a scanned-code tender: its code box and its extra control.
QWidget *ScanCompanion(QWidget *owner, const QString &textName, const QString &hint, QWidget *extra)
{
    auto *row = new QWidget(owner);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TextBox(row, textName, hint));
    // The extra control may arrive without a parent (the personal checkbox, the help button), so
    // it is reparented to the row and owned with it.
    extra->setParent(row);
    layout->addWidget(extra);
    return row;
}

// Created without a parent; ScanCompanion gives it one.
QCheckBox *NewPersonalBox(const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

// Ties each scan tender to the object names of its code box and personal checkbox, which ScanBox
// and PersonalBox find by name, and to the form name of its pay window.
struct ScanTender {
    Tender tender;
    const char *scanBox;
    const char *personalBox;   // none for mobile pay
    const char *payWindow;
};
// Only the mobile-pay entry has no personal checkbox, so PersonalBox returns null for it.
constexpr ScanTender kScanTenders[] = {
    {Tender::Alipay, "edtAlipayText", "chkPersonalAlipay", "TfrmF_Alipay"},
    {Tender::Weixin, "edtWexinText", "chkPersonalWXpay", "TfrmF_WXPay"},
    {Tender::Pavlen, "edtPavlenText", nullptr, "TfrmF_PavlenPay"},
};

// A linear search; any tender not in the table gets the last entry.
const ScanTender &ScanOf(Tender tender)
{
    for (const ScanTender &scan : kScanTenders)
        if (scan.tender == tender)
            return scan;
    return kScanTenders[2];
}

}   // namespace

// The model is built before any widget so labels, the due and the editable state can be read from
// it during construction.
TfrmF_CostCash_Sale::TfrmF_CostCash_Sale(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_CostCash_Sale"), parent),
      model(CheckoutInput::FromParam(), CheckoutOptions::FromAccOpt())
{
    setWindowTitle(QStringLiteral("结账"));
    SetDialogBorder(this);
    edtCOSTAMT = new MoneyEdit(this);
    edtCOSTAMT->setObjectName(QStringLiteral("edtCOSTAMT"));
    edtCOSTAMT->setReadOnly(!model.DueEditable());
    // Focus into the due box clears the keypad target (see eventFilter).
    edtCOSTAMT->installEventFilter(this);
    lblClient = new QLabel(model.ClientLabel(), this);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("应付金额："), this));
    header->addWidget(edtCOSTAMT);
    header->addWidget(lblClient, 1);

    grpClient = new QGroupBox(this);
    grpClient->setObjectName(QStringLiteral("grpClient"));
    BuildTenders();

    lblZhaoLing = new QLabel(this);
    lblZhaoLing->setObjectName(QStringLiteral("lblZhaoLing"));
    btnOk = DialogButton(this, QStringLiteral("btnOk"), QStringLiteral("结账[&O]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("找零："), this));
    footer->addWidget(lblZhaoLing, 1);
    footer->addLayout(ButtonRow({btnOk, btnCancel}));

    auto *middle = new QHBoxLayout;
    middle->addWidget(grpClient, 1);
    middle->addWidget(BuildKeypad());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(middle);
    layout->addLayout(footer);
    ApplyFormLook(this);

    HandBackDue(Param, model.Due());
    edtCOSTAMT->SetValue(model.Due());
    // Connected after the first SetValue so filling the box does not write back into the model.
    connect(edtCOSTAMT, &QLineEdit::textChanged, this, [this] {
        if (showing)
            return;
        model.SetDue(edtCOSTAMT->Value());
        SetZHaoLing();
    });
    ShowModel();
    // Focus goes to the model's default tender, if it names one.
    if (model.DefaultTender())
        FocusTender(*model.DefaultTender());
}

void TfrmF_CostCash_Sale::AddTender(Tender tender, const QString &caption, const QString &picture, const QString &box,
                                    QWidget *companion)
{
    // The grid was installed on grpClient in BuildTenders, so the cast holds; each new tender
    // takes the next free row.
    auto *grid = static_cast<QGridLayout *>(grpClient->layout());
    const int row = grid->rowCount();
    auto *image = new QToolButton(grpClient);
    image->setObjectName(picture);
    image->setAutoRaise(true);
    image->setFocusPolicy(Qt::NoFocus);
    auto *amount = new MoneyEdit(grpClient);
    amount->setObjectName(box);
    amount->installEventFilter(this);
    grid->addWidget(new QLabel(caption, grpClient), row, 0);
    grid->addWidget(image, row, 1);
    grid->addWidget(amount, row, 2);
    if (companion)
        grid->addWidget(companion, row, 3);
    // Code elsewhere indexes tenders by static_cast<int>(Tender), which holds only while the
    // AddTender calls follow the enum's order.
    tenders << TenderRow{tender, image, amount};
    connect(image, &QToolButton::clicked, this, [this, tender] { imgCARDClick(tender); });
    connect(amount, &QLineEdit::textChanged, this, [this, tender] { edtECARDChange(tender); });
    // Enter in an amount box acts like the keypad's confirm key, pressing OK only when it is
    // enabled.
    connect(amount, &QLineEdit::returnPressed, this, &TfrmF_CostCash_Sale::btnReturnClick);
}

void TfrmF_CostCash_Sale::BuildTenders()
{
    // Constructed with grpClient as parent, the grid installs itself as its layout; AddTender
    // fetches it back.
    new QGridLayout(grpClient);
    lblAMT = new QLabel(model.BalanceLabel(), grpClient);
    lblAMT->setObjectName(QStringLiteral("lblAMT"));
    lblAMT->setVisible(model.BalanceLabelVisible());
    lblJF = new QLabel(QStringLiteral("（会员积分）"), grpClient);
    lblJF->setObjectName(QStringLiteral("lblJF"));
    // The default points caption stays unless the model supplies a non-empty one.
    if (!model.PointsLabel().isEmpty())
        lblJF->setText(model.PointsLabel());
    edtECOUPONCODE = TextBox(grpClient, QStringLiteral("edtECOUPONCODE"), QStringLiteral(" 输入电子券号后回车"));
    edtECOUPONCODE->installEventFilter(this);
    connect(edtECOUPONCODE, &QLineEdit::returnPressed, this, &TfrmF_CostCash_Sale::edtECOUPONCODEKeyDown);
    // Skipped during ShowModel, which sets this text from the model itself.
    connect(edtECOUPONCODE, &QLineEdit::textChanged, this, [this](const QString &code) {
        if (!showing)
            model.SetCouponCode(code);
    });
    edtEREMARK = TextBox(grpClient, QStringLiteral("edtEREMARK"), QStringLiteral("请输入备注信息"));
    edtEREMARK->installEventFilter(this);
    // No showing guard is needed here: ShowModel never sets the remark text.
    connect(edtEREMARK, &QLineEdit::textChanged, this, [this](const QString &text) { model.SetOtherRemark(text); });
    auto *btnPayHelp = new QPushButton(QStringLiteral("?"));
    btnPayHelp->setObjectName(QStringLiteral("btnPayHelp"));
    // Enter in a box must not press it.
    btnPayHelp->setAutoDefault(false);
    connect(btnPayHelp, &QPushButton::clicked, this, [] { ShowInfo(CheckoutText::PayHelp); });

    // This call order fixes each tender's index in tenders.
    AddTender(Tender::Cash, QStringLiteral("现金："), QStringLiteral("imgCASH"), QStringLiteral("edtECASH"));
    AddTender(Tender::Card, QStringLiteral("会员卡："), QStringLiteral("imgCARD"), QStringLiteral("edtECARD"), lblAMT);
    AddTender(Tender::Bank, QStringLiteral("银行卡："), QStringLiteral("imgBANK"), QStringLiteral("edtEBANK"));
    AddTender(Tender::Coupon, QStringLiteral("电子券："), QStringLiteral("imgCOUPON"), QStringLiteral("edtECOUPON"),
              edtECOUPONCODE);
    AddTender(Tender::Points, QStringLiteral("积分抵："), QStringLiteral("imgJF"), QStringLiteral("edtEJF"), lblJF);
    AddTender(Tender::Other, QStringLiteral("其它："), QStringLiteral("imgOTHER"), QStringLiteral("edtEOTHER"),
              edtEREMARK);
    AddTender(Tender::Alipay, QStringLiteral("支付宝："), QStringLiteral("imgAlipay"), QStringLiteral("edtEALIPAY"),
              ScanCompanion(grpClient, QStringLiteral("edtAlipayText"), QStringLiteral(" 扫描支付宝付款码"),
                            NewPersonalBox(QStringLiteral("chkPersonalAlipay"), QStringLiteral("个人支付宝"))));
    AddTender(Tender::Weixin, QStringLiteral("微信："), QStringLiteral("imgWeixin"), QStringLiteral("edtEWEIXIN"),
              ScanCompanion(grpClient, QStringLiteral("edtWexinText"), QStringLiteral(" 扫描微信付款码"),
                            NewPersonalBox(QStringLiteral("chkPersonalWXpay"), QStringLiteral("个人微信"))));
    AddTender(
        Tender::Pavlen, QStringLiteral("移动支付："), QStringLiteral("imgPAVLEN"), QStringLiteral("edtEPAVLENPAY"),
        ScanCompanion(grpClient, QStringLiteral("edtPavlenText"), QStringLiteral(" 扫描移动支付付款码"), btnPayHelp));
    // The coupon amount is never typed; it comes only from a coupon lookup through
    // ApplyCouponFound.
    tenders[static_cast<int>(Tender::Coupon)].box->setReadOnly(true);
    // Each scan box's Enter starts a payment attempt; only Alipay and Weixin get a
    // personal-checkbox handler.
    for (const ScanTender &scan : kScanTenders) {
        connect(ScanBox(scan.tender), &QLineEdit::returnPressed, this,
                [this, tender = scan.tender] { ScanEnter(tender); });
        if (QCheckBox *personal = PersonalBox(scan.tender))
            connect(personal, &QCheckBox::clicked, this,
                    [this, tender = scan.tender](bool checked) { chkPersonalClick(tender, checked); });
    }
}

QWidget *TfrmF_CostCash_Sale::BuildKeypad()
{
    auto *grpKbd = new QGroupBox(this);
    grpKbd->setObjectName(QStringLiteral("grpKbd"));
    auto *grid = new QGridLayout(grpKbd);
    // Keys take no focus and are not auto-default, so a click leaves the focus, and so the keypad
    // target, in the amount box being typed.
    const auto key = [grpKbd](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, grpKbd);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        return button;
    };
    // Fifteen captions laid out three per row by i / 3 and i % 3; for example "100" at i = 14
    // lands at row 4, column 2, leaving rows 5 and 6 for the remaining keys.
    const QStringList digits = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "00", "10", "20", "50", "100"};
    for (int i = 0; i < digits.size(); ++i) {
        auto *button = key(QStringLiteral("btn") + digits[i], digits[i]);
        grid->addWidget(button, i / 3, i % 3);
        // A multi-character caption such as "00" or "100" is sent as one key press per character.
        connect(button, &QPushButton::clicked, this, [this, caption = digits[i]] { SendKeys(caption); });
    }
    auto *btnDian = key(QStringLiteral("btnDian"), QStringLiteral("."));
    auto *btnBack = key(QStringLiteral("btnBack"), QStringLiteral("←"));
    auto *btnClear = key(QStringLiteral("btnClear"), QStringLiteral("清除"));
    auto *btnReturn = key(QStringLiteral("btnReturn"), QStringLiteral("确认"));
    grid->addWidget(btnDian, 5, 0);
    grid->addWidget(btnBack, 5, 1);
    grid->addWidget(btnClear, 5, 2);
    grid->addWidget(btnReturn, 6, 0, 1, 3);
    connect(btnDian, &QPushButton::clicked, this, [this] { SendKeys(QStringLiteral(".")); });
    connect(btnBack, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnBackClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnClearClick);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnReturnClick);
    return grpKbd;
}

void TfrmF_CostCash_Sale::done(int result)
{
    // Runs on every close, OK or cancel, before the base class finishes it.
    ClearCallType(Param);
    TfrmBaseFormStyle::done(result);
}

// The keypad types into the box that last had the focus; entering the
// amount due leaves it without a target.
bool TfrmF_CostCash_Sale::eventFilter(QObject *watched, QEvent *event)
{
    // Only the due box and the boxes that installed this filter are seen; a FocusOut from a box
    // sets it again, so it stays the target.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == edtCOSTAMT) {
            if (event->type() == QEvent::FocusIn)
                Handle.clear();
        } else if (auto *box = qobject_cast<QLineEdit *>(watched)) {
            Handle = box;
        }
    }
    // Events are always passed on; the filter only records the target.
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_CostCash_Sale::ShowModel()
{
    // While true, change handlers ignore the text this method writes into the boxes.
    showing = true;
    for (const TenderRow &row : tenders) {
        const bool chosen = model.Chosen(row.tender);
        row.picture->setText(chosen ? kChecked : kUnchecked);
        row.picture->setEnabled(model.PictureEnabled(row.tender));
        row.box->setEnabled(model.AmountEditable(row.tender));
        // A box already showing the model's amount is left alone unless it is blank, so a blank
        // box is refilled even when its value matches.
        if (row.box->Value() != model.Amount(row.tender) || row.box->IsBlank())
            row.box->SetValue(model.Amount(row.tender));
    }
    const bool coupon = model.Chosen(Tender::Coupon);
    edtECOUPONCODE->setEnabled(coupon);
    edtECOUPONCODE->setText(model.CouponCode());
    edtEREMARK->setEnabled(model.Chosen(Tender::Other));
    for (const ScanTender &scan : kScanTenders) {
        QLineEdit *box = ScanBox(scan.tender);
        // A scan box that becomes disabled loses any code left in it.
        if (!model.ScanEnabled(scan.tender))
            box->clear();
        box->setEnabled(model.ScanEnabled(scan.tender));
        if (QCheckBox *personal = PersonalBox(scan.tender))
            personal->setChecked(model.Personal(scan.tender));
    }
    // btnReturnClick and Enter in an amount box both test this enabled state before pressing OK.
    btnOk->setEnabled(!model.OkLocked());
    showing = false;
    // Run after showing is reset, since it only reads the model.
    SetZHaoLing();
}

void TfrmF_CostCash_Sale::SetZHaoLing()
{
    lblZhaoLing->setText(model.ChangeLabel());
    lblZhaoLing->setToolTip(model.Change().ToText());
}

void TfrmF_CostCash_Sale::FocusTender(Tender tender)
{
    // The coupon focuses its code box, a scan tender its scan box, points nothing at all, and
    // every other tender its selected amount box.
    if (tender == Tender::Coupon)
        return edtECOUPONCODE->setFocus();
    if (model.ScanEnabled(tender))
        return ScanBox(tender)->setFocus();
    if (tender == Tender::Points)
        return;
    MoneyEdit *box = tenders[static_cast<int>(tender)].box;
    box->setFocus();
    box->selectAll();
}

void TfrmF_CostCash_Sale::imgCARDClick(Tender tender)
{
    // Clicks on a picture the model disables are ignored.
    if (!model.PictureEnabled(tender))
        return;
    // The model toggles the tender; focus follows only when the click left it chosen.
    model.Click(tender);
    ShowModel();
    if (model.Chosen(tender))
        FocusTender(tender);
}

void TfrmF_CostCash_Sale::edtECARDChange(Tender tender)
{
    if (showing)
        return;
    MoneyEdit *box = tenders[static_cast<int>(tender)].box;
    // The model may keep an amount other than the one typed; the box is then rewritten under the
    // showing guard so this handler is not re-entered.
    model.SetAmount(tender, box->Value());
    if (model.Amount(tender) != box->Value()) {
        showing = true;
        box->SetValue(model.Amount(tender));
        showing = false;
    }
    SetZHaoLing();
}

void TfrmF_CostCash_Sale::edtECOUPONCODEKeyDown()
{
    const CouponLookup found = LookupCoupon(edtECOUPONCODE->text());
    // With no amount found, only the warning is shown and the model is left unchanged.
    if (!found.amount)
        return ShowWarning(found.warning);
    model.ApplyCouponFound(*found.amount);
    ShowModel();
}

// An amount found for another code, or for none, is looked up again.
bool TfrmF_CostCash_Sale::RecheckCoupon()
{
    // No lookup when the model already holds an amount for the current code.
    if (!model.CouponNeedsLookup())
        return true;
    const CouponLookup found = LookupCoupon(model.CouponCode().trimmed());
    if (!found.amount) {
        ShowWarning(found.warning);
        edtECOUPONCODE->setFocus();
        return false;
    }
    model.ApplyCouponFound(*found.amount);
    ShowModel();
    return true;
}

// Each check shows its own message and stops; Param is written and the dialog closed only when all
// three pass.
void TfrmF_CostCash_Sale::btnOkClick()
{
    if (!RecheckCoupon())
        return;
    if (Refused(model.CheckPayment()))
        return;
    if (!CouponAndPasswordAccepted())
        return;
    model.WriteResult(Param);
    SetModalResult(mrOk);
}

// Returns false when there is no refusal; otherwise warns and moves the focus to the refused
// tender's amount box, if one is named.
bool TfrmF_CostCash_Sale::Refused(const std::optional<CheckoutModel::Refusal> &refusal)
{
    if (!refusal)
        return false;
    ShowWarning(refusal->text);
    if (refusal->focus)
        tenders[static_cast<int>(*refusal->focus)].box->setFocus();
    return true;
}

bool TfrmF_CostCash_Sale::CouponAndPasswordAccepted()
{
    // The code is checked against the member and the due; a failure is shown as an error, any
    // other returned text as a warning, and both stop the checkout.
    const QString code = model.CouponCode().trimmed();
    if (!code.isEmpty()) {
        const CouponVerdict verdict = CheckCoupon(code, model.ClientId(), model.Due());
        if (verdict.failed) {
            ShowError(verdict.text);
            return false;
        }
        if (!verdict.text.isEmpty()) {
            ShowWarning(verdict.text);
            return false;
        }
    }
    // The password form runs only when the model needs it, and its result decides.
    if (!model.NeedsPassword())
        return true;
    ShowFormModal(QStringLiteral("TfrmF_CheckClientPass"));
    return ModalAccepted();
}

QLineEdit *TfrmF_CostCash_Sale::ScanBox(Tender tender) const
{
    // Found by the object name given in BuildTenders through ScanCompanion.
    return grpClient->findChild<QLineEdit *>(QLatin1String(ScanOf(tender).scanBox));
}

QCheckBox *TfrmF_CostCash_Sale::PersonalBox(Tender tender) const
{
    const char *name = ScanOf(tender).personalBox;
    // Null for a tender whose table entry names no checkbox.
    return name ? grpClient->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
}

void TfrmF_CostCash_Sale::chkPersonalClick(Tender tender, bool personal)
{
    model.SetPersonal(tender, personal);
    ShowModel();
    if (model.Chosen(tender))
        FocusTender(tender);
}

// Enter in a scan box: OK's checks, then one attempt in the pay window with
// a new trade number; a paid attempt ends the checkout.
void TfrmF_CostCash_Sale::ScanEnter(Tender tender)
{
    // The same checks as OK, except that the model checks the scanned code instead of the whole
    // payment.
    QLineEdit *scan = ScanBox(tender);
    if (!RecheckCoupon())
        return;
    if (Refused(model.CheckScan(tender, scan->text())))
        return;
    if (!CouponAndPasswordAccepted())
        return;
    // The pay window first settles this checkout's earlier attempt, if it was left in doubt.
    PayWindowRequest payment;
    // The previous number goes with the request, and every attempt gets a fresh one, so two
    // attempts never share a trade number.
    payment.lastTradeNo = TradeNo;
    TradeNo = NewTradeNo();
    payment.tradeNo = TradeNo;
    payment.amt = model.Amount(tender);
    if (tender == Tender::Pavlen)
        payment.title = QStringLiteral("云POS支付");
    payment.userKey = scan->text();
    const PayWindowOutcome outcome = OpenPayWindow(QLatin1String(ScanOf(tender).payWindow), payment);
    // A paid attempt writes the result under the trade number the window returns and closes the
    // dialog at once.
    if (outcome.done) {
        // The window hands back the number it paid under.
        model.WriteResult(Param, outcome.tradeNo);
        SetModalResult(mrOk);
        return;
    }
    // Otherwise the box is emptied and refocused for a new scan, if it is still enabled.
    if (scan->isEnabled()) {
        scan->clear();
        scan->setFocus();
    }
}

QLineEdit *TfrmF_CostCash_Sale::KeypadTarget() const
{
    // No target once the box is gone or disabled, so ShowModel disabling a box also stops keypad
    // input into it.
    return Handle && Handle->isEnabled() ? Handle.data() : nullptr;
}

void TfrmF_CostCash_Sale::SendKeys(const QString &caption)
{
    QLineEdit *target = KeypadTarget();
    if (!target)
        return;
    for (const QChar c : caption) {
        // A dot maps to Key_Period and a digit to Key_0 plus its value, so '7' becomes Key_7; the
        // text argument carries the character the box inserts.
        const int key = c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + c.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
    }
}

void TfrmF_CostCash_Sale::btnBackClick()
{
    QLineEdit *target = KeypadTarget();
    if (!target)
        return;
    // The cursor moves to the end without selecting, so the backspace removes the last character.
    target->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void TfrmF_CostCash_Sale::btnClearClick()
{
    // Clearing emits textChanged, so a tender box's model amount is updated as if typed.
    if (QLineEdit *target = KeypadTarget())
        target->clear();
}

void TfrmF_CostCash_Sale::btnReturnClick()
{
    // Does nothing while the model keeps OK locked.
    if (btnOk->isEnabled())
        btnOkClick();
}
