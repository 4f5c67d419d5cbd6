/*
 * Shows a report template as a zoomable page widget and turns mouse and keyboard work into edits
 * of that template. Painting draws in page units under a scale of ReportScale / 100: the page,
 * margin corner marks, optional rulers, the cells, then an XOR highlight over selected cells and a
 * guide line while dragging. A left press either starts a rubber-band selection or, within
 * kEdgeGrip of a cell's right or bottom edge, a column or row drag whose result is applied only on
 * release. A double click opens an in-place QPlainTextEdit that writes its text back to the cell
 * on every change. tmpl_, sel_, mode_ and editor_ are shared by all handlers, and the editor is
 * closed before the template is replaced or edited so editCell_ never refers to a cell of a
 * different template.
 */
#include "report/QuorvelReport.h"

#include "platform/ui/PrintService.h"
#include "report/CellPainter.h"
#include "report/PageFile.h"
#include "report/ReportRoutines.h"
#include "report/TemplateStream.h"
#include "report/TextMetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTextBlock>

#include <cmath>

namespace {

// Compared in page units after ToPage; since a left press at any zoom other than 100 % only resets
// the zoom, drags always start at 100 %, where page units and pixels are equal.
constexpr int kEdgeGrip = 3;   // pixels from an edge that start a drag
// Smallest width a column drag may leave on either side of the moved edge; a cell must also be
// wider than this to open the editor.
constexpr int kMinCellWidth = 10;
// Page size used only when no default printer exists and the control is new and empty.
constexpr int kNoPrinterWidth = 768;
constexpr int kNoPrinterHeight = 1058;
// The rulers graduate a portrait page as 170 units across and 240 down.
constexpr int kRulerAcross = 170;
constexpr int kRulerDown = 240;

// Rounds half up by adding 0.5 and truncating toward zero: 10.5 gives 11, 10.4 gives 10.
int Round(double value)
{
    return static_cast<int>(value + 0.5);
}

// QRect::intersects is false when either rectangle is empty, so a zero-size band would meet
// nothing; ExtendSelection widens its band by one for that reason.
bool Meets(const WinRect &a, const QRect &b)
{
    return ToQRect(a).intersects(b);
}

}

// Mouse tracking lets mouseMoveEvent run with no button held, so the cursor shape and MouseMoved
// follow the hover; the widget is then sized from the page.
TQuorvelReport::TQuorvelReport(QWidget *parent) : QWidget(parent)
{
    tmpl_.HeldByControl = true;
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    CalcWndSize();
}

void TQuorvelReport::SetQvReportPreview(bool preview)
{
    // The flag only reaches PaintCells on the next paint.
    preview_ = preview;
    update();
}

// Sizes the widget to the page times the zoom: a 768 × 1058 page at ReportScale 150 gives a 1152 ×
// 1587 widget.
void TQuorvelReport::CalcWndSize()
{
    ReportUnitState &unit = ReportUnit();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Refreshed on every call, whether or not the page size is taken from the printer.
    unit.NoPrinterInstalled = printer.isNull() ? 1 : 0;
    // Only a new, empty control takes its page from the default printer.
    if (unit.SavedPageWidth == 0 && tmpl_.Lines.empty()) {
        if (printer.isNull()) {
            tmpl_.Page.PageWidth = kNoPrinterWidth;
            tmpl_.Page.PageHeight = kNoPrinterHeight;
        } else {
            const QSizeF inches = printer.defaultPageSize().size(QPageSize::Inch);
            tmpl_.Page.PageWidth = Round(inches.width() * kScreenDpi);
            tmpl_.Page.PageHeight = Round(inches.height() * kScreenDpi);
        }
    }
    // Storing the size makes SavedPageWidth non-zero, so later calls keep the template's page
    // instead of the printer's.
    unit.SavedPageWidth = tmpl_.Page.PageWidth;
    unit.SavedPageHeight = tmpl_.Page.PageHeight;
    const double scale = tmpl_.Page.ReportScale / 100.0;
    resize(Round(tmpl_.Page.PageWidth * scale), Round(tmpl_.Page.PageHeight * scale));
}

