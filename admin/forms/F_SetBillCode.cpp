/*
 * Edits the number format of the module chosen in cbx1. ModuleChanged reads that module's row
 * through WorkDB, and ShowFormat copies it into the editors. Every editor change rebuilds the
 * preview label from EnteredFormat and today's date. OK checks the entered format with
 * BillCodeRefusal, then SaveFormat re-reads the row through the form's own pRow and writes it back
 * with MOD as the key.
 */
#include "admin/forms/F_SetBillCode.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/Binding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SetBillCode);

namespace {

// Returns the same widget, so creating, naming and storing a control fit in one expression.
template <typename T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The brace list must follow BillCodeFormat's member order: head, monthly, separator, digits,
// suffix. DAYSEQ counts as monthly when it is nonzero, but SPACEBAR counts as a separator only
// when it is exactly 1. So a row with DAYSEQ 2 reads as monthly, and one with SPACEBAR 2 reads as
// no separator. SaveFormat writes only 1 or 0, so its own rows read back unchanged.
BillCodeFormat FormatOfRow(DataSet *rows)
{
    // With no row for the module, the editors get a value-initialised format.
    if (rows->IsEmpty())
        return {};
    return {rows->FieldByName(QStringLiteral("HEAD")).AsString(),
            rows->FieldByName(QStringLiteral("DAYSEQ")).AsInteger() != 0,
            rows->FieldByName(QStringLiteral("SPACEBAR")).AsInteger() == 1,
            rows->FieldByName(QStringLiteral("SEQNUM")).AsInteger(),
            rows->FieldByName(QStringLiteral("BUTTOM")).AsString()};
}

}   // namespace

TfrmF_SetBillCode::TfrmF_SetBillCode(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SetBillCode"), parent)
{
    setWindowTitle(QStringLiteral("单据/商品编号设置"));
    SetDialogBorder(this);
    // Reads for display go through WorkDB, but saving goes through this DBPkg on MainConn, whose
    // dataset SaveFormat edits and SaveData writes.
    pRow = new DBPkg(this);
    pRow->SetConn(MainConn);
    BuildControls();
    ApplyFormLook(this);
    FillComboKeysAlt(BillModulesSql(AppInfo.GetString(QStringLiteral("DD_MOD"))), QStringLiteral("MOD"),
                     QStringLiteral("LBL"), cbx1);
    // The signal is connected only after the list is filled, so filling the combo loads no row.
    connect(cbx1, &QComboBox::currentIndexChanged, this, &TfrmF_SetBillCode::ModuleChanged);
    if (cbx1->count() > 0)
        cbx1->setCurrentIndex(0);
    // Called directly so the label is filled even when the module list is empty and no row was
    // loaded.
    ShowPreview();
}

void TfrmF_SetBillCode::BuildControls()
{
    cbx1 = Named(new KeyedComboBox(this), "cbx1");
    edtHead = Named(new QLineEdit(this), "edtHead");
    rdb1 = Named(new QRadioButton(QStringLiteral("日流水"), this), "rdb1");
    rdb2 = Named(new QRadioButton(QStringLiteral("月流水"), this), "rdb2");
    // Daily numbering is the default until a row says otherwise.
    rdb1->setChecked(true);
    edt2 = Named(new WholeSpinBox(this), "edt2");
    // The serial number can have from 0 to 8 digits.
    edt2->setRange(0, 8);
    chk1 = Named(new QCheckBox(QStringLiteral("后方加分隔符“-”"), this), "chk1");
    edtButtom = Named(new QLineEdit(this), "edtButtom");
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(rdb1);
    kinds->addWidget(rdb2);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("业务类型："), cbx1);
    form->addRow(QStringLiteral("编号前缀："), edtHead);
    form->addRow(QStringLiteral("日期格式："), kinds);
    form->addRow(QStringLiteral("流水号位数："), edt2);
    form->addRow(QString(), chk1);
    form->addRow(QStringLiteral("编号后缀："), edtButtom);
    auto *preview = Named(new QGroupBox(QStringLiteral("编号预览"), this), "grpPreview");
    lblBillCode = Named(new QLabel(preview), "lblBillCode");
    (new QVBoxLayout(preview))->addWidget(lblBillCode);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(&E)"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetBillCode::btnOKClick);
    // Cancel closes the dialog without saving anything.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));

    connect(edtHead, &QLineEdit::textChanged, this, &TfrmF_SetBillCode::ShowPreview);
    connect(edtButtom, &QLineEdit::textChanged, this, &TfrmF_SetBillCode::ShowPreview);
    // rdb1 and rdb2 are exclusive siblings, so any change between daily and monthly toggles rdb1
    // too. One connection is enough for both.
    connect(rdb1, &QRadioButton::toggled, this, &TfrmF_SetBillCode::ShowPreview);
    connect(chk1, &QCheckBox::toggled, this, &TfrmF_SetBillCode::ShowPreview);
    connect(edt2, &QSpinBox::valueChanged, this, &TfrmF_SetBillCode::ShowPreview);
}

