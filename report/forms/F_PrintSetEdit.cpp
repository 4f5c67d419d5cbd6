/*
 * Edits one print template, either a new one when Param carries an empty ID or an existing one
 * when it carries an ID. The constructor reads the ID from Param, fills the module list, and then
 * loads the row. It loads the row after the module list because LoadRow looks the row's module up
 * in the combo box. OK collects the fields into a PrintSetSave, validates them and saves them, and
 * closes with mrOk only on success. That result is what makes the manager reload its list.
 */
#include "report/forms/F_PrintSetEdit.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "report/PrintSetHandover.h"
#include "report/PrintStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_PrintSetEdit);

TfrmF_PrintSetEdit::TfrmF_PrintSetEdit(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_PrintSetEdit"), parent)
{
    // Param is read once, at construction, so the caller must write the request before the form is
    // created.
    PrintSetID = PrintSetRequest::FromParam(Param).printSetId;
    setWindowTitle(QStringLiteral("打印样式")
                   + (PrintSetID.isEmpty() ? QStringLiteral("-新增") : QStringLiteral("-编辑")));
    cbxMod = new QComboBox(this);
    cbxMod->setObjectName(QStringLiteral("cbxMod"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    chkBDEFAULT = new QCheckBox(QStringLiteral("默认"), this);
    chkBDEFAULT->setObjectName(QStringLiteral("chkBDEFAULT"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("模块："), cbxMod);
    fields->addRow(QStringLiteral("名称："), edtName);
    fields->addRow(QString(), chkBDEFAULT);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [this, buttons](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    QPushButton *btnOK = addButton("btnOK", QStringLiteral("确定[&0]"));
    QPushButton *btnCancel = addButton("btnCancel", QStringLiteral("取消[&C]"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(320, 150);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_PrintSetEdit::btnOKClick);
    // Cancel closes with mrCancel, so the manager skips its reload.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
    SetDialogBorder(this);
    // Modules must be loaded before LoadRow, which searches them by MOD value.
    LoadModules();
    if (!PrintSetID.isEmpty())
        LoadRow();
}

void TfrmF_PrintSetEdit::LoadModules()
{
    QString error;
    // Each item shows the module's NAME and carries its MOD as item data; MOD is the value that is
    // saved.
    if (!WorkDB->DBSQL(PrintModSql(), error))
        return;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        cbxMod->addItem(rows->FieldByName(QStringLiteral("NAME")).AsString(),
                        rows->FieldByName(QStringLiteral("MOD")).AsString());
}

void TfrmF_PrintSetEdit::LoadRow()
{
    // The module is locked for an existing template, so it can only be chosen when creating one.
    cbxMod->setEnabled(false);
    QString error;
    if (!WorkDB->DBSQL(PrintSetRowSql(PrintSetID), error) || WorkDB->GetDS()->IsEmpty())
        return;
    DataSet *row = WorkDB->GetDS();
    row->First();
    edtName->setText(row->FieldByName(QStringLiteral("NAME")).AsString());
    const QString mod = row->FieldByName(QStringLiteral("MOD")).AsString();
    // A row of a module no longer offered (or a system template) keeps its
    // own module, so making it default clears the defaults of that module.
    if (cbxMod->findData(mod) < 0)
        cbxMod->addItem(row->FieldByName(QStringLiteral("CODE")).AsString(), mod);
    cbxMod->setCurrentIndex(cbxMod->findData(mod));
    chkBDEFAULT->setChecked(row->FieldByName(QStringLiteral("BDEFAULT")).AsInteger() == 1);
}

void TfrmF_PrintSetEdit::btnOKClick()
{
    PrintSetSave save;
    save.IsNew = PrintSetID.isEmpty();
    // A new template gets a fresh record ID here. An existing one keeps the ID it came with.
    save.Id = save.IsNew ? NewRecordId() : PrintSetID;
    save.ModText = cbxMod->currentText();
    // With no module selected, the item data is invalid and converts to an empty string, which the
    // validation is left to reject.
    save.ModValue = cbxMod->currentData().toString();
    save.Name = edtName->text();
    save.IsDefault = chkBDEFAULT->isChecked();
    // The name is checked before the module, so with both missing only the name warning appears
    // and the focus goes to the name field.
    switch (CheckPrintSetInput(save)) {
    case PrintSetInput::NoName:
        ShowWarning(QStringLiteral("请选择打印模版名称！"));
        edtName->setFocus();
        return;
    case PrintSetInput::NoModule:
        ShowWarning(QStringLiteral("请选择打印模块！"));
        cbxMod->setFocus();
        return;
    case PrintSetInput::Ok:
        break;
    }
    QString error;
    if (!SavePrintSet(save, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据读取失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(QStringLiteral("保存成功！"));
    // mrOk is set only after a successful save.
    SetModalResult(mrOk);
}