// The widget is resized before PlaceEditor so the editor is placed with the new zoom.
void TQuorvelReport::SetScale(int scale)
{
    tmpl_.Page.ReportScale = scale;
    CalcWndSize();
    PlaceEditor();
    update();
}

// The editor is closed first, taking its text, so the operation sees the current text and cannot
// remove the cell an open editor points to; the resize follows because the operation may change
// the page.
void TQuorvelReport::Edit(const std::function<void(TemplateEditor &)> &operation)
{
    CloseEditor(true);
    TemplateEditor editor(tmpl_, sel_);
    operation(editor);
    CalcWndSize();
    update();
}

void TQuorvelReport::UpdateLines()
{
    tmpl_.UpdateLines();
    update();
}

// The *1 fields hold the millimetre values and the others the derived pixel margins; unchanged
// values return without a relayout.
void TQuorvelReport::SetMargin(int left, int top, int right, int bottom)
{
    ReportPageSettings &p = tmpl_.Page;
    if (left == p.LeftMargin1 && top == p.TopMargin1 && right == p.RightMargin1 && bottom == p.BottomMargin1)
        return;
    p.LeftMargin1 = left;
    p.TopMargin1 = top;
    p.RightMargin1 = right;
    p.BottomMargin1 = bottom;
    p.LeftMargin = MillimetresToPixels(u'X', left);
    p.RightMargin = MillimetresToPixels(u'X', right);
    p.TopMargin = MillimetresToPixels(u'Y', top);
    p.BottomMargin = MillimetresToPixels(u'Y', bottom);
    UpdateLines();
}

WinRect TQuorvelReport::GetMargin() const
{
    const ReportPageSettings &p = tmpl_.Page;
    return {p.LeftMargin1, p.TopMargin1, p.RightMargin1, p.BottomMargin1};
}

// Scales millimetres by page pixels per millimetre of paper, the paper fields being in tenths of a
// millimetre. Across in portrait uses dmPaperWidtha, across in landscape dmPaperLengtha. Example:
// portrait, width field 2100 gives 210 mm; PageWidth 794 and 20 mm give 20 × 794 / 210 = 75.6,
// truncated to 75.
int TQuorvelReport::MillimetresToPixels(QChar axis, int millimetres) const
{
    const ReportPageSettings &p = tmpl_.Page;
    const bool landscape = p.dmOrientation == 2;
    const bool across = axis.toUpper() == u'X';
    const int paperField = across == landscape ? p.dmPaperLengtha : p.dmPaperWidtha;
    // A paper field below 10 tenths of a millimetre would divide by zero.
    const int paper = std::max(1, paperField / 10);
    return static_cast<int>(static_cast<double>(millimetres) * (across ? p.PageWidth : p.PageHeight) / paper);
}

void TQuorvelReport::NoPageSetSize(int pageWidth, int pageHeight)
{
    tmpl_.Page.PageWidth = pageWidth;
    tmpl_.Page.PageHeight = pageHeight;
    CalcWndSize();
}

// Divides by the zoom and truncates: at ReportScale 200 the widget point (101, 50) becomes (50,
// 25).
QPoint TQuorvelReport::ToPage(QPointF widgetPoint) const
{
    const double factor = 100.0 / tmpl_.Page.ReportScale;
    return QPoint(static_cast<int>(widgetPoint.x() * factor), static_cast<int>(widgetPoint.y() * factor));
}

// ---- painting

