#pragma once
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CountMemberFrame;
struct CountRefusal;
class TfrmBaseFormStyle;
class QPushButton;
class ReceiptPrinter;
class DBPkg;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QWidget;

// What the count forms share besides the member box.

template <typename Box> Box *Named(QWidget *parent, const QString &name)
{
    auto *box = new Box(parent);
    box->setObjectName(name);
    return box;
}
class MoneyEdit;
// An amount box that takes nothing below 0.
void RefuseNegativeAmounts(MoneyEdit *box);
// A right-aligned caption in front of a box.
QLabel *Caption(QWidget *parent, const QString &text);
// Fills a list from a query: item text "[CODE]NAME" (NAME alone without a
// code, or without withCode), key ID, the first item chosen; a failed query
// leaves it empty.
void FillCountList(QComboBox *list, const QString &sql, bool withCode);
// The key of the chosen item; empty without one.
QString ChosenKey(const QComboBox *list);

// The end-date choice: the unit ("永久" first and chosen), the number and
// the date box, which any change of unit or number sets from today; the
// date box stays editable. An empty date box is no end date.
struct EndDateBoxes {
    QComboBox *unit = nullptr;
    QSpinBox *number = nullptr;
    QDateEdit *date = nullptr;
    QDate EndDate() const;
};
EndDateBoxes MakeEndDateBoxes(QWidget *parent, const QDate &today);

// The checkout dialog for a count top-up ("JCCZ") of the member: true when
// it was accepted; its result is then in Param.
bool RunCountCheckout(const CountMemberFrame &member, const QString &caption, Currency due);

// The save of a count form after its checks (and, for a top-up, an accepted
// checkout): the record ID and the call text are kept until the call
// succeeds, so OK after a failure sends the same call again instead of
// taking a second payment; the procedure saves a repeated ID once.
class PendingCountSave {
public:
    bool Pending() const { return !sql_.isEmpty(); }
    QString Id() const { return id_; }
    void Start(const QString &id, const QString &sql);
    // Sends the kept call; on success nothing is pending any more.
    bool Send(QString &errorText);
    // Whether a form holding a paid, unsaved call may close: the operator
    // is asked, and a close is written to the error log.
    bool MayClose(const QString &caption) const;

private:
    QString id_;
    QString sql_;
};

// A count form's receipt and the member's notices once a call has been
// saved; weChatType is PushWeChatMessage's type.
void SendCountReceipt(const QString &id, const QString &weChatType, ReceiptPrinter &printer);

// The form's layout: the member box, the form's own group, then "确定[&O]"
// and "取消[&C]" (which cancels) at the right; gives the OK button.
QPushButton *LayOutCountForm(TfrmBaseFormStyle *form, CountMemberFrame *member, QWidget *group);

// Shows a decision's refusal as a warning and focuses its box; true when
// there was one.
bool ShowCountRefusal(QWidget *form, const std::optional<CountRefusal> &refusal);

// OK of a top-up form and what follows it: the refusal, the member check,
// the checkout, then the call kept with its record ID and sent; while a
// paid call is kept, OK sends only it again, and closing asks first.
class CountTopUpRoad {
public:
    struct Texts {
        QString success;   // "恭喜，计次充值成功！"
        QString failure;   // "计次充值失败，请联系管理员！"
        QString weChatType;
    };
    CountTopUpRoad(TfrmBaseFormStyle &form, CountMemberFrame &member, QPushButton &ok, Texts texts);
    ~CountTopUpRoad();

    // callSql makes the call text for the new record ID from the checkout's
    // result in Param; inputs are frozen while the call is kept.
    void Ok(const std::optional<CountRefusal> &refusal, Currency due,
            const std::function<QString(const QString &id)> &callSql, QWidget *inputs);
    bool MayClose() const;

private:
    void Save();

    TfrmBaseFormStyle &form_;
    CountMemberFrame &member_;
    QPushButton &ok_;
    Texts texts_;
    PendingCountSave pending_;
    std::unique_ptr<ReceiptPrinter> printer_;
};
