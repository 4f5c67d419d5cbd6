/*
 * Lets the user pick a skin from SkinNames(). Changing the combo box applies that skin at once as
 * a preview. OK hands the name back through HandBackChosenSkin, writes it to Config.ini under
 * Version/SkinName and ends with mrOk. Cancel only closes the form, and nothing is written.
 */
#include "core/shell/forms/F_SelSkin.h"

#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "core/shell/ShellHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SelSkin);

TfrmF_SelSkin::TfrmF_SelSkin(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SelSkin"), parent)
{
    setWindowTitle(QStringLiteral("皮肤选择"));
    auto *label = new QLabel(QStringLiteral("请选择皮肤："), this);
    cbxSkin = new QComboBox(this);
    cbxSkin->setObjectName(QStringLiteral("cbxSkin"));
    cbxSkin->addItems(SkinNames());
    // No skin stored yet: the look in use is the one shown.
    int current = cbxSkin->findText(AppInfo.GetString(QStringLiteral("SkinName")));
    // findText gives -1 when the stored SkinName is empty or not among SkinNames(). In that case
    // the running style's name is tried, case-insensitively through MatchFixedString. If neither
    // matches, index -1 leaves the box with nothing selected.
    if (current < 0)
        current = cbxSkin->findText(QApplication::style()->name(), Qt::MatchFixedString);
    cbxSkin->setCurrentIndex(current);
    cbxSkin->setPlaceholderText(QStringLiteral("没有可用的皮肤"));
    auto *btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // With no skins the box is empty and shows the placeholder. OK stays disabled so btnOKClick
    // cannot run on an empty list.
    btnOK->setEnabled(cbxSkin->count() > 0);
    auto *btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(cbxSkin);
    layout->addLayout(buttons);

    // This is connected after setCurrentIndex, so choosing the initial entry does not apply a skin
    // again. Only the user's later changes preview one.
    connect(cbxSkin, &QComboBox::currentTextChanged, this, [](const QString &name) { ApplySkin(name); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelSkin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    SetDialogBorder(this);
}

void TfrmF_SelSkin::btnOKClick()
{
    const QString name = cbxSkin->currentText();
    HandBackChosenSkin(name);
    WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Version"), QStringLiteral("SkinName"), name);
    SetModalResult(mrOk);
}
