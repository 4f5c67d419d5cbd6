/*
 * Creates or edits an electronic coupon type. The constructor builds the boxes and reads a type ID
 * from Param: an empty ID means a new type with permanent validity, otherwise LoadType fills the
 * boxes from the stored row. btnOKClick gathers the boxes into CouponTypeValues and runs
 * CheckCouponType. It then checks the name against other types and, when editing, the quantity
 * against coupons already sent, before Store updates or inserts through WorkDB. Closing the form
 * by any path writes an empty request back to Param.
 */
#include "cashier/forms/F_T_L_COUPON_TYPE.h"

#include "cashier/CouponTypeHandover.h"
#include "cashier/CouponTypes.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RowUpdate.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_COUPON_TYPE);

namespace {

// Upper bound of every whole-number box and cap on the minimum-spend amount.
constexpr qlonglong kMostDigits = 99999999;

// Whole-number box limited to the range 0 to kMostDigits.
WholeNumberEdit *NumberBox(QWidget *parent, const char *name)
{
    auto *box = new WholeNumberEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->SetRange(0, kMostDigits);
    return box;
}

NullableDateEdit *DateBox(QWidget *parent, const char *name)
{
    auto *box = new NullableDateEdit(false, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Clamps the money box to 0 through kMostDigits yuan, so a negative entry reads as 0 and anything
// above the cap reads as the cap.
Currency Amount(const MoneyEdit *box)
{
    return qBound(Currency(), box->Value(), Currency::Yuan * kMostDigits);
}

}   // namespace

TfrmF_T_L_COUPON_TYPE::TfrmF_T_L_COUPON_TYPE(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_T_L_COUPON_TYPE"), parent)
{
    setWindowTitle(QStringLiteral("制作电子券"));
    SetDialogBorder(this);
    BuildControls();
    ApplyFormLook(this);
    SelID = CouponTypeRequest::FromParam(Param).typeId;
    if (SelID.isEmpty())
        rdb1->setChecked(true);
    else
        LoadType();
    // Called here as well because toggled fires only on a change of state; it leaves just the
    // chosen validity's boxes enabled.
    ValidityChanged();
}

void TfrmF_T_L_COUPON_TYPE::BuildControls()
{
    edtNAME = new QLineEdit(this);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtAMT = NumberBox(this, "edtAMT");
    edtAMT->SetUnit(WholeUnit::Yuan);
    edtQTY = NumberBox(this, "edtQTY");
    // The quantity box is hidden and starts at 10000000, so a new type gets that quantity unless
    // LoadType sets another.
    edtQTY->SetValue(10000000);
    edtQTY->hide();
    edtDAYGETLIMIT = NumberBox(this, "edtDAYGETLIMIT");
    edtDAYUSELIMIT = NumberBox(this, "edtDAYUSELIMIT");
    edtGETLIMIT = NumberBox(this, "edtGETLIMIT");
    edtAMTLIMIT = new MoneyEdit(this);
    edtAMTLIMIT->setObjectName(QStringLiteral("edtAMTLIMIT"));
    edtAMTLIMIT->SetValue(Currency());
    // The limits start at 0, which their notes label as no limit.
    for (WholeNumberEdit *box : {edtDAYGETLIMIT, edtDAYUSELIMIT, edtGETLIMIT})
        box->SetValue(0);

    auto *fields = new QGridLayout;
    int row = 0;
    // Adds a caption, a box and an optional note as one grid row, then advances to the next row.
    const auto add = [&](const char *caption, QWidget *box, const char *note) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignRight);
        fields->addWidget(box, row, 1);
        if (note)
            fields->addWidget(new QLabel(QString::fromUtf8(note), this), row, 2);
        ++row;
    };
    add("电子券名称：", edtNAME, nullptr);
    add("券金额：", edtAMT, "元");
    add("单人单日限领：", edtDAYGETLIMIT, "张 [0表示不限制]");
    add("单人单日限用：", edtDAYUSELIMIT, "张 [0表示不限制]");
    add("单人限领：", edtGETLIMIT, "张 [0表示不限制]");
    add("最低消费额：", edtAMTLIMIT, "元 [折扣消费金额达到此额度才能使用]");

    auto *validity = new QGroupBox(QStringLiteral("有效期"), this);
    rdb1 = new QRadioButton(QStringLiteral("永久有效"), validity);
    rdb1->setObjectName(QStringLiteral("rdb1"));
    rdb2 = new QRadioButton(validity);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    rdb3 = new QRadioButton(QStringLiteral("从下发之日起"), validity);
    rdb3->setObjectName(QStringLiteral("rdb3"));
    edtBEGINDATE = DateBox(validity, "edtBEGINDATE");
    edtENDDATE = DateBox(validity, "edtENDDATE");
    edtINCDAY = NumberBox(validity, "edtINCDAY");
    auto *validityRows = new QGridLayout(validity);
    validityRows->addWidget(rdb1, 0, 0);
    validityRows->addWidget(rdb2, 1, 0);
    validityRows->addWidget(edtBEGINDATE, 1, 1);
    validityRows->addWidget(new QLabel(QStringLiteral("至"), validity), 1, 2);
    validityRows->addWidget(edtENDDATE, 1, 3);
    validityRows->addWidget(rdb3, 2, 0);
    validityRows->addWidget(edtINCDAY, 2, 1);
    validityRows->addWidget(new QLabel(QStringLiteral("天内有效"), validity), 2, 2, 1, 2);
    // Only the button that turns on triggers ValidityChanged, so one click doesn't run it twice.
    for (QRadioButton *button : {rdb1, rdb2, rdb3})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ValidityChanged();
        });

    mmoMSG = new QPlainTextEdit(CouponTypeText::DefaultMessage, this);
    mmoMSG->setObjectName(QStringLiteral("mmoMSG"));
    mmoMSG->setToolTip(QStringLiteral("内容需包含{券号}，否则内容无法发送"));
    mmoMSG->setMaximumHeight(90);

    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_T_L_COUPON_TYPE::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(validity);
    layout->addWidget(new QLabel(QStringLiteral("发送内容："), this));
    layout->addWidget(mmoMSG);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
}

