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
// that printing, the preview and the exports read.
class TQuorvelReportStyle : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelReportStyle(QObject *parent = nullptr);
    ~TQuorvelReportStyle() override;

    // Loading a template; a refused one shows "从数据库中读取文件时错误!"
    // and leaves the loaded template as it was. No printer is touched: the
    // paper goes to each print job.
    bool LoadFromStream(const QByteArray &bytes);
    void SetReportFile(const QString &fileName);
    const QString &ReportFile() const { return reportFile_; }
    void loadfile(const QString &fileName);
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

    // Lays the template out into a new set of page files. False, with the
    // message shown and no page left, when the layout failed; the page and
    // table totals the template shows are this layout's own.
    bool PreparePrint(bool IsBill);
    // The page files of the last layout; empty when there are none.
    QString PagePath(int page) const;
    void DeletePages();

    void Print(bool xPrintDialog);
    void PrintBill();
    void PrintQvReportPreview(bool bQvReportPreviewMode, QWidget *xPorgresFrm);
    bool Cancelprint();

    // Exports of the laid-out report: the pages of an open preview, else a
    // layout of their own that they delete afterwards. The old file stays
    // until the new one is complete; false, with ExportError() telling why,
    // when the layout or a write failed, a page was missing or the worksheet
    // would pass its last row.
    bool SaveToExcelFile(const QString &FileName);
    bool SaveToWordFile(const QString &FileName);
    // One picture per page: OutPath + n + ".jpg" (nPicType 1) or ".Bmp".
    bool SaveToBitmap(const QString &OutPath, int nPicType);
    const QString &ExportError() const { return exportError_; }

private:
    DataSet *Registered(const QString &name) const;
    LayoutSettings Settings(bool isBill) const;
    bool ShowsTotals() const;
    LayoutOutcome LayOut(bool isBill, PageFileSet *pages, LayoutCounts &counts);
    void RegisterSources();
    void PrintPages(bool dialog, const QString &title);
    void PrintPage(PrintJob &job, int page);
    bool StopAsked(const PrintJob &job) const;
    bool StartExport(bool &ownPages);
    int ExportedPageCount() const;
    // Reads a page of the last layout; tells the operator why it cannot.
    bool ReadLaidOutPage(int page, ReportTemplate &lines, std::vector<QByteArray> *ansiTexts = nullptr);
    bool FinishExport(bool ownPages, bool written);

    ReportTemplate tmpl_;
    QString reportFile_;
    std::map<QString, DataSet *> dataSets_;
    std::unique_ptr<PageFileSet> pages_;
    QString exportError_;
};
