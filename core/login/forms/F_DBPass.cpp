/*
 * A dialog that asks for the sa password after a failed standalone connect. OK, or Enter in the
 * field, writes the text to Param InputDBPass and sets mrOk. Cancel just closes, so the login form
 * sees a result other than mrOk and stops retrying.
 */
#include "core/login/forms/F_DBPass.h"

#include "core/data/Globals.h"
#include "core/login/DBPassHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_DBPass);

TfrmF_DBPass::TfrmF_DBPass(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_DBPass"), parent)
{
    setWindowTitle(QStringLiteral("请输入数据库账户sa的登录密码"));
    auto *label = new QLabel(QStringLiteral("请输入sa密码："), this);
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    label->setBuddy(edtPass);
    auto *btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Neither button is auto-default, so Enter in the field reaches the returnPressed connection
    // instead of a focused button.
    btnOK->setAutoDefault(false);
    auto *btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *note = new QGroupBox(QStringLiteral("说明"), this);
    auto *noteText = new QLabel(
        QStringLiteral("    单机版用户需要连接数据库，安装好数据后需要输入用户账户sa的密码，sa的密码是"
                       "安装MSDE/SQL SERVER的自行设置的，安装时选择混合模式时输入的密码。"),
        note);
    noteText->setWordWrap(true);
    (new QVBoxLayout(note))->addWidget(noteText);

    auto *passRow = new QHBoxLayout;
    passRow->addWidget(label);
    passRow->addWidget(edtPass);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(passRow);
    layout->addLayout(buttons);
    layout->addWidget(note);
    resize(420, 200);

    connect(edtPass, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_DBPass::btnOKClick);
    // Closing sets no mrOk here, which the login form treats as giving up.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    SetDialogBorder(this);
    edtPass->setFocus();
}

void TfrmF_DBPass::btnOKClick()
{
    // The password is stored before the result is set, so a caller that sees mrOk can read
    // InputDBPass at once.
    DBPassAnswer{edtPass->text()}.ToParam(Param);
    SetModalResult(mrOk);
}
