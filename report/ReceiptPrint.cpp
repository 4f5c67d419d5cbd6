/*
 * Maps a printing form's object name to its print view, and prints receipts from that view.
 * ReceiptPrinter owns a report component and two DBPkg queries on MainConn that are children of
 * the form. Each public entry builds the master and detail SQL from a key. IfPrepared then runs
 * Prepare, which checks the view name, loads the default template, adds the variables, runs both
 * queries and rebinds the report. Only if Prepare succeeded does it run the print or preview step.
 */
#include "report/ReceiptPrint.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "report/PrintStore.h"
#include "report/QuorvelReportStyle.h"

#include <QObject>

#include <functional>

namespace {

// Forms not listed here use printMod as the view, except the bill list, which gets a prefix.
const std::pair<const char *, const char *> kFormViews[] = {
    {"frmF_FastCost", "VIW_PRINT_FASTCOST"}, {"frmF_Cost", "VIW_PRINT_GOODSCOST"},
    {"frmF_CostJC", "VIW_PRINT_JCCOST"},     {"frmF_JSCost", "VIW_PRINT_JSCOST"},
    {"frmF_Charge", "VIW_PRINT_CHARGE"},     {"frmF_ChargeJC", "VIW_PRINT_CHARGEJC"},
    {"frmF_JFDH", "VIW_PRINT_JFDH"},         {"frmF_ChangeCard", "VIW_PRINT_CHANGECARD"},
    {"frmF_T_L_BACK", "VIW_PRINT_BACK"},     {"frmF_CalcSum", "VIW_PRINT_JB"},
    {"frmF_JFChange", "VIW_PRINT_CHARGEJF"}, {"frmF_ChargeJC_TC", "VIW_PRINT_CHARGEJC_TC"},
};

std::unique_ptr<DBPkg> NewSource(QObject &form)
{
    // The query object is a child of the form, so the form owns it.
    auto source = std::make_unique<DBPkg>(&form);
    source->SetConn(MainConn);
    return source;
}

QString RowsSql(const QString &view, const QString &keyColumn, const QString &key)
{
    // The key goes through QuotedStr, while the view and column are pasted as they are; hence the
    // UsableView check.
    return QStringLiteral("select * from ") + view + QStringLiteral(" where ") + keyColumn + QLatin1Char('=')
           + QuotedStr(key);
}

// The view is pasted into SQL: only a plain name is used.
bool UsableView(const QString &view)
{
    if (IsPlainName(view))
        return true;
    // Logs at most 100 characters of the refused name.
    LogError(QStringLiteral("打印视图名称不可用：") + view.left(100));
    return false;
}

// The view's detail view by the row ID, else one row of the date.
QString DetailSqlOf(const QString &view, const QString &id)
{
    // For example, VIW_PRINT_JB has the detail view VIW_PRINT_JBD. Without it, the detail is one
    // row holding the server date.
    const QString detailView = view + QLatin1Char('D');
    return ObjectExists(detailView) ? RowsSql(detailView, QStringLiteral("ID"), id)
                                    : QStringLiteral("select GETDATE()");
}

bool AutoPrintOn(const QString &view)
{
    // Only the value 1 turns printing after save on.
    return AccOpt.GetInteger(view) == 1;
}

}

QString PrintViewOfForm(const QString &formName, const QString &printMod)
{
    // For example, printMod "SALE" gives VIW_PRINT_SALE.
    if (formName == QLatin1String("frmF_BillList"))
        return QStringLiteral("VIW_PRINT_") + printMod;
    for (const auto &[form, view] : kFormViews)
        if (formName == QLatin1String(form))
            return QString::fromLatin1(view);
    return printMod;
}

ReceiptPrinter::ReceiptPrinter(QObject &form, const QString &printMod)
    : report_(std::make_unique<TQuorvelReportStyle>()), master_(NewSource(form)), detail_(NewSource(form)),
      view_(PrintViewOfForm(form.objectName(), printMod))
{
    // The report is bound to the queries from the start and bound again after each Prepare.
    report_->MasterSource = master_->qry;
    report_->DataSource = detail_->qry;
}

ReceiptPrinter::~ReceiptPrinter() = default;

