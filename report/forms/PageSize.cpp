/*
 * Asks for a page width and height in pixels, each from 0 to 2000, and writes them to the report
 * unit's saved page size only when the user presses OK.
 */
#include "report/forms/PageSize.h"

#include "platform/ui/FormRegistry.h"
#include "report/ReportModel.h"
#include "report/forms/DesignDialogParts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(Tpageset);

namespace {

// Puts a pixel-unit label after a field in one row.
QHBoxLayout *WithUnit(QWidget *owner, QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(new QLabel(QStringLiteral("象素"), owner));
    return row;
}

}

Tpageset::Tpageset(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("页面设置"));
    MEPageWidth = NamedSpin(this, QStringLiteral("MEPageWidth"), 0, 2000, 0);
    MEPageHeight = NamedSpin(this, QStringLiteral("MEPageHeight"), 0, 2000, 0);
    auto *group = new QGroupBox(QStringLiteral("纸张设计"), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("页宽"), WithUnit(this, MEPageWidth));
    form->addRow(QStringLiteral("页高"), WithUnit(this, MEPageHeight));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this));
}

void Tpageset::accept()
{
    // The values are stored before the base accept closes the dialog; Cancel goes through reject
    // and leaves the saved size unchanged.
    ReportUnit().SavedPageWidth = MEPageWidth->value();
    ReportUnit().SavedPageHeight = MEPageHeight->value();
    QDialog::accept();
}
