#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The Alipay open-API calls of the pay window: pay by scanned code, query,
// refund, each of the journal row JournalId. Each Call* is Prepare (GUI
// thread: the engine makes and signs the request from the journal row),
// SendPayRequest (any thread) and Read (no database). A step that fails puts
// its text in error; a result that brings no text of its own leaves error as
// an earlier step left it.
class TAlipay {
public:
    enum Step { Pay, Query, Refund };

    // What the answer must name for a success.
    struct Expect {
        QString outTradeNo;   // pay, query
        QString tradeNo;   // refund: Alipay's trade number
        std::optional<Currency> amount;
    };

    // AccOpt AlipayURL, PayHttpOptions().
    TAlipay();

    // The trade number and amount are what the answer must name.
    int CallAlipay(const QString &userKey, const QString &tradeNo, Currency amount, QString &error);
    int CallQuery(const QString &tradeNo, std::optional<Currency> amount, QString &error);
    int CallReturn(const QString &alipayTradeNo, QString &error);

    // The signed form post of a step as the engine made it (userKey: the
    // scanned code of a payment); false with error when it cannot be made
    // (no gateway address, no AppID or key, the journal row not open or of
    // a shop the operator does not see, no refund right).
    bool Prepare(Step step, const QString &userKey, PayRequest &request, QString &error);
    // The step result of an answer (sent false: no answer came).
    int Read(Step step, bool sent, const QByteArray &answer, const Expect &expect, QString &error);
    // Saves the T_L_ALIPAY row of R's JSON text through its routine; false with error.
    bool SaveDataToDB(const QString &answer, QString &error);

    QString GatewayURL;
    HttpOptions Options;
    QString ResponseString;
    // The journal row of the request (a refund's: its claim), which the
    // payment row settles as "paid".
    QString JournalId;

private:
    int Run(Step step, const QString &userKey, const Expect &expect, QString &error);
};

namespace Alipay {

QString MethodName(TAlipay::Step step);

}   // namespace Alipay
