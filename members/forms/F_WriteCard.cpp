/*
 * Builds a small dialog with a help text, a card number edit and write and read buttons. The
 * buttons pass the number to WriteCardNo and put what ReadCardNo returns into the edit.
 */
#include "members/forms/F_WriteCard.h"

#include "core/data/CardNumber.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_WriteCard);

namespace {

// The edit accepts at most 16 characters, so a longer number cannot be typed or pasted.
constexpr int kCardNoChars = 16;

const QString kHelp = QStringLiteral(
    "    部分IC读卡器是直接读取的，类似ID读卡器/磁条卡读卡器/键盘，只要IC卡靠近就\r能自动读取，部分读卡器需要将IC卡"
    "放置在读卡器上，点击读取按钮后后方能读取，\r以下功能针对此种读卡器读取做相关写卡功能。\rPS：目前系统暂时只支持"
    "“明华URF-R330”这款读卡器。");

}

TfrmF_WriteCard::TfrmF_WriteCard(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_WriteCard"), parent)
{
    setWindowTitle(QStringLiteral("IC写卡程序"));
    SetDialogBorder(this);
    auto *group = new QGroupBox(QStringLiteral("设置说明"), this);
    // The help string breaks its lines with '\r', and these are replaced by '\n' so the label
    // shows them as line breaks.
    auto *help = new QLabel(QString(kHelp).replace(QLatin1Char('\r'), QLatin1Char('\n')), group);
    help->setObjectName(QStringLiteral("lblHelp"));
    (new QVBoxLayout(group))->addWidget(help);
    edtCardNo = new QLineEdit(this);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    edtCardNo->setMaxLength(kCardNoChars);
    auto *btnWrite = DialogButton(this, QStringLiteral("btnWrite"), QStringLiteral("写卡号[&W]"));
    auto *btnRead = DialogButton(this, QStringLiteral("btnRead"), QStringLiteral("读卡号[&R]"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("卡号："), this));
    row->addWidget(edtCardNo);
    row->addWidget(btnWrite);
    row->addWidget(btnRead);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(row);
    connect(btnRead, &QPushButton::clicked, this, &TfrmF_WriteCard::btnReadClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmF_WriteCard::btnWriteClick);
    ApplyFormLook(this);
}

void TfrmF_WriteCard::btnReadClick()
{
    // Whatever ReadCardNo returns replaces the edit's text, even an empty result.
    edtCardNo->setText(ReadCardNo());
}

void TfrmF_WriteCard::btnWriteClick()
{
    // A number of only spaces counts as empty, but the text written is the untrimmed one.
    if (edtCardNo->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入卡号！"));
        edtCardNo->setFocus();
        return;
    }
    // Only the result of WriteCardNo decides which message shows.
    if (WriteCardNo(edtCardNo->text()))
        ShowInfo(QStringLiteral("写卡成功！"));
    else
        ShowError(QStringLiteral("写卡失败！"));
}
