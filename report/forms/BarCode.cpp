/*
 * Edits the bar-code step in millimetres through a line edit that takes at most six digits.
 * SetStep fills the edit before showing, and Step parses its text afterwards.
 */
#include "report/forms/BarCode.h"

#include "platform/ui/FormRegistry.h"
#include "report/DesignerRules.h"
#include "report/forms/DesignDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TBarCodeFrm);

TBarCodeFrm::TBarCodeFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("条形码设置"));
    edtBarCodeStepHE = new QLineEdit(this);
    edtBarCodeStepHE->setObjectName(QStringLiteral("edtBarCodeStepHE"));
    // The pattern also accepts an empty text, so the user can clear the edit.
    edtBarCodeStepHE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("步长"), this));
    row->addWidget(edtBarCodeStepHE);
    row->addWidget(new QLabel(QStringLiteral("毫米"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("注：步长为条与条之间的距离"), this));
    layout->addLayout(OkCancelRow(this));
}

void TBarCodeFrm::SetStep(int step)
{
    // A step of 0 is shown as 1. Any other value, e.g. 25, is shown unchanged.
    edtBarCodeStepHE->setText(QString::number(step == 0 ? 1 : step));
}

std::optional<int> TBarCodeFrm::Step() const
{
    return BarCodeStepFromText(edtBarCodeStepHE->text());
}
