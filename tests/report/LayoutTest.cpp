/*
 * Drives TQuorvelReportStyle through complete layouts and checks the pages it writes. The fixture
 * loads a template from bytes and registers the detail dataset as D, plus the master as M when it
 * is active. It pins the clock, runs PreparePrint and flattens one cell column of every page with
 * DumpPages, with pages separated by " / ". Column 0 of each band holds a name such as TH or PF,
 * so a column-0 dump shows which lines landed on which page. Other columns carry fields, formulas
 * and variables. Notices from every layout are collected through a NoticeRecorder installed per
 * test, and the message-box notifier is put back afterwards.
 */
#include "LayoutFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include "platform/ui/MessageBoxes.h"
#include "report/NumberFormat.h"

#include <QDir>

namespace {

class LayoutTest : public ::testing::Test {
protected:
    // Notices go into `notices` instead of boxes, so a test can assert that none arose. TearDown
    // restores the message-box notifier so later tests are unaffected.
    void SetUp() override { InstallUserNotifier(std::make_unique<NoticeRecorder>(notices)); }
    void TearDown() override { InstallMessageBoxNotifier(); }

    // Lays `tmpl` out against the detail rows (and master rows when given).
    QString Lay(const ReportTemplate &tmpl, bool isBill = false, int cell = 0)
    {
        // The template is reloaded on every call, which lets one test lay out the same report
        // several times, for example once per dumped column.
        EXPECT_TRUE(report.LoadFromStream(TemplateBytes(tmpl)).Done);
        report.SetDataset(QStringLiteral("D"), &detail);
        if (master.Active())
            report.SetDataset(QStringLiteral("M"), &master);
        // A fixed clock makes date and time variables and the page file name stamp independent of
        // when the test runs.
        report.Clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        const ReportOutcome laid = report.PreparePrint(isBill);
        // Notices are appended before the check so that a failed layout prints them in its
        // message.
        notices << NoticeTexts(laid);
        EXPECT_TRUE(laid.Done) << notices.join(u';').toStdString();
        // `cell` picks the cell column to dump; column 0 holds the band names and field values
        // placed first in each line.
        return DumpPages(report, cell);
    }

    // Rows(1, 3) gives "r1,r2,r3", the NAME values NumberedRows produces, so expected dumps can
    // spell out long runs of records.
    static QString Rows(int from, int to)
    {
        QStringList rows;
        for (int i = from; i <= to; ++i)
            rows << QStringLiteral("r%1").arg(i);
        return rows.join(u',');
    }

    TempProgramFolder folder;
    QStringList notices;
    DataSet detail, master;
    TQuorvelReportStyle report;
};

// Every band appears once with the same print setting, in layout order. The cases below contrast
// the "Band" and "Var" settings.
std::vector<BandLine> AllBands(const QString &print)
{
    return {{Band::Title, {"T"}, print},           {Band::PageHeader, {"PH"}, print},
            {Band::GroupHeader, {"GH"}, print},    {Band::TableHeader, {"TH"}, print},
            {Band::BroughtForward, {"BF"}, print}, {Band::Detail, {"D:NAME"}, print},
            {Band::CarriedForward, {"CF"}, print}, {Band::TableFooter, {"TF"}, print},
            {Band::GroupFooter, {"GF"}, print},    {Band::Summary, {"SUM"}, print},
            {Band::PageFooter, {"PF"}, print}};
}

}

