#pragma once
#include "screens/forms/BaseReport.h"
#include "services/PaymentReports.h"

// The report of one service's payments whose cancel button refunds the
// chosen payment through the service's pay window and then cancels the bill
// it paid for. A payment refunded whose bill could not be cancelled shows
// so; the button then cancels the bill alone.
class TPaymentReport : public TfrmBaseReport {
    Q_OBJECT
public:
    TPaymentReport(const PaymentReport &report, QWidget *parent = nullptr);

protected:
    void btnDeleteClick() override;

private:
    bool Query(const QString &sql, bool &found);
    bool CancelWouldGoAhead(const QString &rowId);
    bool Refund();
    void CancelKeptBill(const QString &rowId);
    void CancelBill(const QString &rowId, const QString &remark);

    const PaymentReport &report_;
};
