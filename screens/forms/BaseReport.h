#pragma once
#include "platform/ui/BaseForm.h"
#include "screens/ReportQuery.h"

#include <memory>

class DBPkg;
class GridPrinter;
class GridView;
class QGroupBox;
class QToolBar;
class ReceiptPrinter;

// The window of one report module (Param ModName): its find panel fills the
// module's RPTSQL, the rows show read-only, with styles, export, the list
// printer, the reprint of a receipt when the module names its print view
// and, where the database has the module's routine, the bill cancellation.
// Opened in a tab of the main window.
class TfrmBaseReport : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmBaseReport(QWidget *parent = nullptr);
    ~TfrmBaseReport() override;

    // The filled report query; a descendant may give its own.
    virtual ReportQuery MakeQueryString();

    QString ModName;
    QString RptSQL;
    bool bShow = false;
    DBPkg *pData = nullptr;
    std::unique_ptr<ReceiptPrinter> printer;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The cancel button's handler; a descendant may replace it.
    virtual void btnDeleteClick();
    void btnRefreshClick();
    QString FocusedText(const QString &field) const;

private:
    void BuildControls();
    void FormShow();

    void btnFindClick();
    void btnPrintTicketClick();

    QToolBar *mngReport;
    QGroupBox *grpFind;
    GridView *grdData;
    std::unique_ptr<GridPrinter> prnList;
};
