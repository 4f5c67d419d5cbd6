/*
 * Declares the checkout dialog over a CheckoutModel. Each tender means gets a row that pairs its
 * Tender value with a picture button and a money box. A keypad is built beside the rows, and the
 * dialog overrides done and an event filter on the base form. The handlers take a Tender argument,
 * so one handler serves every row.
 */
#pragma once
#include "cashier/CheckoutModel.h"
#include "platform/ui/BaseForm.h"

#include <QPointer>

class MoneyEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "结账": splits the amount due over the tender means and hands the split
// back through Param (see CheckoutModel); writes nothing itself.
class TfrmF_CostCash_Sale : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CostCash_Sale(QWidget *parent = nullptr);
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ties a Tender to the widgets built for it, so a handler given only a Tender can find its
    // picture button and money box in tenders.
    struct TenderRow {
        Tender tender;
        QToolButton *picture;
        MoneyEdit *box;
    };
    void BuildTenders();
    QWidget *BuildKeypad();
    void AddTender(Tender tender, const QString &caption, const QString &picture, const QString &box,
                   QWidget *companion = nullptr);
    void imgCARDClick(Tender tender);
    void edtECARDChange(Tender tender);
    void edtECOUPONCODEKeyDown();
    void btnOkClick();
    bool RecheckCoupon();
    // Shows the refusal, if any, and focuses its box.
    bool Refused(const std::optional<CheckoutModel::Refusal> &refusal);
    bool CouponAndPasswordAccepted();
    void chkPersonalClick(Tender tender, bool personal);
    void ScanEnter(Tender tender);
    QLineEdit *ScanBox(Tender tender) const;
    QCheckBox *PersonalBox(Tender tender) const;
    void SendKeys(const QString &caption);
    void btnBackClick();
    void btnClearClick();
    void btnReturnClick();
    QLineEdit *KeypadTarget() const;
    void ShowModel();
    void SetZHaoLing();
    void FocusTender(Tender tender);

    CheckoutModel model;
    bool showing = false;
    // Held as a QPointer, so it reads as null once the line edit it names is destroyed, instead of
    // dangling.
    QPointer<QLineEdit> Handle;
    QList<TenderRow> tenders;
    QGroupBox *grpClient;
    MoneyEdit *edtCOSTAMT;
    QLabel *lblClient;
    QLabel *lblAMT;
    QLabel *lblJF;
    QLabel *lblZhaoLing;
    QLineEdit *edtECOUPONCODE;
    QLineEdit *edtEREMARK;
    QPushButton *btnOk;
    QString TradeNo;   // the last scan attempt's
};
