/*
 * Tests the cell painter by drawing a small template into a white image and checking single pixel
 * colours, or counts of dark pixels, at known places. Each test builds the two-cell template,
 * changes one cell's borders, text, type or colour, and then calls Paint. Paint hands over to
 * PaintCell for one cell or PaintCells for all cells, in print mode or design mode. The last test
 * prints the sample template to a PDF printer set to its paper and, when pdftotext is installed,
 * looks for two strings in the text it extracts.
 */
#include "ReportFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include "report/CellPainter.h"
#include "report/TextMetrics.h"
#include "support/Waits.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// One line of two 100-pixel cells from (10, 10), 60 pixels high.
ReportTemplate TwoCells()
{
    // The tests depend on the edges this gives: vertical edges at x = 10, 110 and 210, horizontal
    // edges at y = 10 and 70.
    ReportTemplate tmpl;
    tmpl.Page.TopMargin = 10;
    tmpl.Lines.push_back(TReportLine::CreateLine(10, 2, 200));
    tmpl.SetLineHeight(0, 60);
    tmpl.MeasureAllCells();
    return tmpl;
}

void NoBorders(ReportTemplate &tmpl, CellRef ref)
{
    // A cell with all four sides cleared paints only its content in print mode and silver guide
    // lines in design mode.
    for (BorderSide side : {BorderSide::Left, BorderSide::Top, BorderSide::Right, BorderSide::Bottom})
        tmpl.SetBorder(ref, side, false);
}

// The 240×90 image holds both cells, which end at x = 210 and y = 70, with a margin. bPrint true
// is print mode and false is design mode, and an empty only paints every cell.
QImage Paint(const ReportTemplate &tmpl, bool bPrint, std::optional<CellRef> only = {})
{
    QImage image(240, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (only)
        PaintCell(painter, tmpl, *only, bPrint);
    else
        PaintCells(painter, tmpl, bPrint);
    return image;
}

QColor At(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}
bool IsDark(QColor c)
{
    // HSL lightness below 128 counts as dark, so black glyph and border pixels count, while white
    // and the silver guides (lightness 192) do not.
    return c.lightness() < 128;
}

// Dark pixels in columns [fromX, toX) of the rows [fromY, toY).
int DarkPixels(const QImage &image, int fromX, int toX, int fromY, int toY)
{
    int count = 0;
    for (int x = fromX; x < toX; ++x)
        for (int y = fromY; y < toY; ++y)
            count += IsDark(At(image, x, y)) ? 1 : 0;
    return count;
}

int SilverPixelsInColumn(const QImage &image, int x, int fromY, int toY)
{
    int count = 0;
    for (int y = fromY; y < toY; ++y)
        count += At(image, x, y) == QColor(0xC0, 0xC0, 0xC0) ? 1 : 0;
    return count;
}

}

TEST(CellPainter, DrawsBordersAndFillsOnlyColouredBackgrounds)
{
    ReportTemplate tmpl = TwoCells();
    tmpl.Cell({0, 1}).BkColor = 0x00FFFF;   // yellow as 0x00BBGGRR
    const QImage image = Paint(tmpl, true);
    // The three vertical borders are checked at mid-height (y = 40), and the next two lines check
    // the top and bottom borders at x = 60.
    EXPECT_EQ(At(image, 10, 40), QColor(Qt::black));
    EXPECT_EQ(At(image, 110, 40), QColor(Qt::black));
    EXPECT_EQ(At(image, 210, 40), QColor(Qt::black));
    EXPECT_EQ(At(image, 60, 10), QColor(Qt::black));
    EXPECT_EQ(At(image, 60, 70), QColor(Qt::black));
    // The first cell keeps the default white background, and the painter leaves that colour
    // unfilled.
    EXPECT_EQ(At(image, 60, 40), QColor(Qt::white));
    EXPECT_EQ(At(image, 160, 40), QColor(Qt::yellow));
    // At y = 11, one pixel inside the top border, the fill still shows, so it reaches up to the
    // border line.
    EXPECT_EQ(At(image, 160, 11), QColor(Qt::yellow));
}

