/*
 * End-date extension form. A period kind, a count and a chosen date all feed Recompute, which
 * enables only the boxes the kind uses and keeps newEndDate_ and its shown text current. Recompute
 * runs once before Start so the shown date matches the initial choice. The statement writes
 * newEndDate_ for the member's ID; the new record ID is not used.
 */
#include "members/forms/F_ChangeEndDate.h"

#include "platform/base/FormatSettings.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QComboBox>
#include <QFormLayout>

TESSVIK_REGISTER_FORM(TfrmF_ChangeEndDate);

namespace {

// Years, months, weeks or days to extend by, as a count's end date takes them.
constexpr qlonglong kMostEndCount = 9999;

}   // namespace

TfrmF_ChangeEndDate::TfrmF_ChangeEndDate(QWidget *parent)
    : TfrmCardOperation(QStringLiteral("TfrmF_ChangeEndDate"), parent)
{
    MemberPanel();
    QFormLayout *rows = Group(QStringLiteral("grpEndDate"), QStringLiteral("延期设置"));
    cbxENDTYPE = Named<QComboBox>(QStringLiteral("cbxENDTYPE"), this);
    cbxENDTYPE->addItems({QStringLiteral("永久"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
                          QStringLiteral("天"), QStringLiteral("指定时间")});
    edtENDQTY = Named<WholeNumberEdit>(QStringLiteral("edtENDQTY"), this);
    edtENDQTY->SetRange(0, kMostEndCount);
    edtENDDATE1 = new NullableDateEdit(false, this);
    edtENDDATE1->setObjectName(QStringLiteral("edtENDDATE1"));
    edtNewENDDATE = Named<QLineEdit>(QStringLiteral("edtNewENDDATE"), this);
    edtNewENDDATE->setReadOnly(true);
    rows->addRow(QStringLiteral("续卡时间："), cbxENDTYPE);
    rows->addRow(QString(), edtENDQTY);
    rows->addRow(QStringLiteral("指定时间："), edtENDDATE1);
    rows->addRow(QStringLiteral("新到期时间："), edtNewENDDATE);
    // Each of the three inputs recomputes, so the shown date never lags behind what the statement
    // will send.
    connect(cbxENDTYPE, &QComboBox::currentIndexChanged, this, &TfrmF_ChangeEndDate::Recompute);
    connect(edtENDQTY, &QLineEdit::textChanged, this, &TfrmF_ChangeEndDate::Recompute);
    connect(edtENDDATE1, &NullableDateEdit::ValueChanged, this, &TfrmF_ChangeEndDate::Recompute);
    Recompute();
    Start();
}

void TfrmF_ChangeEndDate::Recompute()
{
    const QString kind = cbxENDTYPE->currentText();
    edtENDQTY->setEnabled(EndCountEnabled(kind));
    edtENDDATE1->setEnabled(EndDateEnabled(kind));
    // The date is counted from today's date, not from the member's current end date; the count and
    // chosen date are passed even when their boxes are disabled.
    newEndDate_ = NewEndDate(kind, edtENDQTY->Value(), edtENDDATE1->Value().date(), QDate::currentDate());
    // An invalid date is shown as an empty box.
    edtNewENDDATE->setText(newEndDate_.isValid() ? DateToStr(newEndDate_) : QString());
}

QString TfrmF_ChangeEndDate::Statement(const QString &)
{
    return EndDateSql(MemberText(QStringLiteral("ID")), newEndDate_);
}
