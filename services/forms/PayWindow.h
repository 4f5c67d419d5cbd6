#pragma once
#include "platform/ui/BaseForm.h"
#include "services/PayFlow.h"
#include "services/PayJournal.h"

class QLabel;
class QMovie;

// The pay window the three services share: one payment or one refund per
// opening (its PayWindowRequest), run by a PayFlow after 500 ms; it cannot be
// closed until the outcome has been shown for 2 seconds, then closes itself
// with modal result 1 (paid, refunded) or 2, and clears the refund flag. A
// payment's trade number in use goes back to the opener, paid or not.
class TPayWindow : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    struct Look {
        PayService service;
        QString caption;
        QString banner;
        QString refunded;   // the success text of a refund
        QString rowKey;   // the Param key of the row to mark
    };
    TPayWindow(const QString &componentName, const Look &look, QWidget *parent = nullptr);

    QString Title;
    QString TradeNo;
    Currency Amt;
    QString UserKey;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    PayOrder OrderFromParam() const;
    QLabel *AddRow(class QGridLayout *grid, const QString &caption, const QString &name, const QString &text);
    void LoadGif();
    void tmrCallTimer();
    void SettleEarlier(const PayJournal::Payment &earlier);
    void Decide(const PayJournal::Payment &earlier);
    void StartFlow();
    void Finish(bool done, const QString &text, const QString &tradeNo);

    Look look_;
    bool refund_ = false;
    QString lastTradeNo_;
    bool shown_ = false;
    PayFlow *flow_ = nullptr;
    QLabel *lbl1;
    QLabel *lblTitle;
    QLabel *lblTradeNo;
    QLabel *lblAMT;
    QLabel *lblInfo;
    QLabel *imgWait;
    QLabel *imgR;
    QLabel *imgW;
    QMovie *movie_ = nullptr;
};
