#pragma once
#include "report/ReportOutcome.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// What follows a saved money operation, after its success box: the receipt,
// the notice SMS and the cloud notice, each by the bill's ID and the form's
// print view. None of them can undo the save. Tests replace them.
class SaleNotices {
public:
    virtual ~SaleNotices() = default;
    // The report's messages for the form to show.
    virtual ReportOutcome PrintReceipt(const QString &billId) = 0;
    virtual void SendSms(const QString &billId) = 0;
    // type: the business code of the cloud notice ("CZCZ", "KSXF").
    virtual void PushCloudNotice(const QString &type, const QString &billId) = 0;
};

// The notices of a form, by its object name's print view (PrintAfterSave,
// SendNotifySms, PushWeChatMessage), unless a test installed others.
std::unique_ptr<SaleNotices> MakeSaleNotices(QObject &form);
using SaleNoticesFactory = std::function<std::unique_ptr<SaleNotices>(QObject &form)>;
// An empty factory brings the real notices back.
void InstallSaleNoticesFactory(SaleNoticesFactory factory);

// The cloud notice's query: the view's row of the bill, only for a member
// bound to WeChat.
QString CloudNoticeSql(const QString &view, const QString &billId);
