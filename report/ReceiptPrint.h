#pragma once
#include "report/ReportOutcome.h"

#include <QString>

#include <functional>
#include <memory>

class DBPkg;
class QObject;
class TQuorvelReportStyle;

// Receipts after a saved operation: the print view of a form, and the
// printer that prints a saved row (by ID) or a stock bill (by BILLID) from
// the view's default template with the company values as variables.
// A failed query or a template that cannot be read prints nothing. Each
// print returns the report's messages for the form to show.

// The print view of a printing form, by its object name; the caller's
// PrintMod for the bill list ("VIW_PRINT_" + module) and for other forms.
QString PrintViewOfForm(const QString &formName, const QString &printMod);

// The receipts of one printing form: its print view, the master and detail
// rows on MainConn and the report bound to them.
class ReceiptPrinter {
public:
    // The view by the form's object name (PrintViewOfForm); the rows belong
    // to the form.
    ReceiptPrinter(QObject &form, const QString &printMod);
    ~ReceiptPrinter();
    ReceiptPrinter(const ReceiptPrinter &) = delete;
    ReceiptPrinter &operator=(const ReceiptPrinter &) = delete;

    const QString &View() const { return view_; }
    TQuorvelReportStyle &Report() { return *report_; }
    DBPkg &Master() { return *master_; }
    DBPkg &Detail() { return *detail_; }

    // When AccOpt names the view 1: view + "TIMES" copies of the row ID, each
    // after the print dialog when AccOpt PrintDialog is 1. The detail is the
    // view + "D" when it exists, else one row of "select GETDATE()".
    ReportOutcome PrintAfterSave(const QString &id);
    // The reprint of a saved row from a report: one copy, after the print
    // dialog when AccOpt PrintDialog is 1, whatever AccOpt says of the view.
    ReportOutcome Reprint(const QString &id);
    // The receipt of a saved row (a handover) in the print preview, from
    // which the operator prints; the detail as for PrintAfterSave.
    ReportOutcome Preview(const QString &id);
    // The same for a saved stock bill; its detail is always view + "D".
    ReportOutcome PrintBillAfterSave(const QString &billId);
    // From the bill list, without option gate: master and detail both from
    // the view; the preview, or one copy without dialog.
    ReportOutcome PreviewBill(const QString &billId);
    ReportOutcome PrintBillDirect(const QString &billId);

private:
    ReportOutcome Prepare(const QString &masterSql, const QString &detailSql);
    ReportOutcome PrintFromFirstRows(bool dialog);
    ReportOutcome PrintCopies();
    ReportOutcome IfPrepared(const QString &masterSql, const QString &detailSql,
                             const std::function<ReportOutcome()> &step);

    std::unique_ptr<TQuorvelReportStyle> report_;
    std::unique_ptr<DBPkg> master_;
    std::unique_ptr<DBPkg> detail_;
    QString view_;
};
