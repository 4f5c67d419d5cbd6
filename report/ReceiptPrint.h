#pragma once
#include "report/ReportOutcome.h"

#include <QString>

#include <memory>

class DBPkg;
class QObject;
class TQuorvelReportStyle;

// Receipts after a saved operation: the print view of a form, and the
// routines that print a saved row (by ID) or a stock bill (by BILLID) from
// the view's default template with the company values as variables.
// A failed query or a template that cannot be read prints nothing. Each
// routine returns the report's messages for the form to show.

// The print view of a printing form, by its object name; the caller's
// PrintMod for the bill list ("VIW_PRINT_" + module) and for other forms.
QString PrintViewOfForm(const QString &formName, const QString &printMod);

// At form creation: PrintMod by the form's name, the master and detail
// data objects on MainConn, and the report bound to them.
void SetupPrintSources(QObject &form, std::unique_ptr<DBPkg> &master, std::unique_ptr<DBPkg> &detail, QString &printMod,
                       TQuorvelReportStyle &report);

// When AccOpt names the view 1: view + "TIMES" copies of the row ID, each
// after the print dialog when AccOpt PrintDialog is 1. The detail is the
// view + "D" when it exists, else one row of "select GETDATE()".
ReportOutcome PrintAfterSave(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail);
// The reprint of a saved row from a report: one copy, after the print dialog
// when AccOpt PrintDialog is 1, whatever AccOpt says of the view.
ReportOutcome ReprintReceipt(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail);
// The receipt of a saved row (a handover) in the print preview, from which
// the operator prints; the detail as for PrintAfterSave.
ReportOutcome PreviewReceipt(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail);
// The same for a saved stock bill; its detail is always view + "D".
ReportOutcome PrintBillAfterSave(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                                 DBPkg &detail);
// From the bill list, without option gate: master and detail both from the
// view; the preview, or one copy without dialog.
ReportOutcome PreviewBillPrint(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                               DBPkg &detail);
ReportOutcome PrintBillDirect(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                              DBPkg &detail);

// The receipts of one printing form: its print view, the master and detail
// rows on MainConn and the report bound to them, used by the routines above.
class ReceiptPrinter {
public:
    // The view by the form's object name (PrintViewOfForm).
    ReceiptPrinter(QObject &form, const QString &printMod);
    ~ReceiptPrinter();
    ReceiptPrinter(const ReceiptPrinter &) = delete;
    ReceiptPrinter &operator=(const ReceiptPrinter &) = delete;

    const QString &View() const { return view_; }
    TQuorvelReportStyle &Report() { return *report_; }

    ReportOutcome PrintAfterSave(const QString &id)
    {
        return ::PrintAfterSave(id, view_, *report_, *master_, *detail_);
    }
    ReportOutcome Reprint(const QString &id) { return ReprintReceipt(id, view_, *report_, *master_, *detail_); }
    ReportOutcome Preview(const QString &id) { return PreviewReceipt(id, view_, *report_, *master_, *detail_); }
    ReportOutcome PrintBillAfterSave(const QString &billId)
    {
        return ::PrintBillAfterSave(billId, view_, *report_, *master_, *detail_);
    }
    ReportOutcome PreviewBill(const QString &billId)
    {
        return PreviewBillPrint(billId, view_, *report_, *master_, *detail_);
    }
    ReportOutcome PrintBillDirect(const QString &billId)
    {
        return ::PrintBillDirect(billId, view_, *report_, *master_, *detail_);
    }

private:
    std::unique_ptr<TQuorvelReportStyle> report_;
    std::unique_ptr<DBPkg> master_;
    std::unique_ptr<DBPkg> detail_;
    QString view_;
};
