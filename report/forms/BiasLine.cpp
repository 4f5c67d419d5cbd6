/*
 * Shows the six diagonal ticks from DiagonalGroup with OK/Cancel. Once accepted, Mask folds the
 * ticked boxes into one value through ReadDiagonals.
 */
#include "report/forms/BiasLine.h"

#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QGroupBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TBiasLineFrm);

TBiasLineFrm::TBiasLineFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("斜线设置"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DiagonalGroup(this, ticks_));
    layout->addLayout(OkCancelRow(this));
}

uint32_t TBiasLineFrm::Mask() const
{
    return ReadDiagonals(ticks_);
}
