/*
 * Edits a cell's four border lines through the shared border group, with buttons that tick or
 * clear every line at once. SetBorders loads values before showing, and Borders reads them back.
 */
#include "report/forms/BorderLine.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TBorderLineFrm);

TBorderLineFrm::TBorderLineFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("边框线设置"));
    QGroupBox *group = BorderGroup(this, lines_, widths_);
    QPushButton *all = DialogButton(this, QStringLiteral("btnSelectAll"), QStringLiteral("全选"));
    QPushButton *none = DialogButton(this, QStringLiteral("btnClearAll"), QStringLiteral("全清"));
    connect(all, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { TickAll(false); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ButtonRow({all, none}));
    layout->addLayout(OkCancelRow(this));
}

void TBorderLineFrm::TickAll(bool ticked)
{
    // Only the line ticks change; the width spin boxes keep their values.
    for (QCheckBox *line : lines_)
        line->setChecked(ticked);
}

void TBorderLineFrm::SetBorders(const CellBorders &borders)
{
    ShowBorders(borders, lines_, widths_);
}

CellBorders TBorderLineFrm::Borders() const
{
    return ReadBorders(lines_, widths_);
}
