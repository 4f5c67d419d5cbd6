#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The Alipay open-API calls of the pay window: pay by scanned code, query,
// refund. Each Call* is Prepare (GUI thread: settings, signature in the
// engine), SendPayRequest (any thread) and Read (no database). A step that
// fails puts its text in error; a result that brings no text of its own
// leaves error as an earlier step left it.
class TAlipay {
public:
    enum Step { Pay, Query, Refund };

    // What the answer must name for a success.
    struct Expect {
        QString outTradeNo;   // pay, query
        QString tradeNo;   // refund: Alipay's trade number
        std::optional<Currency> amount;
    };

    // AccOpt APAppID and AlipayURL, PayHttpOptions().
    TAlipay();

    int CallAlipay(const QString &userKey, const QString &tradeNo, const QString &title, Currency amount,
                   QString &error);
    int CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error);
    int CallReturn(const QString &alipayTradeNo, Currency refundAmount, QString &error);

    // The signed form post of a step; false with error when it cannot be
    // made (no AppID, no gateway address, no key).
    bool Prepare(Step step, const QString &bizContent, PayRequest &request, QString &error);
    // The step result of an answer (sent false: no answer came).
    int Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error);
    // Saves the T_L_ALIPAY row of R's JSON text through its routine; false with error.
    bool SaveDataToDB(const QString &answer, QString &error);

    QString AppID;
    QString GatewayURL;
    HttpOptions Options;
    QString ResponseString;
    // The journal row the payment row settles as "paid".
    QString JournalId;

private:
    int Run(Step step, const QString &bizContent, const Expect &expect, QString &error);
};

namespace Alipay {

// Compact JSON with every character outside printable ASCII as "\u".
QString AsciiJson(const QList<QPair<QString, QString>> &members);
QString PayContent(const QString &userKey, const QString &tradeNo, const QString &title, Currency amount);
QString QueryContent(const QString &tradeNo);
QString RefundContent(const QString &alipayTradeNo, Currency refundAmount);
// The six request lines in signing order (sorted by name, ignoring case).
QStringList RequestLines(const QString &appId, const QString &method, const QString &bizContent,
                         const QString &timestamp);
// The lines joined with "&" without a trailing "&".
QString MakeString(const QStringList &lines);
QString MethodName(TAlipay::Step step);

}   // namespace Alipay