void TfrmF_T_L_COUPON_TYPE::LoadType()
{
    QString error;
    // An unreadable or missing type falls back to the new-type view with permanent validity, and
    // the boxes keep their defaults.
    if (!WorkDB->DBSQL(CouponTypeQuery(SelID), error) || WorkDB->GetDS()->IsEmpty()) {
        rdb1->setChecked(true);
        return;
    }
    DataSet &rows = *WorkDB->GetDS();
    rows.First();
    edtNAME->setText(rows.FieldByName(QStringLiteral("NAME")).AsString());
    // Numbers are read as floats and truncated to whole values, e.g. 12.9 becomes 12.
    const auto whole = [&rows](const char *column) {
        return qlonglong(rows.FieldByName(QLatin1String(column)).AsFloat());
    };
    edtAMT->SetValue(whole("AMT"));
    edtQTY->SetValue(whole("QTY"));
    edtDAYGETLIMIT->SetValue(whole("DAYGETLIMIT"));
    edtDAYUSELIMIT->SetValue(whole("DAYUSELIMIT"));
    edtGETLIMIT->SetValue(whole("GETLIMIT"));
    edtAMTLIMIT->SetValue(rows.FieldByName(QStringLiteral("AMTLIMIT")).AsCurrency());
    mmoMSG->setPlainText(rows.FieldByName(QStringLiteral("MSG")).AsString());
    // TIMELIMIT 2 means a date range, 3 means days from issue, and any other value means
    // permanent.
    switch (rows.FieldByName(QStringLiteral("TIMELIMIT")).AsInteger()) {
    case 2:
        rdb2->setChecked(true);
        // The boxes are enabled before the dates are set, because ValidityChanged clears the boxes
        // of a validity that is off.
        ValidityChanged();
        edtBEGINDATE->SetValue(rows.FieldByName(QStringLiteral("BEGINDATE")).AsDateTime());
        edtENDDATE->SetValue(rows.FieldByName(QStringLiteral("ENDDATE")).AsDateTime());
        break;
    case 3:
        rdb3->setChecked(true);
        ValidityChanged();
        edtINCDAY->SetValue(whole("INCDAY"));
        break;
    default:
        rdb1->setChecked(true);
    }
}

// Only the boxes of the chosen validity are open; the others are cleared.
void TfrmF_T_L_COUPON_TYPE::ValidityChanged()
{
    const bool range = rdb2->isChecked(), days = rdb3->isChecked();
    for (NullableDateEdit *box : {edtBEGINDATE, edtENDDATE}) {
        if (!range)
            box->Clear();
        box->setEnabled(range);
    }
    if (!days)
        edtINCDAY->clear();
    edtINCDAY->setEnabled(days);
}

