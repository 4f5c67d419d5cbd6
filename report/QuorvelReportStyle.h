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

private:
    DataSet *Registered(const QString &name) const;
    LayoutSettings Settings(bool isBill) const;
    bool ShowsTotals() const;
    LayoutOutcome LayOut(bool isBill, PageFileSet *pages, LayoutCounts &counts);
    void RegisterSources();
    void PrintPages(bool dialog, const QString &title);
    void PrintPage(PrintJob &job, int page);

    ReportTemplate tmpl_;
    QString reportFile_;
    std::map<QString, DataSet *> dataSets_;
    std::unique_ptr<PageFileSet> pages_;
};
