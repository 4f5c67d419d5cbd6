/*
 * Builds a fixed-size dialog of radio buttons stacked 30 pixels apart, with OK and Cancel below.
 * Subclasses supply the OK action and read the pick through Chosen.
 */
#include "admin/forms/ChoiceForm.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"

#include <QPushButton>
#include <QRadioButton>

TfrmChoiceForm::TfrmChoiceForm(const Texts &texts, QWidget *parent) : TfrmBaseFormStyle(texts.name, parent)
{
    setWindowTitle(texts.caption);
    // The height follows the choice count. Three choices put the buttons at 24+90+8=122, and the
    // form is then 164 high.
    const int buttonsTop = 24 + 30 * int(texts.choices.size()) + 8;
    setFixedSize(400, buttonsTop + 42);
    SetDialogBorder(this);
    for (int i = 0; i < texts.choices.size(); ++i) {
        auto *choice = new QRadioButton(texts.choices[i], this);
        choice->setObjectName(QStringLiteral("rdb%1").arg(i + 1));
        choice->setGeometry(32, 24 + 30 * i, 352, 22);
        // chosen is 1-based. A value of 0, or one outside the range, leaves no button checked.
        choice->setChecked(i + 1 == texts.chosen);
        choices_ << choice;
    }
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), texts.ok);
    btnOK->setGeometry(218, buttonsTop, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), texts.cancel);
    btnCancel->setGeometry(305, buttonsTop, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
}

int TfrmChoiceForm::Chosen() const
{
    for (int i = 0; i < choices_.size(); ++i)
        if (choices_[i]->isChecked())
            return i + 1;
    // Returns 0 when no button is checked.
    return 0;
}
