/*
 * Loads a report template from bytes or a file, keeps the master and detail data sets under the
 * keys "M" and "D" along with the report variables, and lays the template out through ReportLayout
 * into a PageFileSet of page files. Print, PrintBill, the preview form and the exports all read
 * those page files by number through PagePath. PreparePrint must run after RegisterSources, and
 * DeletePages ends the page set. PrintForQvReportPreview is the state they share: while it is set,
 * the preview's page set is left in place, Print prints those pages as they are, and only the
 * preview's closing deletes them.
 */
#include "report/QuorvelReportStyle.h"

#include "platform/base/LogFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/PrintService.h"
#include "report/BandNames.h"
#include "report/CellPainter.h"
#include "report/PageFile.h"
#include "report/TemplateFormat.h"
#include "report/forms/QvReportPreview.h"

#include <QApplication>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

const QString kHint = QStringLiteral("提示");

// True only for a placeholder printed as Variable or LastPageVariable whose content, in upper
// case, is PAGECOUNT or TABLENUM/TABLECOUNT. Such a cell needs the totals before the real layout
// starts.
bool ShowsTotal(const TReportCell &cell)
{
    if (!IsPlaceholder(cell)
        || (cell.CellPrintProperty != PrintProperty::Variable
            && cell.CellPrintProperty != PrintProperty::LastPageVariable))
        return false;
    const QString name = cell.CellPrintContain.toUpper();
    return name == QLatin1String("PAGECOUNT") || name == QLatin1String("TABLENUM/TABLECOUNT");
}

// Data-set positions to come back to after a counting pass.
class CursorKeeper {
public:
    // Only data sets that are non-null and active are kept, each with its current RecNo.
    explicit CursorKeeper(std::initializer_list<DataSet *> dataSets)
    {
        for (DataSet *data : dataSets)
            if (data && data->Active())
                kept_.push_back({data, data->RecNo()});
    }
    // Runs on stack unwinding too, so the cursors go back even when the counting layout throws.
    ~CursorKeeper()
    {
        for (const auto &[data, recNo] : kept_)
            data->SetRecNo(recNo);
    }

private:
    std::vector<std::pair<DataSet *, int>> kept_;
};

// An empty page paints nothing, but its printer page was already started. save and restore keep
// the page-to-device transform from carrying over to the next page.
void PaintPageOn(PrintJob &job, const ReportTemplate &page)
{
    if (page.Lines.empty())
        return;
    QPainter &painter = job.Painter();
    painter.save();
    painter.setTransform(PageToDevice(QSize(page.Page.PageWidth, page.Page.PageHeight),
                                      QSizeF(job.Device().width(), job.Device().height())));
    PaintCells(painter, page, true);
    painter.restore();
}

}

TQuorvelReportStyle::TQuorvelReportStyle(QObject *parent) : QObject(parent) { }

TQuorvelReportStyle::~TQuorvelReportStyle() = default;

// Reads into a local first, so a refused template leaves tmpl_ untouched. Both row colours become
// kWhite whatever the file held, and every cell is measured before the swap.
ReportOutcome TQuorvelReportStyle::LoadFromStream(const QByteArray &bytes)
{
    ReportTemplate read;
    if (!ReadTemplate(bytes, read))
        return ReportOutcome::Failed(NoticeKind::Warning, QStringLiteral("从数据库中读取文件时错误!"), kHint);
    read.Page.SingleColor = read.Page.DoubleColor = kWhite;
    read.MeasureAllCells();
    tmpl_ = std::move(read);
    return {};
}

// The name is kept even when no such file exists. A missing file is no error and keeps the
// previous template.
ReportOutcome TQuorvelReportStyle::SetReportFile(const QString &fileName)
{
    reportFile_ = fileName;
    if (QFile::exists(fileName))
        return loadfile(fileName);
    return {};
}

// An empty name succeeds without loading anything. A file that cannot be opened fails with the
// file's own error text.
ReportOutcome TQuorvelReportStyle::loadfile(const QString &fileName)
{
    reportFile_ = fileName;
    if (fileName.isEmpty())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ReportOutcome::Failed(NoticeKind::Warning, file.errorString(), kHint);
    return LoadFromStream(file.readAll());
}

// Keys are upper case, so "m" and "M" mean the same slot. Registering null stores null, and
// Registered then returns nullptr.
void TQuorvelReportStyle::SetDataset(const QString &name, DataSet *dataSet)
{
    dataSets_[name.toUpper()] = dataSet;
}

