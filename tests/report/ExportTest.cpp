/*
 * Exercises the report's three exports, a worksheet of labels, an RTF document and one picture per
 * page, on reports laid out from templates and numbered rows. The fixture installs a
 * NoticeRecorder so every message lands in notices, builds the report with Lay and writes each
 * output into a TempProgramFolder whose Temp folder must be empty after every export. Fixed
 * formats are compared byte for byte, pictures are loaded back with QImage, and an installed
 * LibreOffice reads both documents back. ParagraphLine and TextLine build the RTF tab stops and
 * text runs of a single print line so they can be checked apart from a whole document.
 */
#include "LayoutFixtures.h"
#include "support/FormDriver.h"
#include "support/LibreOffice.h"
#include "tests/support/TempProgramFolder.h"

#include "platform/base/AnsiCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "report/ExportFormat.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// BOF and CODEPAGE 936; EOF.
const char *const kSheetStart = "0908 0800 0000 1000 0000 0000 4200 0200 a803";
const char *const kSheetEnd = "0a00 0000";

// Turns a spaced hex dump into bytes; the text goes through toLatin1 first, so it must hold only
// hex digits and blanks.
QByteArray Hex(const QString &spaced)
{
    return QByteArray::fromHex(spaced.toLatin1().replace(' ', ""));
}

// Copies an exported file into TESSVIK_SHOTS when it names a folder.
void KeepShot(const QString &file)
{
    const QString shots = qEnvironmentVariable("TESSVIK_SHOTS");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    const QString target = shots + u'/' + QStringLiteral("export-") + QFileInfo(file).fileName();
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(file, target);
}

class ExportTest : public ::testing::Test {
protected:
    // Messages are recorded instead of shown for the length of each test; TearDown restores the
    // message boxes.
    void SetUp() override { InstallUserNotifier(std::make_unique<NoticeRecorder>(notices)); }
    void TearDown() override { InstallMessageBoxNotifier(); }

