/*
 * Edits page margins, the maximum number of data lines, the number of tables per page and the
 * insert-blank-rows flag. SetValues copies a PageFace into the widgets, and Values builds a new
 * PageFace from them. Spin boxes clamp their values, so out-of-range input is limited to the
 * allowed ranges.
 */
#include "report/forms/PageFace.h"

#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TPageFaceFrm);

TPageFaceFrm::TPageFaceFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("页面设置"));
    auto *form = new QFormLayout;
    const auto margin = [this, form](const char *name, const QString &label) {
        // Each margin spin box runs from 1 to 100 mm and starts at 20 before SetValues runs.
        QSpinBox *spin = NamedSpin(this, QString::fromLatin1(name), 1, 100, 20);
        auto *row = new QHBoxLayout;
        row->addWidget(spin);
        row->addWidget(new QLabel(QStringLiteral("毫米"), this));
        form->addRow(label, row);
        return spin;
    };
    LeftEdit = margin("LeftEdit", QStringLiteral("左边距"));
    TopEdit = margin("TopEdit", QStringLiteral("上边距"));
    RightEdit = margin("RightEdit", QStringLiteral("右边距"));
    BottomEdit = margin("BottomEdit", QStringLiteral("下边距"));
    // 0 would break the layout: at least one line and one table.
    LineCountEdit = NamedSpin(this, QStringLiteral("LineCountEdit"), 1, 999, 1);
    TableCountEdit = NamedSpin(this, QStringLiteral("TableCountEdit"), 1, 999, 1);
    form->addRow(QStringLiteral("最大数据行"), LineCountEdit);
    form->addRow(QStringLiteral("每页表数"), TableCountEdit);
    NewTableBox = NamedCheck(this, QStringLiteral("NewTableBox"), QStringLiteral("数据不够时插入空行"));
    form->addRow(NewTableBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this));
}

// QSpinBox clamps what it is given: a DataLine of 0 shows as 1, and a left margin of 150 shows as
// 100. Values then returns the clamped numbers.
void TPageFaceFrm::SetValues(const PageFace &face)
{
    LeftEdit->setValue(face.Margins.Left);
    TopEdit->setValue(face.Margins.Top);
    RightEdit->setValue(face.Margins.Right);
    BottomEdit->setValue(face.Margins.Bottom);
    NewTableBox->setChecked(face.IsNewTable);
    LineCountEdit->setValue(face.DataLine);
    TableCountEdit->setValue(face.TablePerPage);
}

PageFace TPageFaceFrm::Values() const
{
    // The braces follow PageFace's member order: margins first, then IsNewTable, DataLine and
    // TablePerPage.
    return {{LeftEdit->value(), TopEdit->value(), RightEdit->value(), BottomEdit->value()},
            NewTableBox->isChecked(),
            LineCountEdit->value(),
            TableCountEdit->value()};
}
