#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

struct PageRange {
    int From = 1;
    int To = 1;
};

// One print job: a painter on its device, the pages the operator chose.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice &Device() = 0;
    virtual QPainter &Painter() = 0;
    virtual PageRange Range() const = 0;
    virtual bool NewPage() = 0;
    // Ends the job; false when it could not be completed.
    virtual bool Finish() = 0;
    virtual void Abort() = 0;

    // A stop asked for while the job prints; the printing loop looks at it
    // between pages and aborts the job.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

private:
    bool stopRequested_ = false;
};

struct PrintRequest {
    QString Title;   // the document name the spooler shows
    int MinPage = 1;
    int MaxPage = 1;
    bool AskRange = false;   // show the print dialog with the page range
    // Sets paper and orientation on the job's device before painting starts.
    std::function<void(QPagedPaintDevice &)> Setup;
    QWidget *Parent = nullptr;
};

// Where the program prints: the machine's printer, or (TESSVIK_PDF_PRINTER
// naming a folder) one PDF file per job in that folder, named by the next
// free job number ("0001.pdf", ...), never over an earlier job's file.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual bool PrinterPresent() const = 0;
    // A started job, or none when the dialog was cancelled or the job could
    // not start.
    std::unique_ptr<PrintJob> Start(const PrintRequest &request);
    // Asks the job being printed to stop at its next page; false when the
    // stop could not be asked.
    bool AbortCurrent();

protected:
    virtual std::unique_ptr<PrintJob> StartJob(const PrintRequest &request) = 0;

private:
    friend class TrackedJob;
    PrintJob *current_ = nullptr;
};

// Answers the print dialog of the PDF printer: all pages by default.
struct PdfDialogAnswer {
    bool Cancel = false;
    std::optional<PageRange> Range;
};

class PdfPrintService : public PrintService {
public:
    explicit PdfPrintService(QString folder) : folder_(std::move(folder)) { }
    bool PrinterPresent() const override { return present_; }
    void SetPrinterPresent(bool present) { present_ = present; }
    void SetDialogAnswer(PdfDialogAnswer answer) { answer_ = answer; }
    const QString &Folder() const { return folder_; }
    // How many dialogs were shown, for checks.
    int DialogsShown() const { return dialogsShown_; }

protected:
    std::unique_ptr<PrintJob> StartJob(const PrintRequest &request) override;

private:
    QString folder_;
    bool present_ = true;
    PdfDialogAnswer answer_;
    int dialogsShown_ = 0;
};

// The families asked for a printed face: the face (or the family the system
// gives for it), then WenQuanYi Micro Hei for the Chinese text it lacks. A PDF's text map gives each glyph
// the lowest code point the font maps to it; Noto CJK maps the Kangxi
// radicals onto the ideographs' glyphs, so its 小 read back as ⼩. Without
// that face installed the system's fallback stays.
QStringList PrintFamilies(const QString &face);

// The process's print service: the installed one, else one that looks at
// TESSVIK_PDF_PRINTER at every job: the PDF printer when it names a folder,
// else the machine's printer.
PrintService &Printing();
void InstallPrintService(std::unique_ptr<PrintService> service);
