/*
 * Provides the bases for hand-built editors. TfrmFixedEdit binds its named controls on the first
 * show and then calls FormShow. TfrmLinesEdit adds a lines dataset, pData1, which the derived
 * class creates. It supplies loading by master ID, appending, deleting and stamping lines, and one
 * save of the record, its lines and SaveBatch. Its OK button saves and closes only.
 */
#include "stock/forms/FixedEdit.h"

#include "core/data/ChangeSave.h"
#include "core/data/RecordIds.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FormLook.h"
#include "screens/Binding.h"
#include "stock/CountGoods.h"
#include "stock/forms/EditorParts.h"

#include <QGridLayout>
#include <QToolButton>

void TfrmFixedEdit::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // Binding runs once; a later re-show does not bind the controls again.
    if (shown_)
        return;
    shown_ = true;
    // The order matters: look first, then binding to the record's dataset, then binding by name,
    // and only then FormShow. Loads in FormShow therefore meet controls that are already bound.
    ApplyFormLook(this);
    BindFormControls(this, pData->GetDS());
    BindFieldsByName(this);
    FormShow();
}

QGridLayout *TfrmFixedEdit::CodeAndNameGrid(QWidget *page)
{
    auto *form = new QGridLayout(page);
    form->addWidget(Caption(page, QStringLiteral("编号：")), 0, 0);
    form->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtCODE")), 0, 1);
    form->addWidget(Caption(page, QStringLiteral("名称：")), 0, 2);
    form->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtNAME")), 0, 3);
    return form;
}

TfrmLinesEdit::TfrmLinesEdit(QWidget *parent) : TfrmFixedEdit(parent)
{
    // Saving a new record after this one would leave its lines behind.
    btnOK->setMenu(nullptr);
    // With no menu left, delayed popup leaves the button a plain click.
    btnOK->setPopupMode(QToolButton::DelayedPopup);
}

void TfrmLinesEdit::LoadLines(const QString &table)
{
    // A new record has no stored ID yet, so '-1' is used as the master.
    const QString master = bEdit ? RecordRequest::FromParam(Param).recordId : QStringLiteral("-1");
    pData1->qry->SetModule(table);
    // On failure, the reason stays in LastErrMsg and the client panel is disabled, so nothing can
    // be edited against lines that did not load.
    if (!pData1->DBSQL(QStringLiteral("select * from %1 where MID=").arg(table) + QuotedStr(master), LastErrMsg))
        pnlClient->setEnabled(false);
}

DataSet *TfrmLinesEdit::AppendLine()
{
    DataSet *lines = pData1->GetDS();
    // Each new line gets a fresh ID and the edited record's ID as MID.
    lines->Append();
    SetFieldValue(lines, QStringLiteral("ID"), NewRecordId());
    SetFieldValue(lines, QStringLiteral("MID"), RecordId(pData));
    return lines;
}

void TfrmLinesEdit::DeleteLine()
{
    DataSet *lines = pData1->GetDS();
    // Deleting only happens on an open dataset with a current row.
    if (lines->Active() && !lines->IsEmpty())
        lines->Delete();
}

void TfrmLinesEdit::SetValueSelf()
{
    // Before saving, StampMasterId is given the record's current ID for the lines.
    StampMasterId(*pData1->GetDS(), RecordId(pData));
}

bool TfrmLinesEdit::SaveRecordData(QString &errorText, ErrorKind &kind)
{
    // The lines are saved under ModName + "_DETAIL", in the same call as the record and the
    // derived batch.
    return SaveChangesWithBatch(pData->Conn, {{pData, ModName}, {pData1, ModName + QStringLiteral("_DETAIL")}},
                                SaveBatch(), errorText, &kind);
}

void TfrmLinesEdit::btnOKClick()
{
    SaveAndClose(false);
}
