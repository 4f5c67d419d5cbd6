/*
 * Checks the report model's layout and editing primitives on templates from ReportFixtures. One
 * group covers how cell heights follow font, wrapped text, borders and fixed rows, and how lines
 * stack and cells chain from the page margins. Another covers how merges keep owner and owned
 * cells consistent through merge, split, copy and paste. The rest cover the helper routines for
 * number formats, tagged pictures, BMP sizes and deleting files. Heights are compared in units of
 * the cell's own line height, so the checks hold whatever that height is.
 */
#include "ReportFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include "report/BitmapImage.h"
#include "report/ReportRoutines.h"
#include "report/TextMetrics.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The height of one line of text in the cell's font, the unit of the height checks below.
int OneLine(const TReportCell &cell)
{
    return TextLineHeight(cell.LogFont);
}

}

TEST(ReportModel, EmptyCellIsAsTallAsOneLineOfText)
{
    ReportTemplate tmpl = GridTemplate(1, 2);
    tmpl.SetCellText({0, 1}, QStringLiteral("汉"));
    const TReportCell &empty = tmpl.Cell({0, 0});
    EXPECT_EQ(empty.MinCellHeight, tmpl.Cell({0, 1}).MinCellHeight);
    // An empty cell is as tall as a one-character cell: one text line plus the fixed 1 + 1 + 2.
    EXPECT_EQ(empty.MinCellHeight, OneLine(empty) + 1 + 1 + 2);
}

TEST(ReportModel, TextGrowsTheLineByWrappedLines)
{
    ReportTemplate tmpl = GridTemplate(1, 1);
    const CellRef ref{0, 0};
    // Width 60 leaves 56 for text, 2 off each side as TextRect's Left and Right show in a later
    // test; that is the width WrapText gets below.
    tmpl.SetCellWidth(ref, 60);
    const int one = tmpl.Cell(ref).MinCellHeight;
    tmpl.SetCellText(ref, QString(40, u'汉'));
    const int lines = static_cast<int>(WrapText(QString(40, u'汉'), tmpl.Cell(ref).LogFont, 56).size());
    EXPECT_GT(lines, 3);
    // Each wrapped line after the first adds one line height; for example, five wrapped lines add
    // four.
    EXPECT_EQ(tmpl.Cell(ref).MinCellHeight, one + (lines - 1) * OneLine(tmpl.Cell(ref)));
    // The trailing CR LF counts as a second line in the cell's height, although WrapText returns
    // one line for such a text.
    tmpl.SetCellText(ref, QStringLiteral("ab\r\n"));
    EXPECT_EQ(tmpl.Cell(ref).MinCellHeight, one + OneLine(tmpl.Cell(ref)));
    tmpl.UpdateLines();
    // UpdateLines makes the line as tall as its tallest cell.
    EXPECT_EQ(tmpl.Lines[0].LineHeight(), tmpl.Cell(ref).MinCellHeight);
}

TEST(ReportModel, NarrowCellsAndFixedRowsIgnoreTheirText)
{
    ReportTemplate tmpl = GridTemplate(2, 1);
    tmpl.Cell({0, 0}).FLeftMargin = 30;   // as loaded from a file
    tmpl.SetCellWidth({0, 0}, 60);
    tmpl.SetBorderWidth({0, 0}, BorderSide::Top, 2);
    tmpl.SetCellText({0, 0}, QString(200, u'汉'));
    // The left margin of 30 is not kept (LeftMargin() is 1), and the 200 characters add nothing to
    // the height; the 2 in the sum is the top border width set above.
    EXPECT_EQ(tmpl.Cell({0, 0}).MinCellHeight, 2 + 1 + 18);
    EXPECT_EQ(tmpl.Cell({0, 0}).LeftMargin(), 1);

    // A fixed-height line also ignores its text.
    tmpl.Lines[1].FixRowHeight = true;
    tmpl.SetCellText({1, 0}, QString(200, u'汉'));
    EXPECT_EQ(tmpl.Cell({1, 0}).MinCellHeight, 16 + 1 + 1 + 2);
}

TEST(ReportModel, CellWidthHasAFloorAndSameWidthRecomputesNothing)
{
    ReportTemplate tmpl = GridTemplate(1, 1);
    // Widths below 10 are raised to 10.
    tmpl.SetCellWidth({0, 0}, 5);
    EXPECT_EQ(tmpl.Cell({0, 0}).CellWidth, 10);
    // A marker value: setting the same width again must not remeasure the cell, so the marker
    // survives.
    tmpl.Cell({0, 0}).MinCellHeight = -7;
    tmpl.SetCellWidth({0, 0}, 10);
    EXPECT_EQ(tmpl.Cell({0, 0}).MinCellHeight, -7);
}

