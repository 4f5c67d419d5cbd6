/*
 * Print and preview tests run through a PdfPrintService that writes each job as a PDF into a
 * temporary program folder; pdfinfo and pdftotext then check the pages and text. The fixture
 * installs that service and a notice recorder, loads 25 numbered rows and a three-band template,
 * and points the report at the rows. Preview tests drive the modal form with ModalAnswer callbacks
 * that click its buttons. CountingPdfService wraps each job to count pages and record whether it
 * finished or aborted, and the PageFileTest cases round-trip pages through WritePage and ReadPage.
 */
#include "LayoutFixtures.h"
#include "ReportFixtures.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "tests/support/TempProgramFolder.h"

#include "platform/base/AnsiCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrintService.h"
#include "report/QuorvelReport.h"
#include "report/forms/QvReportPreview.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The 6 skips the text "Pages:". Output "Pages:          3\n" yields 3, and output without that
// label yields -1.
int PdfPages(const QString &file)
{
    const QString info = ToolText(QStringLiteral("pdfinfo"), {file});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, since `service` is empty afterwards; TearDown
        // installs nullptr once the tests are done with it.
        auto service = std::make_unique<PdfPrintService>(folder.file(QStringLiteral("pdf")));
        pdf = service.get();
        InstallPrintService(std::move(service));
        InstallUserNotifier(std::make_unique<NoticeRecorder>(notices));
        LoadRows(detail, NumberedRows(25));
        Load(BandTemplate({{Band::Title, {"会员报表 Title"}},
                           {Band::Detail, {"D:NAME", "D:AMT"}},
                           {Band::TableFooter, {"`:PAGECOUNT"}}},
                          10));
        // `report` is declared after `detail`, so it is destroyed first and never outlives the
        // rows it points to.
        report.DataSource = &detail;
    }
    void TearDown() override
    {
        InstallMessageBoxNotifier();
        InstallPrintService(nullptr);
    }

    void Load(const ReportTemplate &tmpl) { ASSERT_TRUE(report.LoadFromStream(TemplateBytes(tmpl)).Done); }
    QStringList Pdfs() const { return QDir(pdf->Folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }
    // An index past the last file gives just the folder with a trailing slash, because value()
    // returns an empty name.
    QString PdfPath(int i) const { return pdf->Folder() + u'/' + Pdfs().value(i); }
    bool TempIsEmpty() const
    {
        // Page files of a job live under Temp; an empty folder shows they were removed.
        return QDir(folder.file(QStringLiteral("Temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    TempProgramFolder folder;
    PdfPrintService *pdf = nullptr;
    QStringList notices;
    DataSet detail;
    TQuorvelReportStyle report;
};

}

// The 25 rows span three pages: the title and rows up to r10 on the first, r25 on the third. The
// page-count footer on page two is matched loosely, because of the font mapping noted below. Temp
// must be empty once the job ends.
TEST_F(PrintTest, PrintedPagesHoldTheTextsOfTheLaidOutPages)
{
    notices << NoticeTexts(report.Print(false));
    ASSERT_EQ(Pdfs().size(), 1);
    EXPECT_EQ(PdfPages(PdfPath(0)), 3);
    const QString text = ToolText(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), PdfPath(0), QStringLiteral("-")});
    const QStringList pages = text.split(u'\f');
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("会员报表 Title")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("r10")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("r11")));
    // The PDF font maps 页 to a radical that NFKC keeps.
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("第2. , 共 3.")))) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("r25")));
    EXPECT_TRUE(TempIsEmpty()) << "the pages go when the job ends";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

// An answer starting false keeps the job with pages 2 to 3, giving a two-page file that holds r11.
// An answer starting true cancels; PrintBill then adds no file and no notice, while the dialog
// count reaches two.
TEST_F(PrintTest, TheDialogChoosesTheRangeOrCancelsTheJob)
{
    pdf->SetDialogAnswer({false, PageRange{2, 3}});
    EXPECT_TRUE(report.Print(true).Done);
    ASSERT_EQ(Pdfs().size(), 1);
    EXPECT_EQ(PdfPages(PdfPath(0)), 2);
    EXPECT_TRUE(
        ToolText(QStringLiteral("pdftotext"), {PdfPath(0), QStringLiteral("-")}).contains(QStringLiteral("r11")));

    pdf->SetDialogAnswer({true, {}});
    EXPECT_TRUE(report.PrintBill().Notices.empty());
    EXPECT_EQ(Pdfs().size(), 1) << "a cancelled dialog prints nothing";
    EXPECT_EQ(pdf->DialogsShown(), 2);
    EXPECT_TRUE(TempIsEmpty());
}