    // The template goes through TemplateBytes and LoadFromStream, so the export sees what a saved
    // template gives; the ASSERT only leaves this helper, not the calling test.
    void Lay(const ReportTemplate &tmpl, int rows)
    {
        ASSERT_TRUE(report.LoadFromStream(TemplateBytes(tmpl)).Done);
        LoadRows(detail, NumberedRows(rows));
        // The report keeps a pointer to detail; detail is declared before report, so it outlives
        // the report.
        report.DataSource = &detail;
    }
    QString Out(const QString &name) const { return folder.file(name); }
    // Whether an export was done; its messages are kept as a form shows them.
    bool Exported(const ReportOutcome &outcome)
    {
        // Appends, so messages pile up across exports until a test clears notices.
        notices << NoticeTexts(outcome);
        return outcome.Done;
    }
    QByteArray Read(const QString &name) const
    {
        QFile file(Out(name));
        // A missing or unreadable file reads as empty bytes, which a comparison then shows as a
        // mismatch.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Out(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool TempIsEmpty() const
    {
        // Temp is where the report keeps its page files; every export must leave it with no
        // entries.
        return QDir(folder.file(QStringLiteral("Temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    // Members are destroyed in reverse order, so the report goes before the data set and the
    // folder it uses.
    TempProgramFolder folder;
    QStringList notices;
    DataSet detail;
    TQuorvelReportStyle report;
};

ReportTemplate MergedTemplate()
{
    ReportTemplate tmpl = BandTemplate({{Band::Title, {"X", "Y", "Z"}}, {Band::Detail, {"D:NAME"}}}, 10);
    tmpl.AddOwnedCell({0, 0}, {0, 1});
    return tmpl;
}

TReportLine LineOf(std::vector<TReportCell> cells)
{
    TReportLine line;
    line.Cells = std::move(cells);
    return line;
}

// Height and weight 0 leave the default font size and weight; left is the pixel position that
// becomes the run's tab stop.
TReportCell TextCell(const QString &text, int height = 0, int weight = 0, int left = 10)
{
    TReportCell cell;
    cell.CellText = text;
    cell.LogFont.Height = height;
    cell.LogFont.Weight = weight;
    cell.TextRect.Left = left;
    return cell;
}

// The RTF lines of a print line, its texts given as GBK as a page file holds them.
QByteArray ParagraphLine(const TReportLine &line)
{
    QByteArray out;
    AppendRtfParagraphLine(out, line);
    return out;
}

// The ANSI texts are passed in cell order, one per cell, as a page file holds them.
QByteArray TextLine(const TReportLine &line)
{
    std::vector<QByteArray> texts;
    for (const TReportCell &cell : line.Cells)
        texts.push_back(ToAnsi(cell.CellText));
    QByteArray out;
    AppendRtfTextLine(out, line, texts);
    return out;
}

TReportCell CellOfType(TCellType type)
{
    // The text is fixed, so only the cell type decides whether the cell gets a tab stop and a run.
    TReportCell cell = TextCell(QStringLiteral("123"));
    cell.CellType = type;
    return cell;
}

}

TEST_F(ExportTest, WorksheetsAreTheLabelsOfThePagesByteForByte)
{
    struct Case {
        const char *name;
        ReportTemplate tmpl;
        int rows;
        const char *labels;
        bool complete;
    };
    const Case cases[] = {
        {"one page", BandTemplate({{Band::Title, {"T", "A{B}"}}, {Band::Detail, {"D:NAME"}}}, 10), 2,
         "0402 0900 0000 0000 0000 0100 54"
         "0402 0c00 0000 0100 0000 0400 417b427d"
         "0402 0a00 0100 0000 0000 0200 7231"
         "0402 0a00 0200 0000 0000 0200 7232",
         true},
        {"three pages, three blank rows after each",
         BandTemplate({{Band::Title, {"T"}}, {Band::Detail, {"D:NAME"}}}, 1), 3,
         "0402 0900 0000 0000 0000 0100 54"
         "0402 0a00 0100 0000 0000 0200 7231"
         "0402 0a00 0500 0000 0000 0200 7232"
         "0402 0a00 0900 0000 0000 0200 7233",
         true},
        {"a merged second cell leaves its column empty", MergedTemplate(), 1,
         "0402 0a00 0000 0000 0000 0200 5859"   // merging joined the texts
         "0402 0900 0000 0200 0000 0100 5a"
         "0402 0a00 0100 0000 0000 0200 7231",
         true},
        {"no page", ReportTemplate(), 0, "", false},
    };
    // Notices are cleared for every case, so the no-page case sees only its own message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        Lay(c.tmpl, c.rows);
        EXPECT_EQ(Exported(report.SaveToExcelFile(Out("sheet.xls"))), c.complete);
        // Both sides are compared as spaced hex text, so a failure prints readable byte dumps.
        EXPECT_EQ(
            QString::fromLatin1(Read("sheet.xls").toHex(' ')),
            QString::fromLatin1((Hex(kSheetStart) + Hex(QString::fromLatin1(c.labels)) + Hex(kSheetEnd)).toHex(' ')));
        EXPECT_TRUE(TempIsEmpty());
        if (!c.complete) {
            ASSERT_EQ(notices.size(), 1);
            // The one message names the first page file, ending in "-1.Tmp", as missing, and
            // ExportError returns the same text.
            EXPECT_TRUE(notices[0].startsWith("文件 \"") && notices[0].endsWith("-1.Tmp \" 不存在"));
            EXPECT_EQ(report.ExportError(), notices[0]);
        }
    }
}

TEST_F(ExportTest, RtfLinesEscapeTextsAndCarryTheFont)
{
    TReportCell styled = TextCell("s", -16, 700);
    styled.LogFont.Italic = styled.LogFont.Underline = styled.LogFont.StrikeOut = 1;
    struct Case {
        const char *name;
        TReportCell cell;
        const char *run;
    };
    // Heights 0 and -13 give \fs18, and -16 or 16 give \fs24; weights up to 500 stay plain and 600
    // is the first to add \b. The byte pair 0x81 0x5C becomes two hex escapes instead of having
    // its trail byte treated as a backslash.
    const Case cases[] = {
        {"braces", TextCell("A{B}", -16, 400), "\\fs24 A\\{B\\}"},
        {"backslash", TextCell("a\\b"), "\\fs18 a\\\\b"},
        {"a Chinese character", TextCell("甲"), "\\fs18 \\'BC\\'D7"},
        {"a trail byte that is a backslash", TextCell(FromAnsi("\x81\x5c")), "\\fs18 \\'81\\'5C"},
        {"height -16 at 96 dpi is 12 points", TextCell("x", -16), "\\fs24 x"},
        {"height 16 the same", TextCell("x", 16), "\\fs24 x"},
        {"height 0", TextCell("x", 0), "\\fs18 x"},
        {"the default font's weight 0 is not bold", TextCell("x", -13, 0), "\\fs18 x"},
        {"weight 400", TextCell("x", -13, 400), "\\fs18 x"},
        {"weight 500", TextCell("x", -13, 500), "\\fs18 x"},
        {"weight 600 is bold", TextCell("x", -13, 600), "\\fs18\\b x"},
        {"every style", styled, "\\fs24\\b\\i\\ul\\strike s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TReportLine line = LineOf({c.cell});
        // Every run sits between "{\plain\tab" and the 1-point paragraph mark, one tab and font
        // reset per cell.
        EXPECT_EQ(TextLine(line), QByteArray("{\\plain\\tab\\plain\\f0") + c.run + "{\\fs1\\par}}");
        // The tab stops follow each cell's left: lefts 3, 10 and 200 give 65, 170 and 3020, that
        // is 15 per pixel plus 20.
        EXPECT_EQ(ParagraphLine(line), "\\pard\\plain\\tql\\tx170");
    }
}

TEST_F(ExportTest, RtfLinesOfPicturesAndMergedCellsHaveNoRuns)
{
    const TReportLine pictures = LineOf({CellOfType(TCellType::IsBmp), CellOfType(TCellType::IsBarCode)});
    // A bitmap cell and a bar-code cell get no tab stop, and their text line holds only the
    // paragraph mark.
    EXPECT_EQ(ParagraphLine(pictures), "");
    EXPECT_EQ(TextLine(pictures), "{\\plain{\\fs1\\par}}");

    TReportCell merged = TextCell("hidden", 0, 0, 100);
    merged.OwnerCell = {0, 0};
    // The money cell and the cell with an owner are both skipped, so only "a" at 3 and "b" at 200
    // get tab stops and runs.
    const TReportLine mixed = LineOf(
        {TextCell("a", 0, 0, 3), CellOfType(TCellType::IsMoney), merged, TextCell("b", 0, 0, 200)});
    EXPECT_EQ(ParagraphLine(mixed), "\\pard\\plain\\tql\\tx65\\tql\\tx3020");
    EXPECT_EQ(TextLine(mixed), "{\\plain\\tab\\plain\\f0\\fs18 a\\tab\\plain\\f0\\fs18 b{\\fs1\\par}}");
}

TEST_F(ExportTest, AnRtfDocumentHasAPageBreakBeforeEveryPageButTheFirst)
{
    Lay(BandTemplate({{Band::Detail, {"D:NAME"}}}, 1), 2);
    ASSERT_TRUE(Exported(report.SaveToWordFile(Out("doc.rtf")))) << report.ExportError().toStdString();
    // The header carries fixed paper size and margins and one font, its name written as ANSI
    // bytes.
    const QByteArray header = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deftab720\\paperh15840\\paperw12240\\psz1\\margl567"
                              "\\margr709\\margt567\\margb680{\\fonttbl{\\f0\\fnil\\fcharset134 "
                              + ToAnsi("宋体") + ";}}\r\n";
    const QByteArray tabs = ParagraphLine(report.Template().Lines[0]);
    // Each page repeats the first line's tab stops; "{\page }" comes between pages, never before
    // the first, and the document closes with "}".
    EXPECT_EQ(Read("doc.rtf"), header + tabs + "\r\n{\\plain\\tab\\plain\\f0\\fs18 r1{\\fs1\\par}}\r\n{\\page }\r\n"
                                   + tabs + "\r\n{\\plain\\tab\\plain\\f0\\fs18 r2{\\fs1\\par}}\r\n}\r\n");
    EXPECT_TRUE(tabs.startsWith("\\pard\\plain\\tql\\tx"));
    EXPECT_TRUE(TempIsEmpty());
}

// A page file's GBK bytes are escaped in the document: double-byte
// characters whole, even when their trail byte is "\", "{" or "}".
TEST_F(ExportTest, AnRtfDocumentEscapesTheTextsOfItsPages)
{
    Lay(BandTemplate({{Band::Title, {"甲{\\}", FromAnsi("\x81\x5c\x81\x7b\x81\x7d")}}, {Band::Detail, {"D:NAME"}}}, 10),
        1);
    ASSERT_TRUE(Exported(report.SaveToWordFile(Out("escaped.rtf")))) << report.ExportError().toStdString();
    // The single-byte braces and backslash get backslash escapes, while each double-byte pair
    // becomes two hex escapes, whatever its trail byte.
    EXPECT_TRUE(Read("escaped.rtf")
                    .contains("\r\n{\\plain\\tab\\plain\\f0\\fs18 \\'BC\\'D7\\{\\\\\\}"
                              "\\tab\\plain\\f0\\fs18 \\'81\\'5C\\'81\\'7B\\'81\\'7D{\\fs1\\par}}\r\n"))
        << Read("escaped.rtf").toStdString();
}

TEST_F(ExportTest, PicturesAreOnePerPageOfThePagesSize)
{
    // 25 rows at 10 per data line give three pages.
    Lay(BandTemplate({{Band::Title, {"会员报表"}}, {Band::Detail, {"D:NAME", "D:AMT"}}}, 10), 25);
    const QSize page(report.Template().Page.PageWidth, report.Template().Page.PageHeight);
    // Format 1 writes ".jpg" files and format 0 ".Bmp" files, named by the given base and numbered
    // from 1, one per page.
    ASSERT_TRUE(Exported(report.SaveToBitmap(Out("shot"), 1))) << report.ExportError().toStdString();
    ASSERT_TRUE(Exported(report.SaveToBitmap(Out("pic"), 0))) << report.ExportError().toStdString();
    const QStringList files = QDir(folder.path()).entryList({"shot*", "pic*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"pic1.Bmp", "pic2.Bmp", "pic3.Bmp", "shot1.jpg", "shot2.jpg", "shot3.jpg"}));
    for (const QString &file : files) {
        QImage image;
        ASSERT_TRUE(image.load(Out(file))) << file.toStdString();
        EXPECT_EQ(image.size(), page) << file.toStdString();
        KeepShot(Out(file));
    }
    // Both images are RGB32, so the comparison with the white page depends only on the pixels.
    const QImage first = QImage(Out("pic1.Bmp")).convertToFormat(QImage::Format_RGB32);
    QImage blank(first.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_NE(first, blank) << "the cells are painted";
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ExportTest, AnOpenPreviewKeepsItsPagesThroughTheExports)
{
    Lay(BandTemplate({{Band::Detail, {"D:NAME"}}}, 10), 25);
    QStringList pages, exported;
    bool allThere = false;
    // The callback runs while the preview window is open, so every export here sees the preview's
    // pages.
    ModalAnswer answer([&](QWidget *modal) {
        for (int p = 1; p <= 3; ++p)
            pages << report.PagePath(p);
        EXPECT_TRUE(Exported(report.SaveToBitmap(Out("open"), 0)));
        EXPECT_TRUE(Exported(report.SaveToExcelFile(Out("open.xls"))));
        EXPECT_TRUE(Exported(report.SaveToWordFile(Out("open.rtf"))));
        // All three page files recorded before the exports must still exist after them.
        allThere = std::all_of(pages.begin(), pages.end(), [](const QString &path) { return QFile::exists(path); });
        EXPECT_EQ(report.PagePath(1), pages[0]) << "nothing laid out again";
        Click(modal, "btnClose");
    });
    // The preview returns only after the callback has clicked its close button.
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(allThere);
    EXPECT_EQ(QDir(folder.path()).entryList({"open*.Bmp"}, QDir::Files).size(), 3);
    EXPECT_TRUE(TempIsEmpty()) << "the preview removes its pages when it closes";
}

TEST_F(ExportTest, AFailedExportKeepsTheOldFile)
{
    Write("old.xls", "old sheet");
    Write("old.rtf", "old text");
    // A detail cell on a field the data set lacks makes both exports fail, and both old files must
    // keep their bytes.
    Lay(BandTemplate({{Band::Detail, {"D:NOSUCHFIELD"}}}, 10), 3);
    EXPECT_FALSE(Exported(report.SaveToExcelFile(Out("old.xls"))));
    EXPECT_FALSE(Exported(report.SaveToWordFile(Out("old.rtf"))));
    EXPECT_EQ(Read("old.xls"), "old sheet");
    EXPECT_EQ(Read("old.rtf"), "old text");

    Lay(BandTemplate({{Band::Detail, {"D:NAME"}}}, 10), 3);
    // With a valid report, a target in a missing folder still fails, sets an error and leaves Temp
    // empty.
    EXPECT_FALSE(Exported(report.SaveToExcelFile(Out("no such folder/new.xls"))));
    EXPECT_FALSE(report.ExportError().isEmpty());
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ExportTest, AWorksheetPastItsLastRowIsRefused)
{
    Write("big.xls", "old sheet");
    // 62,000 rows and three blank rows after each of 1,550 pages.
    Lay(BandTemplate({{Band::Detail, {"D:NAME"}}}, 40), 62000);
    notices.clear();
    EXPECT_FALSE(Exported(report.SaveToExcelFile(Out("big.xls"))));
    // The refusal gives exactly one message, the same text as ExportError, and the old file is
    // kept.
    EXPECT_EQ(notices, QStringList{report.ExportError()});
    EXPECT_TRUE(report.ExportError().contains("65535"));
    EXPECT_EQ(Read("big.xls"), "old sheet");
    EXPECT_TRUE(TempIsEmpty());
}

// Read back by LibreOffice: the texts, Chinese included, are those of the report.
TEST_F(ExportTest, LibreOfficeReadsTheTextsOfBothFormats)
{
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "soffice is not installed: the LibreOffice read-back is skipped";
    Lay(BandTemplate({{Band::Title, {"会员报表", "A{B}"}}, {Band::Detail, {"D:NAME", "D:QTY"}}}, 10), 2);
    ASSERT_TRUE(Exported(report.SaveToExcelFile(Out("report.xls"))));
    ASSERT_TRUE(Exported(report.SaveToWordFile(Out("report.rtf"))));
    KeepShot(Out("report.xls"));
    KeepShot(Out("report.rtf"));
    const auto convert = [&](const QString &file, const QString &target) {
        // An empty result from RunLibreOffice is expected; the converted file goes to the
        // "converted" folder.
        EXPECT_EQ(RunLibreOffice({"--convert-to", target, "--outdir", Out("converted"), Out(file)}), QString());
        // The converted file's name is the source's base name plus the part of the target before
        // its first colon, such as "report.csv".
        QFile converted(Out("converted/" + QFileInfo(file).completeBaseName() + '.' + target.section(u':', 0, 0)));
        EXPECT_TRUE(converted.open(QIODevice::ReadOnly)) << converted.fileName().toStdString();
        // The byte-order mark and carriage returns are dropped, so only texts and line breaks are
        // compared.
        return QString::fromUtf8(converted.readAll()).remove(QChar(0xFEFF)).remove(u'\r');
    };
    EXPECT_EQ(convert("report.xls", "csv:Text - txt - csv (StarCalc):44,34,76,1"),
              "\"会员报表\",\"A{B}\"\n\"r1\",\"1\"\n\"r2\",\"2\"\n");
    // Each line of the RTF text starts with a tab, the tab before every cell's run.
    EXPECT_EQ(convert("report.rtf", "txt:Text (encoded):UTF8"), "\t会员报表\tA{B}\n\tr1\t1\n\tr2\t2\n");
}
