#pragma once
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class GridDetailLevel;
class GridView;
class QAction;
class QMenu;
class QWidget;
class ReceiptPrinter;

// The saved bills of one stock bill table (Param ModName) in a tab, each
// with its lines as an expandable detail: new bills through the table's
// editor, cancellation, printing, export and column styles.
class TfrmF_BillList : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_BillList(QWidget *parent = nullptr);
    ~TfrmF_BillList() override;

    void btnFindClick();
    void btnRefreshClick();
    void btnNewClick();
    void btnDeleteClick();
    void btnPrintPreviewClick();
    void btnPrintAllClick();
    void btnExportClick();
    void btnSaveStyleClick();
    void btnSetNowColStyleClick();
    void btnSetStyleAllClick();
    GridDetailLevel *DetailLevel() const { return grdDetail; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MakeToolBar();
    void FormShow();
    QString FocusedBillId() const;
    void LoadDetail();

    QString ModName;
    QString View;
    std::unique_ptr<DBPkg> pData, pDetail;
    std::unique_ptr<ReceiptPrinter> printer;
    QWidget *pnlFind = nullptr;
    GridView *grdData = nullptr;
    GridDetailLevel *grdDetail = nullptr;
    QAction *btnNew = nullptr;
    QMenu *mnuGrid = nullptr;
    bool shown_ = false;
};
