/*
 * A dialog that collects the remark for cancelling a bill and hands it back through the shared
 * Param store. The constructor writes a default CancelRemark into Param. Only btnOKClick writes
 * the typed text and then closes with mrOk. The caller reads Param after the dialog ends.
 */
#include "screens/forms/F_CancelBillRemark.h"

#include "core/data/Globals.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "screens/CancelBillRemarkHandover.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_CancelBillRemark);

TfrmF_CancelBillRemark::TfrmF_CancelBillRemark(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_CancelBillRemark"), parent)
{
    CancelRemark().ToParam(Param);
    setWindowTitle(QStringLiteral("撤销单据备注"));
    setFixedSize(436, 111);
    SetDialogBorder(this);
    auto *lbl1 = new QLabel(QStringLiteral("撤销单据备注："), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->move(16, 24);
    lbl1->adjustSize();
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    // The edit starts 4 pixels to the right of the label's measured width, so it follows the
    // length of the label text.
    edtRemark->setGeometry(16 + lbl1->width() + 4, 20, 311, 21);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    btnOK->setGeometry(340, 70, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CancelBillRemark::btnOKClick);
    // Enter in the edit clicks OK, so the text is stored by the same path as the button.
    connect(edtRemark, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    ApplyFormLook(this);
}

void TfrmF_CancelBillRemark::btnOKClick()
{
    // The remark is written to Param before the modal result is set, so the caller finds it as
    // soon as the dialog returns.
    CancelRemark{edtRemark->text()}.ToParam(Param);
    SetModalResult(mrOk);
}