TEST_F(LayoutTest, BandsBreakTablesAndPagesAsTheirRulesSay)
{
    const QString band = QStringLiteral("Band"), var = QStringLiteral("Var");
    struct Case {
        const char *name;
        std::vector<BandLine> lines;
        int dataLine;
        bool newTable;
        int records;
        QString expected;
    };
    // With "Band", only the first table prints the title and group header, and only later tables
    // print brought-forward. Carried-forward appears on every table but the last, and the group
    // footer and summary appear once at the end. With "Var", every band repeats on every table,
    // and the last one keeps its carried-forward. Padding fills each table to DataLine: 3 rows, a
    // marker and 6 blanks make 10 lines, and on the last page 5 rows, the marker and 4 blanks make
    // 10.
    const std::vector<Case> cases = {
        {"no detail line",
         {{Band::Title, {"T"}}, {Band::TableHeader, {"TH"}}, {Band::TableFooter, {"TF"}}},
         10,
         false,
         3,
         "T,TH,TF"},
        {"no records: the block once, the summary follows",
         {{Band::TableHeader, {"TH"}}, {Band::Detail, {"D:NAME"}}, {Band::Summary, {"SUM"}}},
         10,
         false,
         0,
         "TH,,SUM"},
        {"padding after 3 of 10",
         {{Band::Detail, {"D:NAME"}}, {Band::TableFooter, {"TF"}}},
         10,
         true,
         3,
         "r1,r2,r3,<<以下空白>>,,,,,,,TF"},
        {"25 records, every line Band", AllBands(band), 10, false, 25,
         "T,PH,GH,TH," + Rows(1, 10) + ",CF,TF,PF / PH,TH,BF," + Rows(11, 20) + ",CF,TF,PF / PH,TH,BF," + Rows(21, 25)
             + ",TF,GF,SUM,PF"},
        {"25 records padded", AllBands(band), 10, true, 25,
         "T,PH,GH,TH," + Rows(1, 10) + ",CF,TF,PF / PH,TH,BF," + Rows(11, 20) + ",CF,TF,PF / PH,TH,BF," + Rows(21, 25)
             + ",<<以下空白>>,,,,,TF,GF,SUM,PF"},
        {"25 records, every line Var", AllBands(var), 10, false, 25,
         "T,PH,GH,TH,BF," + Rows(1, 10) + ",CF,TF,GF,SUM,PF / T,PH,GH,TH,BF," + Rows(11, 20)
             + ",CF,TF,GF,SUM,PF / T,PH,GH,TH,BF," + Rows(21, 25) + ",CF,TF,GF,SUM,PF"},
        {"DataLine 0 counts as 1",
         {{Band::Detail, {"D:NAME"}}, {Band::TableFooter, {"TF"}}},
         0,
         false,
         2,
         "r1,TF / r2,TF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // LoadRows replaces the rows for each case, so record counts do not carry over.
        LoadRows(detail, NumberedRows(c.records));
        EXPECT_EQ(Lay(BandTemplate(c.lines, c.dataLine, c.newTable)), c.expected);
    }
    // Notices accumulate over all cases, so this checks that none of them raised any.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

TEST_F(LayoutTest, PrintLinesFollowEachOtherFromTheTopMargin)
{
    LoadRows(detail, NumberedRows(3));
    Lay(BandTemplate({{Band::Title, {"T"}}, {Band::Detail, {"D:NAME", "D:AMT"}}}, 10));
    ReportTemplate page;
    ASSERT_EQ(ReadPageFile(report.PagePath(1), page), PageRead::Read);
    // The title line plus the 3 detail rows give 4 lines on the single page.
    ASSERT_EQ(page.Lines.size(), 4u);
    int top = report.Template().Page.TopMargin;
    // Each line starts where the previous one ended, so the second line's top is TopMargin plus
    // the first line's height.
    for (const TReportLine &line : page.Lines) {
        EXPECT_EQ(line.LineTop, top);
        // Every laid line, the title included, has the height of the template's detail line.
        EXPECT_EQ(line.LineHeight(), report.Template().Lines[1].LineHeight());
        EXPECT_EQ(line.Cells[0].CellRect.Top, top);
        top += line.LineHeight();
    }
    // Lines[3] is the third detail row, and its cell 1 is that row's AMT.
    EXPECT_EQ(page.Lines[3].Cells[1].CellText, "3");
}

TEST_F(LayoutTest, DetailGroupsPickTheirRowsWithoutTouchingTheFilter)
{
    // The key with an apostrophe and the negative amount check quoting in group selection and
    // interplay with the filter.
    LoadRows(detail, {{"A'x", "1", 1}, {"B", "2", 2}, {"A'x", "3", 3}, {"B", "-4", 4}},
             {{"KEY", FieldType::String}, {"AMT", FieldType::Currency}, {"QTY", FieldType::Integer}});
    QString error;
    // The filter keeps 3 of the 4 rows, dropping AMT -4.
    ASSERT_TRUE(detail.SetFilter(QStringLiteral("AMT > 0"), error));
    detail.SetFiltered(true);
    const QString dump = Lay(
        BandTemplate(
            {{Band::GroupHeader, {"D:KEY"}}, {Band::Detail, {"D:QTY"}}, {Band::GroupFooter, {"&:求和(D.AMT)"}}}, 10),
        false);
    // Group A'x takes QTY 1 and 3 and sums AMT 1+3 = 4.00. Group B takes QTY 2 and sums 2.00. Each
    // group goes on its own page.
    EXPECT_EQ(dump, "A'x,1,3,4.00 / B,2,2.00");
    // After the layout the dataset still has its own filter text, filtered flag and filtered
    // record count.
    EXPECT_EQ(detail.Filter(), "AMT > 0");
    EXPECT_TRUE(detail.Filtered());
    EXPECT_EQ(detail.RecordCount(), 3);
}

TEST_F(LayoutTest, MasterGroupsEndWithTheSummaryOfTheLastGroup)
{
    LoadRows(master, {{"m1", "0", 0}, {"m2", "0", 0}});
    LoadRows(detail, NumberedRows(2));
    const auto lines = BandTemplate({{Band::GroupHeader, {"M:NAME"}},
                                     {Band::Detail, {"D:NAME"}},
                                     {Band::Summary, {"SUM"}},
                                     {Band::PageFooter, {"PF"}}},
                                    10);
    // Each master row repeats all detail rows. The summary and page footer appear only after the
    // last master group.
    EXPECT_EQ(Lay(lines), "m1,r1,r2 / m2,r1,r2,SUM,PF");

    // With allprint off, only the current master record is laid out, here the second one.
    report.allprint = false;
    master.SetRecNo(2);
    detail.First();
    EXPECT_EQ(Lay(lines), "m2,r1,r2,SUM,PF");
}

TEST_F(LayoutTest, BillsAndTallRowsBreakOnlyWhereTheyMust)
{
    LoadRows(detail, NumberedRows(60));
    const auto lines = BandTemplate({{Band::Detail, {"D:NAME"}}, {Band::TableFooter, {"TF"}}}, 100);
    // All 60 rows fit one table of 100. As a bill they stay on one page; otherwise the page height
    // splits them.
    Lay(lines, true);
    EXPECT_EQ(report.Counts.PageNum, 1) << "a bill stays on one page";
    Lay(lines, false);
    EXPECT_GT(report.Counts.PageNum, 1);

    auto tall = BandTemplate({{Band::Detail, {"D:NAME"}}}, 10);
    // A drag height of 2000 makes each row too tall to share a page, so every record gets its own
    // page even though DataLine allows 10.
    tall.Lines[0].FDragHeight = 2000;
    tall.UpdateLines();
    LoadRows(detail, NumberedRows(3));
    EXPECT_EQ(Lay(tall), "r1 / r2 / r3");
}

TEST_F(LayoutTest, CellsAreFilledWithValuesFormulasSumsAndVariables)
{
    LoadRows(detail,
             {{"a", "1.005", 2, "0.125", QDate(2026, 1, 2), "secret"},
              {"b", "1.005", -3, "***", QVariant(), ""},
              {"c", "-5", 4, QVariant(), QDate(2026, 12, 31), QVariant()}},
             {{"NAME", FieldType::String},
              {"AMT", FieldType::Currency},
              {"QTY", FieldType::Integer},
              {"taxrate", FieldType::String},
              {"DAY", FieldType::Date},
              {"PIN", FieldType::String}});
    // This attribute entry for PIN makes its non-empty values show as *** while empty and null
    // values stay empty.
    report.FieldAttributeList = {{QStringLiteral("PIN"), -1, true, false}};
    report.SetVarValue(QStringLiteral("corp"), QStringLiteral("岚禾"));
    auto tmpl = BandTemplate(
        {{Band::Title, {"`:DATE", "`:CORP", "`:TIME"}},
         {Band::BroughtForward, {"BF", "&:求和(D.AMT)"}},
         {Band::Detail, {"D:NAME", "&:D.QTY*2*D.AMT", "&:-D.AMT", "D:TAXRATE", "D:DAY", "D:PIN", "D:AMT"}},
         {Band::TableFooter, {"TF", "&:求和(D.AMT)", "&:D.QTY", "&:求和(D.QTY)"}},
         {Band::Summary, {"SUM", "&:求和(D.AMT)", "`:ROWCOUNT"}}},
        10);
    // Cell {2, 4} is the detail line's DAY column, shown through the given date pattern.
    tmpl.Cell({2, 4}).PrintFormat = QStringLiteral("yyyy-mm-dd");
    tmpl.Cell({2, 6}).CellType = TCellType::IsMoney;
    // One layout per dumped column, columns 0 to 5, joined with " | ".
    const QString texts = QStringList{Lay(tmpl, false, 0), Lay(tmpl, false, 1), Lay(tmpl, false, 2),
                                      Lay(tmpl, false, 3), Lay(tmpl, false, 4), Lay(tmpl, false, 5)}
                              .join(QStringLiteral(" | "));
    // Column 1 works out as follows. The detail rows compute QTY*2*AMT: 2*2*1.005 = 4.02,
    // -3*2*1.005 = -6.03 and 4*2*-5 = -40.00. The table footer sums 1.00+1.00-5.00 = -3.00. In
    // column 2, -1.005 shows as -1.01, D.QTY in the footer gives the last row's 4 as 4.00, and
    // ROWCOUNT is 3. Column 3 sums QTY as 2-3+4 = 3.00. No brought-forward line appears because
    // there is only one table.
    EXPECT_EQ(texts,
              // money sums add values rounded to the fen (1.005 twice is 2.00)
              "2026/03/04 ,a,b,c,TF,SUM | 岚禾,4.02,-6.03,-40.00,-3.00,-3.00 | 05:06:07,-1.01,-1.01,5.00,4.00,3"
              " | ,12.5%,***,,3.00, | ,2026-01-02,,2026-12-31,, | ,***,,,,");
}

TEST_F(LayoutTest, PageAndTableTotalsAreThoseOfThisLayout)
{
    // Five rows at two per table give three pages.
    LoadRows(detail, NumberedRows(5));
    const auto tmpl = BandTemplate({{Band::PageHeader, {"`:PAGECOUNT", "`:TABLENUM/TABLECOUNT", "`:PAGENUM"}},
                                    {Band::Detail, {"D:NAME"}},
                                    {Band::TableFooter, {"TF"}}},
                                   2);
    EXPECT_EQ(Lay(tmpl), "第1页 , 共 3页,r1,r2,TF / 第2页 , 共 3页,r3,r4,TF / 第3页 , 共 3页,r5,TF");
    // Columns 1 and 2 are empty on the detail and footer lines, because only the page header has
    // cells there.
    EXPECT_EQ(Lay(tmpl, false, 1), "1/3,,, / 2/3,,, / 3/3,,");
    EXPECT_EQ(Lay(tmpl, false, 2), "页次：1,,, / 页次：2,,, / 页次：3,,");
    // A report variable named like a built-in one replaces the built-in value on every page.
    report.SetVarValue(QStringLiteral("pagenum"), QStringLiteral("own"));
    EXPECT_EQ(Lay(tmpl, false, 2), "own,,, / own,,, / own,,") << "a report variable wins";
}

TEST_F(LayoutTest, AMissingFieldEndsTheLayoutWithNoPagesLeft)
{
    LoadRows(detail, NumberedRows(30));
    const QByteArray bytes = TemplateBytes(
        BandTemplate({{Band::Detail, {"D:NAME"}}, {Band::TableFooter, {"&:求和(D.NOPE)"}}}, 10));
    ASSERT_TRUE(report.LoadFromStream(bytes).Done);
    report.SetDataset(QStringLiteral("D"), &detail);
    // The flag is set here so the test can check that a failed layout clears it.
    report.PrintForQvReportPreview = true;
    const ReportOutcome laid = report.PreparePrint(false);
    notices << NoticeTexts(laid);
    EXPECT_FALSE(laid.Done);
    // Exactly one notice is raised for the formula over the unknown field D.NOPE.
    EXPECT_EQ(notices, QStringList{"报表格式错误"});
    EXPECT_EQ(laid.Notices.front(), (ReportNotice{NoticeKind::Information, "报表格式错误", "提示"}));
    EXPECT_FALSE(report.PrintForQvReportPreview);
    // The Temp folder ends up empty, so pages already written by the failed layout are removed.
    EXPECT_TRUE(QDir(folder.file("Temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The layout's warnings come back with its outcome, in the order they arose;
// the component shows none of them itself.
TEST_F(LayoutTest, WithoutDetailDataTheLayoutFailsWithItsWarnings)
{
    ASSERT_TRUE(report.LoadFromStream(TemplateBytes(BandTemplate({{Band::Detail, {"D:NAME"}}}, 10))).Done);
    const ReportNotice noDetail{NoticeKind::Warning, "数据集没有设置或没有打开！", "提示"};
    const ReportNotice closed{NoticeKind::Warning, "DataSoure 或 MasterDataSource 没有设置", "提示"};
    // With no dataset registered, only the no-detail warning comes back and no page is written.
    const ReportOutcome unregistered = report.PreparePrint(false);
    EXPECT_FALSE(unregistered.Done);
    EXPECT_EQ(unregistered.Notices, std::vector<ReportNotice>{noDetail});
    EXPECT_TRUE(report.PagePath(1).isEmpty());

    report.SetDataset(QStringLiteral("D"), &detail);   // registered, never opened
    const ReportOutcome notOpen = report.PreparePrint(false);
    EXPECT_FALSE(notOpen.Done);
    // An unopened dataset adds its own warning ahead of the no-detail one.
    EXPECT_EQ(notOpen.Notices, (std::vector<ReportNotice>{closed, noDetail}));
    EXPECT_TRUE(report.PagePath(1).isEmpty());
    // Neither warning reached the notifier, so both travel only in the outcome.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

TEST_F(LayoutTest, TwoLayoutsInOneSecondKeepTheirOwnPages)
{
    LoadRows(detail, NumberedRows(1));
    const QByteArray bytes = TemplateBytes(BandTemplate({{Band::Detail, {"D:NAME"}}}, 10));
    TQuorvelReportStyle other;
    // Both reports share one clock second, so only something besides the time stamp can keep their
    // page files apart.
    for (TQuorvelReportStyle *r : {&report, &other}) {
        ASSERT_TRUE(r->LoadFromStream(bytes).Done);
        r->SetDataset(QStringLiteral("D"), &detail);
        r->Clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        ASSERT_TRUE(r->PreparePrint(false).Done);
    }
    EXPECT_NE(report.PagePath(1), other.PagePath(1));
    // The page file name is the clock stamp followed by the page number and the .Tmp suffix.
    EXPECT_TRUE(report.PagePath(1).endsWith("/260304050607-1.Tmp"));
    // DeletePages removes only this report's own pages.
    other.DeletePages();
    EXPECT_TRUE(QFile::exists(report.PagePath(1)));
    EXPECT_FALSE(QFile::exists(other.PagePath(1)));
}

TEST(NumberFormatTest, PatternsOnTypedValues)
{
    // Rounding follows the written decimal: 1.005 becomes 1.01. Small negatives that round to zero
    // lose their sign. With a quoted literal, the sign comes before the literal. A ';' section
    // supplies the negative form, and "#.##" drops the leading zero. A comma anywhere in the
    // integer part turns on grouping.
    const struct {
        const char *format;
        double value;
        const char *expected;
    } numbers[] = {{"0.00", 1.005, "1.01"},      {"#,##0.00", 1234567.5, "1,234,567.50"},
                   {"0.##%", 0.125, "12.5%"},    {"####0.00", -0.004, "0.00"},
                   {"\"¥\"0.0", -2.25, "-¥2.3"}, {"0;(0)", -3, "(3)"},
                   {"#.##", 0.5, ".5"},          {"##0,.00", 1000, "1,000.00"}};
    for (const auto &n : numbers)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(n.format), n.value), QString::fromUtf8(n.expected)) << n.format;
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), moment), "2026-03-04 05:06:07");
    // Both "nn" and an "mm" that follows an hour token give minutes; single letters drop leading
    // zeros.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yy/m/d h:mm"), moment), "26/3/4 5:06");
}

TEST_F(LayoutTest, SumsStartAgainPerTableAndAddUpInTheSummary)
{
    LoadRows(detail, NumberedRows(25));
    // The '^' cells (page number and row count) are dumped separately in column 2 below.
    const auto tmpl = BandTemplate({{Band::BroughtForward, {"BF", "&:求和(D.AMT)", "^:PAGENUM"}},
                                    {Band::Detail, {"D:NAME", "&:D.AMT*1", "^:ROWCOUNT"}},
                                    {Band::TableFooter, {"TF", "&:求和(D.AMT)", "^:ROWCOUNT"}},
                                    {Band::Summary, {"SUM", "&:求和(D.AMT)"}}},
                                   10);
    const QString sums = Lay(tmpl, false, 1);
    // Ten rows per table give table-footer sums of 1..10 = 55, 11..20 = 155 and 21..25 = 115,
    // while the summary adds all 25 to 325. The brought-forward line on later pages shows an empty
    // sum cell, so each table's sum starts again.
    EXPECT_EQ(sums, "1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00,55.00 / "
                    ",11.00,12.00,13.00,14.00,15.00,16.00,17.00,18.00,19.00,20.00,155.00 / "
                    ",21.00,22.00,23.00,24.00,25.00,115.00,325.00");
    // '^' shows only once the data are at their end.
    EXPECT_EQ(Lay(tmpl, false, 2), ",,,,,,,,,, / ,,,,,,,,,,, / ,,,,,,25,");
}

TEST_F(LayoutTest, APageBreakLineStopsWhereTheDataEnd)
{
    LoadRows(detail, NumberedRows(25));
    report.allprint = false;
    // The page-break line follows the detail rows of every table, including the last table with
    // only 5 rows, and comes before the table footer.
    EXPECT_EQ(Lay(BandTemplate({{Band::TableHeader, {"TH"}},
                                {Band::Detail, {"D:NAME"}},
                                {Band::PageBreak, {"PB"}},
                                {Band::TableFooter, {"TF"}}},
                               10)),
              "TH," + Rows(1, 10) + ",PB,TF / TH," + Rows(11, 20) + ",PB,TF / TH," + Rows(21, 25) + ",PB,TF");
}