void TQuorvelReport::paintEvent(QPaintEvent *)
{
    // The order is needed: the XOR fill must come after the cells so it inverts what they painted,
    // and the drag guide is drawn last over everything.
    QPainter painter(this);
    const double scale = tmpl_.Page.ReportScale / 100.0;
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, tmpl_.Page.PageWidth, tmpl_.Page.PageHeight);
    PaintMarginMarks(painter);
    if (ShowRuler)
        PaintRulers(painter);
    PaintCells(painter, tmpl_, preview_);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // XOR with white inverts a cell; a cell listed twice would invert back, which AddSelectedCell
    // prevents by refusing duplicates.
    for (const CellRef ref : sel_.Cells)
        painter.fillRect(ToQRect(tmpl_.Cell(ref).CellRect), Qt::white);
    // The guide is drawn with the XOR mode still set, so the white dotted line inverts whatever
    // lies under it and shows on both light and dark cells.
    if (mode_ == Mode::RowDrag || mode_ == Mode::ColumnDrag) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        if (mode_ == Mode::RowDrag)
            painter.drawLine(0, dragPos_, tmpl_.Page.PageWidth, dragPos_);
        else
            painter.drawLine(dragPos_, 0, dragPos_, tmpl_.Page.PageHeight);
    }
}

void TQuorvelReport::PaintMarginMarks(QPainter &painter) const
{
    // Draws a 20-unit L outward from each corner of the printable area.
    const ReportPageSettings &p = tmpl_.Page;
    const int left = p.LeftMargin, top = p.TopMargin;
    const int right = p.PageWidth - p.RightMargin, bottom = p.PageHeight - p.BottomMargin;
    painter.setPen(QPen(ColorFromWin(0xC8D0D4), 1));
    const int n = 20;
    painter.drawLine(left, top, left, top - n);
    painter.drawLine(left, top, left - n, top);
    painter.drawLine(right, top, right, top - n);
    painter.drawLine(right, top, right + n, top);
    painter.drawLine(left, bottom, left, bottom + n);
    painter.drawLine(left, bottom, left - n, bottom);
    painter.drawLine(right, bottom, right, bottom + n);
    painter.drawLine(right, bottom, right + n, bottom);
}

// The paper fields are never written: the graduation is the painter's own.
void TQuorvelReport::PaintRulers(QPainter &painter) const
{
    // Ticks every 2 units, with longer, numbered ticks every 10; landscape swaps the counts. The
    // multiply comes before the integer divide: portrait, PageWidth 794, i = 10 gives x = 7940 /
    // 170 = 46, labelled 1.
    const ReportPageSettings &p = tmpl_.Page;
    const bool landscape = p.dmOrientation == 2;
    const int across = landscape ? kRulerDown : kRulerAcross;
    const int down = landscape ? kRulerAcross : kRulerDown;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 2; i <= across; i += 2) {
        const int x = p.PageWidth * i / across;
        const bool numbered = i % 10 == 0;
        painter.drawLine(x, 1, x, numbered ? 12 : 5);
        if (numbered)
            painter.drawText(QRect(x - 20, 8, 19, 11), Qt::AlignRight, QString::number(i / 10));
    }
    for (int j = 2; j <= down; j += 2) {
        const int y = p.PageHeight * j / down;
        const bool numbered = j % 10 == 0;
        painter.drawLine(1, y, numbered ? 12 : 5, y);
        if (numbered)
            painter.drawText(QRect(5, y - 15, 12, 14), Qt::AlignRight | Qt::AlignBottom, QString::number(j / 10));
    }
    // Frames the 20-unit strips along the top and left edges where the rulers lie.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, p.PageWidth, 20);
    painter.drawRect(0, 0, 20, p.PageHeight);
}

// ---- selection

CellRef TQuorvelReport::CellFromPoint(QPoint point) const
{
    // The line test is inclusive at both ends while the cell test is half-open. The break only
    // leaves the inner loop, so a later line that also matches overrides an earlier one; a point
    // in a merged part maps to its OwnerCell, and no hit returns an empty CellRef.
    CellRef found;
    for (int l = 0; l < static_cast<int>(tmpl_.Lines.size()); ++l) {
        const TReportLine &line = tmpl_.Lines[static_cast<size_t>(l)];
        if (point.y() < line.LineTop || point.y() > line.LineTop + line.LineHeight())
            continue;
        for (int c = 0; c < static_cast<int>(line.Cells.size()); ++c) {
            const TReportCell &cell = line.Cells[static_cast<size_t>(c)];
            const WinRect &r = cell.CellRect;
            if (point.x() >= r.Left && point.x() < r.Right && point.y() >= r.Top && point.y() < r.Bottom) {
                found = cell.OwnerCell.IsNone() ? CellRef{l, c} : cell.OwnerCell;
                break;
            }
        }
    }
    return found;
}