TEST(ReportModel, CreateLineSpreadsEqualCells)
{
    // Three cells in 100 get 33 each by integer division; starting at 20, the third cell begins at
    // 20 + 66 = 86. Asking for zero cells still gives one.
    const TReportLine line = TReportLine::CreateLine(20, 3, 100);
    ASSERT_EQ(line.Cells.size(), 3u);
    EXPECT_EQ(line.Cells[2].CellLeft, 20 + 2 * 33);
    EXPECT_EQ(line.Cells[2].CellWidth, 33);
    EXPECT_EQ(line.Cells[1].CellIndex, 1);
    EXPECT_EQ(TReportLine::CreateLine(0, 0, 50).Cells.size(), 1u);
}

TEST(ReportModel, LinesStackFromTheTopMarginAndCellsChainFromTheLeftMargin)
{
    ReportTemplate tmpl = GridTemplate(3, 2);
    // A wrong CellLeft that UpdateLines must replace with the value chained from the left margin.
    tmpl.Cell({1, 0}).CellLeft = 500;
    tmpl.SetLineHeight(1, 80);
    tmpl.UpdateLines();
    const ReportPageSettings &page = tmpl.Page;
    EXPECT_EQ(tmpl.Lines[0].LineTop, page.TopMargin);
    EXPECT_EQ(tmpl.Lines[2].LineTop, page.TopMargin + tmpl.Lines[0].LineHeight() + 80);
    EXPECT_EQ(tmpl.Cell({1, 0}).CellLeft, page.LeftMargin);
    EXPECT_EQ(tmpl.Cell({1, 1}).CellLeft, page.LeftMargin + tmpl.Cell({1, 0}).CellWidth);
    const TReportCell &cell = tmpl.Cell({1, 1});
    EXPECT_EQ(cell.CellRect, (WinRect{cell.CellLeft, tmpl.Lines[1].LineTop, cell.CellLeft + cell.CellWidth,
                                      tmpl.Lines[1].LineTop + 80}));
    // Middle alignment centres the text's height in the taller line.
    const int shift = static_cast<int>((80 - cell.MinCellHeight) / 2.0 + 0.5);
    // For example, a cell 20 high gets a shift of (80 - 20) / 2 + 0.5, truncated to 30, so its
    // text starts 1 + 1 + 30 below the line top.
    EXPECT_EQ(cell.TextRect.Top, tmpl.Lines[1].LineTop + 1 + 1 + shift);
    EXPECT_EQ(cell.TextRect.Left, cell.CellLeft + 2);
    EXPECT_EQ(cell.TextRect.Right, cell.CellLeft + cell.CellWidth - 2);
}

TEST(ReportModel, MergingJoinsTextsAndSplittingLeavesThemInTheOwner)
{
    ReportTemplate tmpl = GridTemplate(3, 2);
    for (int line = 0; line < 3; ++line)
        tmpl.SetCellText({line, 0}, QString::number(line));
    // Merging the cells below into (0,0) appends their texts to the owner's in line order, "0" "1"
    // "2" giving "012", and empties the owned cells.
    tmpl.AddOwnedCell({0, 0}, {1, 0});
    tmpl.AddOwnedCell({0, 0}, {2, 0});
    tmpl.AddOwnedCell({0, 0}, {2, 0});   // already owned: nothing happens
    tmpl.UpdateLines();
    EXPECT_EQ(tmpl.Cell({0, 0}).CellText, QStringLiteral("012"));
    EXPECT_EQ(tmpl.Cell({0, 0}).OwnedCellCount(), 2);
    EXPECT_EQ(tmpl.Cell({0, 0}).MinCellHeight, 10);
    EXPECT_EQ(tmpl.Cell({0, 0}).CellRect.Bottom, tmpl.Lines[2].LineTop + tmpl.Lines[2].LineHeight());
    EXPECT_TRUE(tmpl.Cell({2, 0}).CellText.isEmpty());
    EXPECT_EQ(tmpl.Cell({2, 0}).OwnerCell, (CellRef{0, 0}));

    // Splitting leaves the joined text in the owner; the freed cells stay empty and have no owner.
    tmpl.RemoveAllOwnedCell({0, 0});
    EXPECT_EQ(tmpl.Cell({0, 0}).CellText, QStringLiteral("012"));
    EXPECT_TRUE(tmpl.Cell({1, 0}).CellText.isEmpty());
    EXPECT_TRUE(tmpl.Cell({1, 0}).OwnerCell.IsNone());
    EXPECT_EQ(tmpl.Cell({0, 0}).OwnedCellCount(), 0);
}

