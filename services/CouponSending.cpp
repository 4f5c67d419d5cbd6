/*
 * Builds the SQL of e-coupon grants and runs a coupon SMS send over a recipient list through
 * replaceable steps. For each recipient, RunCouponSend checks the type's limits, takes a fresh
 * code and reserves it, pauses, and sends the text with the placeholders filled in. It then writes
 * the SMS log row together with either the confirmation or the removal of the reservation, as one
 * batch. DatabaseCouponSteps binds these steps to WorkDB and the SMS gateway.
 */
#include "services/CouponSending.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/SmsGateway.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"

namespace {

const QString kCodeMark = QStringLiteral("{券号}");
const QString kValidityMark = QStringLiteral("{有效期}");

}   // namespace

QString CouponSmsText(const QString &typed, const QString &code, const QString &validity)
{
    QString text = typed;
    // The code is filled in first, so a code mark inside the validity text stays as written.
    return text.replace(kCodeMark, code).replace(kValidityMark, validity);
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

QString ClaimCouponSql(const QString &typeId, const QString &memberId, const QString &code)
{
    return QStringLiteral("exec PRO_CLAIMCOUPON ") + QuotedStr(typeId) + QLatin1Char(',') + QuotedStr(memberId)
           + QLatin1Char(',') + QuotedStr(code);
}

QString ConfirmCouponSql(const QString &code)
{
    // Differs from DropCouponSql only in the final flag; the surrounding spaces let both be
    // appended straight after the log SQL in one batch.
    return QStringLiteral(" exec PRO_SETCOUPONSENT ") + QuotedStr(code) + QStringLiteral(",1 ");
}

QString DropCouponSql(const QString &code)
{
    return QStringLiteral(" exec PRO_SETCOUPONSENT ") + QuotedStr(code) + QStringLiteral(",0 ");
}

namespace {

// The reserved code of a recipient the type may still reach; none skips him.
std::optional<QString> ReservedCode(const CouponRunSteps &steps, const QString &typeId, const SmsRecipient &recipient)
{
    // A typed number has no member ID, so it skips the limit check and needs only a code and its
    // reservation.
    if (!recipient.memberId.isEmpty() && !steps.mayReceive(typeId, recipient.memberId))
        return std::nullopt;
    // A code is returned only after the database accepted its reservation; a failed claim means
    // nothing is sent to this recipient.
    const std::optional<QString> code = steps.newCode();
    if (!code || !steps.claim(typeId, recipient.memberId, *code))
        return std::nullopt;
    return code;
}

}   // namespace

CouponRunResult RunCouponSend(const CouponRunSteps &steps, const CouponSend &send,
                              const QList<SmsRecipient> &recipients, const std::function<void()> &advanced)
{
    CouponRunResult result;
    // Counts consecutive "error" replies; a skipped recipient leaves the count unchanged.
    int errorsInRow = 0;
    for (const SmsRecipient &recipient : recipients) {
        const std::optional<QString> code = ReservedCode(steps, send.typeId, recipient);
        QString reply;
        if (code) {
            // The pause comes only before a real send, so skipped recipients cost no wait.
            steps.pause();
            reply = steps.send(recipient.mobile, CouponSmsText(send.typed, *code, send.validity));
            const bool sent = IsSmsSent(reply);
            sent ? ++result.sent : ++result.failed;
            // The log keeps the typed text with its placeholders, not the text that was sent.
            const QString log = SmsLogSql({recipient.name, recipient.mobile, send.typed, reply}, CurrentOperatorId());
            // When the batch fails, the code goes into unconfirmed, since its reservation was
            // neither confirmed nor dropped through this batch.
            if (!steps.write(log + (sent ? ConfirmCouponSql(*code) : DropCouponSql(*code))))
                result.unconfirmed << *code;
            // Any other reply resets the count, so only "error" replies in a row count toward the
            // stop rule.
            errorsInRow = reply == QLatin1String("error") ? errorsInRow + 1 : 0;
        }
        // Progress is reported for every recipient, skipped ones included, and before the stop
        // check, so the caller's count includes the recipient that stopped the run.
        if (advanced)
            advanced();
        // Only a recipient who was sent to can stop the run; for the others, reply stays empty.
        if (code && StopsSmsRun(reply, errorsInRow)) {
            result.stopReply = reply;
            break;
        }
    }
    return result;
}

CouponRunSteps DatabaseCouponSteps(const SmsAccount &account, int pauseMs)
{
    CouponRunSteps steps;
    steps.mayReceive = [](const QString &typeId, const QString &memberId) {
        const auto grant = WorkDBFirstValue(CouponGrantQuery(typeId, memberId));
        // Only a grant result that is exactly "0" after trimming lets the member receive; a failed
        // query or any other value refuses.
        return grant && grant->toString().trimmed() == QLatin1String("0");
    };
    steps.newCode = []() -> std::optional<QString> {
        const auto code = WorkDBFirstValue(NewCouponCodeQuery());
        if (!code || code->toString().trimmed().isEmpty())
            return std::nullopt;
        return code->toString().trimmed();
    };
    steps.claim = [](const QString &typeId, const QString &memberId, const QString &code) {
        QString error;
        return WorkDB->doSQL(ClaimCouponSql(typeId, memberId, code), error);
    };
    steps.send = [account](const QString &mobile, const QString &text) {
        // A sender is built for each message with its text and called with a recipient who has no
        // name.
        return GatewaySender(account, text, QString())({QString(), mobile});
    };
    steps.pause = SmsPacing(pauseMs);
    steps.write = [](const QString &batch) {
        QString error;
        if (WorkDB->doSQL(batch, error))
            return true;
        // The failure is logged here; RunCouponSend still lists the code in unconfirmed.
        LogDataError(QStringLiteral("电子券发送记录保存失败：") + error);
        return false;
    };
    return steps;
}
