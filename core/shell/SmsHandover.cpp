/*
 * Writes the SMS window request and the notice SMS into a Pkg under fixed keys, and reads them
 * back. Each FromParam reads the same keys its ToParam writes. ClearSmsWindowNumbers blanks only
 * the numbers and leaves SmsFlag as it was.
 */
#include "core/shell/SmsHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kSmsWindowMobiles = QStringLiteral("SmsMobile");
const QString kSmsWindowFlag = QStringLiteral("SmsFlag");
const QString kNoticeSmsNumber = QStringLiteral("SMSNumber");
const QString kNoticeSmsName = QStringLiteral("SMSName");
const QString kNoticeSmsContent = QStringLiteral("SMSContent");

}

void SmsWindowRequest::ToParam(Pkg &param) const
{
    if (flagged)
        param.Insert(kSmsWindowFlag, 1);
    param.Insert(kSmsWindowMobiles, mobiles);
}

SmsWindowRequest SmsWindowRequest::FromParam(const Pkg &param)
{
    // Only a stored SmsFlag of exactly 1 makes flagged true; any other value, or no value, gives
    // false.
    return {param.GetString(kSmsWindowMobiles), param.GetInteger(kSmsWindowFlag) == 1};
}

void ClearSmsWindowNumbers(Pkg &param)
{
    param.Insert(kSmsWindowMobiles, QString());
}

void NoticeSms::ToParam(Pkg &param) const
{
    param.Insert(kNoticeSmsNumber, number);
    param.Insert(kNoticeSmsName, name);
    param.Insert(kNoticeSmsContent, content);
}

NoticeSms NoticeSms::FromParam(const Pkg &param)
{
    return {param.GetString(kNoticeSmsNumber), param.GetString(kNoticeSmsName), param.GetString(kNoticeSmsContent)};
}