void TfrmF_SetBillCode::ModuleChanged()
{
    QString error;
    // Loads the current module's row; on success the format comes from its first record.
    if (WorkDB->DBSQL(BillCodeRowSql(GetComboKeyUnchecked(cbx1)), error)) {
        ShowFormat(FormatOfRow(WorkDB->GetDS()));
        return;
    }
    LogDataError(QStringLiteral("编号设置读取失败：") + error);
    // If the read fails, the editors show a blank four-digit format instead of keeping the
    // previous module's values.
    BillCodeFormat fallback;
    fallback.digits = 4;
    ShowFormat(fallback);
}

void TfrmF_SetBillCode::ShowFormat(const BillCodeFormat &format)
{
    edtHead->setText(format.head);
    (format.monthly ? rdb2 : rdb1)->setChecked(true);
    chk1->setChecked(format.separator);
    // QSpinBox clamps this to the 0..8 range, so a stored SEQNUM of 10 shows as 8.
    edt2->setValue(format.digits);
    edtButtom->setText(format.suffix);
    // The editors' signals fire only when a value actually changes. This call keeps the preview
    // right when the new module's format equals what was already shown.
    ShowPreview();
}

BillCodeFormat TfrmF_SetBillCode::EnteredFormat() const
{
    // Monthly is read from rdb2, which matches FormatOfRow's DAYSEQ mapping.
    return {edtHead->text(), rdb2->isChecked(), chk1->isChecked(), edt2->value(), edtButtom->text()};
}

void TfrmF_SetBillCode::ShowPreview()
{
    lblBillCode->setText(BillCodePreview(EnteredFormat(), QDate::currentDate()));
}

void TfrmF_SetBillCode::btnOKClick()
{
    // With no module there is no key to save under.
    if (cbx1->count() == 0)
        return;
    const BillCodeFormat format = EnteredFormat();
    const QString refusal = BillCodeRefusal(format);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal, QStringLiteral("提示"));
        (format.head.trimmed().isEmpty() ? static_cast<QWidget *>(edtHead) : edt2)->setFocus();
        return;
    }
    // If saving fails, SaveFormat has already reported it, and the dialog stays open.
    if (SaveFormat(GetComboKeyUnchecked(cbx1), format)) {
        ShowInfo(QStringLiteral("保存成功！"), QStringLiteral("提示"));
        SetModalResult(mrOk);
    }
}

bool TfrmF_SetBillCode::SaveFormat(const QString &module, const BillCodeFormat &format)
{
    QString error;
    // Re-reading through pRow means the row that is edited belongs to the dataset that SaveData
    // writes, not to WorkDB.
    if (!pRow->DBSQL(BillCodeRowSql(module), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("打开表:T_F_BILLCODE失败，原因是："), error),
                  QStringLiteral("错误"));
        return false;
    }
    DataSet *rows = pRow->GetDS();
    // An empty result means the module has no row yet, so one is appended (an insert). Otherwise
    // the existing row is edited in place.
    if (rows->IsEmpty())
        rows->Append();
    else
        rows->Edit();
    const auto set = [rows](const char *field, const QVariant &value) {
        rows->FieldByName(QString::fromLatin1(field)).SetValue(value);
    };
    set("HEAD", format.head);
    set("BUTTOM", format.suffix);
    set("MOD", module);
    set("DAYSEQ", format.monthly ? 1 : 0);
    set("SPACEBAR", format.separator ? 1 : 0);
    set("SEQNUM", format.digits);
    // The row is posted into the dataset before SaveData sends it, with MOD as the key column.
    rows->Post();
    if (pRow->SaveData(QStringLiteral("T_F_BILLCODE"), QStringLiteral("MOD"), error))
        return true;
    LogDataError(QStringLiteral("编号设置保存失败：") + error);
    ShowError(ServerProtocol::FailureText(QStringLiteral("保存失败，请联系管理员！"), error), QStringLiteral("错误"));
    return false;
}
