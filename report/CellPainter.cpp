/*
 * Paints report cells onto a QPainter in page pixels. PaintCells walks every line and cell;
 * PaintCell skips cells merged into another, then saves the painter and draws background, borders,
 * diagonals and content in that order before restoring it. The content depends on the cell type:
 * wrapped text, the eleven-column money grid, a Code 39 bar code drawn by TCode39, or a BMP
 * picture. Colours are Windows 0x00BBGGRR values converted by ColorFromWin, and the last two
 * functions map page pixels onto a device and set a printer's paper.
 */
#include "report/CellPainter.h"

#include "platform/base/AnsiCodec.h"
#include "report/Code39.h"
#include "report/MoneyText.h"
#include "report/TextMetrics.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPen>

#include <algorithm>

namespace {

// Colour of the dashed guide lines drawn in design mode.
constexpr uint32_t kGuideSilver = 0xC0C0C0;
// Width of the money grid in digit columns; the unit string in PaintMoneyColumns has one character
// per column.
constexpr int kMoneyColumns = 11;
// Point size of the unit labels in a money title cell.
constexpr int kMoneyTitlePoints = 6;
// Must equal the marker that FillCell writes, so PaintBarCode prints it unchanged instead of
// treating it as a bad code.
const QString kBlankLineMarker = QStringLiteral("<<以下空白>>");

int Round(double value)
{
    // Adds one half and truncates; used only for the midpoints of cell edges.
    return static_cast<int>(value + 0.5);
}

void DrawLine(QPainter &painter, const QPen &pen, int x1, int y1, int x2, int y2)
{
    painter.setPen(pen);
    painter.drawLine(x1, y1, x2, y2);
}

void PaintBackground(QPainter &painter, const TReportCell &cell)
{
    // White cells are left unfilled, so whatever is underneath shows through.
    if (cell.BkColor == kWhite)
        return;
    const WinRect &r = cell.CellRect;
    // The fill starts one pixel below the top edge, stops above the bottom edge and reaches the
    // right edge inclusively.
    painter.fillRect(QRect(r.Left, r.Top + 1, r.Right + 1 - r.Left, r.Bottom - r.Top - 1), ColorFromWin(cell.BkColor));
}

void PaintBorders(QPainter &painter, const TReportCell &cell, bool firstLine, bool bPrint)
{
    const WinRect &r = cell.CellRect;
    const QPen guide(ColorFromWin(kGuideSilver), 1, Qt::DashDotDotLine);
    struct Edge {
        BorderSide side;
        int x1, y1, x2, y2;
        bool guideShown;   // an edge shared by two cells gets one guide line
    };
    // Only the first cell of a line gets a left guide and only the first line a top guide, while
    // every cell draws its right and bottom guides, so an edge shared by two cells gets one guide.
    const Edge edges[] = {{BorderSide::Left, r.Left, r.Top, r.Left, r.Bottom, cell.CellIndex == 0},
                          {BorderSide::Top, r.Left, r.Top, r.Right, r.Top, firstLine},
                          {BorderSide::Right, r.Right, r.Top, r.Right, r.Bottom, true},
                          {BorderSide::Bottom, r.Left, r.Bottom, r.Right, r.Bottom, true}};
    for (const Edge &e : edges) {
        // A set border is drawn in black, at least one pixel wide; guides appear only in design
        // mode and only where no border is set.
        if (cell.Border(e.side))
            DrawLine(painter, QPen(Qt::black, std::max(1, cell.BorderWidth(e.side))), e.x1, e.y1, e.x2, e.y2);
        else if (!bPrint && e.guideShown)
            DrawLine(painter, guide, e.x1, e.y1, e.x2, e.y2);
    }
}

void PaintDiagonals(QPainter &painter, const TReportCell &cell)
{
    const WinRect &r = cell.CellRect;
    // Midpoints for the diagonals that end halfway along an edge.
    const int midY = Round((r.Top + r.Bottom) / 2.0);
    const int midX = Round((r.Left + r.Right) / 2.0);
    const struct {
        uint32_t bit;
        int x1, y1, x2, y2;
    } diagonals[] = {
        {DiagonalBits::TopLeftToBottomRight, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1},
        {DiagonalBits::TopLeftToMidRight, r.Left + 1, r.Top + 1, r.Right - 1, midY},
        {DiagonalBits::TopLeftToMidBottom, r.Left + 1, r.Top + 1, midX, r.Bottom - 1},
        {DiagonalBits::TopRightToBottomLeft, r.Right - 1, r.Top + 1, r.Left + 1, r.Bottom - 1},
        {DiagonalBits::TopRightToMidLeft, r.Right - 1, r.Top + 1, r.Left + 1, midY},
        {DiagonalBits::TopRightToMidBottom, r.Right - 1, r.Top + 1, midX, r.Bottom - 1},
    };
    // Each set bit draws its own line, with the endpoints inset one pixel inside the border;
    // several bits can be combined.
    for (const auto &d : diagonals)
        if (cell.Diagonal & d.bit)
            DrawLine(painter, QPen(Qt::black, 1), d.x1, d.y1, d.x2, d.y2);
}

// Text wrapped by the shared measuring service, one display line at a time.
void PaintText(QPainter &painter, const TReportCell &cell, const QString &text, const WinRect &area)
{
    if (text.isEmpty())
        return;
    const QRect rect = ToQRect(area);
    // Every display line takes the same height, taken from the cell's font.
    const int lineHeight = TextLineHeight(cell.LogFont);
    // HorzAlign 1 centres, 2 right-aligns and any other value left-aligns; vertical alignment is
    // not used, so text always starts at the top of the area.
    const Qt::Alignment horizontal = cell.HorzAlign == 1   ? Qt::AlignHCenter
                                     : cell.HorzAlign == 2 ? Qt::AlignRight
                                                           : Qt::AlignLeft;
    painter.save();
    // The clip intersects any clip already set, so a line partly past the bottom is cut off; save
    // and restore undo the clip, font and pen.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(FontFromLogFont(cell.LogFont));
    painter.setPen(ColorFromWin(cell.TextColor));
    int y = rect.top();
    for (const QString &line : WrapText(text, cell.LogFont, rect.width())) {
        // Stops at the first line that would start below the area.
        if (y > rect.bottom())
            break;
        painter.drawText(QRect(rect.left(), y, rect.width(), lineHeight), horizontal | Qt::AlignTop, line);
        y += lineHeight;
    }
    painter.restore();
}

QColor MoneyColumnColor(int column)
{
    if (column == 2)
        return ColorFromWin(0x0000FF);
    if (column == 5 || column == 8 || column == 10)
        return ColorFromWin(0x008000);
    return ColorFromWin(0x56ABAB);
}

void PaintMoneyColumns(QPainter &painter, const TReportCell &cell)
{
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿");
    const bool title = cell.CellType == TCellType::IsMoneyTitle;
    // Title cells draw the unit characters; value cells draw the digits from MoneyColumnDigits,
    // right-aligned with the last digit in column 1.
    const QString digits = title ? QString() : MoneyColumnDigits(cell.CellText);
    const LogFontRecord font = title ? WithPointSize(cell.LogFont, kMoneyTitlePoints) : cell.LogFont;
    // Column width is the width of a digit in the cell's own font, even when the title uses the
    // smaller font.
    const int w = TextWidth(QStringLiteral("5"), cell.LogFont);
    const int lineHeight = TextLineHeight(font);
    const WinRect &r = cell.CellRect;
    painter.setFont(FontFromLogFont(font));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= kMoneyColumns; ++i) {
        // Left edge of column i: column 1 starts one width left of the right edge.
        const int x = r.Right - i * w;
        DrawLine(painter, QPen(MoneyColumnColor(i), 1), x, r.Top, x, r.Bottom);
        // Digits beyond the eleventh from the right are not drawn.
        const QString shown = title                ? QString(units[i - 1])
                              : i <= digits.size() ? QString(digits[digits.size() - i])
                                                   : QString();
        if (shown.isEmpty())
            continue;
        painter.setPen(ColorFromWin(cell.TextColor));
        // The text box starts at the column's left edge and is two columns wide, so a glyph wider
        // than one column is not cut off.
        painter.drawText(QRect(x, cell.TextRect.Top, w * 2, lineHeight), Qt::AlignLeft | Qt::AlignTop, shown);
    }
}