// Returns true only when the cell was added; adding also makes it current and last and copies its
// font into cellFont_d.
bool TQuorvelReport::AddSelectedCell(CellRef cell)
{
    if (cell.IsNone() || IsCellSelected(cell))
        return false;
    sel_.Cells.push_back(cell);
    sel_.CurrentCell = sel_.LastSelectedCell = cell;
    cellFont_d = tmpl_.Cell(cell).LogFont;
    update();
    return true;
}

bool TQuorvelReport::RemoveSelectedCell(CellRef cell)
{
    // Removes the first match only and leaves CurrentCell and LastSelectedCell as they were.
    const auto it = std::find(sel_.Cells.begin(), sel_.Cells.end(), cell);
    if (it == sel_.Cells.end())
        return false;
    sel_.Cells.erase(it);
    update();
    return true;
}

void TQuorvelReport::RemoveAllSelectedCell()
{
    sel_.Cells.clear();
    update();
}

bool TQuorvelReport::IsCellSelected(CellRef cell) const
{
    return !cell.IsNone() && std::find(sel_.Cells.begin(), sel_.Cells.end(), cell) != sel_.Cells.end();
}

// ---- mouse

void TQuorvelReport::mousePressEvent(QMouseEvent *event)
{
    // A right press only records the cell under the mouse; the selection is left for
    // contextMenuEvent.
    setFocus();
    const QPoint point = ToPage(event->position());
    if (event->button() == Qt::RightButton) {
        sel_.CurrentCell = CellFromPoint(point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (tmpl_.Page.ReportScale != 100) {
        SetScale(100);   // a click at another zoom only comes back to 100 %
        return;
    }
    const CellRef cell = CellFromPoint(point);
    // The open editor is closed with its text before the press changes selection or starts a drag.
    if (editor_)
        CloseEditor(true);
    if (cell.IsNone()) {
        StartMouseSelect(point, event->modifiers() == Qt::ShiftModifier);
        return;
    }
    const WinRect &r = tmpl_.Cell(cell).CellRect;
    // A point more than kEdgeGrip from both the right and bottom edges selects; otherwise it
    // drags. With right 200 and bottom 100, (150, 50) selects and (198, 50) drags; StartMouseDrag
    // then chooses a row drag when the bottom edge is in reach, as at (198, 98).
    if (r.Bottom - point.y() > kEdgeGrip && r.Right - point.x() > kEdgeGrip)
        StartMouseSelect(point, event->modifiers() == Qt::ShiftModifier);
    else
        StartMouseDrag(point, cell);
}

void TQuorvelReport::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = ToPage(event->position());
    // During a drag only dragPos_ moves; the template changes on release.
    switch (mode_) {
    case Mode::Selecting:
        ExtendSelection(point, event->modifiers() == Qt::ShiftModifier);
        return;
    case Mode::RowDrag:
        dragPos_ = std::clamp(point.y(), dragMin_, dragMax_);
        update();
        return;
    case Mode::ColumnDrag:
        dragPos_ = std::clamp(point.x(), dragMin_, dragMax_);
        update();
        return;
    case Mode::None:
        break;
    }
    const CellRef cell = CellFromPoint(point);
    if (cell.IsNone()) {
        setCursor(Qt::ArrowCursor);
        emit MouseMoved(point);
        return;
    }
    const WinRect &r = tmpl_.Cell(cell).CellRect;
    // With no mode active the cursor shows what a press at this point would start.
    setCursor(r.Right - point.x() <= kEdgeGrip    ? Qt::SizeHorCursor
              : r.Bottom - point.y() <= kEdgeGrip ? Qt::SizeVerCursor
                                                  : Qt::IBeamCursor);
    // cellFont follows the hovered cell, while cellFont_d follows the last selected cell.
    cellFont = tmpl_.Cell(cell).LogFont;
    emit MouseMoved(point);
}

void TQuorvelReport::mouseReleaseEvent(QMouseEvent *)
{
    // mode_ is cleared before the drop so the repaint the drop triggers draws no guide line.
    const Mode mode = mode_;
    mode_ = Mode::None;
    if (mode == Mode::RowDrag)
        DropRow(dragPos_);
    else if (mode == Mode::ColumnDrag)
        DropColumn(dragPos_);
    update();
}

void TQuorvelReport::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press that came first has already closed any editor with its text; only cells wider than
    // kMinCellWidth open one.
    setFocus();
    RemoveAllSelectedCell();
    const CellRef cell = CellFromPoint(ToPage(event->position()));
    if (!cell.IsNone() && tmpl_.Cell(cell).CellWidth > kMinCellWidth)
        OpenEditor(cell);
}

