#pragma once
#include "platform/ui/BaseForm.h"
#include "stock/StockBill.h"

#include <memory>

class DBPkg;
class DataSet;
class DbDateEdit;
class DbLineEdit;
class GridView;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class ReceiptPrinter;
class TMycxDBLookupEdit;

// The editor of one new stock bill, the same for the four kinds: goods of
// the bill's shop on the left, the header and the lines on the right. The
// bill is saved by one call that numbers it and moves the stock, printed,
// and the editor closes.
class TfrmStockBillEditor : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    TfrmStockBillEditor(const QString &modName, QWidget *parent = nullptr);
    ~TfrmStockBillEditor() override;

    void btnFindClick();
    void grdGoodsDblClick();
    void mnuDelClick();
    void mnuDelAllClick();
    void mnuImportClick();
    void btnSaveClick();
    // The bill's header row, which the header controls show.
    DataSet *MasterRows() const;

protected:
    const StockBillKind &kind_;
    QString ModName;

private:
    void MakeGoodsSide(QWidget *side);
    void MakeHeader(QWidget *panel);
    void MakeLines(QWidget *side);
    TMycxDBLookupEdit *ShopEdit(QWidget *panel, const QString &column, const QString &module);
    void NewBill();
    void SetGridReadonly();
    void SetAllFKEdit();
    void cbxButtonClick(TMycxDBLookupEdit *edit);
    void dsDataChange(int field);
    void dsMDataChange(int field);
    void ClearDetail();
    QList<BillLine> Lines() const;
    Refusal CheckZeroOut();
    bool CheckBillCode();
    bool SaveBill();
    void Refuse(const Refusal &refusal);
    void ImportRows(const QString &fileName);

    std::unique_ptr<DBPkg> pMain, pDetail, pGoods, pSave;
    std::unique_ptr<ReceiptPrinter> printer;
    QString proposedCode_;
    QLineEdit *edtInput = nullptr;
    QPushButton *btnFind = nullptr;
    GridView *grdGoods = nullptr;
    GridView *grdDetail = nullptr;
    DbLineEdit *edtBILLCODE = nullptr;
    DbDateEdit *edtBILLDATE = nullptr;
    QComboBox *cbxType = nullptr;
    QMenu *mnuDetail = nullptr;
    QProgressBar *proMain = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
};
