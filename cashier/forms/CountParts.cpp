/*
 * Holds the helpers the count forms share: small widget makers, list filling, the end-date boxes,
 * the checkout call, the pending save and the top-up road. A top-up goes through
 * CountTopUpRoad::Ok, which checks the refusal, the member card and the checkout, then keeps the
 * call in PendingCountSave before sending it. While a send keeps failing the call stays kept and
 * OK only resends it. Once a send succeeds, Save disables OK, prints the receipt, sends the
 * notices and closes the form with mrOk.
 */
#include "cashier/forms/CountParts.h"

#include "cashier/CheckoutHandover.h"
#include "cashier/CountOperations.h"
#include "cashier/forms/CountMemberFrame.h"
#include "core/shell/Forms.h"

#include "cashier/CardCheck.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/data/WebUtils.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/MessageBoxes.h"
#include "report/NotifySms.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/NumericEdit.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>

namespace {

// The date box's lowest date stands for "no date" and shows nothing.
const QDate kNoDate(1900, 1, 1);

}   // namespace

void RefuseNegativeAmounts(MoneyEdit *box)
{
    box->SetRule(NumberRule::Money(false));
}

QLabel *Caption(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void FillCountList(QComboBox *list, const QString &sql, bool withCode)
{
    // Clearing first means a failed query leaves the list empty with no current item, so ChosenKey
    // then returns an empty key.
    list->clear();
    DBPkg rows;
    rows.SetConn(MainConn);
    QString error;
    if (!rows.DBSQL(sql, error))
        return;
    DataSet *data = rows.GetDS();
    // Each row's ID goes in as the item data that ChosenKey reads back; the text comes from
    // CountItemText.
    for (data->First(); !data->Eof(); data->Next())
        list->addItem(CountItemText(withCode ? data->FieldByName(QStringLiteral("CODE")).AsString() : QString(),
                                    data->FieldByName(QStringLiteral("NAME")).AsString()),
                      data->FieldByName(QStringLiteral("ID")).AsString());
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

QString ChosenKey(const QComboBox *list)
{
    // Index -1 means nothing is chosen, so no item data is read.
    return list->currentIndex() < 0 ? QString() : list->currentData().toString();
}

QDate EndDateBoxes::EndDate() const
{
    // The lowest date gives an invalid QDate, meaning no end date; any other date is returned as
    // shown.
    return date->date() == kNoDate ? QDate() : date->date();
}

EndDateBoxes MakeEndDateBoxes(QWidget *parent, const QDate &today)
{
    EndDateBoxes boxes{new QComboBox(parent), new WholeSpinBox(parent), new QDateEdit(parent)};
    boxes.unit->setObjectName(QStringLiteral("cbxENDTYPE"));
    boxes.unit->addItems(EndDateUnits());
    boxes.number->setObjectName(QStringLiteral("edtDATEQTY"));
    boxes.number->setRange(0, 9999);
    boxes.date->setObjectName(QStringLiteral("edtCHAREENDDATE"));
    boxes.date->setCalendarPopup(true);
    boxes.date->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    // A QDateEdit shows its special value text only at its minimum, so kNoDate must be the minimum
    // for the blank to appear.
    boxes.date->setMinimumDate(kNoDate);
    boxes.date->setSpecialValueText(QStringLiteral(" "));
    boxes.date->setDate(kNoDate);
    // The lambda copies the box pointers and today's date, so it still works after this function
    // returns; an invalid end from CountEndDate resets the box to the blank date. Any change of
    // unit or number overwrites a date typed by hand.
    const auto change = [boxes, today] {
        const QDate end = CountEndDate(boxes.unit->currentText(), boxes.number->value(), today);
        boxes.date->setDate(end.isValid() ? end : kNoDate);
    };
    // The parent is the connection context, so both connections end when the parent is destroyed.
    QObject::connect(boxes.unit, &QComboBox::currentIndexChanged, parent, change);
    QObject::connect(boxes.number, &QSpinBox::valueChanged, parent, change);
    return boxes;
}

bool RunCountCheckout(const CountMemberFrame &member, const QString &caption, Currency due)
{
    // The lambda holds a reference to member, so the frame must outlive the checkout call.
    const auto value = [&member](const QString &column) { return member.Value(column); };
    return OpenCheckout(CheckoutRequest::OfMember(value, caption, QStringLiteral("JCCZ"), due)).has_value();
}

void PendingCountSave::Start(const QString &id, const QString &sql)
{
    id_ = id;
    sql_ = sql;
}

bool PendingCountSave::Send(QString &errorText)
{
    // On failure the call text is kept, so Pending stays true and the same call can be sent again;
    // it is cleared only after success.
    if (!WorkDB->doSQL(sql_, errorText))
        return false;
    sql_.clear();
    return true;
}

bool PendingCountSave::MayClose(const QString &caption) const
{
    if (!Pending())
        return true;
    // Only a pending call asks; answering OK writes the caption and record ID to the error log
    // before allowing the close.
    if (!AskOkCancel(QStringLiteral("已收款的业务尚未保存，确定要关闭吗？")))
        return false;
    LogError(QStringLiteral("[") + caption + QStringLiteral("]已收款未保存即关闭，单号：") + id_);
    return true;
}

void SendCountReceipt(const QString &id, const QString &weChatType, ReceiptPrinter &printer)
{
    // The receipt is printed first and its outcome shown, then the SMS and the WeChat push, both
    // driven by the printer's view; the push selects the record by ID only where OPENID is not
    // empty.
    ShowReportOutcome(printer.PrintAfterSave(id));
    SendNotifySms(id, printer.View());
    PushWeChatMessage(weChatType, QStringLiteral("select * from [") + printer.View()
                                      + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID=") + QuotedStr(id));
}

QPushButton *LayOutCountForm(TfrmBaseFormStyle *form, CountMemberFrame *member, QWidget *group)
{
    auto *ok = DialogButton(form, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    auto *cancel = DialogButton(form, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(member);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Only cancel is wired here; OK is returned unconnected for the caller to wire.
    QObject::connect(cancel, &QPushButton::clicked, form, &TfrmBaseFormStyle::reject);
    return ok;
}

bool ShowCountRefusal(QWidget *form, const std::optional<CountRefusal> &refusal)
{
    if (!refusal)
        return false;
    ShowWarning(refusal->text);
    // Focus moves to the child whose object name the refusal gives; an unknown name only shows the
    // warning.
    if (auto *box = form->findChild<QWidget *>(refusal->focus))
        box->setFocus();
    return true;
}

CountTopUpRoad::CountTopUpRoad(TfrmBaseFormStyle &form, CountMemberFrame &member, QPushButton &ok, Texts texts)
    : form_(form), member_(member), ok_(ok), texts_(std::move(texts)),
      printer_(std::make_unique<ReceiptPrinter>(form, QString()))
{
}

CountTopUpRoad::~CountTopUpRoad() = default;

void CountTopUpRoad::Ok(const std::optional<CountRefusal> &refusal, Currency due,
                        const std::function<QString(const QString &id)> &callSql, QWidget *inputs)
{
    // A kept call means the checkout was already accepted, so OK skips the refusal, the card check
    // and the checkout and only resends.
    if (pending_.Pending()) {
        Save();
        return;
    }
    if (ShowCountRefusal(&form_, refusal))
        return;
    QString message;
    // The card is checked after the refusal and before the checkout, so a refused card never
    // reaches payment.
    if (!CheckCardId(member_.MemberId(), message)) {
        ShowWarning(message);
        return;
    }
    if (!RunCountCheckout(member_, form_.windowTitle(), due))
        return;
    // Each accepted checkout gets a new record ID, and callSql builds the call from it and the
    // checkout's result; the inputs and the member box are then disabled so what is shown stays
    // the kept call.
    const QString id = NewRecordId();
    pending_.Start(id, callSql(id));
    inputs->setEnabled(false);
    member_.setEnabled(false);
    Save();
}

void CountTopUpRoad::Save()
{
    QString error;
    // On failure the error is shown and the call stays kept with OK enabled for a retry.
    if (!pending_.Send(error)) {
        ShowError(ServerProtocol::FailureText(texts_.failure, error));
        return;
    }
    ShowInfo(texts_.success);
    // OK is disabled after success because nothing is pending any more, and another click would
    // run the whole road again.
    ok_.setEnabled(false);
    SendCountReceipt(pending_.Id(), texts_.weChatType, *printer_);
    form_.SetModalResult(mrOk);
}

bool CountTopUpRoad::MayClose() const
{
    // The window title is the caption written to the log line.
    return pending_.MayClose(form_.windowTitle());
}
