#pragma once
#include "platform/dataset/Currency.h"
#include "services/PayHttp.h"

#include <QByteArray>
#include <QString>

// The Pavlen pay service: the database makes the signed request URL
// (PRO_MAKEPAYURL, PRO_MAKEPAYURL_RETURN), the client fetches it. Each Call*
// is Prepare (GUI thread: the procedure through WorkDB), SendPayRequest (any
// thread) and Read (no database). A step that fails puts its text in error.
class TPavlenPay {
public:
    // AccOpt ShopID and PavlenURL, AppInfo AccountID, PayHttpOptions().
    TPavlenPay();

    bool CallPavlenPay(const QString &title, Currency amount, const QString &userKey, const QString &tradeNo,
                       QString &error);
    bool CallReturn(Currency amount, const QString &tradeNo, QString &error);

    // The GET of the URL the procedure gives; only an https URL under
    // PavlenURL is taken. False with error.
    bool Prepare(const QString &procedureCall, PayRequest &request, QString &error);
    // True when ErrCode is "0" and, for a payment, the trade record names
    // this trade and amount (tradeNo empty: not checked). False with InDoubt
    // when the answer leaves the trade's state unknown: none came, it is
    // unreadable, names a member twice, or its trade record lacks a single
    // readable trade number or trade_money.
    bool Read(bool sent, const QByteArray &answer, const QString &tradeNo, std::optional<qint64> fen, QString &error);
    // Saves the T_L_PAVLENPAY row of the trade record XML through its routine; false with error.
    bool SaveDataToDB(const QString &answer, QString &error);

    QString ShopID;
    QString AccountID;
    QString PavlenURL;
    HttpOptions Options;
    QString ResponseString;
    bool InDoubt = false;
    // The journal row the payment row settles as "paid".
    QString JournalId;

    static QString PaySql(const QString &title, Currency amount, const QString &shopId, const QString &userKey,
                          const QString &accountId, const QString &tradeNo);
    static QString ReturnSql(Currency amount, const QString &shopId, const QString &accountId, const QString &tradeNo);

private:
    bool Run(const QString &procedureCall, const QString &tradeNo, std::optional<qint64> fen, QString &error);
};
