#pragma once
#include "core/shell/PayWindowHandover.h"
#include "platform/ui/BaseForm.h"
#include "services/PayJournal.h"

class QLabel;

// "查询支付结果": what became of one payment (its PayQueryRequest) by the
// journal; a payment left in doubt is asked at its service
// once, and found paid gets its payment row. Closes itself with modal
// result 1 (paid for that amount) or 2 with the reason in LastErrMsg.
class TfrmF_PayQuery : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_PayQuery(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Run();
    void Settle(const PayJournal::Payment &payment);
    void Finish(bool paid, const QString &text);

    PayQueryRequest request_;
    bool shown_ = false;
    QLabel *lblInfo;
};
