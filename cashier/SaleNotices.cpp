#include "cashier/SaleNotices.h"

#include "core/data/DBPkg.h"
#include "core/data/Utils.h"
#include "core/data/WebUtils.h"
#include "report/NotifySms.h"
#include "report/QuorvelReportStyle.h"
#include "report/ReceiptPrint.h"

namespace {

class ReceiptNotices : public SaleNotices {
public:
    explicit ReceiptNotices(QObject &form) { SetupPrintSources(form, master_, detail_, printMod_, report_); }
    void PrintReceipt(const QString &billId) override
    {
        PrintAfterSave(billId, printMod_, report_, *master_, *detail_);
    }
    void SendSms(const QString &billId) override { SendNotifySms(billId, printMod_); }
    void PushCloudNotice(const QString &type, const QString &billId) override
    {
        PushWeChatMessage(type, CloudNoticeSql(printMod_, billId));
    }

private:
    TQuorvelReportStyle report_;
    std::unique_ptr<DBPkg> master_;
    std::unique_ptr<DBPkg> detail_;
    QString printMod_;
};

SaleNoticesFactory &InstalledFactory()
{
    static SaleNoticesFactory factory;
    return factory;
}

}   // namespace

std::unique_ptr<SaleNotices> MakeSaleNotices(QObject &form)
{
    if (InstalledFactory())
        return InstalledFactory()(form);
    return std::make_unique<ReceiptNotices>(form);
}

void InstallSaleNoticesFactory(SaleNoticesFactory factory)
{
    InstalledFactory() = std::move(factory);
}

QString CloudNoticeSql(const QString &view, const QString &billId)
{
    return QStringLiteral("select * from [") + view + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID=")
           + QuotedStr(billId);
}
