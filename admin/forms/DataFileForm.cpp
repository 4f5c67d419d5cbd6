/*
 * Lays out the shared file dialog at a fixed size: a label, a read-only path box, a wrapped note,
 * and OK and Cancel. The box's trailing folder action calls the subclass's Browse. OK calls
 * btnOKClick, and Cancel sets a cancel result.
 */
#include "admin/forms/DataFileForm.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TfrmDataFileForm::TfrmDataFileForm(const Texts &texts, QWidget *parent) : TfrmBaseFormStyle(texts.name, parent)
{
    setWindowTitle(texts.caption);
    setFixedSize(452, 190);
    SetDialogBorder(this);
    auto *lblFile = new QLabel(texts.label, this);
    lblFile->move(16, 22);
    lblFile->adjustSize();
    // The box starts 4 pixels after the label's own width and stretches to x 436. A longer label
    // therefore narrows the box.
    const int boxLeft = 16 + lblFile->width() + 4;
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // Being read-only, the path can only be set by code, such as the subclass's Browse.
    edtFile->setReadOnly(true);
    edtFile->setGeometry(boxLeft, 20, 436 - boxLeft, 21);
    QAction *browse = edtFile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("actBrowse"));
    connect(browse, &QAction::triggered, this, [this] { Browse(); });
    auto *lblNote = new QLabel(texts.note, this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setGeometry(16, 52, 416, 80);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    btnOK->setGeometry(270, 148, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    btnCancel->setGeometry(357, 148, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
}