// With no printer, the job reports a warning and bumps ReportUnit's NoPrinterInstalled. A footer
// field missing from the rows makes both print paths report a layout error before any file or page
// is written.
TEST_F(PrintTest, NothingIsPrintedWithoutPrinterOrAfterALayoutError)
{
    pdf->SetPrinterPresent(false);
    const ReportOutcome noPrinter = report.Print(false);
    notices << NoticeTexts(noPrinter);
    EXPECT_FALSE(noPrinter.Done);
    EXPECT_EQ(notices, QStringList{"未安装打印机"});
    EXPECT_EQ(noPrinter.Notices.front(), (ReportNotice{NoticeKind::Warning, "未安装打印机", "警告"}));
    EXPECT_EQ(ReportUnit().NoPrinterInstalled, 1);

    pdf->SetPrinterPresent(true);
    notices.clear();
    Load(BandTemplate({{Band::Detail, {"D:NAME"}}, {Band::TableFooter, {"D:MISSING"}}}, 10));
    notices << NoticeTexts(report.PrintBill()) << NoticeTexts(report.Print(false));
    EXPECT_EQ(notices, (QStringList{"报表格式错误", "报表格式错误"}));
    EXPECT_TRUE(Pdfs().isEmpty());
    EXPECT_TRUE(TempIsEmpty());
}

// Inside the preview: on page 1 of 3 all navigation stays enabled, while past the last page Next
// and Last turn off. Sixty clicks each way pin the zoom at its limits. Print-all reuses the
// preview's page files without laying out again, and print-one puts the grid back to scale 100.
// Closing removes the page files, leaves two PDFs of 3 and 1 pages, and clears
// PrintForQvReportPreview.
TEST_F(PrintTest, PreviewPagesThroughAndPrintsItsOwnPages)
{
    InstallMessageBoxNotifier();
    QString firstIndicator, lastIndicator;
    bool navigationAtStart[4] = {}, navigationAtEnd[4] = {};
    int zoomLow = 0, zoomHigh = 0;
    QStringList pagePaths;
    ModalAnswer answer([&](QWidget *modal) {
        auto *form = qobject_cast<TQvReportPreviewForm *>(modal);
        ASSERT_NE(form, nullptr);
        const auto button = [form](const char *name) { return Find<QPushButton>(form, name); };
        const char *navigation[] = {"btnFirst", "btnPrior", "btnNext", "btnLast"};
        firstIndicator = Find<QLabel>(form, "PageLabel")->text();
        for (int i = 0; i < 4; ++i)
            navigationAtStart[i] = button(navigation[i])->isEnabled();
        button("btnLast")->click();
        lastIndicator = Find<QLabel>(form, "PageLabel")->text();
        button("btnNext")->click();
        for (int i = 0; i < 4; ++i)
            navigationAtEnd[i] = button(navigation[i])->isEnabled();
        for (int i = 0; i < 60; ++i)
            button("btnReduce")->click();
        zoomLow = form->Zoom();
        for (int i = 0; i < 60; ++i)
            button("btnEnlarge")->click();
        zoomHigh = form->Zoom();
        // Recorded while the preview is open, so the checks after printing compare against the
        // files this preview laid out.
        for (int p = 1; p <= 3; ++p)
            pagePaths << report.PagePath(p);
        button("btnPrint")->click();
        EXPECT_TRUE(QFile::exists(pagePaths[0])) << "全打 keeps the preview's pages";
        EXPECT_EQ(report.PagePath(1), pagePaths[0]) << "and lays nothing out again";
        button("btnPrintOne")->click();
        EXPECT_EQ(form->Grid()->ReportScale(), 100);
        button("btnClose")->click();
    });
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(firstIndicator, "第 1 页 ,  共 3 页");
    EXPECT_EQ(lastIndicator, "第 3 页 ,  共 3 页");
    EXPECT_TRUE(navigationAtStart[0] && navigationAtStart[1] && navigationAtStart[2] && navigationAtStart[3]);
    EXPECT_TRUE(navigationAtEnd[0] && navigationAtEnd[1]);
    EXPECT_FALSE(navigationAtEnd[2] || navigationAtEnd[3]);
    EXPECT_EQ(zoomLow, TQvReportPreviewForm::kMinZoom);
    EXPECT_EQ(zoomHigh, TQvReportPreviewForm::kMaxZoom);
    ASSERT_EQ(Pdfs().size(), 2) << "全打 and 单页";
    EXPECT_EQ(PdfPages(PdfPath(0)), 3);
    EXPECT_EQ(PdfPages(PdfPath(1)), 1);
    for (const QString &path : pagePaths)
        EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(report.PrintForQvReportPreview);
}

