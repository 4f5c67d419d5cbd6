/*
 * Asks for the name of a search to save. The OK button and Return in the field both run the same
 * check. A name that is blank after trimming is refused with a warning and focus goes back to the
 * field. Otherwise the name goes into Param through SaveFilterAnswer and the dialog closes with
 * mrOk. Cancel rejects without writing Param.
 */
#include "members/forms/F_SaveFilter.h"

#include "core/data/Globals.h"
#include "members/SuperFindHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SaveFilter);

TfrmF_SaveFilter::TfrmF_SaveFilter(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SaveFilter"), parent)
{
    setWindowTitle(QStringLiteral("保存搜索器"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入搜索器名称："), this));
    layout->addWidget(edtName);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SaveFilter::btnOKClick);
    connect(edtName, &QLineEdit::returnPressed, this, &TfrmF_SaveFilter::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_SaveFilter::reject);
    ApplyFormLook(this);
    SetDialogBorder(this);
    edtName->setFocus();
}

void TfrmF_SaveFilter::btnOKClick()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入搜索器名称！"), QStringLiteral("提示"));
        edtName->setFocus();
        return;
    }
    // The untrimmed text is stored: trimming only decided emptiness, so a name typed with outer
    // spaces keeps them.
    SaveFilterAnswer{edtName->text()}.ToParam(Param);
    SetModalResult(mrOk);
}
