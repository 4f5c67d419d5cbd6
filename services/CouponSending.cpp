#include "services/CouponSending.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/SmsGateway.h"
#include "core/data/Utils.h"
#include "platform/dataset/DataSet.h"

namespace {

const QString kCodeMark = QStringLiteral("{券号}");
const QString kValidityMark = QStringLiteral("{有效期}");

}  // namespace

QString CouponSmsText(const QString &typed, const QString &code, const QString &validity)
{
    QString text = typed;
    return text.replace(kCodeMark, code).replace(kValidityMark, validity);
}

QString CouponRowSql(const QString &typeId, const QString &code, const QString &memberId)
{
    if (memberId.isEmpty())
        return QStringLiteral(" INSERT INTO T_L_COUPON(T_L_COUPON_TYPE_ID,CODE,ISSEND) values(") + QuotedStr(typeId)
               + QLatin1Char(',') + QuotedStr(code) + QStringLiteral(",1) ");
    return QStringLiteral(" INSERT INTO T_L_COUPON(T_L_COUPON_TYPE_ID,CODE,ISSEND,T_L_CLIENT_ID) values(")
           + QuotedStr(typeId) + QLatin1Char(',') + QuotedStr(code) + QStringLiteral(",1,") + QuotedStr(memberId)
           + QStringLiteral(") ");
}

QString CouponGrantQuery(const QString &typeId, const QString &memberId)
{
    return QStringLiteral("select dbo.FUN_GETCOUPON(") + QuotedStr(typeId) + QLatin1Char(',') + QuotedStr(memberId)
           + QLatin1Char(')');
}

QString NewCouponCodeQuery()
{
    return QStringLiteral("SELECT DBO.FUN_GETCOUPONCODE()");
}

SmsRunResult RunCouponSend(const CouponRunSteps &steps, const CouponSend &send, const QList<SmsRecipient> &recipients,
                           const std::function<void()> &advanced)
{
    SmsRunResult result;
    for (const SmsRecipient &recipient : recipients) {
        const bool granted = recipient.memberId.isEmpty() || steps.mayReceive(send.typeId, recipient.memberId);
        const std::optional<QString> code = granted ? steps.newCode() : std::nullopt;
        if (code) {
            steps.pause();
            const QString reply = steps.send(recipient.mobile, CouponSmsText(send.typed, *code, send.validity));
            QString batch = SmsLogSql({recipient.name, recipient.mobile, send.typed, reply}, CurrentOperatorId());
            if (IsSmsSent(reply)) {
                ++result.sent;
                batch += CouponRowSql(send.typeId, *code, recipient.memberId);
            } else {
                ++result.failed;
            }
            steps.write(batch);
        }
        if (advanced)
            advanced();
    }
    return result;
}

CouponRunSteps DatabaseCouponSteps(const SmsAccount &account, int pauseMs)
{
    CouponRunSteps steps;
    steps.mayReceive = [](const QString &typeId, const QString &memberId) {
        const auto grant = WorkDBFirstValue(CouponGrantQuery(typeId, memberId));
        return grant && grant->toString().trimmed() == QLatin1String("0");
    };
    steps.newCode = []() -> std::optional<QString> {
        const auto code = WorkDBFirstValue(NewCouponCodeQuery());
        if (!code || code->toString().trimmed().isEmpty())
            return std::nullopt;
        return code->toString().trimmed();
    };
    steps.send = [account](const QString &mobile, const QString &text) {
        return GatewaySender(account, text, QString())({QString(), mobile});
    };
    steps.pause = SmsPacing(pauseMs);
    steps.write = [](const QString &batch) {
        QString error;
        WorkDB->doSQL(batch, error);
    };
    return steps;
}
