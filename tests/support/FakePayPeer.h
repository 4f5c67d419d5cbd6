#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class LocalHttpServer;

// A fake Alipay, WeChat Pay and Pavlen service over HTTPS on 127.0.0.1, with
// a test CA (CaFile()). It checks every request's signature with the keys
// the test gives, keeps a ledger of trades and answers queries from it.
// Paths: /gateway.do (Alipay), /pay/micropay, /pay/orderquery,
// /secapi/pay/refund (WeChat Pay), /pavlen/pay, /pavlen/refund, /pavlen/query.
class FakePayPeer {
public:
    enum class State { Paid, Pending, Closed, Refunded };
    struct Trade {
        QString service;   // "alipay", "wxpay", "pavlen"
        QString outTradeNo;
        QString tradeNo;   // the service's own number
        qint64 fen = 0;
        State state = State::Paid;
        int pendingQueries = 0;   // queries still answered "waiting"
    };
    // What the next request gets instead of the normal answer.
    struct Script {
        QString code;   // an answer code (Alipay code, WeChat err_code, Pavlen ErrCode)
        QString subCode;   // Alipay sub_code
        int pendingQueries = 0;   // book the trade pending for N queries
        bool hold = false;   // answer only once the peer goes, so the client times out first
        bool dropAfterBooking = false;   // book, then cut the connection mid-answer
        QByteArray body;   // answer these bytes as they are
        QHash<QString, QString> override;   // members of the answer replaced (wrong trade number...)
        QStringList remove;   // members of the answer left out
        QList<QPair<QString, QString>> extra;   // members added after the others, a name given twice included
        QString redirectTo;   // answer 302 to this address instead

        static Script Code(const QString &code, const QString &subCode = {});
        static Script Pending(int queries);
        static Script Hold();
        static Script Drop();
        static Script Body(const QByteArray &body);
        static Script Override(const QHash<QString, QString> &members);
        static Script Without(const QStringList &members);
        static Script Adding(const QList<QPair<QString, QString>> &members);
        static Script Redirect(const QString &url);
    };
    struct Request {
        QString path;
        QMap<QString, QString> fields;   // form fields, XML elements or query items
        QByteArray body;
        bool signatureOk = false;
    };

    explicit FakePayPeer(const QString &folder);
    ~FakePayPeer();

    QString CaFile() const { return caFile_; }
    QString Url(const QString &path = {}) const;

    void SetAlipayPublicKey(const QByteArray &pem);
    void SetWxKey(const QString &key);
    void SetPavlenKey(const QString &key);

    void Next(Script script);
    void Book(Trade trade);
    QList<Request> Requests() const;
    QList<Trade> Ledger() const;

private:
    struct Answer {
        QByteArray body;
        QByteArray contentType;
    };
    Answer Alipay(Request &request, const Script &script);
    Answer WxPay(Request &request, const Script &script);
    Answer Pavlen(Request &request, const Script &script);
    Trade *Find(const QString &service, const QString &outTradeNo, const QString &tradeNo = {});
    Script TakeScript();
    void Route(const char *path, Answer (FakePayPeer::*handler)(Request &, const Script &));

    mutable std::mutex mutex_;
    std::condition_variable going_;
    bool isGoing_ = false;
    QString caFile_;
    std::unique_ptr<LocalHttpServer> server_;
    QByteArray alipayPublicKey_;
    QString wxKey_;
    QString pavlenKey_;
    std::deque<Script> scripts_;
    QList<Request> requests_;
    QList<Trade> ledger_;
    int serial_ = 0;
};