// Names are stored in upper case. Every entry with that name gets the value, and a new entry is
// added only when none matched.
void TQuorvelReportStyle::SetVarValue(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    const QString upper = name.toUpper();
    bool found = false;
    for (TVarTableItem &item : VarList)
        if (item.strVarName == upper) {
            item.strVarValue = value;
            found = true;
        }
    if (!found)
        VarList.push_back({upper, value});
}

// An exact lookup: callers pass the upper-case keys.
DataSet *TQuorvelReportStyle::Registered(const QString &name) const
{
    const auto it = dataSets_.find(name);
    return it == dataSets_.end() ? nullptr : it->second;
}

LayoutSettings TQuorvelReportStyle::Settings(bool isBill) const
{
    LayoutSettings settings;
    settings.Master = Registered(QStringLiteral("M"));
    settings.Detail = Registered(QStringLiteral("D"));
    settings.Vars = VarList;
    settings.Attributes = FieldAttributeList;
    settings.AllPrint = allprint;
    settings.IsBill = isBill;
    settings.Clock = Clock;
    if (SetCellProperty)
        settings.OnTemplateCell = [this] { SetCellProperty(const_cast<TQuorvelReportStyle *>(this)); };
    return settings;
}

bool TQuorvelReportStyle::ShowsTotals() const
{
    for (const TReportLine &line : tmpl_.Lines)
        if (std::any_of(line.Cells.begin(), line.Cells.end(), ShowsTotal))
            return true;
    return false;
}

ReportOutcome TQuorvelReportStyle::LayOut(bool isBill, PageFileSet *pages, LayoutCounts &counts)
{
    // PreparePrint passes null pages for its counting pass and the new page set for the real one.
    ReportLayout layout(tmpl_, Settings(isBill), pages);
    return layout.Run(counts);
}

ReportOutcome TQuorvelReportStyle::PreparePrint(bool IsBill)
{
    // Old pages go first, so a failure below never leaves an earlier layout's pages behind.
    DeletePages();
    pages_ = std::make_unique<PageFileSet>(Clock ? Clock() : QDateTime::currentDateTime());
    ReportOutcome outcome;
    try {
        if (!pages_->IsValid())
            throw LayoutError(QStringLiteral("不能建立临时文件夹"));
        LayoutCounts counts;
        if (ShowsTotals()) {
            // The totals the template shows are this layout's: count first.
            CursorKeeper keep({Registered(QStringLiteral("M")), Registered(QStringLiteral("D"))});
            outcome = LayOut(IsBill, nullptr, counts);
            if (!outcome.Done) {
                DeletePages();
                return outcome;
            }
            // The counting pass's results feed the real layout through the same counts. For
            // example, TableNum 4 and PageNum 3 give TableCount 3 and PageCount 3.
            counts.TableCount = counts.TableNum - 1;
            counts.PageCount = counts.PageNum;
        }
        // The real layout's messages are added to those of the counting pass. Counts is what
        // printing, the preview and the exports later read.
        outcome.Add(LayOut(IsBill, pages_.get(), counts));
        Counts = counts;
        Counts.TableCount = counts.TableNum - 1;
        Counts.PageCount = counts.PageNum;
        if (!outcome.Done)
            DeletePages();
        return outcome;
    } catch (const std::exception &error) {
        LogError(QStringLiteral("报表格式错误：") + QString::fromStdString(error.what()));
        DeletePages();
        PrintForQvReportPreview = false;
        outcome.Add(ReportOutcome::Failed(NoticeKind::Information, QStringLiteral("报表格式错误"), kHint));
        return outcome;
    }
}

QString TQuorvelReportStyle::PagePath(int page) const
{
    // Empty when there has been no layout or its pages were deleted.
    return pages_ ? pages_->PagePath(page) : QString();
}

void TQuorvelReportStyle::DeletePages()
{
    pages_.reset();
}

void TQuorvelReportStyle::RegisterSources()
{
    if (MasterSource)
        SetDataset(QStringLiteral("M"), MasterSource);
    if (DataSource)
        SetDataset(QStringLiteral("D"), DataSource);
}

ReportOutcome TQuorvelReportStyle::Print(bool xPrintDialog)
{
    ReportOutcome outcome = PrinterReady();
    if (!outcome.Done)
        return outcome;
    // With the preview's pages present, those are printed without a new layout and are left for
    // the preview to delete.
    const bool previewPages = PrintForQvReportPreview;
    if (!previewPages) {
        RegisterSources();
        outcome = PreparePrint(false);
        if (!outcome.Done)
            return outcome;
    }
    outcome.Add(PrintPages(xPrintDialog, QStringLiteral("会员报表")));
    if (!previewPages)
        DeletePages();
    return outcome;
}

