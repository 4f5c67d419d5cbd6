#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct AnswerFields;

// The WeChat Pay merchant calls of the pay window: micropay, order query,
// refund, each of the journal row JournalId. Each Call* is Prepare (GUI
// thread: the engine makes and signs the parameters from the journal row and
// the merchant settings), SendPayRequest (any thread) and Read (GUI thread:
// the answer's sign is checked in the engine too). The body is built in
// memory, never written to a file. A step that fails puts its text in error; a result that brings no
// text of its own leaves error as an earlier step left it.
class TWXPay {
public:
    enum Step { Pay, Query, Refund };

    struct Expect {
        QString outTradeNo;   // pay, query
        QString transactionId;   // refund
        std::optional<qint64> fen;
    };

    // AccOpt WXPayURL, PayHttpOptions().
    TWXPay();

    // The trade number and amount are what the answer must name.
    int CallWXPay(const QString &userKey, const QString &tradeNo, Currency amount, QString &error);
    int CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error);
    int CallReturn(const QString &transactionId, Currency amount, QString &error);

    // The signed XML post of a step as the engine made it (userKey: the
    // scanned code of a payment); false with error when it cannot be made.
    bool Prepare(Step step, const QString &userKey, PayRequest &request, QString &error);
    // The step result of an answer; one whose fields are missing, doubled or
    // unreadable, or whose sign SignMatcher does not accept, is in doubt.
    int Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error);
    // Saves the T_L_WXPAY row of the answer XML through its routine; false with error.
    bool SaveDataToDB(const QString &answer, QString &error);

    using SignMatchFunction = bool (*)(const QString &text, const QString &sign);

    QString BaseURL;
    HttpOptions Options;
    QString ResponseString;
    // The journal row of the request (a refund's: its claim), which the
    // payment row settles as "paid".
    QString JournalId;
    // Whether a sign is the merchant key's sign of a text: the engine's
    // (PaySignMatches, GUI thread); a fuzz target without a database puts
    // its own in.
    SignMatchFunction SignMatcher;

private:
    bool SignMatches(const AnswerFields &answer) const;
    int Run(Step step, const QString &userKey, const Expect &expect, QString &error);
};

namespace WXPay {

// The amount in whole fen; nothing for an amount with parts of a fen.
std::optional<qint64> Fen(Currency amount);
// The lines without empty values, sorted by name and joined with "&": the
// text the MD5 sign is made over (the key is added by the engine).
QString SignText(const QStringList &parameters);
QString Path(TWXPay::Step step);

}   // namespace WXPay
