#pragma once
#include "screens/forms/BaseEdit.h"
#include "stock/forms/ShopPage.h"

#include <memory>

class DataSetModel;
class QTabWidget;

// The goods item's editor: the generated fields on "基本信息", the per-shop
// visibility and sale prices on "特殊设置". The record and its shop rows are
// saved together or not at all.
class TfrmF_T_L_GOODS : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS(QWidget *parent = nullptr);
    ~TfrmF_T_L_GOODS() override;

    void LoadGoodsShop(bool isNew);
    // The batch that replaces the stored shop rows; empty when the shops
    // could not be read, so the stored rows stay.
    QString GetSQL();

protected:
    void MakeControl() override;
    void SetPosition() override;
    void MakeLabel() override;
    void SetPageChangeNotify() override;
    bool SaveRecordData(QString &errorText, ErrorKind &kind) override;
    void btnOKClick() override;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void GiveNewCode();
    void RoundShopPrice(int field);

    QTabWidget *pgcMain = nullptr;
    QWidget *tabBase = nullptr;
    ShopPage shop;
    std::unique_ptr<DataSet> cdsShop;
    std::unique_ptr<DataSetModel> dsShop;
    bool shopsRead_ = false;
    bool shown_ = false;
};
