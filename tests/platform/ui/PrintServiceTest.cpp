// The PDF printer's files: the folder TESSVIK_PDF_PRINTER names at each job,
// and job files that never replace an earlier run's, read back by pdftotext.
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Only Title is set, and PrintText passes the printed text as the title too, so each job carries
// the same words in both places.
PrintRequest Titled(const QString &title)
{
    PrintRequest request;
    request.Title = title;
    return request;
}

// Prints one page holding the text; false when the job did not start or end.
bool PrintText(PrintService &service, const QString &text)
{
    // A null job means the service could not start it, as when its folder cannot be made; the
    // helper then reports false and draws nothing.
    std::unique_ptr<PrintJob> job = service.Start(Titled(text));
    if (!job)
        return false;
    job->Painter().drawText(QPointF(100, 100), text);
    return job->Finish();
}

QStringList JobFiles(const QString &folder)
{
    // Only *.pdf files, sorted by name, so zero-padded job numbers come out in job order and
    // "notes.pdf" sorts after them all.
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    // A failing ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    // An unreadable file gives an empty array, so the caller's comparison fails instead of reading
    // garbage.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

TEST(PdfPrinter, TheFolderIsTakenFromTheEnvironmentAtEveryJob)
{
    TempProgramFolder home;
    // The service is installed once, before the loop changes the variable, so a job landing in
    // each folder shows the folder is looked up at every job.
    InstallPrintService(nullptr);
    for (const char *folder : {"first", "second"}) {
        qputenv("TESSVIK_PDF_PRINTER", home.file(QLatin1String(folder)).toLocal8Bit());
        EXPECT_TRUE(Printing().PrinterPresent());
        ASSERT_TRUE(PrintText(Printing(), QStringLiteral("job-%1").arg(QLatin1String(folder))));
    }
    // The environment is shared by the whole test process, so the variable is cleared before later
    // tests run.
    qunsetenv("TESSVIK_PDF_PRINTER");
    for (const char *folder : {"first", "second"}) {
        const QStringList files = JobFiles(home.file(QLatin1String(folder)));
        // Each folder holds exactly 0001.pdf, so numbering starts afresh in the second folder
        // instead of going on from the first folder's count.
        ASSERT_EQ(files, QStringList{QStringLiteral("0001.pdf")}) << folder;
        EXPECT_TRUE(PdfText(home.file(QLatin1String(folder)) + "/0001.pdf")
                        .contains(QStringLiteral("job-%1").arg(QLatin1String(folder))));
    }
}

// Each PdfPrintService starts as a new run of the program would: with no
// count of its own, only the folder.
TEST(PdfPrinter, ASecondRunWritesBesideTheFirstRunsJobs)
{
    TempProgramFolder home;
    const QString folder = home.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Neither file is a real PDF; they only occupy names, and both must survive untouched.
    WriteFile(folder + "/0003.pdf", "an earlier job");
    WriteFile(folder + "/notes.pdf", "not a job");
    for (const char *run : {"a", "b"}) {
        // A new service for each run, so the second run's numbers can only come from what is
        // already in the folder.
        PdfPrintService service(folder);
        for (int job = 1; job <= 2; ++job)
            ASSERT_TRUE(PrintText(service, QStringLiteral("run-%1-job-%2").arg(QLatin1String(run)).arg(job)));
    }
    // Numbering goes on after the highest numbered file, 0003, and ignores notes.pdf: run a writes
    // 0004 and 0005, and run b writes 0006 and 0007.
    EXPECT_EQ(JobFiles(folder), (QStringList{"0003.pdf", "0004.pdf", "0005.pdf", "0006.pdf", "0007.pdf", "notes.pdf"}));
    EXPECT_EQ(ReadFile(folder + "/0003.pdf"), "an earlier job");
    EXPECT_EQ(ReadFile(folder + "/notes.pdf"), "not a job");
    EXPECT_TRUE(PdfText(folder + "/0004.pdf").contains("run-a-job-1"));
    EXPECT_TRUE(PdfText(folder + "/0007.pdf").contains("run-b-job-2"));
}

// Two runs of a real printing program at the same time, beside an earlier
// run's job: every job gets a file of its own and none is replaced.
TEST(PdfPrinter, TwoProgramsPrintingAtOnceWriteBesideEachOther)
{
    TempProgramFolder home;
    const QString folder = home.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(folder + "/0001.pdf", "an earlier run's job");
    constexpr int kJobs = 8;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only in the children's environment, so this test process needs no variable of its own.
    env.insert(QStringLiteral("TESSVIK_PDF_PRINTER"), folder);
    // Lets the child's QGuiApplication start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const char *run : {"a", "b"}) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
        // Both children are started before either is awaited, so their jobs overlap in time.
        runs.back()->start(QStringLiteral(TESSVIK_BUILD_DIR "/tests/print_jobs"),
                           {QLatin1String(run), QString::number(kJobs)});
    }
    for (const auto &run : runs) {
        ASSERT_TRUE(run->waitForFinished(60000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    const QStringList files = JobFiles(folder);
    // One earlier file plus 8 from each run makes 17; any shared name would leave fewer.
    ASSERT_EQ(files.size(), 1 + 2 * kJobs);
    EXPECT_EQ(ReadFile(folder + "/0001.pdf"), "an earlier run's job");
    QStringList printed;
    // 0001.pdf sorts first, so skipping one entry leaves exactly the 16 new jobs.
    for (const QString &name : files.mid(1))
        printed << PdfText(folder + u'/' + name).trimmed();
    // The two runs interleave their numbers, so the texts are compared as sorted sets rather than
    // in file order.
    printed.sort();
    QStringList expected;
    for (const char *run : {"a", "b"})
        for (int job = 1; job <= kJobs; ++job)
            expected << QStringLiteral("%1-%2").arg(QLatin1String(run)).arg(job);
    expected.sort();
    EXPECT_EQ(printed, expected);
}

TEST(PdfPrinter, AnAbortedJobRemovesOnlyItsOwnFile)
{
    TempProgramFolder home;
    const QString folder = home.file(QStringLiteral("pdf"));
    PdfPrintService service(folder);
    ASSERT_TRUE(PrintText(service, QStringLiteral("kept")));
    std::unique_ptr<PrintJob> job = service.Start(Titled(QStringLiteral("dropped")));
    ASSERT_TRUE(job);
    // The job's file exists as soon as Start returns, before Finish or Abort.
    EXPECT_EQ(JobFiles(folder), (QStringList{"0001.pdf", "0002.pdf"}));
    job->Abort();
    EXPECT_EQ(JobFiles(folder), QStringList{"0001.pdf"});
    EXPECT_TRUE(PdfText(folder + "/0001.pdf").contains("kept"));
}

TEST(PdfPrinter, AFolderThatCannotBeMadeStartsNoJob)
{
    TempProgramFolder home;
    WriteFile(home.file(QStringLiteral("plain-file")), "x");
    // The path names an existing plain file, so no folder can be made there and Start must return
    // null.
    PdfPrintService service(home.file(QStringLiteral("plain-file")));
    EXPECT_FALSE(service.Start(Titled(QStringLiteral("nowhere"))));
}
