#pragma once
#include "platform/ui/BaseForm.h"

#include <QList>

class DBPkg;
class GridView;
class KeyedComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
struct SmsRecipient;

// "发送电子券": coupons of one type sent by SMS to typed numbers or to
// members picked from the list; opened with Param CouponID.
class TfrmF_SendCoupon : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SendCoupon(QWidget *parent = nullptr);
    void btnOKClick();

protected:
    void done(int result) override;

private:
    void BuildControls();
    QWidget *BuildNumbersTab();
    void LoadTypes();
    void TypeChanged();
    bool CheckBeforeSend(QList<SmsRecipient> &recipients);
    void RunSend(const QList<SmsRecipient> &recipients);

    const QString ModName = QStringLiteral("VIW_T_L_CLIENT_SMS");
    KeyedComboBox *cbxCoupon = nullptr;
    QLabel *lblInfo1 = nullptr;
    QLabel *lblInfo2 = nullptr;
    QPlainTextEdit *mmoSMS = nullptr;
    QPlainTextEdit *mmoNum = nullptr;
    QTabWidget *pgcSend = nullptr;
    QProgressBar *pbSend = nullptr;
    GridView *grdData = nullptr;
    DBPkg *pData = nullptr;
    DBPkg *pCoupon = nullptr;
};
