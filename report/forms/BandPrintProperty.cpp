/*
 * Shows two radio choices for how a line's band property applies, plus a fixed-row-height tick,
 * and maps the radios to and from the strings "Var" and "Band". SetValues is called before showing
 * and the two getters after; only OK accepts.
 */
#include "report/forms/BandPrintProperty.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TFrmBandPrintProperty);

TFrmBandPrintProperty::TFrmBandPrintProperty(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("行属性设置"));
    VarRadioButton = new QRadioButton(QStringLiteral("行的属性只对变量有效 "), this);
    VarRadioButton->setObjectName(QStringLiteral("VarRadioButton"));
    BandRadioButton = new QRadioButton(QStringLiteral("行的属性对行及变量均有效"), this);
    BandRadioButton->setObjectName(QStringLiteral("BandRadioButton"));
    CbIsFixRowHeight = NamedCheck(this, QStringLiteral("CbIsFixRowHeight"),
                                  QStringLiteral("行高不根据单元格内容自动调节"));
    QPushButton *ok = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VarRadioButton);
    layout->addWidget(BandRadioButton);
    layout->addWidget(CbIsFixRowHeight);
    layout->addLayout(ButtonRow({ok}));
}

// Any string other than "Var", including an empty one, checks the band radio. The radios share a
// parent, so checking one unchecks the other.
void TFrmBandPrintProperty::SetValues(const QString &bandPrintProperty, bool fixRowHeight)
{
    (bandPrintProperty == QStringLiteral("Var") ? VarRadioButton : BandRadioButton)->setChecked(true);
    CbIsFixRowHeight->setChecked(fixRowHeight);
}

QString TFrmBandPrintProperty::BandPrintProperty() const
{
    // If SetValues was never called, neither radio is checked and this gives "Band", the same
    // answer as for any value other than "Var".
    return VarRadioButton->isChecked() ? QStringLiteral("Var") : QStringLiteral("Band");
}

bool TFrmBandPrintProperty::FixRowHeight() const
{
    return CbIsFixRowHeight->isChecked();
}