void TQuorvelReport::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click outside the selection replaces it with the clicked cell; on empty page
    // AddSelectedCell refuses, leaving the selection empty.
    const CellRef cell = CellFromPoint(ToPage(event->pos()));
    if (!IsCellSelected(cell)) {
        RemoveAllSelectedCell();
        AddSelectedCell(cell);
    }
    emit PopupRequested(event->globalPos());
}

void TQuorvelReport::StartMouseSelect(QPoint point, bool shift)
{
    // Without Shift the selection starts afresh; startCell_ and start_ anchor the band that
    // ExtendSelection grows.
    if (!shift)
        RemoveAllSelectedCell();
    startCell_ = CellFromPoint(point);
    AddSelectedCell(startCell_);
    start_ = point;
    mode_ = Mode::Selecting;
}

void TQuorvelReport::ExtendSelection(QPoint point, bool shift)
{
    // The anchor cell is added again first: it touches the band, so the filter below keeps it.
    AddSelectedCell(startCell_);
    // Widening by one makes a drag of zero size still cover the start point.
    const QRect band = QRect(start_, point).normalized().adjusted(0, 0, 1, 1);
    // Without Shift, cells now outside the band are dropped, so shrinking the band deselects; with
    // Shift every earlier cell stays.
    if (!shift) {
        std::vector<CellRef> kept;
        for (const CellRef ref : sel_.Cells)
            if (Meets(tmpl_.Cell(ref).CellRect, band))
                kept.push_back(ref);
        sel_.Cells = kept;
    }
    for (int l = 0; l < static_cast<int>(tmpl_.Lines.size()); ++l) {
        // A line whose PrevLineRect misses the band is skipped without testing its cells.
        if (!Meets(tmpl_.Lines[static_cast<size_t>(l)].PrevLineRect, band))
            continue;
        for (int c = 0; c < static_cast<int>(tmpl_.Lines[static_cast<size_t>(l)].Cells.size()); ++c) {
            const TReportCell &cell = tmpl_.Cell({l, c});
            if (Meets(cell.CellRect, band))
                AddSelectedCell(cell.OwnerCell.IsNone() ? CellRef{l, c} : cell.OwnerCell);
        }
    }
    update();
}

CellRef TQuorvelReport::NextCell(CellRef cell) const
{
    // Gives the right neighbour in the same line, or an empty CellRef at the line's end.
    return cell.Cell + 1 < static_cast<int>(tmpl_.Lines[static_cast<size_t>(cell.Line)].Cells.size())
               ? CellRef{cell.Line, cell.Cell + 1}
               : CellRef{};
}

