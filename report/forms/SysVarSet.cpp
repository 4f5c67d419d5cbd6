/*
 * Sets up a variable chooser for a cell, built on TFrmAddParent, with an extra last-page checkbox
 * added to its item group. IsSysProPerAddItem switches between system items and the caller's
 * variables, preselects the item that matches the cell text and sets the checkbox; LastPage reads
 * the checkbox back.
 */
#include "report/forms/SysVarSet.h"

#include "platform/ui/FormRegistry.h"
#include "report/DesignerRules.h"
#include "report/forms/DesignDialogParts.h"

#include <QCheckBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TSysVarSetFrm);

TSysVarSetFrm::TSysVarSetFrm(QWidget *parent) : TFrmAddParent(parent)
{
    setWindowTitle(QStringLiteral("设置单元格系统变量"));
    CBEndPrint = NamedCheck(this, QStringLiteral("CBEndPrint"), QStringLiteral("最后一页打印"));
    ItemGroup()->addWidget(CBEndPrint);
}

void TSysVarSetFrm::IsSysProPerAddItem(bool system, const QStringList &varItems, const QString &cellText, bool lastPage)
{
    IsSysProper = system;
    // Only the non-system case renames the window; the system title comes from the constructor.
    if (!system)
        setWindowTitle(QStringLiteral("设置单元格变量"));
    const QStringList items = system ? SystemItemTexts() : varItems;
    SetItems(items, ItemIndexOfCellText(items, cellText));
    CBEndPrint->setChecked(lastPage);
}

bool TSysVarSetFrm::LastPage() const
{
    return CBEndPrint->isChecked();
}
