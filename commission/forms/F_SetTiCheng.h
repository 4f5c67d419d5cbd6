/*
 * Declares the commission template form. It has a top panel with code and name edits and a tab
 * control, whose pages are built for the bill rules and for each item rule table, plus public
 * handlers that take a table argument for add, delete and batch actions, and an OK handler. The
 * bill-rule side holds six check boxes, six money edits and six control lists; each of the five
 * item tables has one data package, one grid and one selection order.
 */
#pragma once
#include "commission/Commission.h"
#include "platform/ui/BaseForm.h"

#include <QStringList>

#include <array>

class DBPkg;
class DataSet;
class GridView;
class MoneyEdit;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class SelectionOrder;

// "提成模版设置": the bill rules and the five item rule tables of the
// template in Param SelID, saved together in one transaction.
class TfrmF_SetTiCheng : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SetTiCheng(QWidget *parent = nullptr);
    ~TfrmF_SetTiCheng() override;

    void btnAddClick(int table);
    void btnDeleteClick(int table);
    void btnBatchClick(int table);
    void btnOKClick();

    QString SelID;
    QStringList StrLst;
    std::array<DBPkg *, 5> pData{};
    bool bChargeTiCheng = false;
    bool bChargeJCTiCheng = false;

private:
    QWidget *MakeHeader();
    QWidget *MakeBillPage();
    QWidget *MakeTablePage(int table);
    void LoadTemplate();
    void LoadTable(int table);
    void LoadBillRules();
    BillRules RulesOnPage() const;
    bool CheckSave();
    DataSet &Rows(int table) const;

    QWidget *pnlTop = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QTabWidget *pgcMain = nullptr;
    std::array<QCheckBox *, 6> chkFlags{};
    std::array<MoneyEdit *, 6> edtRates{};
    std::array<QList<QWidget *>, 6> pairControls_;
    std::array<GridView *, 5> grdData{};
    std::array<SelectionOrder *, 5> picked_{};
};
