#pragma once
#include "members/CardOperations.h"
#include "platform/ui/BaseForm.h"

#include <QLineEdit>

#include <memory>

class DBPkg;
class QFormLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class ReceiptPrinter;

// The frame of the card-operation forms: the member row and its panel
// "会员信息", identification at creation and by "读卡[&C]", the OK steps
// around one statement, the receipt; closing empties the hand-over key and
// gives back the ModalType found at creation.
class TfrmCardOperation : public TfrmBaseFormStyle, protected CardOperationSteps {
    Q_OBJECT
public:
    TfrmCardOperation(const QString &formClass, QWidget *parent);
    ~TfrmCardOperation() override;

    void done(int result) override;

    DBPkg *pClient = nullptr;
    std::unique_ptr<ReceiptPrinter> printer;

protected:
    template <typename Box> Box *Named(const QString &name, QWidget *owner)
    {
        auto *box = new Box(owner);
        box->setObjectName(name);
        return box;
    }
    // A group of labelled rows added to the body.
    QFormLayout *Group(const QString &name, const QString &caption);
    // The rows "当前" what, "调整" change what "（可正可负）", "调后" what
    // and the remark; the boxes are named edtNOW, edtCHANGE and edtLAST with
    // the suffix, and after = current + change whichever of the two is typed
    // (or brought back after a refused entry).
    template <typename Box>
    QLineEdit *AdjustmentRows(QFormLayout *rows, const QString &suffix, const QString &what, const QString &changeWhat,
                              Box *&current, Box *&change, Box *&after)
    {
        current = Named<Box>(QStringLiteral("edtNOW") + suffix, this);
        current->setReadOnly(true);
        change = Named<Box>(QStringLiteral("edtCHANGE") + suffix, this);
        after = Named<Box>(QStringLiteral("edtLAST") + suffix, this);
        AddAdjustmentRows(rows, what, changeWhat, {current, change, after});
        connect(change, &QLineEdit::textEdited, this, [=] { after->SetValue(current->Value() + change->Value()); });
        connect(after, &QLineEdit::textEdited, this, [=] { change->SetValue(after->Value() - current->Value()); });
        return RemarkRow(rows, QStringLiteral("备    注："));
    }
    QLineEdit *RemarkRow(QFormLayout *rows, const QString &label);
    template <typename Box, typename Value>
    static void PresetAdjustment(Box *current, Box *change, Box *after, Value value)
    {
        current->SetValue(value);
        change->SetValue(Value());
        after->SetValue(value);
    }
    // The card check of the adjustments after the member check: its refusal
    // stops, a failed call only shows the read failure.
    QString CardNumberRefusal();
    // The member panel bound to pClient and labelled from the member layout.
    QGroupBox *MemberPanel();
    QVBoxLayout *Body() const { return body_; }
    // After the form's own boxes are built: the buttons, then the member.
    void Start();
    // The member's column; empty without a member.
    QString MemberText(const QString &field) const;
    void LoadMember(const QString &id);
    // The identification dialog; true when it gave a member.
    bool IdentifyMember();
    // The form's own values from the member just loaded.
    virtual void TakePresets() { }
    virtual void ReadCardClick();
    // At creation: the handed-over member, else the identification dialog.
    virtual void FindFirstMember();
    CallHead Head(const QString &newId) const;
    void Refuse(const QString &text, QWidget *focus);
    const CardOperation &Operation() const { return operation_; }
    QPushButton *btnOK = nullptr;
    QPushButton *btnReadCard = nullptr;

    bool HasMember() const override;
    bool InputAccepted() override { return true; }
    QString MemberRefusal() override;
    bool Confirmed(const QString &question) override;
    bool Send(const QString &statement) override;
    QString MemberCode() const override { return MemberText(QStringLiteral("CODE")); }
    void Warn(const QString &text) override;
    void Inform(const QString &text) override;
    void Fail(const QString &text) override;
    void Log(const QString &text) override;
    void Accept() override;
    void AfterSave(const QString &newId) override;

private:
    void AddAdjustmentRows(QFormLayout *rows, const QString &what, const QString &changeWhat,
                           const QList<QLineEdit *> &boxes);
    void OkClick();

    const CardOperation &operation_;
    QString foundModalType_;
    QVBoxLayout *body_ = nullptr;
};