// Always lays out as a bill, always asks for the page range, and always deletes its pages
// afterwards.
ReportOutcome TQuorvelReportStyle::PrintBill()
{
    ReportOutcome outcome = PrinterReady();
    if (!outcome.Done)
        return outcome;
    RegisterSources();
    outcome = PreparePrint(true);
    if (!outcome.Done)
        return outcome;
    outcome.Add(PrintPages(true, QStringLiteral("岚禾报表")));
    DeletePages();
    return outcome;
}

ReportOutcome TQuorvelReportStyle::PrintPages(bool dialog, const QString &title)
{
    ReportOutcome outcome;
    // With no pages, no print job is started.
    if (Counts.PageNum == 0)
        return outcome;
    PrintRequest request;
    request.Title = title;
    request.MinPage = 1;
    request.MaxPage = Counts.PageNum;
    request.AskRange = dialog;
    request.Parent = QApplication::activeWindow();
    const ReportPageSettings paper = tmpl_.Page;
    // The paper is copied now, so the job's setup uses the template's paper as it was when this
    // was called.
    request.Setup = [paper](QPagedPaintDevice &device) { ApplyPaperToPrinter(paper, device); };
    std::unique_ptr<PrintJob> job = Printing().Start(request);
    if (!job)
        return outcome;
    const PageRange range = job->Range();
    // The chosen range is clamped to the laid-out pages. A range of 0..5 with PageNum 3 prints
    // pages 1 to 3.
    const int first = std::max(1, range.From);
    for (int page = first; page <= std::min(range.To, Counts.PageNum); ++page) {
        if (page > first) {
            // A stop is honoured only between pages. An aborted job returns without Finish.
            if (StopAsked(*job)) {
                job->Abort();
                return outcome;
            }
            job->NewPage();
        }
        ReportTemplate lines;
        // An unreadable page adds its message and leaves its printer page blank.
        if (ReadLaidOutPage(page, lines, outcome))
            PaintPageOn(*job, lines);
    }
    job->Finish();
    return outcome;
}

bool TQuorvelReportStyle::StopAsked(const PrintJob &job) const
{
    // The preview's 停止 is clicked while its pages print: the click is taken
    // between pages, where the job can end cleanly.
    if (PrintForQvReportPreview)
        QApplication::processEvents();
    return job.StopRequested();
}

bool TQuorvelReportStyle::ReadLaidOutPage(int page, ReportTemplate &lines, ReportOutcome &outcome,
                                          std::vector<QByteArray> *ansiTexts)
{
    const QString path = PagePath(page);
    // Missing gives an Information notice naming the path. A wrong or damaged file gives a
    // Warning. Both set exportError_ so the exports can report the reason.
    switch (ReadPageFile(path, lines, ansiTexts)) {
    case PageRead::Read:
        return true;
    case PageRead::Missing:
        exportError_ = QStringLiteral("文件 \"%1 \" 不存在").arg(path);
        outcome.Tell(NoticeKind::Information, exportError_, QStringLiteral("报表信息"));
        return false;
    case PageRead::WrongMagic:
    case PageRead::Damaged:
        exportError_ = QStringLiteral("打开岚禾报表临时文件错误!");
        outcome.Tell(NoticeKind::Warning, exportError_, kHint);
        return false;
    }
    return false;
}

ReportOutcome TQuorvelReportStyle::PrintQvReportPreview(bool bQvReportPreviewMode, QWidget *xPorgresFrm)
{
    RegisterSources();
    // The flag is set before layout, so the pages stay for the preview form. It is cleared again
    // when layout fails.
    PrintForQvReportPreview = true;
    const ReportOutcome outcome = PreparePrint(false);
    if (!outcome.Done) {
        PrintForQvReportPreview = false;
        return outcome;
    }
    // Pending events are handled before the progress form is hidden.
    if (xPorgresFrm) {
        QApplication::processEvents();
        xPorgresFrm->hide();
    }
    {
        // The form is scoped so that it is destroyed before its pages are deleted below. While
        // open, it reads those pages through this component.
        TQvReportPreviewForm form(*this, QApplication::activeWindow());
        form.SetQvReportPreviewMode(bQvReportPreviewMode);
        form.SetPageCount(Counts.PageNum);
        form.exec();
    }
    PrintForQvReportPreview = false;
    DeletePages();
    // Returns the layout's messages, not anything from the preview form.
    return outcome;
}

bool TQuorvelReportStyle::Cancelprint()
{
    // Hands the cancel to the print service's current job and returns its answer.
    return Printing().AbortCurrent();
}