// Checks the characters the bar code accepts after upper-casing; an empty text passes and draws
// only the start and stop characters.
bool IsBarCodeText(const QString &upper)
{
    static const QString allowed = QStringLiteral("$%*+-./");
    return std::all_of(upper.begin(), upper.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || allowed.contains(c);
    });
}

void PaintBarCode(QPainter &painter, const TReportCell &cell)
{
    const QString upper = cell.CellText.toUpper();
    const WinRect &r = cell.CellRect;
    if (IsBarCodeText(upper)) {
        DrawBarCodeInRect(ToAnsi(upper), painter, ToQRect({r.Left + 1, r.Top + 1, r.Right, r.Bottom}));
        return;
    }
    // Text the bar code cannot encode is shown with the 错码 prefix, except for the blank-line
    // marker.
    const QString shown = cell.CellText == kBlankLineMarker ? cell.CellText : QStringLiteral("错码") + cell.CellText;
    const WinRect &t = cell.TextRect;
    PaintText(painter, cell, shown, {t.Left - 1, t.Top, t.Right + 4, t.Bottom});
}

void PaintPicture(QPainter &painter, const TReportCell &cell)
{
    // Picture holds BMP file bytes, as FieldText stores them; bytes that do not decode draw
    // nothing.
    const QImage image = QImage::fromData(cell.Picture, "BMP");
    if (image.isNull())
        return;
    const WinRect &r = cell.CellRect;
    // The picture is stretched over the cell, inside its top and left borders.
    painter.drawImage(ToQRect({r.Left + 1, r.Top + 1, r.Right, r.Bottom}), image);
}