TEST(ReportModel, AddingAnOwnerMovesItsCellsToTheNewOwner)
{
    ReportTemplate tmpl = GridTemplate(3, 1);
    // (1,0) owns (2,0) first; making (0,0) the owner of (1,0) moves (2,0) along with it, leaving
    // (1,0) owning nothing.
    tmpl.AddOwnedCell({1, 0}, {2, 0});
    tmpl.AddOwnedCell({0, 0}, {1, 0});
    EXPECT_EQ(tmpl.Cell({0, 0}).OwnedCells, (std::vector<CellRef>{{1, 0}, {2, 0}}));
    EXPECT_EQ(tmpl.Cell({2, 0}).OwnerCell, (CellRef{0, 0}));
    EXPECT_EQ(tmpl.Cell({1, 0}).OwnedCellCount(), 0);
}

TEST(ReportModel, PastingTakesContentButNotLooks)
{
    ReportTemplate tmpl = GridTemplate(1, 2);
    tmpl.SetCellContain({0, 0}, PrintProperty::MasterField, QStringLiteral("NAME"), QStringLiteral("[会员]"), {});
    tmpl.SetBorder({0, 1}, BorderSide::Top, false);
    tmpl.Cell({0, 1}).LogFont.Weight = 700;
    tmpl.SetCellWidth({0, 1}, 77);
    // Pasting (0,0) onto (0,1) copies its print property, contents and text, but (0,1) keeps its
    // top border, font weight and width.
    tmpl.PasteCell({0, 1}, {0, 0});
    const TReportCell &target = tmpl.Cell({0, 1});
    EXPECT_EQ(target.CellPrintProperty, PrintProperty::MasterField);
    EXPECT_EQ(target.CellPrintContain, QStringLiteral("NAME"));
    EXPECT_EQ(target.CellText, QStringLiteral("[会员]"));
    EXPECT_EQ(target.CellType, TCellType::IsText);
    EXPECT_FALSE(target.TopLine);
    EXPECT_EQ(target.LogFont.Weight, 700);
    EXPECT_EQ(target.CellWidth, 77);
}

TEST(ReportModel, CopiedLineKeepsMergesPointingAtTheRightLines)
{
    ReportTemplate tmpl = GridTemplate(2, 2);
    tmpl.SetCellText({1, 1}, QStringLiteral("x"));
    tmpl.AddOwnedCell({0, 0}, {1, 0});
    tmpl.Cell({1, 1}).Picture = BitmapBytes(1, 1, Qt::red);
    tmpl.CopyLine(1, 0, true);   // a copy of the lower line goes on top
    ASSERT_EQ(tmpl.Lines.size(), 3u);
    EXPECT_EQ(tmpl.Cell({1, 0}).OwnedCells, (std::vector<CellRef>{{0, 0}, {2, 0}}));
    EXPECT_EQ(tmpl.Cell({2, 0}).OwnerCell, (CellRef{1, 0}));
    EXPECT_EQ(tmpl.Cell({0, 0}).OwnerCell, (CellRef{1, 0}));
    EXPECT_EQ(tmpl.Cell({0, 1}).CellText, QStringLiteral("x"));
    EXPECT_TRUE(tmpl.Cell({0, 1}).Picture.isEmpty());
    EXPECT_EQ(tmpl.Lines[0].FMinHeight, 20);

    // With false the copy has no text. Added at index 3, below the other lines, its first cell
    // still joins the owner at (1,0).
    tmpl.CopyLine(2, 3, false);   // without content, appended below
    EXPECT_TRUE(tmpl.Cell({3, 1}).CellText.isEmpty());
    EXPECT_EQ(tmpl.Cell({3, 0}).OwnerCell, (CellRef{1, 0}));
}