// The component and the grid control return their messages; the preview,
// the form the operator clicks in, shows them.
TEST_F(PrintTest, ThePreviewShowsWhatItsPrintsReport)
{
    QStringList shownWhileOpen;
    ModalAnswer answer([&](QWidget *modal) {
        // The printer is removed while the form is open, so both print buttons fail. Each failure
        // is shown once then and not again after closing, and PrintQvReportPreview itself returns
        // no notices.
        pdf->SetPrinterPresent(false);
        Find<QPushButton>(modal, "btnPrint")->click();
        Find<QPushButton>(modal, "btnPrintOne")->click();
        shownWhileOpen = notices;
        static_cast<QDialog *>(modal)->reject();
    });
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(shownWhileOpen, (QStringList{"未安装打印机", "未安装打印机"}));
    EXPECT_EQ(notices, shownWhileOpen);
    EXPECT_TRUE(Pdfs().isEmpty());
}

namespace {

// Jobs of the PDF printer that count their pages and tell how they ended.
class CountingPdfService : public PdfPrintService {
public:
    using PdfPrintService::PdfPrintService;
    // Per-job tally: Pages counts the first page plus one per NewPage.
    struct Ended {
        int Pages = 0;
        bool Finished = false, Aborted = false;
    };
    Ended Last;
    std::function<void(int page)> OnNewPage;

protected:
    // Last is reset for every job; a base job that fails to start passes through as nullptr,
    // without a wrapper.
    std::unique_ptr<PrintJob> StartJob(const PrintRequest &request) override
    {
        std::unique_ptr<PrintJob> job = PdfPrintService::StartJob(request);
        Last = {1, false, false};
        return job ? std::make_unique<Counting>(*this, std::move(job)) : nullptr;
    }

private:
    class Counting : public PrintJob {
    public:
        Counting(CountingPdfService &service, std::unique_ptr<PrintJob> job) : service_(service), job_(std::move(job))
        {
        }
        QPagedPaintDevice &Device() override { return job_->Device(); }
        QPainter &Painter() override { return job_->Painter(); }
        PageRange Range() const override { return job_->Range(); }
        // Counting before forwarding hands OnNewPage the number of the page being started; the
        // first NewPage reports 2.
        bool NewPage() override
        {
            ++service_.Last.Pages;
            if (service_.OnNewPage)
                service_.OnNewPage(service_.Last.Pages);
            return job_->NewPage();
        }
        // Finished records the base job's own result.
        bool Finish() override { return service_.Last.Finished = job_->Finish(); }
        void Abort() override
        {
            service_.Last.Aborted = true;
            job_->Abort();
        }

    private:
        // A reference, so a wrapper must not outlive the service that made it.
        CountingPdfService &service_;
        std::unique_ptr<PrintJob> job_;
    };
};

}

// 3334 pages is 100000 divided by 30, rounded up. At page 3 a stop click is queued with a
// zero-delay timer, so it reaches the button only when printing yields to the event loop. The job
// must then abort within one page, leave no file, and turn the print buttons back on with Stop
// off.
TEST_F(PrintTest, StopEndsALongPrintWithinAPage)
{
    auto service = std::make_unique<CountingPdfService>(folder.file(QStringLiteral("pdf")));
    CountingPdfService &counting = *service;
    pdf = service.get();
    InstallPrintService(std::move(service));
    InstallMessageBoxNotifier();
    LoadRows(detail, NumberedRows(100000));
    Load(BandTemplate({{Band::Detail, {"D:NAME"}}}, 30));
    constexpr int StopAt = 3;
    bool printButtonsOffWhilePrinting = false, printButtonsBack = false, stopOff = false;
    int pageCount = 0;
    ModalAnswer answer(
        [&](QWidget *modal) {
            auto *form = qobject_cast<TQvReportPreviewForm *>(modal);
            ASSERT_NE(form, nullptr);
            pageCount = form->PageCount();
            QPushButton *print = Find<QPushButton>(form, "btnPrint");
            QPushButton *printOne = Find<QPushButton>(form, "btnPrintOne");
            QPushButton *stop = Find<QPushButton>(form, "btnStop");
            counting.OnNewPage = [&, stop](int page) {
                printButtonsOffWhilePrinting = !print->isEnabled() && !printOne->isEnabled();
                if (page == StopAt)
                    QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
            };
            // Returns only after the stopped print ends, so the checks below see the buttons'
            // state after printing.
            QTest::mouseClick(print, Qt::LeftButton);
            printButtonsBack = print->isEnabled() && printOne->isEnabled();
            stopOff = !stop->isEnabled();
            form->reject();
        },
        600000);
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(pageCount, 3334);
    EXPECT_TRUE(counting.Last.Aborted);
    EXPECT_FALSE(counting.Last.Finished);
    EXPECT_LE(counting.Last.Pages, StopAt + 1) << "the job ends within a page of the stop";
    EXPECT_TRUE(Pdfs().isEmpty()) << "a stopped job leaves no file";
    EXPECT_TRUE(printButtonsOffWhilePrinting);
    EXPECT_TRUE(printButtonsBack);
    EXPECT_TRUE(stopOff);
}