TEST(CellPainter, PrintModeDrawsNothingButContentForABareCell)
{
    ReportTemplate tmpl = TwoCells();
    NoBorders(tmpl, {0, 0});
    NoBorders(tmpl, {0, 1});
    QImage blank(240, 90, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Equality with the blank image shows that print mode adds no guides, frames or background for
    // a bare cell.
    EXPECT_EQ(Paint(tmpl, true), blank);
    tmpl.SetCellText({0, 0}, QStringLiteral("汉"));
    // The range excludes the second cell, so the dark pixels can only come from the first cell's
    // glyph.
    EXPECT_GT(DarkPixels(Paint(tmpl, true), 10, 110, 10, 70), 0);
}

TEST(CellPainter, DesignModeShowsOneGuideLinePerMissingEdge)
{
    ReportTemplate tmpl = TwoCells();
    NoBorders(tmpl, {0, 0});
    NoBorders(tmpl, {0, 1});
    // In design mode, the first cell painted alone must put its left guide in column x = 10.
    const QImage first = Paint(tmpl, false, CellRef{0, 0});
    EXPECT_GT(SilverPixelsInColumn(first, 10, 10, 70), 10);
    const QImage second = Paint(tmpl, false, CellRef{0, 1});
    // Rows 12 to 68 leave out the corners where the top and bottom guides meet. The empty column
    // shows that the second cell draws nothing on the edge it shares with the first cell.
    EXPECT_EQ(SilverPixelsInColumn(second, 110, 12, 68), 0);   // the first cell's right guide
    EXPECT_GT(SilverPixelsInColumn(second, 210, 10, 70), 10);
    // The top guide at y = 10 is drawn because the line is the first line.
    EXPECT_NE(At(second, 160, 10), QColor(Qt::white));   // top guide: first line
    // After Index is changed to 1, the line no longer counts as first, so the top guide at (160,
    // 10) is gone.
    tmpl.Lines[0].Index = 1;
    EXPECT_EQ(At(Paint(tmpl, false, CellRef{0, 1}), 160, 10), QColor(Qt::white));
}

TEST(CellPainter, BothDiagonalBitsDrawACross)
{
    ReportTemplate tmpl = TwoCells();
    // At height 100 the first cell spans (10,10) to (110,110), so one diagonal lies on x − y = 0
    // and the other on x + y = 120. For example, (79, 41) sums to 120. UpdateLines then lays the
    // lines out again.
    tmpl.SetLineHeight(0, 100);
    tmpl.UpdateLines();
    tmpl.Cell({0, 0}).Diagonal = DiagonalBits::TopLeftToBottomRight | DiagonalBits::TopRightToBottomLeft;
    // The image is taller than Paint's because the cell now reaches y = 110.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCell(painter, tmpl, {0, 0}, true);
    // The painter is ended before pixels are read.
    painter.end();
    for (int k : {10, 30, 70})
        EXPECT_TRUE(IsDark(At(image, 11 + k, 11 + k))) << k;
    EXPECT_TRUE(IsDark(At(image, 109 - 30, 11 + 30)));
    // The point (30, 80) lies on neither diagonal (x − y = −50, x + y = 110), so the cross does
    // not fill the cell.
    EXPECT_FALSE(IsDark(At(image, 30, 80)));
}

TEST(CellPainter, AlignsTextWithinTheTextRectangle)
{
    ReportTemplate tmpl = TwoCells();
    tmpl.SetCellText({0, 0}, QStringLiteral("汉"));
    // HorzAlign 2 puts the glyph right of x = 60, the cell's middle, and 0 puts it left of that
    // point. The x range 12 to 109 and the y range 12 to 68 keep the borders out of the count.
    tmpl.Cell({0, 0}).HorzAlign = 2;
    const QImage right = Paint(tmpl, true);
    EXPECT_EQ(DarkPixels(right, 12, 60, 12, 68), 0);
    EXPECT_GT(DarkPixels(right, 60, 109, 12, 68), 0);
    tmpl.Cell({0, 0}).HorzAlign = 0;
    const QImage left = Paint(tmpl, true);
    EXPECT_GT(DarkPixels(left, 12, 60, 12, 68), 0);
    EXPECT_EQ(DarkPixels(left, 60, 109, 12, 68), 0);
}

TEST(CellPainter, BarCodeCellDrawsBarsFromItsLeftEdge)
{
    ReportTemplate tmpl = TwoCells();
    tmpl.Cell({0, 0}).CellType = TCellType::IsBarCode;
    tmpl.SetCellText({0, 0}, QStringLiteral("ab-1"));
    const QImage image = Paint(tmpl, true);
    // The start character "*" is narrow bar, wide space, narrow bar, narrow space, wide bar.
    const bool expected[] = {true, false, false, true, false, true, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IsDark(At(image, 11 + i, 40)), expected[i]) << i;
}

TEST(CellPainter, BarCodeCellWithAForbiddenCharacterShowsItsText)
{
    ReportTemplate codes = TwoCells();
    ReportTemplate texts = TwoCells();
    const struct {
        const char *text;
        const char *shown;
        bool widened;   // drawn 1 pixel further left and 4 further right
    } cases[] = {{"A 1", "错码A 1", true}, {"<<以下空白>>", "<<以下空白>>", true}, {"[条码]", "[条码]", false}};
    for (const auto &c : cases) {
        codes.Cell({0, 0}).CellType = TCellType::IsBarCode;
        codes.SetCellText({0, 0}, QString::fromUtf8(c.text));
        texts.SetCellText({0, 0}, QString::fromUtf8(c.shown));
        // The widening is applied after UpdateLines has laid out the text rectangle.
        texts.UpdateLines();
        if (c.widened) {
            texts.Cell({0, 0}).TextRect.Left -= 1;
            texts.Cell({0, 0}).TextRect.Right += 4;
        }
        EXPECT_GT(DarkPixels(Paint(codes, true), 13, 105, 12, 68), 0) << c.text;
        // Only the 90×56 area inside the borders is compared. The same templates are reused, so
        // each pass overwrites the previous text.
        EXPECT_EQ(Paint(codes, true).copy(13, 12, 90, 56), Paint(texts, true).copy(13, 12, 90, 56)) << c.text;
    }
}

TEST(CellPainter, MoneyCellPutsOneDigitPerColumn)
{
    ReportTemplate tmpl = TwoCells();
    NoBorders(tmpl, {0, 1});
    tmpl.Cell({0, 1}).CellType = TCellType::IsMoney;
    tmpl.SetCellText({0, 1}, QStringLiteral("1234.5"));
    const QImage image = Paint(tmpl, true, CellRef{0, 1});
    // Money columns are w pixels wide, one digit width of the cell's font, and are counted
    // leftwards from the right edge at x = 210.
    const int w = TextWidth(QStringLiteral("5"), tmpl.Cell({0, 1}).LogFont);
    const int right = 210;
    // The line between columns 2 and 3 is red, so two columns lie right of the decimal point.
    EXPECT_EQ(At(image, right - 2 * w, 40), QColor(Qt::red));   // the decimal point
    EXPECT_EQ(At(image, right - 5 * w, 40), QColor(0, 0x80, 0));
    EXPECT_EQ(At(image, right - 3 * w, 40), QColor(0xAB, 0xAB, 0x56));
    const auto digitInColumn = [&](const QImage &img, int i) {
        // The +1 skips the coloured separator pixel on the column's left boundary, so only digit
        // pixels are counted.
        return DarkPixels(img, right - i * w + 1, right - (i - 1) * w, 12, 68) > 0;
    };
    // Six columns carry a digit although "1234.5" has five, so the amount is shown with two
    // decimal places.
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(digitInColumn(image, i)) << i;
    EXPECT_FALSE(digitInColumn(image, 7));

    tmpl.SetCellText({0, 1}, QStringLiteral("abc"));
    const QImage notANumber = Paint(tmpl, true, CellRef{0, 1});
    // Text that is not a number still gets the separators but no digit in any of the 11 columns.
    EXPECT_EQ(At(notANumber, right - 2 * w, 40), QColor(Qt::red));
    for (int i = 1; i <= 11; ++i)
        EXPECT_FALSE(digitInColumn(notANumber, i)) << i;
}

TEST(CellPainter, MoneyTitleNamesElevenColumns)
{
    ReportTemplate tmpl = TwoCells();
    tmpl.Cell({0, 1}).CellType = TCellType::IsMoneyTitle;
    const QImage image = Paint(tmpl, true, CellRef{0, 1});
    const int w = TextWidth(QStringLiteral("5"), tmpl.Cell({0, 1}).LogFont);
    for (int i = 1; i <= 11; ++i)
        EXPECT_GT(DarkPixels(image, 210 - i * w + 1, 210 - (i - 1) * w, 12, 68), 0) << i;
    // Nothing is drawn between the cell's left border and the eleventh column.
    EXPECT_EQ(DarkPixels(image, 112, 210 - 11 * w - 1, 12, 68), 0);
}

TEST(CellPainter, PictureIsStretchedOverTheCell)
{
    ReportTemplate tmpl = TwoCells();
    tmpl.Cell({0, 0}).CellType = TCellType::IsBmp;
    tmpl.Cell({0, 0}).Picture = BitmapBytes(2, 2, Qt::blue);
    const QImage image = Paint(tmpl, true);
    // The 2×2 bitmap shows at both inner corners, so it is scaled over the whole cell.
    EXPECT_EQ(At(image, 12, 12), QColor(Qt::blue));
    EXPECT_EQ(At(image, 108, 68), QColor(Qt::blue));
}

TEST(CellPainter, MergedInCellsAreDrawnByTheirOwner)
{
    ReportTemplate tmpl = GridTemplate(2, 1);
    tmpl.SetCellText({1, 0}, QStringLiteral("汉汉"));
    // Cell {1,0} becomes owned by {0,0}, and UpdateLines lays the lines out again after the merge.
    tmpl.AddOwnedCell({0, 0}, {1, 0});
    tmpl.UpdateLines();
    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCell(painter, tmpl, {1, 0}, true);
    painter.end();
    // Painted alone, the owned cell leaves even its own area white, text included, three pixels
    // below its line's top at its left edge.
    EXPECT_EQ(image.pixelColor(tmpl.Cell({1, 0}).CellLeft, tmpl.Lines[1].LineTop + 3), QColor(Qt::white));
}

TEST(CellPainter, PrintsATemplateOnAPdfPrinterWithItsPaper)
{
    TempProgramFolder folder;
    ReportTemplate tmpl = SampleTemplate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file(QStringLiteral("page.pdf")));
    // The sample template's paper is checked in millimetres with a 0.5 mm tolerance and landscape
    // orientation.
    ApplyPaperToPrinter(tmpl.Page, printer);
    const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(paper.width(), 123.4, 0.5);
    EXPECT_NEAR(paper.height(), 234.5, 0.5);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    {
        QPainter painter(&printer);
        // PageToDevice maps the template's page size onto the printable area in device pixels.
        painter.setTransform(
            PageToDevice({tmpl.Page.PageWidth, tmpl.Page.PageHeight}, printer.pageRect(QPrinter::DevicePixel).size()));
        PaintCells(painter, tmpl, true);
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess process;
    // The argument "-" makes pdftotext write the text to standard output.
    process.start(pdftotext, {folder.file(QStringLiteral("page.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(kProcessWaitMs));
    // NFKC folds compatibility characters in the extracted text to their standard forms before the
    // substring checks.
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期时间"))) << text.toStdString();
}