TEST(TextMetrics, WrapsLikeAnEditControl)
{
    const LogFontRecord font = LogFontRecord::Default();
    const int word = TextWidth(QStringLiteral("member"), font);
    // Two words in a width of one word plus 2 break after the space, which stays at the end of the
    // first line.
    EXPECT_EQ(WrapText(QStringLiteral("member member"), font, word + 2),
              (QStringList{QStringLiteral("member "), QStringLiteral("member")}));
    // A single word wider than the width is broken inside it without losing characters; CR LF
    // separates lines, and a trailing CR LF adds no line.
    const QStringList broken = WrapText(QStringLiteral("membermember"), font, word);
    ASSERT_EQ(broken.size(), 2);
    EXPECT_EQ(broken.join(QString()), QStringLiteral("membermember"));
    EXPECT_EQ(WrapText(QStringLiteral("a\r\nb"), font, 500), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(WrapText(QStringLiteral("a\r\n"), font, 500), QStringList{QStringLiteral("a")});
    EXPECT_EQ(LogFontRecord::Default().Height, -13);
}

TEST(ReportRoutines, BuildNumberFormat)
{
    // The prefix goes first, true puts a comma after ##0, and each decimal adds a zero after the
    // point.
    EXPECT_EQ(BuildNumberFormat(QStringLiteral("￥"), 0, false), QStringLiteral("￥##0"));
    EXPECT_EQ(BuildNumberFormat(QString(), 2, true), QStringLiteral("##0,.00"));
    EXPECT_EQ(BuildNumberFormat(QString(), 3, false), QStringLiteral("##0.000"));
}

TEST(ReportRoutines, GraphicFromBlobReadsTaggedPictures)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // A tagged blob is one length byte, the tag, then the picture data.
    const auto tagged = [](const QByteArray &tag, const QByteArray &data) {
        return QByteArray(1, static_cast<char>(tag.size())) + tag + data;
    };
    // Tags match without regard to case. An unknown tag, truncated picture data, a length byte
    // that runs past the data, or an empty blob each give a null image.
    EXPECT_EQ(GraphicFromBlob(tagged("tjpegimage", jpeg)).size(), QSize(4, 3));
    EXPECT_EQ(GraphicFromBlob(tagged("TBitmap", BitmapBytes(2, 2, Qt::red))).size(), QSize(2, 2));
    EXPECT_TRUE(GraphicFromBlob(tagged("TPngImage", jpeg)).isNull());
    EXPECT_TRUE(GraphicFromBlob(tagged("TJPEGImage", jpeg.left(10))).isNull());
    EXPECT_TRUE(GraphicFromBlob(QByteArray("\x30TBitmap")).isNull());
    EXPECT_TRUE(GraphicFromBlob({}).isNull());
}

TEST(ReportRoutines, BitmapImageSizeStopsAtThePixels)
{
    const QByteArray bmp = BitmapBytes(3, 2, Qt::red);
    // The size comes from the BMP header, not the buffer: trailing bytes are ignored, the offset
    // skips the leading bytes, and a truncated file gives 0.
    EXPECT_EQ(BitmapImageSize(bmp + "tail"), bmp.size());
    EXPECT_EQ(BitmapImageSize("xx" + bmp, 2), bmp.size());
    EXPECT_EQ(BitmapImageSize(bmp.left(bmp.size() - 1)), 0);
    QByteArray pixelsPastData = bmp;
    pixelsPastData[37] = '\x7F';   // size of the pixels
    EXPECT_EQ(BitmapImageSize(pixelsPastData), 0);
    QByteArray wide = bmp;
    wide.replace(34, 4, QByteArray(4, '\0'));   // no pixel size: rows x height
    EXPECT_EQ(BitmapImageSize(wide), bmp.size());
    wide[18] = '\x7F';   // a width far past the data
    EXPECT_EQ(BitmapImageSize(wide), 0);
}

TEST(ReportRoutines, DeleteFilesInFolderDeletesOnlyMatchingFiles)
{
    TempProgramFolder folder;
    // Two timestamp-named files, a dot-file and an .rpt file; every *.Tmp file is deleted, the
    // dot-file included, and the .rpt stays.
    for (const char *name : {"260101120000-1.Tmp", "260101120000-2.Tmp", ".hidden.Tmp", "keep.rpt"}) {
        QFile file(folder.file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(DeleteFilesInFolder(folder.path(), QStringLiteral("*.Tmp")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("260101120000-1.Tmp"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral(".hidden.Tmp"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("keep.rpt"))));
    // A folder that does not exist gives false.
    EXPECT_FALSE(DeleteFilesInFolder(folder.file(QStringLiteral("missing")), QStringLiteral("*.Tmp")));
}
