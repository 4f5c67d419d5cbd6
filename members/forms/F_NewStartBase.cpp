/*
 * Edits one opening row of stored value, count-goods times or points. The constructor builds the
 * member picker, a goods picker for counts only, and a value control chosen by kind. It then reads
 * an OpeningRequest from Param and, when the request edits, fills the controls from the
 * handed-over row. OK checks the picks, builds one batch from the controls and runs it through
 * WorkDB. Success closes the dialog with mrOk; a failure shows the server's error and leaves it
 * open.
 */
#include "members/forms/F_NewStartBase.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "members/NewStartHandover.h"
#include "members/forms/F_StartPickBox.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Points falls out of the switch to the final return, so every kind gets a caption without a
// default label.
QString ValueCaption(OpeningKind kind)
{
    switch (kind) {
    case OpeningKind::Amount:
        return QStringLiteral("期初金额：");
    case OpeningKind::Count:
        return QStringLiteral("期初次数：");
    case OpeningKind::Points:
        break;
    }
    return QStringLiteral("期初积分：");
}

}   // namespace

TfrmNewStartBase::TfrmNewStartBase(const QString &componentName, OpeningKind kind, const QString &title,
                                   QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), kind_(kind)
{
    setWindowTitle(title);
    BuildControls();
    SetDialogBorder(this);
    ApplyFormLook(this);
    // BuildControls has to come first, because TakeHandedOverRow writes into controls that are
    // null until they are built.
    const OpeningRequest request = OpeningRequest::FromParam(Param, OpeningTableOf(kind_));
    if (request.edit)
        TakeHandedOverRow(request);
}

void TfrmNewStartBase::BuildControls()
{
    auto *fields = new QFormLayout;
    edtClient = OpeningPickBox(this, QStringLiteral("edtClient"), QStringLiteral("T_L_CLIENT"));
    fields->addRow(QStringLiteral("会员："), edtClient);
    if (kind_ == OpeningKind::Count) {
        edtGoods = OpeningPickBox(this, QStringLiteral("edtGoods"), QStringLiteral("T_L_GOODS_JC"));
        fields->addRow(QStringLiteral("计次商品："), edtGoods);
    }
    QWidget *value = nullptr;
    // Exactly one of edtAMT and edtValue is created and the other stays null; TakeHandedOverRow
    // and SaveBatch choose their branch by which one exists.
    if (kind_ == OpeningKind::Amount) {
        value = edtAMT = new MoneyEdit(this);
    } else {
        // Whole numbers only: a typed fraction cannot arise to be rounded.
        value = edtValue = new WholeSpinBox(this);
        edtValue->setRange(-999999999, 999999999);
    }
    value->setObjectName(QStringLiteral("edtValue"));
    fields->addRow(ValueCaption(kind_), value);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewStartBase::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmNewStartBase::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    resize(340, sizeHint().height());
}

void TfrmNewStartBase::TakeHandedOverRow(const OpeningRequest &request)
{
    edtClient->SetPicked(request.memberId, request.memberName);
    edtClient->setEnabled(false);
    const QString &value = request.value;
    // An amount text that does not parse resets the field to a default Currency instead of leaving
    // it as built. The early return is right because amount openings have no goods.
    if (edtAMT) {
        Currency amount;
        edtAMT->SetValue(Currency::Parse(value, amount) ? amount : Currency());
        return;
    }
    // toInt yields 0 for text that is not a whole number; for example "12.5" shows as 0.
    edtValue->setValue(value.toInt());
    if (edtGoods)
        edtGoods->SetPicked(request.goodsId, request.goodsName);
}

bool TfrmNewStartBase::ChecksPassed()
{
    // Only the picks are checked: a zero or negative value is saved as entered.
    if (edtClient->PickedId().isEmpty()) {
        ShowWarning(QStringLiteral("请选择会员！"));
        edtClient->Text()->setFocus();
        return false;
    }
    if (edtGoods && edtGoods->PickedId().isEmpty()) {
        ShowWarning(QStringLiteral("请选择计次商品！"));
        edtGoods->Text()->setFocus();
        return false;
    }
    return true;
}

QString TfrmNewStartBase::SaveBatch() const
{
    if (edtAMT)
        return AmountOpeningBatch(edtClient->PickedId(), Currency::FromFen(edtAMT->Value().ToFen()));
    // Kinds without a goods picker pass an empty goods id.
    return WholeOpeningBatch(kind_, edtClient->PickedId(), edtGoods ? edtGoods->PickedId() : QString(),
                             edtValue->value());
}

void TfrmNewStartBase::btnOKClick()
{
    if (!ChecksPassed())
        return;
    QString error;
    // The whole batch goes in one doSQL call, so there is a single success or failure to report.
    if (!WorkDB->doSQL(SaveBatch(), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("操作失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"));
    SetModalResult(mrOk);
}