// Template, company values and rows; fails when any of them failed, so
// nothing is printed with an earlier receipt's template or rows.
ReportOutcome ReceiptPrinter::Prepare(const QString &masterSql, const QString &detailSql)
{
    // Fails without a message, before any template is loaded.
    if (!UsableView(view_))
        return {false, {}};
    ReportOutcome outcome = LoadDefaultTemplate(*report_, view_);
    if (!outcome.Done)
        return outcome;
    AddVarList(*report_);
    QString error;
    // The detail query is not run when the master fails, and the error text is dropped.
    if (!master_->DBSQL(masterSql, error) || !detail_->DBSQL(detailSql, error))
        return {false, {}};
    report_->MasterSource = master_->qry;
    report_->DataSource = detail_->qry;
    report_->allprint = false;
    return outcome;
}

// Without the all-rows flag a layout starts at the current rows: each copy
// starts at the first again, so every copy is the whole receipt.
ReportOutcome ReceiptPrinter::PrintFromFirstRows(bool dialog)
{
    // Both cursors go back to the first row before each print.
    master_->qry->First();
    detail_->qry->First();
    return report_->Print(dialog);
}

ReportOutcome ReceiptPrinter::PrintCopies()
{
    // A copy count of zero or less prints nothing and returns an outcome with no messages.
    const int copies = AccOpt.GetInteger(view_ + QStringLiteral("TIMES"));
    const bool dialog = AccOpt.GetInteger(QStringLiteral("PrintDialog")) == 1;
    ReportOutcome outcome;
    for (int copy = 0; copy < copies; ++copy)
        outcome.Add(PrintFromFirstRows(dialog));
    return outcome;
}

// The step that prints a prepared receipt, run only when it was prepared.
ReportOutcome ReceiptPrinter::IfPrepared(const QString &masterSql, const QString &detailSql,
                                         const std::function<ReportOutcome()> &step)
{
    ReportOutcome prepared = Prepare(masterSql, detailSql);
    if (prepared.Done)
        prepared.Add(step());
    return prepared;
}

ReportOutcome ReceiptPrinter::PrintAfterSave(const QString &id)
{
    if (!AutoPrintOn(view_))
        return {};
    // Both keyed by ID: the master from the view, the detail by DetailSqlOf.
    return IfPrepared(RowsSql(view_, QStringLiteral("ID"), id), DetailSqlOf(view_, id),
                      [this] { return PrintCopies(); });
}

ReportOutcome ReceiptPrinter::Reprint(const QString &id)
{
    // No AccOpt gate and no copy count: one print.
    return IfPrepared(RowsSql(view_, QStringLiteral("ID"), id), DetailSqlOf(view_, id),
                      [this] { return PrintFromFirstRows(AccOpt.GetInteger(QStringLiteral("PrintDialog")) == 1); });
}

ReportOutcome ReceiptPrinter::Preview(const QString &id)
{
    return IfPrepared(RowsSql(view_, QStringLiteral("ID"), id), DetailSqlOf(view_, id),
                      [this] { return report_->PrintQvReportPreview(true, nullptr); });
}

ReportOutcome ReceiptPrinter::PrintBillAfterSave(const QString &billId)
{
    if (!AutoPrintOn(view_))
        return {};
    // Keyed by BILLID. The detail view + "D" is used without checking that it exists.
    return IfPrepared(RowsSql(view_, QStringLiteral("BILLID"), billId),
                      RowsSql(view_ + QLatin1Char('D'), QStringLiteral("BILLID"), billId),
                      [this] { return PrintCopies(); });
}

ReportOutcome ReceiptPrinter::PreviewBill(const QString &billId)
{
    // The same SQL for both, so master and detail hold the same bill rows.
    const QString sql = RowsSql(view_, QStringLiteral("BILLID"), billId);
    return IfPrepared(sql, sql, [this] { return report_->PrintQvReportPreview(true, nullptr); });
}

ReportOutcome ReceiptPrinter::PrintBillDirect(const QString &billId)
{
    const QString sql = RowsSql(view_, QStringLiteral("BILLID"), billId);
    // One copy, without the dialog.
    return IfPrepared(sql, sql, [this] { return PrintFromFirstRows(false); });
}
