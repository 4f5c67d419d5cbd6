#include "report/ReceiptPrint.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "report/PrintStore.h"
#include "report/QuorvelReportStyle.h"

#include <QObject>

#include <functional>

namespace {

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
    auto source = std::make_unique<DBPkg>(&form);
    source->SetConn(MainConn);
    return source;
}

QString RowsSql(const QString &view, const QString &keyColumn, const QString &key)
{
    return QStringLiteral("select * from ") + view + QStringLiteral(" where ") + keyColumn + QLatin1Char('=')
           + QuotedStr(key);
}

// The view is pasted into SQL: only a plain name is used.
bool UsableView(const QString &view)
{
    if (IsPlainName(view))
        return true;
    LogError(QStringLiteral("打印视图名称不可用：") + view.left(100));
    return false;
}

// Template, company values and rows; fails when any of them failed, so
// nothing is printed with an earlier receipt's template or rows.
ReportOutcome PrepareReceipt(const QString &view, TQuorvelReportStyle &report, DBPkg &master, DBPkg &detail,
                             const QString &masterSql, const QString &detailSql)
{
    if (!UsableView(view))
        return {false, {}};
    ReportOutcome outcome = LoadDefaultTemplate(report, view);
    if (!outcome.Done)
        return outcome;
    AddVarList(report);
    QString error;
    if (!master.DBSQL(masterSql, error) || !detail.DBSQL(detailSql, error))
        return {false, {}};
    report.MasterSource = master.qry;
    report.DataSource = detail.qry;
    report.allprint = false;
    return outcome;
}

// Without the all-rows flag a layout starts at the current rows: each copy
// starts at the first again, so every copy is the whole receipt.
ReportOutcome PrintFromFirstRows(TQuorvelReportStyle &report, DBPkg &master, DBPkg &detail, bool dialog)
{
    master.qry->First();
    detail.qry->First();
    return report.Print(dialog);
}

ReportOutcome PrintCopies(const QString &view, TQuorvelReportStyle &report, DBPkg &master, DBPkg &detail)
{
    const int copies = AccOpt.GetInteger(view + QStringLiteral("TIMES"));
    const bool dialog = AccOpt.GetInteger(QStringLiteral("PrintDialog")) == 1;
    ReportOutcome outcome;
    for (int copy = 0; copy < copies; ++copy)
        outcome.Add(PrintFromFirstRows(report, master, detail, dialog));
    return outcome;
}

// The view's detail view by the row ID, else one row of the date.
QString DetailSqlOf(const QString &view, const QString &id)
{
    const QString detailView = view + QLatin1Char('D');
    return ObjectExists(detailView) ? RowsSql(detailView, QStringLiteral("ID"), id)
                                    : QStringLiteral("select GETDATE()");
}

// The step that prints a prepared receipt, run only when it was prepared.
ReportOutcome IfPrepared(ReportOutcome prepared, const std::function<ReportOutcome()> &step)
{
    if (prepared.Done)
        prepared.Add(step());
    return prepared;
}

bool AutoPrintOn(const QString &view)
{
    return AccOpt.GetInteger(view) == 1;
}

}

QString PrintViewOfForm(const QString &formName, const QString &printMod)
{
    if (formName == QLatin1String("frmF_BillList"))
        return QStringLiteral("VIW_PRINT_") + printMod;
    for (const auto &[form, view] : kFormViews)
        if (formName == QLatin1String(form))
            return QString::fromLatin1(view);
    return printMod;
}

void SetupPrintSources(QObject &form, std::unique_ptr<DBPkg> &master, std::unique_ptr<DBPkg> &detail, QString &printMod,
                       TQuorvelReportStyle &report)
{
    printMod = PrintViewOfForm(form.objectName(), printMod);
    master = NewSource(form);
    detail = NewSource(form);
    report.MasterSource = master->qry;
    report.DataSource = detail->qry;
}

ReceiptPrinter::ReceiptPrinter(QObject &form, const QString &printMod)
    : report_(std::make_unique<TQuorvelReportStyle>()), view_(printMod)
{
    SetupPrintSources(form, master_, detail_, view_, *report_);
}

ReceiptPrinter::~ReceiptPrinter() = default;

ReportOutcome PrintAfterSave(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail)
{
    if (!AutoPrintOn(view))
        return {};
    return IfPrepared(
        PrepareReceipt(view, report, master, detail, RowsSql(view, QStringLiteral("ID"), id), DetailSqlOf(view, id)),
        [&] { return PrintCopies(view, report, master, detail); });
}

ReportOutcome ReprintReceipt(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail)
{
    return IfPrepared(
        PrepareReceipt(view, report, master, detail, RowsSql(view, QStringLiteral("ID"), id), DetailSqlOf(view, id)),
        [&] {
            return PrintFromFirstRows(report, master, detail, AccOpt.GetInteger(QStringLiteral("PrintDialog")) == 1);
        });
}

ReportOutcome PreviewReceipt(const QString &id, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                             DBPkg &detail)
{
    return IfPrepared(
        PrepareReceipt(view, report, master, detail, RowsSql(view, QStringLiteral("ID"), id), DetailSqlOf(view, id)),
        [&] { return report.PrintQvReportPreview(true, nullptr); });
}

ReportOutcome PrintBillAfterSave(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                                 DBPkg &detail)
{
    if (!AutoPrintOn(view))
        return {};
    return IfPrepared(PrepareReceipt(view, report, master, detail, RowsSql(view, QStringLiteral("BILLID"), billId),
                                     RowsSql(view + QLatin1Char('D'), QStringLiteral("BILLID"), billId)),
                      [&] { return PrintCopies(view, report, master, detail); });
}

ReportOutcome PreviewBillPrint(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                               DBPkg &detail)
{
    const QString sql = RowsSql(view, QStringLiteral("BILLID"), billId);
    return IfPrepared(PrepareReceipt(view, report, master, detail, sql, sql),
                      [&] { return report.PrintQvReportPreview(true, nullptr); });
}

ReportOutcome PrintBillDirect(const QString &billId, const QString &view, TQuorvelReportStyle &report, DBPkg &master,
                              DBPkg &detail)
{
    const QString sql = RowsSql(view, QStringLiteral("BILLID"), billId);
    return IfPrepared(PrepareReceipt(view, report, master, detail, sql, sql),
                      [&] { return PrintFromFirstRows(report, master, detail, false); });
}
