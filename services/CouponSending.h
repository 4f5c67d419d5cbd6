#pragma once
#include "services/SmsBatch.h"

#include <QString>

#include <functional>
#include <optional>

// Sending e-coupons by SMS: each recipient gets a new code from the
// database, the type's text with the code filled in, one log row per
// attempt, and the coupon row only with the log row of an accepted message.

// The text as sent: every "{券号}" the code, then every "{有效期}" the
// type's validity text.
QString CouponSmsText(const QString &typed, const QString &code, const QString &validity);
// A coupon sent to a member, or without one to a typed number.
QString CouponRowSql(const QString &typeId, const QString &code, const QString &memberId);
QString CouponGrantQuery(const QString &typeId, const QString &memberId);
QString NewCouponCodeQuery();

struct CouponSend {
    QString typeId;
    QString validity;   // VIW_T_L_COUPON_TYPE's TIMELIMIT text
    QString typed;      // the text box as typed, placeholders and all (it is what the log keeps)
};

// The run's steps, replaceable so tests reach a fake gateway without pauses.
struct CouponRunSteps {
    // 0 from FUN_GETCOUPON; a failed query is no grant.
    std::function<bool(const QString &typeId, const QString &memberId)> mayReceive;
    std::function<std::optional<QString>()> newCode;
    std::function<QString(const QString &mobile, const QString &text)> send;
    SmsRun::Pause pause;
    // One batch; a failure is not reported, as the log's own writer does.
    std::function<void(const QString &batch)> write;
};

// Every recipient in turn without stopping at failures: a member refused by
// the type's limits, or a recipient left without a code, counts in neither
// total.
SmsRunResult RunCouponSend(const CouponRunSteps &steps, const CouponSend &send, const QList<SmsRecipient> &recipients,
                           const std::function<void()> &advanced = {});

// The steps through WorkDB and the SMS gateway with this account; the pause
// is SmsPacing's.
CouponRunSteps DatabaseCouponSteps(const SmsAccount &account, int pauseMs);
