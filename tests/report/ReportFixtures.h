/*
 * Builds small report templates for the report tests. BitmapBytes encodes a filled image as the
 * bytes of a BMP file for picture cells. GridTemplate spreads lines of equal cells over the width
 * between the page margins and measures them. SampleTemplate starts from a four-by-three grid and
 * adds band names, a merge, each cell kind and both designer lists. Each template is measured only
 * after all of its cells are set, so heights match the final contents.
 */
#pragma once
#include "report/ReportModel.h"

#include <QBuffer>
#include <QImage>

// Small templates shared by the report tests.

inline QByteArray BitmapBytes(int width, int height, QColor colour)
{
    // The image is saved through a QBuffer into a byte array, giving a whole BMP file in memory.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Lines of equal cells across the page, measured and laid out.
inline ReportTemplate GridTemplate(int lines, int cellsPerLine)
{
    ReportTemplate tmpl;
    tmpl.HeldByControl = true;
    // The printable width between the margins, which CreateLine shares among cellsPerLine cells.
    const int width = tmpl.Page.PageWidth - tmpl.Page.LeftMargin - tmpl.Page.RightMargin;
    for (int i = 0; i < lines; ++i)
        tmpl.Lines.push_back(TReportLine::CreateLine(tmpl.Page.LeftMargin, cellsPerLine, width));
    // Measuring fills each cell's minimum height from its font and text before a test uses it.
    tmpl.MeasureAllCells();
    return tmpl;
}

// A title, a merged table header, a detail line with every kind of cell,
// and the two designer lists.
inline ReportTemplate SampleTemplate()
{
    ReportTemplate tmpl = GridTemplate(4, 3);
    // The page fields get values other than their defaults, so a save and read that loses any of
    // them shows.
    tmpl.Page.dmPaperSizea = 9;
    tmpl.Page.dmPaperWidtha = 1234;
    tmpl.Page.dmPaperLengtha = 2345;
    tmpl.Page.dmOrientation = 2;
    tmpl.Page.SingleColor = 0x102030;
    tmpl.Page.DoubleColor = 0x405060;
    tmpl.Page.DataLine = 20;
    tmpl.Page.TablePerPage = 2;
    tmpl.Page.IsNewTable = false;
    tmpl.Lines[0].BandProPerty = QStringLiteral("标题");
    tmpl.Lines[1].BandProPerty = QStringLiteral("表首");
    tmpl.Lines[1].BandPrintProPerty = QStringLiteral("Band");
    tmpl.Lines[2].BandProPerty = QStringLiteral("内容");
    tmpl.Lines[3].FixRowHeight = true;
    tmpl.SetCellText({0, 0}, QStringLiteral("会员消费明细 Report"));
    tmpl.Cell({0, 0}).LogFont.Weight = 700;
    // Sets the last FaceName slot, which lies past the face name's text, so a round trip must keep
    // that slot too.
    tmpl.Cell({0, 0}).LogFont.FaceName[31] = u'x';   // padding bytes are kept
    tmpl.SetCellText({1, 0}, QStringLiteral("日期"));
    tmpl.SetCellText({2, 0}, QStringLiteral("时间"));
    // Merges header cell (1,0) with cell (2,0) below it, so (1,0) owns (2,0).
    tmpl.AddOwnedCell({1, 0}, {2, 0});
    tmpl.SetCellContain({2, 1}, PrintProperty::DetailField, QStringLiteral("AMT"), QStringLiteral("[金额]"),
                        QStringLiteral("#,##0.00"));
    tmpl.Cell({2, 1}).ValueOrText = true;
    tmpl.Cell({2, 1}).Capitalization = true;
    tmpl.Cell({2, 1}).CellType = TCellType::IsMoney;
    tmpl.Cell({2, 2}).CellType = TCellType::IsBarCode;
    tmpl.Cell({2, 2}).BarCodeStep = 3;
    tmpl.SetCellText({2, 2}, QStringLiteral("ABC-123"));
    tmpl.Cell({3, 0}).CellType = TCellType::IsBmp;
    tmpl.Cell({3, 0}).Picture = BitmapBytes(3, 2, Qt::red);
    tmpl.Cell({3, 1}).Diagonal = DiagonalBits::TopLeftToBottomRight | DiagonalBits::TopRightToBottomLeft;
    tmpl.Cell({3, 1}).BkColor = 0x00FFFF;
    tmpl.Cell({3, 1}).TextColor = 0x0000FF;
    tmpl.Cell({3, 1}).HorzAlign = 2;
    tmpl.Cell({3, 1}).VertAlign = 0;
    tmpl.SetBorder({3, 2}, BorderSide::Left, false);
    tmpl.SetBorderWidth({3, 2}, BorderSide::Bottom, 3);
    tmpl.SetCellContain({3, 2}, PrintProperty::Calculation, QStringLiteral("M.QTY*2"), QStringLiteral("[计算]"), {});
    tmpl.FieldList = {{QStringLiteral("金额"), QStringLiteral("D.AMT"), true},
                      {QStringLiteral("会员"), QStringLiteral("M.NAME"), false}};
    tmpl.VarList = {{QStringLiteral("公司名称"), QStringLiteral("CORPNAME"), false}};
    // Measured again after all edits; clearing Editing leaves the template unedited.
    tmpl.MeasureAllCells();
    tmpl.Editing = false;
    return tmpl;
}