// Two rows fit on one page, so all four navigation buttons stay disabled and the label reads page
// 1 of 1.
TEST_F(PrintTest, APreviewOfOnePageHasNoPageButtons)
{
    InstallMessageBoxNotifier();
    LoadRows(detail, NumberedRows(2));
    bool anyEnabled = true;
    QString indicator;
    ModalAnswer answer([&](QWidget *modal) {
        anyEnabled = false;
        for (const char *name : {"btnFirst", "btnPrior", "btnNext", "btnLast"})
            anyEnabled = anyEnabled || Find<QPushButton>(modal, name)->isEnabled();
        indicator = Find<QLabel>(modal, "PageLabel")->text();
        Shot(modal, "report-preview.png");
        static_cast<QDialog *>(modal)->reject();
    });
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    ASSERT_TRUE(answer.answered());
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(indicator, "第 1 页 ,  共 1 页");
}

// Clearing band and print properties leaves only what a page file keeps. Scale 150 comes back as
// 100, since the scale is not stored. A wrong first byte gives WrongMagic. Inputs cut at 3 bytes,
// a third, and one byte short give Damaged and leave `read` as it was. Four bytes overwritten at
// offset 67 must not read back as a page.
TEST(PageFileTest, PagesReadBackAsWrittenAndBrokenFilesAreRefused)
{
    ReportTemplate page = SampleTemplate();
    for (TReportLine &line : page.Lines) {
        line.BandProPerty.clear();
        line.BandPrintProPerty.clear();
        line.FixRowHeight = false;
        for (TReportCell &cell : line.Cells) {
            cell.CellPrintProperty = PrintProperty::PlainText;
            cell.CellPrintContain.clear();
            cell.PrintFormat.clear();
            cell.ValueOrText = cell.Capitalization = false;
        }
    }
    page.Page.ReportScale = 150;
    const QByteArray bytes = WritePage(page);
    ReportTemplate read;
    ASSERT_EQ(ReadPage(bytes, read), PageRead::Read);
    EXPECT_EQ(read.Page.ReportScale, 100);
    EXPECT_EQ(read.Page.PageWidth, page.Page.PageWidth);
    ASSERT_EQ(read.Lines.size(), page.Lines.size());
    for (size_t l = 0; l < page.Lines.size(); ++l)
        EXPECT_EQ(read.Lines[l], page.Lines[l]) << l;

    QByteArray wrongMagic = bytes;
    wrongMagic[0] = 0x55;
    EXPECT_EQ(ReadPage(wrongMagic, read), PageRead::WrongMagic);
    // `before` holds what the wrong-magic read left, so each cut read is checked for leaving the
    // lines unchanged.
    const ReportTemplate before = read;
    for (qsizetype cut : {qsizetype(3), bytes.size() / 3, bytes.size() - 1}) {
        EXPECT_EQ(ReadPage(bytes.left(cut), read), PageRead::Damaged) << cut;
        EXPECT_EQ(read.Lines, before.Lines);
    }
    QByteArray hugeCount = bytes;
    hugeCount.replace(2 + 4 * 14 + 1 + 4 * 2, 4, QByteArray("\xff\xff\xff\x7f", 4));
    EXPECT_NE(ReadPage(hugeCount, read), PageRead::Read);
}

// 4999 is one byte for 'a' plus whole characters if each 汉 takes two ANSI bytes. The text is cut
// without splitting a character, so it still ends in a full 汉.
TEST(PageFileTest, ALongTextIsCutAtACharacterBoundary)
{
    ReportTemplate page = GridTemplate(1, 1);
    page.Cell({0, 0}).CellText = QString(u'a') + QString(3000, u'汉');
    ReportTemplate read;
    ASSERT_EQ(ReadPage(WritePage(page), read), PageRead::Read);
    const QString text = read.Cell({0, 0}).CellText;
    EXPECT_EQ(ToAnsi(text).size(), 4999);
    EXPECT_TRUE(text.endsWith(u'汉'));
}
