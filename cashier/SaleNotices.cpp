/*
 * Builds the notices that follow a saved bill. A factory installed by a test, kept in a
 * function-local static, takes precedence; otherwise ReceiptNotices wraps a ReceiptPrinter made
 * from the form. Its receipt, SMS and cloud notice all use that printer's View().
 */
#include "cashier/SaleNotices.h"

#include "core/data/DBPkg.h"
#include "core/data/WebUtils.h"
#include "platform/base/SqlLiteral.h"
#include "report/NotifySms.h"
#include "report/ReceiptPrint.h"

namespace {

class ReceiptNotices : public SaleNotices {
public:
    explicit ReceiptNotices(QObject &form) : printer_(form, QString()) { }
    ReportOutcome PrintReceipt(const QString &billId) override { return printer_.PrintAfterSave(billId); }
    void SendSms(const QString &billId) override { SendNotifySms(billId, printer_.View()); }
    void PushCloudNotice(const QString &type, const QString &billId) override
    {
        PushWeChatMessage(type, CloudNoticeSql(printer_.View(), billId));
    }

private:
    ReceiptPrinter printer_;
};

// A function-local static, so the factory exists on first use and every later MakeSaleNotices sees
// the last one installed.
SaleNoticesFactory &InstalledFactory()
{
    static SaleNoticesFactory factory;
    return factory;
}

}   // namespace

std::unique_ptr<SaleNotices> MakeSaleNotices(QObject &form)
{
    // An empty std::function tests false, so installing an empty factory falls through to the real
    // notices.
    if (InstalledFactory())
        return InstalledFactory()(form);
    return std::make_unique<ReceiptNotices>(form);
}

void InstallSaleNoticesFactory(SaleNoticesFactory factory)
{
    InstalledFactory() = std::move(factory);
}

// The view name goes between brackets as given, while the bill ID is quoted; a bill whose member
// has a blank OPENID yields no row.
QString CloudNoticeSql(const QString &view, const QString &billId)
{
    return QStringLiteral("select * from [") + view + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID=")
           + QuotedStr(billId);
}
