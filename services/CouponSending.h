#pragma once
#include "services/SmsBatch.h"

#include <QString>

#include <functional>
#include <optional>

// Sending e-coupons by SMS: each recipient gets a new code from the
// database, reserved there under the type's limits before the message goes
// out; the log row of the attempt goes with the reservation's confirmation
// after an accepted message, with its removal otherwise.

// The text as sent: every "{券号}" the code, then every "{有效期}" the
// type's validity text.
QString CouponSmsText(const QString &typed, const QString &code, const QString &validity);
QString CouponGrantQuery(const QString &typeId, const QString &memberId);
QString NewCouponCodeQuery();
// The reservation (a typed number has no member), and its end.
QString ClaimCouponSql(const QString &typeId, const QString &memberId, const QString &code);
QString ConfirmCouponSql(const QString &code);
QString DropCouponSql(const QString &code);

struct CouponSend {
    QString typeId;
    QString validity;   // VIW_T_L_COUPON_TYPE's TIMELIMIT text
    QString typed;   // the text box as typed, placeholders and all (it is what the log keeps)
};

// The run's steps, replaceable so tests reach a fake gateway without pauses.
struct CouponRunSteps {
    // 0 from FUN_GETCOUPON; a failed query is no grant.
    std::function<bool(const QString &typeId, const QString &memberId)> mayReceive;
    std::function<std::optional<QString>()> newCode;
    // False when the database refused the reservation.
    std::function<bool(const QString &typeId, const QString &memberId, const QString &code)> claim;
    std::function<QString(const QString &mobile, const QString &text)> send;
    SmsRun::Pause pause;
    // One batch; false when it failed.
    std::function<bool(const QString &batch)> write;
};

struct CouponRunResult : SmsRunResult {
    QStringList unconfirmed;   // codes whose log row and confirmation failed
};

// Every recipient in turn: a member refused by the type's limits, or a
// recipient left without a code or a reservation, counts in neither total.
// The batch sender's stop rule holds ("101", "102", "109", three "error").
CouponRunResult RunCouponSend(const CouponRunSteps &steps, const CouponSend &send,
                              const QList<SmsRecipient> &recipients, const std::function<void()> &advanced = {});

// The steps through WorkDB and the SMS gateway with this account; the pause
// is SmsPacing's.
CouponRunSteps DatabaseCouponSteps(const SmsAccount &account, int pauseMs);
