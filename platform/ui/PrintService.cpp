/*
 * Print jobs go either to the machine's printer or into a folder as numbered PDF files, and
 * Printing() hands out the installed service or, failing that, one that chooses between the two by
 * TESSVIK_PDF_PRINTER at each job. Start wraps every job it opens in a TrackedJob, which records
 * itself as the service's current job while it lives, so AbortCurrent can reach it. A caller
 * paints through the job's Painter and Device, calls NewPage between pages, and ends with Finish,
 * or with Abort to drop the job.
 */
#include "platform/ui/PrintService.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A function-local static, so the slot exists at first use; it stays empty until
// InstallPrintService fills it.
std::unique_ptr<PrintService> &Installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

class PrinterJob : public PrintJob {
public:
    explicit PrinterJob(PageRange range) : range_(range), printer_(QPrinter::HighResolution) { }
    QPrinter &Printer() { return printer_; }
    QPagedPaintDevice &Device() override { return printer_; }
    QPainter &Painter() override { return painter_; }
    PageRange Range() const override { return range_; }
    void SetRange(PageRange range) { range_ = range; }
    // Must succeed before any painting; StartPrinterJob calls it only after the printer is set up
    // and any dialog is accepted.
    bool Begin() { return painter_.begin(&printer_); }
    bool NewPage() override { return printer_.newPage(); }
    bool Finish() override { return painter_.end(); }
    void Abort() override { printer_.abort(); }

private:
    PageRange range_;
    QPrinter printer_;
    QPainter painter_;
};

// A job written into a file of its own: the file is created only when no
// file has its name, so a job never replaces an earlier one.
class PdfJob : public PrintJob {
public:
    // Member order matters here: file_ is built before writer_, which writes into it, and painter_
    // is destroyed first, before the writer and file it paints into.
    PdfJob(const QString &fileName, PageRange range) : file_(fileName), range_(range), writer_(&file_) { }
    // NewOnly makes the open fail when a file of that name already exists; CreatePdfJob relies on
    // that failure to try the next number.
    bool Open() { return file_.open(QIODevice::WriteOnly | QIODevice::NewOnly); }
    QPdfWriter &Writer() { return writer_; }
    QPagedPaintDevice &Device() override { return writer_; }
    QPainter &Painter() override { return painter_; }
    PageRange Range() const override { return range_; }
    bool Begin() { return painter_.begin(&writer_); }
    bool NewPage() override { return writer_.newPage(); }
    bool Finish() override
    {
        // A job counts as finished only if the painter ended and the file reported no write error
        // once closed.
        const bool painted = painter_.end();
        file_.close();
        return painted && file_.error() == QFileDevice::NoError;
    }
    void Abort() override
    {
        // The painter may never have begun, as when Begin failed; the half-written file is then
        // removed, so no partial PDF stays under a job number.
        if (painter_.isActive())
            painter_.end();
        file_.close();
        file_.remove();
    }

private:
    QFile file_;
    PageRange range_;
    QPdfWriter writer_;
    QPainter painter_;
};