// Picks the cells whose right edge equals the dragged one's. When nothing is selected, or neither
// the dragged cell, its neighbour nor the neighbour's owner is selected, every such cell moves.
// Otherwise only cells that are selected, or whose neighbour is, move, and each line is scanned
// only up to its first cell on that edge.
std::vector<CellRef> TQuorvelReport::MovingCells(CellRef cell) const
{
    const int edge = tmpl_.Cell(cell).CellRect.Right;
    const CellRef next = NextCell(cell);
    const bool nextOwnerSelected = !next.IsNone() && IsCellSelected(tmpl_.Cell(next).OwnerCell);
    const bool everyLine = sel_.Cells.empty() || !(IsCellSelected(cell) || IsCellSelected(next) || nextOwnerSelected);
    std::vector<CellRef> moving;
    for (int l = 0; l < static_cast<int>(tmpl_.Lines.size()); ++l)
        for (int c = 0; c < static_cast<int>(tmpl_.Lines[static_cast<size_t>(l)].Cells.size()); ++c) {
            if (tmpl_.Cell({l, c}).CellRect.Right != edge)
                continue;
            if (everyLine || IsCellSelected({l, c}) || IsCellSelected(NextCell({l, c})))
                moving.push_back({l, c});
            if (!everyLine)
                break;
        }
    return moving;
}

// A row may end no nearer than 5 below its line top and 10 above the page bottom. A column edge
// stays kMinCellWidth right of each moving cell's left and left of each neighbour's right: cell
// left 100 width 50 with a neighbour at 150 width 40 gives 110 to 180.
void TQuorvelReport::StartMouseDrag(QPoint point, CellRef cell)
{
    const TReportCell &dragged = tmpl_.Cell(cell);
    dragCell_ = cell;
    if (dragged.CellRect.Bottom - point.y() <= kEdgeGrip) {
        mode_ = Mode::RowDrag;
        dragMin_ = tmpl_.Lines[static_cast<size_t>(cell.Line)].LineTop + 5;
        dragMax_ = tmpl_.Page.PageHeight - 10;
        dragPos_ = std::clamp(point.y(), dragMin_, dragMax_);
        setCursor(Qt::SizeVerCursor);
        return;
    }
    mode_ = Mode::ColumnDrag;
    moving_ = MovingCells(cell);
    dragMin_ = dragged.CellLeft + kMinCellWidth;
    const CellRef next = NextCell(cell);
    dragMax_ = next.IsNone() ? tmpl_.Page.PageWidth - kMinCellWidth
                             : tmpl_.Cell(next).CellLeft + tmpl_.Cell(next).CellWidth - kMinCellWidth;
    for (const CellRef ref : moving_) {
        dragMin_ = std::max(dragMin_, tmpl_.Cell(ref).CellLeft + kMinCellWidth);
        const CellRef after = NextCell(ref);
        if (!after.IsNone())
            dragMax_ = std::min(dragMax_, tmpl_.Cell(after).CellRect.Right - kMinCellWidth);
    }
    dragPos_ = std::clamp(point.x(), dragMin_, dragMax_);
    setCursor(Qt::SizeHorCursor);
}

void TQuorvelReport::DropRow(int y)
{
    // The lowest of the dragged cell and its owned cells is chosen, so a merged cell's height is
    // set on the line of its last row.
    CellRef target = dragCell_;
    for (const CellRef owned : tmpl_.Cell(dragCell_).OwnedCells)
        if (tmpl_.Cell(owned).CellRect.Bottom > tmpl_.Cell(target).CellRect.Bottom)
            target = owned;
    tmpl_.CalcMinCellHeight(target);
    // The new height is the drop position less the line top.
    tmpl_.SetLineHeight(target.Line, y - tmpl_.Lines[static_cast<size_t>(target.Line)].LineTop);
    UpdateLines();
}

