#pragma once
#include "cashier/OlderCheckout.h"
#include "platform/ui/BaseForm.h"

#include <QList>

class MoneyEdit;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The older "结账" dialogs: tenders ticked on a first page, Alipay and WeChat
// Pay on pages of their own under one trade number per dialog, the member
// password in a panel and a confirmation before accepting. Scans and
// queries go to the pay windows by class name; nothing is written here.
class TCostCashDialog : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    TCostCashDialog(const QString &componentName, bool memberTenders, QWidget *parent = nullptr);

    QString TradeNo;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TenderRow {
        PlainTender tender;
        QCheckBox *check;
        MoneyEdit *box;
    };
    struct ScanControls {
        ScanPage page;
        QCheckBox *check;
        QCheckBox *personal;
        MoneyEdit *amount;
        QLineEdit *input;
        QLabel *tradeNo;
        QLabel *info;
        QPushButton *query;
    };
    QWidget *BuildFirstPage(bool memberTenders);
    void AddTender(QGridLayout *grid, PlainTender tender, const QString &caption, const QString &check,
                   const QString &box, QWidget *companion = nullptr);
    QWidget *BuildScanPage(ScanPage page);
    QGroupBox *BuildPasswordPanel();
    void SetPayWay();
    void chkCARDClick(PlainTender tender, bool ticked);
    void edtECARDChange(PlainTender tender);
    void edtECOUPONCODEKeyDown();
    void chkAlipayPropertiesChange(ScanPage page);
    void pgcCostChange(int index);
    void ScanEnter(ScanPage page);
    void btnQueryResultClick(ScanPage page);
    void btnOKClick();
    bool Refused();
    bool CouponAccepted();
    bool PasswordAccepted();
    void Accept(ScanPage page);
    void ShowModel();
    void SetZhaoLing();
    void SetPasswordShow();
    void SetTradeNo();
    const ScanControls &Controls(ScanPage page) const { return scans[static_cast<int>(page)]; }
    MoneyEdit *Box(PlainTender tender) const;

    OlderCheckout model;
    bool showing = false;
    QList<TenderRow> tenders;
    QList<ScanControls> scans;
    MoneyEdit *edtCOSTAMT;
    QTabWidget *pgcCost;
    QLabel *lblZhaoLing;
    QLineEdit *edtBANKNO;
    QLineEdit *edtEREMARK;
    QLineEdit *edtECOUPONCODE = nullptr;
    QGroupBox *pnlPassword;
    QLineEdit *edtPassword;
    QPushButton *btnOK;
};
