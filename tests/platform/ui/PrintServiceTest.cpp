// The PDF printer's files: the folder TESSVIK_PDF_PRINTER names at each job,
// and job files that never replace an earlier run's, read back by pdftotext.
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

PrintRequest Titled(const QString &title)
{
    PrintRequest request;
    request.Title = title;
    return request;
}

// Prints one page holding the text; false when the job did not start or end.
bool PrintText(PrintService &service, const QString &text)
{
    std::unique_ptr<PrintJob> job = service.Start(Titled(text));
    if (!job)
        return false;
    job->Painter().drawText(QPointF(100, 100), text);
    return job->Finish();
}

QStringList JobFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(PdfPrinter, TheFolderIsTakenFromTheEnvironmentAtEveryJob)
{
    TempProgramFolder home;
    InstallPrintService(nullptr);
    for (const char *folder : {"first", "second"}) {
        qputenv("TESSVIK_PDF_PRINTER", home.file(QLatin1String(folder)).toLocal8Bit());
        EXPECT_TRUE(Printing().PrinterPresent());
        ASSERT_TRUE(PrintText(Printing(), QStringLiteral("job-%1").arg(QLatin1String(folder))));
    }
    qunsetenv("TESSVIK_PDF_PRINTER");
    for (const char *folder : {"first", "second"}) {
        const QStringList files = JobFiles(home.file(QLatin1String(folder)));
        ASSERT_EQ(files, QStringList{QStringLiteral("0001.pdf")}) << folder;
        EXPECT_TRUE(PdfText(home.file(QLatin1String(folder)) + "/0001.pdf").contains(QStringLiteral("job-%1").arg(QLatin1String(folder))));
    }
}

// Each PdfPrintService starts as a new run of the program would: with no
// count of its own, only the folder.
TEST(PdfPrinter, ASecondRunWritesBesideTheFirstRunsJobs)
{
    TempProgramFolder home;
    const QString folder = home.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(folder + "/0003.pdf", "an earlier job");
    WriteFile(folder + "/notes.pdf", "not a job");
    for (const char *run : {"a", "b"}) {
        PdfPrintService service(folder);
        for (int job = 1; job <= 2; ++job)
            ASSERT_TRUE(PrintText(service, QStringLiteral("run-%1-job-%2").arg(QLatin1String(run)).arg(job)));
    }
    EXPECT_EQ(JobFiles(folder), (QStringList{"0003.pdf", "0004.pdf", "0005.pdf", "0006.pdf", "0007.pdf", "notes.pdf"}));
    EXPECT_EQ(ReadFile(folder + "/0003.pdf"), "an earlier job");
    EXPECT_EQ(ReadFile(folder + "/notes.pdf"), "not a job");
    EXPECT_TRUE(PdfText(folder + "/0004.pdf").contains("run-a-job-1"));
    EXPECT_TRUE(PdfText(folder + "/0007.pdf").contains("run-b-job-2"));
}

TEST(PdfPrinter, AnAbortedJobRemovesOnlyItsOwnFile)
{
    TempProgramFolder home;
    const QString folder = home.file(QStringLiteral("pdf"));
    PdfPrintService service(folder);
    ASSERT_TRUE(PrintText(service, QStringLiteral("kept")));
    std::unique_ptr<PrintJob> job = service.Start(Titled(QStringLiteral("dropped")));
    ASSERT_TRUE(job);
    EXPECT_EQ(JobFiles(folder), (QStringList{"0001.pdf", "0002.pdf"}));
    job->Abort();
    EXPECT_EQ(JobFiles(folder), QStringList{"0001.pdf"});
    EXPECT_TRUE(PdfText(folder + "/0001.pdf").contains("kept"));
}

TEST(PdfPrinter, AFolderThatCannotBeMadeStartsNoJob)
{
    TempProgramFolder home;
    WriteFile(home.file(QStringLiteral("plain-file")), "x");
    PdfPrintService service(home.file(QStringLiteral("plain-file")));
    EXPECT_FALSE(service.Start(Titled(QStringLiteral("nowhere"))));
}