// One past the highest job number among the folder's "NNNN.pdf" files, so a
// new run's jobs follow the earlier runs' ones.
int NextJobNumber(const QDir &folder)
{
    // Only names made wholly of digits count: "0012.pdf" counts as 12, while "a1.pdf" and "12.PDF"
    // are passed over, so with 0001.pdf and 0012.pdf present the result is 13.
    static const QRegularExpression jobName(QStringLiteral("^(\\d+)\\.pdf$"));
    int highest = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        const QRegularExpressionMatch match = jobName.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

// A PDF job in the folder under the next free job number.
std::unique_ptr<PdfJob> CreatePdfJob(const QString &folder, PageRange range)
{
    const QDir dir(folder);
    // mkpath creates the folder and any missing parents; if that fails no job is made.
    if (!dir.mkpath(QStringLiteral(".")))
        return nullptr;
    // Another process may take a number between the look and the creation.
    constexpr int kAttempts = 100;
    // Numbers are padded to four digits, so 5 becomes "0005.pdf"; each failed open moves on one
    // number, for at most a hundred tries.
    for (int number = NextJobNumber(dir), attempt = 0; attempt < kAttempts; ++number, ++attempt) {
        auto job = std::make_unique<PdfJob>(dir.filePath(QStringLiteral("%1.pdf").arg(number, 4, 10, QLatin1Char('0'))),
                                            range);
        if (job->Open())
            return job;
    }
    return nullptr;
}

std::unique_ptr<PrintJob> StartPdfJob(const QString &folder, const PrintRequest &request, PageRange range)
{
    std::unique_ptr<PdfJob> job = CreatePdfJob(folder, range);
    if (!job)
        return nullptr;
    // Setup runs before the title is set, so the request's Title wins over any title Setup gives.
    if (request.Setup)
        request.Setup(job->Writer());
    job->Writer().setTitle(request.Title);
    job->Writer().setCreator(request.Title);
    // Abort here also deletes the file that Open just created.
    if (!job->Begin()) {
        job->Abort();
        return nullptr;
    }
    return job;
}

std::unique_ptr<PrintJob> StartPrinterJob(const PrintRequest &request)
{
    // The job covers the request's whole range unless the dialog narrows it.
    auto job = std::make_unique<PrinterJob>(PageRange{request.MinPage, request.MaxPage});
    QPrinter &printer = job->Printer();
    if (request.Setup)
        request.Setup(printer);
    printer.setDocName(request.Title);
    if (request.AskRange) {
        printer.setFromTo(request.MinPage, request.MaxPage);
        QPrintDialog dialog(&printer, request.Parent);
        dialog.setMinMax(request.MinPage, request.MaxPage);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // A cancelled dialog starts no job.
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        // Choosing all pages or a selection leaves the full range; only an explicit page range
        // narrows it.
        if (printer.printRange() == QPrinter::PageRange)
            job->SetRange({printer.fromPage(), printer.toPage()});
    }
    if (!job->Begin())
        return nullptr;
    return job;
}

QString PdfPrinterFolder()
{
    return qEnvironmentVariable("TESSVIK_PDF_PRINTER");
}

// Chooses at every job, so a change of TESSVIK_PDF_PRINTER counts from the
// next job on: the PDF printer when it names a folder, else the machine's
// printer.
class EnvironmentPrintService : public PrintService {
public:
    bool PrinterPresent() const override
    {
        // A named PDF folder counts as a printer even when the machine has none installed.
        return !PdfPrinterFolder().isEmpty() || !QPrinterInfo::availablePrinterNames().isEmpty();
    }

protected:
    std::unique_ptr<PrintJob> StartJob(const PrintRequest &request) override
    {
        const QString folder = PdfPrinterFolder();
        if (folder.isEmpty())
            return StartPrinterJob(request);
        return StartPdfJob(folder, request, PageRange{request.MinPage, request.MaxPage});
    }
};

}   // namespace

// Tracks the job being printed, so that a stop button can abort it.
class TrackedJob : public PrintJob {
public:
    // The job registers itself with the service on construction and unregisters on destruction, so
    // current_ points at it only while it exists.
    TrackedJob(PrintService &service, std::unique_ptr<PrintJob> job) : service_(service), job_(std::move(job))
    {
        service_.current_ = this;
    }
    ~TrackedJob() override { service_.current_ = nullptr; }
    QPagedPaintDevice &Device() override { return job_->Device(); }
    QPainter &Painter() override { return job_->Painter(); }
    PageRange Range() const override { return job_->Range(); }
    bool NewPage() override { return job_->NewPage(); }
    bool Finish() override { return job_->Finish(); }
    void Abort() override { job_->Abort(); }

private:
    PrintService &service_;
    std::unique_ptr<PrintJob> job_;
};

std::unique_ptr<PrintJob> PrintService::Start(const PrintRequest &request)
{
    std::unique_ptr<PrintJob> job = StartJob(request);
    if (!job)
        return nullptr;
    return std::make_unique<TrackedJob>(*this, std::move(job));
}

bool PrintService::AbortCurrent()
{
    // The result is true whether or not a job was running.
    if (current_)
        current_->RequestStop();
    return true;
}

std::unique_ptr<PrintJob> PdfPrintService::StartJob(const PrintRequest &request)
{
    PageRange range{request.MinPage, request.MaxPage};
    // No dialog is shown; each time one would be, it is counted and answered from answer_.
    if (request.AskRange) {
        ++dialogsShown_;
        if (answer_.Cancel)
            return nullptr;
        if (answer_.Range)
            range = *answer_.Range;
    }
    return StartPdfJob(folder_, request, range);
}

PrintService &Printing()
{
    // An installed service always takes precedence over the one chosen from the environment.
    if (std::unique_ptr<PrintService> &installed = Installed())
        return *installed;
    static EnvironmentPrintService fromEnvironment;
    return fromEnvironment;
}

void InstallPrintService(std::unique_ptr<PrintService> service)
{
    // Installing a service destroys the one installed before it.
    Installed() = std::move(service);
}

QStringList PrintFamilies(const QString &face)
{
    // The family the system gives for the face keeps the other text as it was.
    return {face, QFontInfo(QFont(face)).family(), QStringLiteral("WenQuanYi Micro Hei")};
}
