#pragma once
#include <QString>

#include <chrono>

// The SMS provider's gateway, shared by every sender of the program: the
// send and balance requests, the reply rule and the send log T_L_SMSLOG.
// The password never leaves this unit other than as its digest in a
// request, and no request URL is written anywhere.

// The installation's provider account as the gateway sees it.
struct SmsAccount {
    QString UserName;   // as stored: not trimmed
    QString PasswordDigest;   // 32 upper-case hexadecimal digits
};

// A stored "MD5:" + 32 hexadecimal digits is the digest already (what the
// account settings write); any other value is the password itself.
QString SmsPasswordDigest(const QString &storedPassword);
// AccOpt SmsUserName and the digest of AccOpt SmsPassword.
SmsAccount CurrentSmsAccount();

// The gateway is called on the GUI thread: a dead one costs seconds.
inline constexpr std::chrono::milliseconds kSmsConnectTimeout{3'000};
inline constexpr std::chrono::milliseconds kSmsTotalTimeout{5'000};

// Config.ini [MsgConfig] SendMsgURL and [MsgCongfig] YECX (spelled so), read
// afresh at every call; empty when not configured.
QString SmsSendAddress();
QString SmsBalanceAddress();

// address + "?uid=" ... : the name, the time, the number and the text are
// GBK percent-encoded with blanks as "+"; "&time=" only when time is given.
QString SmsSendUrl(const QString &address, const SmsAccount &account, const QString &mobile, const QString &content,
                   const QString &time = {});
QString SmsBalanceUrl(const QString &address, const SmsAccount &account);

// One request to the send address; the reply text, "error" when the request
// failed or no address is configured.
QString SendSmsRequest(const SmsAccount &account, const QString &mobile, const QString &content,
                       const QString &time = {});
// Only the whole reply "100" means sent.
bool IsSmsSent(const QString &reply);

enum class SmsBalanceState { Valid, WrongAccount, NetworkFailure };
struct SmsBalance {
    SmsBalanceState State = SmsBalanceState::NetworkFailure;
    QString Count;   // messages left, for a valid account
};
// "100" + the count from the sixth character, "101" a wrong account,
// anything else a network failure.
SmsBalance JudgeSmsBalanceReply(const QString &reply);
SmsBalance QuerySmsBalance(const SmsAccount &account);

// One T_L_SMSLOG row per send attempt; CREATEDATE is the engine's date.
struct SmsLogRow {
    QString Name;
    QString Mobile;
    QString Content;
    QString Reply;
};
QString SmsLogSql(const SmsLogRow &row, const QString &userId);
// Through WorkDB; a failed insert changes nothing else.
void WriteSmsLog(const SmsLogRow &row);

// The single sender: nothing without an account name, a number or a text;
// otherwise one request and one log row. Nothing is shown.
void SendSingleSms(const QString &name, const QString &mobile, const QString &content);