void TQuorvelReport::DropColumn(int x)
{
    if (moving_.empty())
        return;
    // Owned cells of merged moving cells are added so the whole merged block moves together.
    std::vector<CellRef> moving = moving_;
    for (const CellRef ref : moving_)
        for (const CellRef owned : tmpl_.Cell(ref).OwnedCells)
            if (std::find(moving.begin(), moving.end(), owned) == moving.end())
                moving.push_back(owned);
    const CellRef firstNext = NextCell(moving.front());
    // The drop is refused when the first neighbour belongs to a merged cell, or when any neighbour
    // reaches below the lowest moving cell, so no vertical merge is cut.
    if (!firstNext.IsNone() && !tmpl_.Cell(firstNext).OwnerCell.IsNone())
        return;
    int lowest = 0;
    for (const CellRef ref : moving)
        lowest = std::max(lowest, tmpl_.Cell(ref).CellRect.Bottom);
    for (const CellRef ref : moving) {
        const CellRef next = NextCell(ref);
        if (!next.IsNone() && tmpl_.Cell(next).CellRect.Bottom > lowest)
            return;
    }
    for (const CellRef ref : moving) {
        // The change is taken before SetCellWidth alters the width. Cell left 100 width 50 dropped
        // at 170 gives change 20 and width 70; the neighbour moves from 150 to 170 and shrinks
        // from 40 to 20, keeping its right edge.
        const int change = x - tmpl_.Cell(ref).CellLeft - tmpl_.Cell(ref).CellWidth;
        tmpl_.SetCellWidth(ref, x - tmpl_.Cell(ref).CellLeft);
        const CellRef next = NextCell(ref);
        if (next.IsNone())
            continue;
        tmpl_.SetCellLeft(next, tmpl_.Cell(next).CellLeft + change);
        tmpl_.SetCellWidth(next, tmpl_.Cell(next).CellWidth - change);
    }
    tmpl_.Editing = true;
    UpdateLines();
}

// ---- in-place editor

void TQuorvelReport::OpenEditor(CellRef cell)
{
    // Any earlier editor is closed without taking its text; the editor copies the cell's font,
    // colours and alignment, where HorzAlign 1 centres, 2 right-aligns and other values
    // left-align.
    CloseEditor(false);
    editCell_ = cell;
    const TReportCell &edited = tmpl_.Cell(cell);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("CellEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->document()->setDocumentMargin(0);
    editor_->setFont(FontFromLogFont(edited.LogFont));
    editor_->setPlainText(edited.CellText);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, ColorFromWin(edited.BkColor));
    palette.setColor(QPalette::Text, ColorFromWin(edited.TextColor));
    editor_->setPalette(palette);
    QTextOption option = editor_->document()->defaultTextOption();
    option.setAlignment(edited.HorzAlign == 1   ? Qt::AlignHCenter
                        : edited.HorzAlign == 2 ? Qt::AlignRight
                                                : Qt::AlignLeft);
    editor_->document()->setDefaultTextOption(option);
    // Every change is written straight into the template through EditorChanged.
    connect(editor_, &QPlainTextEdit::textChanged, this, &TQuorvelReport::EditorChanged);
    PlaceEditor();
    editor_->show();
    editor_->setFocus();
}

// takeText false stores nothing more, but text already written by EditorChanged stays in the cell.
// deleteLater defers the deletion to the event loop, while the pointer is cleared at once so later
// calls see no editor.
void TQuorvelReport::CloseEditor(bool takeText)
{
    if (!editor_)
        return;
    if (takeText)
        tmpl_.SetCellText(editCell_, LimitToAnsiBytes(editor_->toPlainText(), kMaxTextBytes));
    editor_->deleteLater();
    editor_->hide();
    editor_ = nullptr;
    editCell_ = CellRef{};
    UpdateLines();
}

void TQuorvelReport::EditorChanged()
{
    const QString text = editor_->toPlainText();
    const QString limited = LimitToAnsiBytes(text, kMaxTextBytes);
    // When the byte limit trims the text, the editor is refilled with signals blocked so
    // setPlainText does not call EditorChanged again.
    if (limited.size() != text.size()) {
        const QSignalBlocker block(editor_);
        editor_->setPlainText(limited);
        editor_->moveCursor(QTextCursor::End);
    }
    tmpl_.SetCellText(editCell_, limited);
    // Each change relays out the lines and moves the editor, since the cell may have grown.
    UpdateLines();
    PlaceEditor();
}

