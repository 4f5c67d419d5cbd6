#pragma once
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class GridPrinter;
class GridView;
class QGroupBox;
class QMenu;
class QTabWidget;
class QToolBar;
class ReceiptPrinter;

// The two-level report of a module (Param ModName) and its child module:
// a summary page and a detail page, each with its own find panel filling
// its module's RPTSQL, grid, export, grid printing and styles (all behind
// the report module's privileges). The detail rows can be reprinted as
// receipts and, where the database has the child's cancel routine,
// cancelled. Opened in a tab of the main window.
class TfrmF_BaseReportSum : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_BaseReportSum(QWidget *parent = nullptr);
    ~TfrmF_BaseReportSum() override;

    QString ModName;
    QString ModNameD;
    QString RptSQL;
    QString RptSQLD;
    bool bShow = false;
    DBPkg *pData = nullptr;
    DBPkg *pDataD = nullptr;
    std::unique_ptr<ReceiptPrinter> printer;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    GridView *grdData;
    GridView *grdDataD;

private:
    void BuildControls();
    void BuildToolBar();
    void AddStyleItems(QMenu *menu, bool detail, const QString &grid);
    void AddPrintItems(QMenu *menu, bool detail, const QString &grid);
    QWidget *BuildPage(bool detail);
    void FormShow();

    GridView *Grid(bool detail) const { return detail ? grdDataD : grdData; }
    DBPkg *Data(bool detail) const { return detail ? pDataD : pData; }
    QGroupBox *FindBox(bool detail) const { return detail ? grpFindD : grpFind; }
    QString Module(bool detail) const { return detail ? ModNameD : ModName; }
    GridPrinter &Printer(bool detail) const;
    QString GridTitle(bool detail) const;

    void Find(bool detail);
    void Refresh(bool detail);
    void btnRefreshClick();
    void btnDeleteClick();
    void btnPrintTicketClick();

    QToolBar *mngReport;
    QTabWidget *pgcMain;
    QGroupBox *grpFind;
    QGroupBox *grpFindD;
    std::unique_ptr<GridPrinter> prnList;
    std::unique_ptr<GridPrinter> prnListD;
};
