/*
 * Shows a count balance's current end date and writes a new one, or none, to it. The balance ID
 * comes from the Param hand-over at construction; ShowOldDate reads the row once, and OK, after a
 * confirmation, updates that one row and checks it through the same balance query. The end-date
 * boxes are the shared ones, with the date box renamed and no unit chosen at first.
 */
#include "cashier/forms/F_AddJCDate.h"

#include "cashier/AddJCDateHandover.h"
#include "cashier/CountBalances.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RowUpdate.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_AddJCDate);

// SelID is taken from Param in the initializer list, before ShowOldDate uses it at the end of the
// constructor.
TfrmF_AddJCDate::TfrmF_AddJCDate(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_AddJCDate"), parent), SelID(AddJCDateRequest::FromParam(Param).balanceId)
{
    setWindowTitle(QStringLiteral("会员计次余额延期"));
    SetDialogBorder(this);
    edtOLD = Named<QLineEdit>(this, QStringLiteral("edtOLD"));
    edtOLD->setEnabled(false);
    endDate = MakeEndDateBoxes(this, QDate::currentDate());
    endDate.date->setObjectName(QStringLiteral("edtNEW"));
    // The extension starts with no unit: the operator picks one or a date.
    endDate.unit->setCurrentIndex(-1);
    auto *choice = new QHBoxLayout;
    choice->addWidget(endDate.unit, 1);
    choice->addWidget(endDate.number);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("原日期："), edtOLD);
    fields->addRow(QStringLiteral("延："), choice);
    fields->addRow(QStringLiteral("新日期："), endDate.date);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    ApplyFormLook(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_AddJCDate::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ShowOldDate();
}

void TfrmF_AddJCDate::ShowOldDate()
{
    DBPkg balance;
    balance.SetConn(MainConn);
    QString error;
    // A failed read is only logged and an empty result shows nothing; either way the old date
    // stays blank and the form still opens.
    if (!balance.DBSQL(CountBalanceQuery(SelID), error)) {
        LogDataError(QStringLiteral("计次余额读取失败：") + error);
        return;
    }
    DataSet *row = balance.GetDS();
    if (row->IsEmpty())
        return;
    const QDate old = row->FieldByName(QStringLiteral("ENDDATE")).AsDateTime().date();
    // The old date uses the new-date box's display format; an invalid date shows as blank.
    edtOLD->setText(old.isValid() ? old.toString(endDate.date->displayFormat()) : QString());
}

void TfrmF_AddJCDate::btnOKClick()
{
    // Nothing is written unless the warning question is confirmed.
    if (!AskOkCancel(CountBalanceText::ExtendQuestion, QStringLiteral("提示"), BoxIcon::Warning))
        return;
    QString error;
    // A blank date box gives an invalid EndDate, which the statement receives as no end date.
    switch (
        UpdateOneRow(*WorkDB, ExtendCountBalanceStatement(SelID, endDate.EndDate()), CountBalanceQuery(SelID), error)) {
    case RowUpdate::Failed:
        LogDataError(QStringLiteral("计次余额延期失败：") + error);
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
        return;
    // NoRow: the ID matched no balance, so nothing changed.
    case RowUpdate::NoRow:
        ShowError(CountBalanceText::NoSuchBalance);
        return;
    case RowUpdate::Saved:
        break;
    }
    // Only a saved row closes the form with mrOk; a failure or a missing row leaves it open.
    ShowInfo(CountBalanceText::Extended);
    SetModalResult(mrOk);
}
