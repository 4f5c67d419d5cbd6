/*
 * Shows a dialog that asks how many parts a cell is split into, using a spin box; Count returns
 * the spin box's value at the time it is called.
 */
#include "report/forms/HorizontalSplit.h"

#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(THorizontalSplitFrm);

THorizontalSplitFrm::THorizontalSplitFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("横向拆分单元格"));
    // The range is 2 to 50, with 2 preselected, so there is always at least one real split.
    spnVSplitCount = NamedSpin(this, QStringLiteral("spnVSplitCount"), 2, 50, 2);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("拆分数"), this));
    row->addWidget(spnVSplitCount);
    row->addWidget(new QLabel(QStringLiteral("个"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(this));
}

int THorizontalSplitFrm::Count() const
{
    return spnVSplitCount->value();
}
