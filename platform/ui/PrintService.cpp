#include "platform/ui/PrintService.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

std::unique_ptr<PrintService> &Installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

class PrinterJob : public PrintJob {
public:
    explicit PrinterJob(PageRange range) : range_(range), printer_(QPrinter::HighResolution) {}
    QPrinter &Printer() { return printer_; }
    QPagedPaintDevice &Device() override { return printer_; }
    QPainter &Painter() override { return painter_; }
    PageRange Range() const override { return range_; }
    void SetRange(PageRange range) { range_ = range; }
    bool Begin() { return painter_.begin(&printer_); }
    bool NewPage() override { return printer_.newPage(); }
    bool Finish() override { return painter_.end(); }
    void Abort() override { printer_.abort(); }

private:
    PageRange range_;
    QPrinter printer_;
    QPainter painter_;
};

class PdfJob : public PrintJob {
public:
    PdfJob(const QString &fileName, PageRange range) : fileName_(fileName), range_(range), writer_(fileName) {}
    QPdfWriter &Writer() { return writer_; }
    QPagedPaintDevice &Device() override { return writer_; }
    QPainter &Painter() override { return painter_; }
    PageRange Range() const override { return range_; }
    bool Begin() { return painter_.begin(&writer_); }
    bool NewPage() override { return writer_.newPage(); }
    bool Finish() override { return painter_.end(); }
    void Abort() override
    {
        if (painter_.isActive())
            painter_.end();
        QFile::remove(fileName_);
    }

private:
    QString fileName_;
    PageRange range_;
    QPdfWriter writer_;
    QPainter painter_;
};

class SystemPrintService : public PrintService {
public:
    bool PrinterPresent() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

protected:
    std::unique_ptr<PrintJob> StartJob(const PrintRequest &request) override
    {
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
            if (dialog.exec() != QDialog::Accepted)
                return nullptr;
            if (printer.printRange() == QPrinter::PageRange)
                job->SetRange({printer.fromPage(), printer.toPage()});
        }
        if (!job->Begin())
            return nullptr;
        return job;
    }
};

}

// Tracks the job being printed, so that a stop button can abort it.
class TrackedJob : public PrintJob {
public:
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
    if (current_)
        current_->RequestStop();
    return true;
}

std::unique_ptr<PrintJob> PdfPrintService::StartJob(const PrintRequest &request)
{
    PageRange range{request.MinPage, request.MaxPage};
    if (request.AskRange) {
        ++dialogsShown_;
        if (answer_.Cancel)
            return nullptr;
        if (answer_.Range)
            range = *answer_.Range;
    }
    if (!QDir().mkpath(folder_))
        return nullptr;
    const QString name = QStringLiteral("%1/%2.pdf").arg(folder_).arg(++jobs_, 4, 10, QLatin1Char('0'));
    auto job = std::make_unique<PdfJob>(name, range);
    if (request.Setup)
        request.Setup(job->Writer());
    job->Writer().setTitle(request.Title);
    job->Writer().setCreator(request.Title);
    if (!job->Begin())
        return nullptr;
    return job;
}

PrintService &Printing()
{
    std::unique_ptr<PrintService> &service = Installed();
    if (!service) {
        const QString folder = qEnvironmentVariable("TESSVIK_PDF_PRINTER");
        if (folder.isEmpty())
            service = std::make_unique<SystemPrintService>();
        else
            service = std::make_unique<PdfPrintService>(folder);
    }
    return *service;
}

void InstallPrintService(std::unique_ptr<PrintService> service)
{
    Installed() = std::move(service);
}
