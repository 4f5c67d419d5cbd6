#pragma once
#include "cashier/GoodsCost.h"
#include "cashier/GoodsQuery.h"
#include "platform/ui/BaseForm.h"

#include <QStringList>

#include <memory>
#include <optional>

class DBPkg;
class GridView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class MoneyEdit;
class ReceiptPrinter;

// "商品消费": the goods sale of one member or the walk-in customer, its lines
// priced, checked out and saved by one procedure call; a sale may be
// suspended and resumed. After a failed save the accepted checkout and its
// bill are kept, so OK saves again without taking a second payment.
class TfrmF_Cost : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Cost(QWidget *parent = nullptr);
    ~TfrmF_Cost() override;

    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildMemberRow();
    QWidget *BuildLinesPanel();
    QWidget *BuildBottomPanel();
    void BuildKeys();

    void LoadClient(const QString &clientId);
    void cdsAfterOpen();
    void dsDataChange(int field);
    bool HasClient() const;
    QString ClientValue(const char *field) const;

    void btnFindClick();
    void btnEditQtyClick();
    void btnPriceClick();
    void btnDelSelClick();
    void btnReadCardClick();
    void btnSanKeClick();
    void btnSelYeWuYuanClick();
    void mnuYEWUYUANClick();
    void btnHangupClick();
    void btnOKClick();

    // The picker's goods pass the member's rate (see PriceNewLine).
    void AddGoods(const QString &goodsId, Currency qty = Currency::FromUnits(Currency::UnitsPerWhole),
                  bool mergeable = true, std::optional<Currency> pickerRate = std::nullopt);
    void LoadHangupData(const QString &hangupId);
    void PutBackRecalledSale();
    void CallSum();
    void SetGridStyle();
    void EmptyLines();
    int CurrentLine() const;
    bool PickSalesmen(const QString &selected, QString &ids, QString &names, bool &cleared);
    bool CheckOut();
    bool SaveSale(QString &error);
    void AfterSave();
    QString SaleSignature() const;
    bool MayCloseUnsaved();
    // ErrorLog.txt keeps a paid checkout left unsaved, with its bill and amount.
    void LogPaidUnsaved(const QString &what);

    DBPkg *pClient;
    DBPkg *pDataD;
    std::unique_ptr<ReceiptPrinter> printer;
    QString GoodsID;
    Currency ClientRate;
    GoodsSaleProbes probes;
    QString T_L_YEWUYUAN_ID;
    QStringList StrLst;
    bool detached = false;

    // An accepted checkout whose save failed: kept with its bill ID for the
    // same lines and member.
    struct PaidSale {
        QString billId;
        QString signature;
        CheckoutValues checkout;
    };
    std::optional<PaidSale> paid;
    // The suspended sale this one was resumed from, until it is saved.
    std::optional<SuspendedSale> recalled;

    QGroupBox *grpClient;
    QLineEdit *edtGoods;
    MoneyEdit *edtQty;
    GridView *grdData;
    QMenu *mnuLines;
    QLineEdit *edtCOSTAMT;
    QLineEdit *edtCREATEDATE;
    QLineEdit *edtREMARK;
    QLabel *lblYEWUYUAN;
    QPushButton *btnSelYeWuYuan;
    QPushButton *btnHangup;
    QPushButton *btnOK;
};
