#pragma once
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class DataSet;
class PageFileSet;
class PrintJob;
class QWidget;

// The report component every printing form carries: one template, a master
// and a detail data set, report variables, and the layout into page files
// that printing, the preview and the exports read. Its operations return
// their messages for the operator; the form that runs them shows them.
class TQuorvelReportStyle : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelReportStyle(QObject *parent = nullptr);
    ~TQuorvelReportStyle() override;

    // Loading a template; a refused one fails with "从数据库中读取文件时错误!"
    // and leaves the loaded template as it was. No printer is touched: the
    // paper goes to each print job.
    ReportOutcome LoadFromStream(const QByteArray &bytes);
    ReportOutcome SetReportFile(const QString &fileName);
    const QString &ReportFile() const { return reportFile_; }
    ReportOutcome loadfile(const QString &fileName);
    const ReportTemplate &Template() const { return tmpl_; }

    DataSet *MasterSource = nullptr;
    DataSet *DataSource = nullptr;
    // Registers a data set as "M" (master) or "D" (detail), any case.
    void SetDataset(const QString &name, DataSet *dataSet);
    void SetVarValue(const QString &name, const QString &value);

    std::vector<TVarTableItem> VarList;
    std::vector<FieldAttribute> FieldAttributeList;
    bool allprint = true;
    bool EnableEdit = false;
    bool PrintForQvReportPreview = false;
    LayoutCounts Counts;
    std::function<QDateTime()> Clock;
    std::function<void(TQuorvelReportStyle *)> SetCellProperty;

    // Lays the template out into a new set of page files. Fails, with no
    // page left, when the layout failed; the page and table totals the
    // template shows are this layout's own.
    ReportOutcome PreparePrint(bool IsBill);
    // The page files of the last layout; empty when there are none.
    QString PagePath(int page) const;
    void DeletePages();

    ReportOutcome Print(bool xPrintDialog);
    ReportOutcome PrintBill();
    // The layout's messages come back after the preview closed; a failed
    // layout opens no preview.
    ReportOutcome PrintQvReportPreview(bool bQvReportPreviewMode, QWidget *xPorgresFrm);
    bool Cancelprint();

    // Exports of the laid-out report: the pages of an open preview, else a
    // layout of their own that they delete afterwards. The old file stays
    // until the new one is complete; fails, with ExportError() telling why,
    // when the layout or a write failed, a page was missing or the worksheet
    // would pass its last row.
    ReportOutcome SaveToExcelFile(const QString &FileName);
    ReportOutcome SaveToWordFile(const QString &FileName);
    // One picture per page: OutPath + n + ".jpg" (nPicType 1) or ".Bmp".
    ReportOutcome SaveToBitmap(const QString &OutPath, int nPicType);
    const QString &ExportError() const { return exportError_; }

private:
    DataSet *Registered(const QString &name) const;
    LayoutSettings Settings(bool isBill) const;
    bool ShowsTotals() const;
    ReportOutcome LayOut(bool isBill, PageFileSet *pages, LayoutCounts &counts);
    void RegisterSources();
    ReportOutcome PrintPages(bool dialog, const QString &title);
    bool StopAsked(const PrintJob &job) const;
    ReportOutcome StartExport(bool &ownPages);
    int ExportedPageCount() const;
    // Reads a page of the last layout; adds to the outcome why it cannot.
    bool ReadLaidOutPage(int page, ReportTemplate &lines, ReportOutcome &outcome,
                         std::vector<QByteArray> *ansiTexts = nullptr);
    ReportOutcome FinishExport(bool ownPages, bool written, ReportOutcome outcome);

    ReportTemplate tmpl_;
    QString reportFile_;
    std::map<QString, DataSet *> dataSets_;
    std::unique_ptr<PageFileSet> pages_;
    QString exportError_;
};
