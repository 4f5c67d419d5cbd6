#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct AnswerFields;

// The WeChat Pay merchant calls of the pay window: micropay, order query,
// refund. Each Call* is Prepare (GUI thread: the MD5 sign in the engine),
// SendPayRequest (any thread) and Read (GUI thread: the answer's sign is
// checked in the engine too). The body is built in memory, never written to
// a file. A step that fails puts its text in error; a result that brings no
// text of its own leaves error as an earlier step left it.
class TWXPay {
public:
    enum Step { Pay, Query, Refund };

    struct Expect {
        QString outTradeNo;   // pay, query
        QString transactionId;   // refund
        std::optional<qint64> fen;
    };

    // SetVar and PayHttpOptions().
    TWXPay();
    // The merchant settings of AccOpt by SpecialShop, the host WXPayURL.
    void SetVar();

    int CallWXPay(const QString &userKey, const QString &tradeNo, Currency amount, QString &error);
    int CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error);
    int CallReturn(const QString &transactionId, Currency amount, QString &error);

    // The signed XML post of a step (parameters in body order, empty values
    // left out); false with error when it cannot be made.
    bool Prepare(Step step, const QStringList &parameters, PayRequest &request, QString &error);
    // The step result of an answer; one whose fields are missing, doubled or
    // unreadable, or whose sign is not the one Signer makes, is in doubt.
    int Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error);
    // Saves the T_L_WXPAY row of the answer XML through its routine; false with error.
    bool SaveDataToDB(const QString &answer, QString &error);

    using SignFunction = bool (*)(const QString &option, const QString &text, QString &signature, QString &errorText);

    QString AppID;
    QString MchID;
    QString KeyOption;   // the sealed key's option: WXSecret or WXSecretS
    QString SubMchID;
    QString BaseURL;
    HttpOptions Options;
    QString ResponseString;
    // The journal row the payment row settles as "paid".
    QString JournalId;
    // Makes the sign of a text with the sealed key: the engine's
    // (SignWithOption, GUI thread); a fuzz target without a database puts
    // its own in.
    SignFunction Signer;

private:
    bool SignMatches(const AnswerFields &answer) const;
    int Run(Step step, const QStringList &parameters, const Expect &expect, QString &error);
};

namespace WXPay {

// The amount in whole fen; nothing for an amount with parts of a fen.
std::optional<qint64> Fen(Currency amount);
QString Nonce();
QStringList PayParameters(const TWXPay &pay, const QString &userKey, const QString &tradeNo, qint64 fen,
                          const QString &nonce, const QString &localIp);
QStringList QueryParameters(const TWXPay &pay, const QString &tradeNo, const QString &nonce);
QStringList RefundParameters(const TWXPay &pay, const QString &transactionId, qint64 fen, const QString &nonce,
                             const QString &operatorCode);
// The lines without empty values, sorted by name and joined with "&": the
// text the MD5 sign is made over (the key is added by the engine).
QString SignText(const QStringList &parameters);
QString Path(TWXPay::Step step);

}   // namespace WXPay