CouponTypeValues TfrmF_T_L_COUPON_TYPE::Values() const
{
    CouponTypeValues v;
    v.name = edtNAME->text().trimmed();
    v.amount = edtAMT->Value();
    v.quantity = edtQTY->Value();
    v.dayGetLimit = edtDAYGETLIMIT->Value();
    v.dayUseLimit = edtDAYUSELIMIT->Value();
    v.getLimit = edtGETLIMIT->Value();
    v.amountLimit = Amount(edtAMTLIMIT);
    // None results only when no button is checked.
    v.validity = rdb1->isChecked()   ? CouponValidity::Permanent
                 : rdb2->isChecked() ? CouponValidity::DateRange
                 : rdb3->isChecked() ? CouponValidity::DaysFromIssue
                                     : CouponValidity::None;
    // Disabled boxes are read too; ValidityChanged has already cleared them.
    v.begin = edtBEGINDATE->Value().date();
    v.end = edtENDDATE->Value().date();
    v.days = edtINCDAY->Value();
    v.message = mmoMSG->toPlainText();
    return v;
}

// Always returns true, so checks can end with "&& Refused(...)" or "return Refused(...)"; focus
// moves to the named box only if it exists and is enabled.
bool TfrmF_T_L_COUPON_TYPE::Refused(const QString &text, const QString &focus)
{
    ShowWarning(text, QStringLiteral("提示"));
    if (auto *box = findChild<QWidget *>(focus); box && box->isEnabled())
        box->setFocus();
    return true;
}

// A failed query refuses the save rather than letting a duplicate through.
bool TfrmF_T_L_COUPON_TYPE::NameTaken(const CouponTypeValues &values)
{
    QString error;
    if (!WorkDB->DBSQL(CouponTypeNameQuery(values.name, SelID), error))
        return Refused(MSG_READFAIL, QStringLiteral("edtNAME"));
    // True only when the query, given the name and SelID, returns a row.
    return !WorkDB->GetDS()->IsEmpty() && Refused(CouponTypeText::NameTaken, QStringLiteral("edtNAME"));
}

bool TfrmF_T_L_COUPON_TYPE::BelowSent(const CouponTypeValues &values)
{
    QString error;
    if (!WorkDB->DBSQL(CouponTypeSentQuery(SelID), error))
        return Refused(MSG_READFAIL, QStringLiteral("edtQTY"));
    DataSet *rows = WorkDB->GetDS();
    rows->First();
    // An empty result counts as 0 sent; otherwise the first column of the first row is used.
    const qint64 sent = rows->Eof() ? 0 : rows->Value(0).toLongLong();
    // E.g. with 30 already sent, a quantity of 20 is refused and the message ends with 30.
    return values.quantity < sent
           && Refused(CouponTypeText::BelowSent + QString::number(sent) + QStringLiteral("！"),
                      QStringLiteral("edtQTY"));
}

// An edited type that is not there (deleted meanwhile, or SelID names no
// type) is not saved.
RowUpdate TfrmF_T_L_COUPON_TYPE::Store(const CouponTypeValues &values, QString &error) const
{
    if (!SelID.isEmpty())
        return UpdateOneRow(*WorkDB, CouponTypeUpdateSql(values, SelID), CouponTypeQuery(SelID), error);
    // A new type is inserted with the current operator's ID, and an insert reports only Saved or
    // Failed.
    return WorkDB->doSQL(CouponTypeInsertSql(values, CurrentOperatorId()), error) ? RowUpdate::Saved
                                                                                  : RowUpdate::Failed;
}

void TfrmF_T_L_COUPON_TYPE::btnOKClick()
{
    const CouponTypeValues values = Values();
    if (const auto refusal = CheckCouponType(values)) {
        Refused(refusal->text, refusal->focus);
        return;
    }
    const bool editing = !SelID.isEmpty();
    // The name check runs for new and edited types alike; the sent-count check runs only when
    // editing.
    if (NameTaken(values) || (editing && BelowSent(values)))
        return;
    QString error;
    const RowUpdate saved = Store(values, error);
    if (saved != RowUpdate::Saved) {
        // NoRow, which only the update path returns, gets its own message; any other failure shows
        // the server error text.
        ShowError(saved == RowUpdate::NoRow
                      ? CouponTypeText::Gone
                      : ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    ShowInfo(editing ? CouponTypeText::Changed : CouponTypeText::Created, QStringLiteral("提示"));
    SetModalResult(mrOk);
}

void TfrmF_T_L_COUPON_TYPE::done(int result)
{
    // Clears the request in Param on every close, OK or cancel, so a later opening does not read
    // this type's ID.
    CouponTypeRequest{}.ToParam(Param);
    TfrmBaseFormStyle::done(result);
}