void TQuorvelReport::PlaceEditor()
{
    if (!editor_)
        return;
    // The height is the larger of the zoomed rectangle and the laid-out text: a 20-unit text
    // rectangle at scale 150 gives 30, but two 16-pixel lines need 33, so the editor is 33 tall.
    const double scale = tmpl_.Page.ReportScale / 100.0;
    const TReportCell &cell = tmpl_.Cell(editCell_);
    const WinRect &c = cell.CellRect;
    // A bar code shows bars, not its text: its editor covers the cell.
    const QRect r = cell.CellType == TCellType::IsBarCode
                        ? QRect(c.Left + 5, c.Top + 5, c.Right - c.Left - 5, c.Bottom - c.Top - 5)
                        : ToQRect(cell.TextRect);
    // The screen font may need more height than the cell's text rectangle:
    // the editor keeps every line of its text whole.
    QAbstractTextDocumentLayout *layout = editor_->document()->documentLayout();
    qreal textHeight = 0;
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next())
        textHeight += layout->blockBoundingRect(block).height();
    const int needed = int(std::ceil(textHeight)) + 1;
    editor_->setGeometry(QRect(QPoint(Round(r.left() * scale), Round(r.top() * scale)),
                               QSize(Round(r.width() * scale), std::max(Round(r.height() * scale), needed))));
}

// ---- files and printing

ReportOutcome TQuorvelReport::LoadTempFile(const QString &fileName)
{
    // Reading into a separate template leaves the shown one untouched on failure; only a missing
    // file adds its name to the warning.
    ReportTemplate page;
    const PageRead read = ReadPageFile(fileName, page);
    if (read != PageRead::Read)
        return ReportOutcome::Failed(NoticeKind::Warning,
                                     read == PageRead::Missing ? QStringLiteral("打开临时文件错误!!! ") + fileName
                                                               : QStringLiteral("打开临时文件错误!!!"),
                                     QStringLiteral("提示"));
    CloseEditor(false);
    page.HeldByControl = false;
    tmpl_ = std::move(page);
    tmpl_.UpdateLines();
    Reloaded();
    return {};
}

void TQuorvelReport::Reloaded()
{
    // The selection is reset because its cell references point into the replaced template.
    sel_ = GridSelection{};
    CalcWndSize();
    update();
}

TemplateLoadResult TQuorvelReport::LoadFromStream(const QByteArray &bytes)
{
    // The editor is closed without its text before the template is overwritten; the selection is
    // reset only when the load succeeds.
    CloseEditor(false);
    const TemplateLoadResult result = ::LoadFromStream(tmpl_, bytes);
    if (result.Loaded)
        Reloaded();
    return result;
}

TemplateLoadResult TQuorvelReport::LoadFromFile(const QString &fileName)
{
    // The editor is closed without its text before the template is overwritten; the selection is
    // reset only when the load succeeds.
    CloseEditor(false);
    const TemplateLoadResult result = ::LoadFromFile(tmpl_, fileName);
    if (result.Loaded)
        Reloaded();
    return result;
}

ReportOutcome TQuorvelReport::PrintIt()
{
    // Printing goes ahead only when PrinterReady reports Done; otherwise its outcome is returned
    // unchanged.
    ReportOutcome outcome = PrinterReady();
    if (!outcome.Done)
        return outcome;
    PrintRequest request;
    request.Title = QStringLiteral("岚禾报表");
    request.AskRange = true;
    request.Parent = window();
    const ReportPageSettings paper = tmpl_.Page;
    // The paper settings are copied into the lambda, so the printer is set up from the page as it
    // was when printing began.
    request.Setup = [paper](QPagedPaintDevice &device) { ApplyPaperToPrinter(paper, device); };
    std::unique_ptr<PrintJob> job = Printing().Start(request);
    if (!job)
        return outcome;
    QPainter &painter = job->Painter();
    // Maps page units onto the device's full size, then prints the cells in preview mode, with no
    // rulers, margin marks or selection.
    painter.setTransform(PageToDevice(QSize(tmpl_.Page.PageWidth, tmpl_.Page.PageHeight),
                                      QSizeF(job->Device().width(), job->Device().height())));
    PaintCells(painter, tmpl_, true);
    job->Finish();
    return outcome;
}