void PaintContent(QPainter &painter, const TReportCell &cell)
{
    // Text that starts with "[" is a design-time label such as "[计算]", shown as text instead of
    // money columns or bars.
    const bool placeholder = cell.CellText.startsWith(QLatin1Char('['));
    switch (cell.CellType) {
    case TCellType::IsText:
        return PaintText(painter, cell, cell.CellText, cell.TextRect);
    case TCellType::IsMoney:
        return placeholder ? PaintText(painter, cell, cell.CellText, cell.TextRect) : PaintMoneyColumns(painter, cell);
    case TCellType::IsMoneyTitle:
        return PaintMoneyColumns(painter, cell);
    case TCellType::IsBarCode:
        return placeholder ? PaintText(painter, cell, cell.CellText, cell.TextRect) : PaintBarCode(painter, cell);
    case TCellType::IsBmp:
        return PaintPicture(painter, cell);
    }
}

}

QColor ColorFromWin(uint32_t bgr)
{
    // Example: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QRect ToQRect(const WinRect &rect)
{
    // Right and Bottom are exclusive here, so the width is Right - Left.
    return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void PaintCell(QPainter &painter, const ReportTemplate &tmpl, CellRef ref, bool bPrint)
{
    const TReportCell &cell = tmpl.Cell(ref);
    if (!cell.OwnerCell.IsNone())
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    PaintBackground(painter, cell);
    // The template line's Index, not its position in Lines, decides whether the top guide is
    // drawn.
    PaintBorders(painter, cell, tmpl.Lines[ref.Line].Index == 0, bPrint);
    PaintDiagonals(painter, cell);
    PaintContent(painter, cell);
    painter.restore();
}

void PaintCells(QPainter &painter, const ReportTemplate &tmpl, bool bPrint)
{
    for (int line = 0; line < static_cast<int>(tmpl.Lines.size()); ++line)
        for (int c = 0; c < static_cast<int>(tmpl.Lines[line].Cells.size()); ++c)
            PaintCell(painter, tmpl, {line, c}, bPrint);
}

void DrawBarCodeInRect(const QByteArray &text, QPainter &painter, const QRect &rect)
{
    TCode39().DrawCode(painter, rect, FromAnsi(text));
}

QTransform PageToDevice(const QSize &page, const QSizeF &device)
{
    // An empty page size gives the identity transform.
    if (page.isEmpty())
        return {};
    // Example: a page of 800 x 1000 on a device of 400 x 600 scales by min(0.5, 0.6) = 0.5, so the
    // whole page fits.
    const double scale = std::min(device.width() / page.width(), device.height() / page.height());
    return QTransform::fromScale(scale, scale);
}

void ApplyPaperToPrinter(const ReportPageSettings &page, QPagedPaintDevice &printer)
{
    // Paper sizes are kept in tenths of a millimetre, portrait.
    const QSizeF paper(page.dmPaperWidtha / 10.0, page.dmPaperLengtha / 10.0);
    // 2100 x 2970 gives 210 x 297 mm; a zero or negative size keeps the printer's own paper.
    if (paper.width() > 0 && paper.height() > 0)
        printer.setPageSize(QPageSize(paper, QPageSize::Millimeter));
    // Orientation 2 is landscape and every other value is portrait.
    printer.setPageOrientation(page.dmOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}
