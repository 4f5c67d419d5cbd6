/*
 * Keeps a report template's cell and line geometry and its merged-cell links. Each setter changes
 * one field, returns early when the value is unchanged, then recomputes the cell's minimum text
 * height and/or its rectangles. A merged block is an owner cell whose OwnedCells lists the cells
 * it covers, each pointing back through OwnerCell, and the owner gathers their text. UpdateLines
 * does the full pass: owner heights, line heights, line tops stacked from the top margin, then
 * rectangles. While HeldByControl is set, measuring and content changes also raise Editing.
 */
#include "report/ReportModel.h"

#include "platform/ui/PrintService.h"
#include "report/TextMetrics.h"

#include <algorithm>

const std::array<const char16_t *, 16> kBandNames = {
    u"标题", u"页首", u"组首", u"表首",   u"内容",     u"承上页",   u"启下页",   u"表尾",
    u"组尾", u"总结", u"页尾", u"分页行", u"交叉表头", u"交叉数据", u"交叉表脚", u"空属性"};

namespace {

// Border fields in BorderSide order.
constexpr bool TReportCell::*kBorderFlags[] = {&TReportCell::LeftLine, &TReportCell::TopLine, &TReportCell::RightLine,
                                               &TReportCell::BottomLine};
// Kept in the same order as kBorderFlags so one BorderSide value indexes both tables.
constexpr int32_t TReportCell::*kBorderWidths[] = {&TReportCell::LeftLineWidth, &TReportCell::TopLineWidth,
                                                   &TReportCell::RightLineWidth, &TReportCell::BottomLineWidth};

// Casting truncates toward zero, so callers add 0.5 to round non-negative values.
int Trunc(double value)
{
    return static_cast<int>(value);
}

// Text is drawn inside TextRect, two pixels in from each cell edge (one on
// the right of a merged block): text is measured in the same width.
int TextWrapWidth(const TReportCell &cell)
{
    // Example: a width of 100 gives 96 for a plain cell and 97 for an owner, never less than 1.
    return std::max(1, cell.CellWidth - (cell.OwnedCells.empty() ? 4 : 3));
}

}

LogFontRecord LogFontRecord::Default()
{
    // Made once: every cell a page file is read into starts with it.
    static const LogFontRecord font = [] {
        LogFontRecord made;
        // Example: a kScreenDpi of 96 gives 9600/720.0 + 0.5 = 13.83, truncated to 13, so Height
        // is -13.
        made.Height = -Trunc(kScreenDpi * 100 / 720.0 + 0.5);
        made.SetFace(QStringLiteral("宋体"));
        return made;
    }();
    return font;
}

QString LogFontRecord::Face() const
{
    // The face ends at the first NUL or at the array's end.
    const auto end = std::find(FaceName.begin(), FaceName.end(), u'\0');
    return QString::fromUtf16(FaceName.data(), end - FaceName.begin());
}

void LogFontRecord::SetFace(const QString &face)
{
    FaceName.fill(u'\0');
    // At most one element fewer than the array is copied, so a NUL always remains for Face to stop
    // at.
    const qsizetype n = std::min<qsizetype>(face.size(), static_cast<qsizetype>(FaceName.size()) - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(face.utf16()), n, FaceName.begin());
}

bool TReportCell::Border(BorderSide side) const
{
    return this->*kBorderFlags[static_cast<int>(side)];
}

int TReportCell::BorderWidth(BorderSide side) const
{
    return this->*kBorderWidths[static_cast<int>(side)];
}

TReportLine TReportLine::CreateLine(int lineLeft, int cellNumber, int pageWidth)
{
    // Example: pageWidth 1000 and 3 cells give widths of Trunc(333.33 + 0.5) = 333, at lineLeft +
    // 0, 333 and 666. A count of zero or less yields one cell.
    const int count = std::max(1, cellNumber);
    const int width = Trunc(static_cast<double>(pageWidth) / count + 0.5);
    TReportLine line;
    line.Cells.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TReportCell &cell = line.Cells[static_cast<size_t>(i)];
        cell.CellIndex = i;
        cell.CellLeft = lineLeft + width * i;
        cell.CellWidth = width;
    }
    return line;
}

ReportUnitState &ReportUnit()
{
    // One shared state for the whole program, built on first use.
    static ReportUnitState state;
    return state;
}

ReportOutcome PrinterReady()
{
    if (Printing().PrinterPresent())
        return {};
    // The flag is set before returning the failed warning outcome; a present printer returns an
    // empty outcome.
    ReportUnit().NoPrinterInstalled = 1;
    return ReportOutcome::Failed(NoticeKind::Warning, QStringLiteral("未安装打印机"), QStringLiteral("警告"));
}

bool ReportTemplate::Contains(CellRef ref) const
{
    return ref.Line >= 0 && ref.Line < static_cast<int>(Lines.size()) && ref.Cell >= 0
           && ref.Cell < static_cast<int>(Lines[ref.Line].Cells.size());
}

int ReportTemplate::CellHeight(CellRef ref) const
{
    const TReportCell &cell = Cell(ref);
    // The larger of the measured minimum and the dragged height wins.
    return std::max(cell.MinCellHeight, cell.DragCellHeight);
}

void ReportTemplate::SetCellWidth(CellRef ref, int width)
{
    // Widths below 10 are raised to 10. Only a real change triggers the remeasure and rectangle
    // pass.
    width = std::max(10, width);
    if (Cell(ref).CellWidth == width)
        return;
    Cell(ref).CellWidth = width;
    CalcMinCellHeight(ref);
    CalcCellRect(ref);
}

void ReportTemplate::SetCellLeft(CellRef ref, int left)
{
    if (Cell(ref).CellLeft == left)
        return;
    Cell(ref).CellLeft = left;
    CalcCellRect(ref);
}

void ReportTemplate::SetCellText(CellRef ref, const QString &text)
{
    if (Cell(ref).CellText == text)
        return;
    Cell(ref).CellText = text;
    CalcMinCellHeight(ref);
}

// Border flags and widths change both the text height and the text rectangle, so both are
// recomputed.
template <typename T> void ReportTemplate::SetBorderField(CellRef ref, T TReportCell::*field, T value)
{
    if (Cell(ref).*field == value)
        return;
    Cell(ref).*field = value;
    CalcMinCellHeight(ref);
    CalcCellRect(ref);
}

void ReportTemplate::SetBorder(CellRef ref, BorderSide side, bool drawn)
{
    SetBorderField(ref, kBorderFlags[static_cast<int>(side)], drawn);
}

void ReportTemplate::SetBorderWidth(CellRef ref, BorderSide side, int width)
{
    SetBorderField<int32_t>(ref, kBorderWidths[static_cast<int>(side)], width);
}

void ReportTemplate::SetLogFont(CellRef ref, const LogFontRecord &font)
{
    // Unlike the other setters there is no equality check: the font always triggers a remeasure.
    Cell(ref).LogFont = font;
    CalcMinCellHeight(ref);
}

void ReportTemplate::SetLeftMargin(CellRef ref)
{
    Cell(ref).FLeftMargin = 1;
    CalcMinCellHeight(ref);
}

void ReportTemplate::SetCellContain(CellRef ref, char16_t printProperty, const QString &contain, const QString &text,
                                    const QString &printFormat)
{
    TReportCell &cell = Cell(ref);
    cell.CellPrintProperty = printProperty;
    cell.CellPrintContain = contain;
    cell.PrintFormat = printFormat;
    // SetCellText at the end remeasures only if the text itself changed.
    if (HeldByControl)
        Editing = true;
    SetCellText(ref, text);
}

void ReportTemplate::SetBandProPerty(int line, const QString &band)
{
    if (Lines[line].BandProPerty == band)
        return;
    Lines[line].BandProPerty = band;
    Editing = true;
}

void ReportTemplate::SetBandPrintProPerty(int line, const QString &value)
{
    if (Lines[line].BandPrintProPerty == value)
        return;
    Lines[line].BandPrintProPerty = value;
    Editing = true;
}

void ReportTemplate::SetLineTop(int line, int top)
{
    if (Lines[line].LineTop == top)
        return;
    Lines[line].LineTop = top;
    for (int c = 0; c < static_cast<int>(Lines[line].Cells.size()); ++c)
        CalcCellRect({line, c});
}

void ReportTemplate::SetLineHeight(int line, int height)
{
    // Only the dragged height is stored; no cell or line geometry is recomputed here.
    Lines[line].FDragHeight = height;
}

void ReportTemplate::AddOwnedCell(CellRef owner, CellRef cell)
{
    // A missing cell, the owner itself or an already owned cell is ignored.
    if (cell.IsNone() || cell == owner || IsCellOwned(owner, cell))
        return;
    TReportCell &added = Cell(cell);
    TReportCell &block = Cell(owner);
    added.OwnerCell = owner;
    // The owner's text takes the added cell's text appended.
    block.CellText += added.CellText;
    added.CellText.clear();
    block.OwnedCells.push_back(cell);
    // Cells the added cell owned move to the new owner, so ownership stays one level deep.
    for (const CellRef moved : added.OwnedCells) {
        Cell(moved).OwnerCell = owner;
        block.OwnedCells.push_back(moved);
    }
    added.OwnedCells.clear();
}

void ReportTemplate::RemoveOwnedCell(CellRef owner, CellRef cell)
{
    auto &owned = Cell(owner).OwnedCells;
    owned.erase(std::remove(owned.begin(), owned.end(), cell), owned.end());
    Cell(cell).OwnerCell = CellRef{};
}

void ReportTemplate::RemoveAllOwnedCell(CellRef owner)
{
    // The list is moved out first, so every freed cell is remeasured on its own.
    const std::vector<CellRef> owned = std::move(Cell(owner).OwnedCells);
    Cell(owner).OwnedCells.clear();
    for (const CellRef ref : owned) {
        Cell(ref).OwnerCell = CellRef{};
        CalcMinCellHeight(ref);
    }
}

bool ReportTemplate::IsCellOwned(CellRef owner, CellRef cell) const
{
    const auto &owned = Cell(owner).OwnedCells;
    return std::find(owned.begin(), owned.end(), cell) != owned.end();
}

void ReportTemplate::InsertOwnedBefore(CellRef owner, CellRef before, CellRef cell)
{
    auto &owned = Cell(owner).OwnedCells;
    // If before is not in the list, find returns the end and the cell is appended.
    owned.insert(std::find(owned.begin(), owned.end(), before), cell);
    Cell(cell).OwnerCell = owner;
}

// Copies position, size, borders, colours, alignment and font only: text, print fields and merge
// links are left as they are.
void CopyCellLook(const TReportCell &from, TReportCell &to)
{
    to.FLeftMargin = from.FLeftMargin;
    to.CellIndex = from.CellIndex;
    to.CellLeft = from.CellLeft;
    to.CellWidth = from.CellWidth;
    to.DragCellHeight = from.DragCellHeight;
    to.MinCellHeight = from.MinCellHeight;
    to.LeftLine = from.LeftLine;
    to.TopLine = from.TopLine;
    to.RightLine = from.RightLine;
    to.BottomLine = from.BottomLine;
    to.LeftLineWidth = from.LeftLineWidth;
    to.TopLineWidth = from.TopLineWidth;
    to.RightLineWidth = from.RightLineWidth;
    to.BottomLineWidth = from.BottomLineWidth;
    to.Diagonal = from.Diagonal;
    to.TextColor = from.TextColor;
    to.BkColor = from.BkColor;
    to.HorzAlign = from.HorzAlign;
    to.VertAlign = from.VertAlign;
    to.LogFont = from.LogFont;
}

void ReportTemplate::CopyCell(CellRef target, CellRef source, bool bInsert)
{
    const TReportCell &from = Cell(source);
    TReportCell &to = Cell(target);
    CopyCellLook(from, to);
    // Rectangles are cleared and left for the next geometry pass.
    to.CellRect = WinRect{};
    to.TextRect = WinRect{};
    if (bInsert)
        PasteCell(target, source);
    const CellRef owner = Cell(source).OwnerCell;
    if (owner.IsNone())
        return;
    // An insert places the copy just before its source in the owner's list. A plain copy goes
    // through AddOwnedCell, which appends it and moves its text to the owner.
    if (bInsert)
        InsertOwnedBefore(owner, source, target);
    else
        AddOwnedCell(owner, target);
}

void ReportTemplate::PasteCell(CellRef target, CellRef source)
{
    const TReportCell &from = Cell(source);
    TReportCell &to = Cell(target);
    to.CellText = from.CellText;
    to.PrintFormat = from.PrintFormat;
    to.ValueOrText = from.ValueOrText;
    to.CellPrintProperty = from.CellPrintProperty;
    to.CellPrintContain = from.CellPrintContain;
    to.CellType = from.CellType;
}

void ReportTemplate::InsertLine(int at, TReportLine line)
{
    // References to lines at or below the insertion point move down by one.
    const auto shift = [at](CellRef &ref) {
        if (!ref.IsNone() && ref.Line >= at)
            ++ref.Line;
    };
    for (TReportLine &l : Lines)
        for (TReportCell &c : l.Cells) {
            shift(c.OwnerCell);
            std::for_each(c.OwnedCells.begin(), c.OwnedCells.end(), shift);
        }
    Lines.insert(Lines.begin() + at, std::move(line));
}

void ReportTemplate::CopyLine(int sourceLine, int at, bool bInsert)
{
    TReportLine copy;
    copy.FDragHeight = 0;
    copy.FMinHeight = 20;
    copy.Cells.resize(Lines[sourceLine].Cells.size());
    InsertLine(at, std::move(copy));
    const int source = sourceLine >= at ? sourceLine + 1 : sourceLine;
    for (int c = 0; c < static_cast<int>(Lines[at].Cells.size()); ++c)
        CopyCell({at, c}, {source, c}, bInsert);
}

void ReportTemplate::CalcMinCellHeight(CellRef ref)
{
    if (HeldByControl)
        Editing = true;
    TReportCell &cell = Cell(ref);
    const int borders = cell.TopLineWidth + cell.BottomLineWidth;
    // When the margins leave no text width, the height is fixed at the borders plus 18.
    if (2 * cell.FLeftMargin >= cell.CellWidth) {
        cell.MinCellHeight = borders + 18;
        return;
    }
    // An empty cell is measured with a one-character sample so it still gets one text line's
    // height.
    const QString text = cell.CellText.isEmpty() ? QStringLiteral("汉") : cell.CellText;
    int h = TextHeight(text, cell.LogFont, TextWrapWidth(cell));
    // A trailing line break adds one more line. Example: "ab\r\n" gains one TextLineHeight.
    if (text.size() >= 2 && text.endsWith(QStringLiteral("\r\n")))
        h += TextLineHeight(cell.LogFont);
    if (cell.OwnedCells.empty()) {
        const bool grows = h > 0 && !Lines[ref.Line].FixRowHeight;
        // Example: an empty-measuring cell with 1-pixel top and bottom borders gets 16 + 2 + 2 =
        // 20. FixRowHeight keeps the 16 even for taller text.
        cell.MinCellHeight = (grows ? h : 16) + borders + 2;
        return;
    }
    // An owner's text height goes to RequiredCellHeight. Its MinCellHeight drops to 10 so the
    // owner's own line is sized by its other cells.
    cell.RequiredCellHeight = (h > 0 ? h : 16) + borders + 2;
    cell.MinCellHeight = 10;
    CalcLineHeight(ref.Line);
    // Iterates a copy of the list and remeasures only the owned cells that own nothing themselves.
    for (const CellRef owned : std::vector<CellRef>(cell.OwnedCells))
        if (Cell(owned).OwnedCells.empty())
            CalcMinCellHeight(owned);
}

void ReportTemplate::CalcCellRect(CellRef ref)
{
    TReportCell &cell = Cell(ref);
    const bool merged = !cell.OwnedCells.empty();
    // A merged block's height adds the OwnerLineHeight of each owned cell to that of its owner.
    int height = OwnerLineHeight(ref);
    if (merged)
        for (const CellRef owned : cell.OwnedCells)
            height += OwnerLineHeight(owned);
    const int top = CellTop(ref);
    const int needed = merged ? cell.RequiredCellHeight : cell.MinCellHeight;
    cell.CellRect = {cell.CellLeft, top, cell.CellLeft + cell.CellWidth, top + height};
    int textTop = top + cell.TopLineWidth + 1;
    int textBottom = textTop + needed - cell.TopLineWidth - cell.BottomLineWidth - 2;
    // VertAlign 1 centres and 2 bottom-aligns. Example: a height of 60 with 20 needed and
    // VertAlign 1 shifts the text by 20.
    const int shift = cell.VertAlign == 1   ? Trunc((height - needed) / 2.0 + 0.5)
                      : cell.VertAlign == 2 ? height - needed
                                            : 0;
    textTop += shift;
    textBottom += shift;
    cell.TextRect = {cell.CellRect.Left + 2, textTop, cell.CellRect.Right - (merged ? 1 : 2), textBottom};
}

void ReportTemplate::CalcLineHeight(int line)
{
    TReportLine &l = Lines[line];
    int tallest = 0;
    for (int c = 0; c < static_cast<int>(l.Cells.size()); ++c) {
        TReportCell &cell = l.Cells[c];
        tallest = std::max(tallest, CellHeight({line, c}));
        cell.CellIndex = c;
        // Cell lefts are rechained so each cell starts where the previous one ends. The first cell
        // is pinned to the left margin only while HeldByControl.
        if (c > 0)
            cell.CellLeft = l.Cells[c - 1].CellLeft + l.Cells[c - 1].CellWidth;
        else if (HeldByControl)
            cell.CellLeft = Page.LeftMargin;
    }
    l.FMinHeight = tallest;
}

WinRect ReportTemplate::LineRect(int line)
{
    TReportLine &l = Lines[line];
    int width = 0;
    for (int c = 0; c < static_cast<int>(l.Cells.size()); ++c) {
        l.Cells[c].CellIndex = c;
        CalcCellRect({line, c});
        width += l.Cells[c].CellWidth;
    }
    const int left = l.Cells.empty() ? 0 : l.Cells.front().CellLeft;
    l.PrevLineRect = {left, l.LineTop, left + width, l.LineTop + l.LineHeight()};
    return l.PrevLineRect;
}

void ReportTemplate::UpdateLines()
{
    const int lineCount = static_cast<int>(Lines.size());
    // Owners are measured before line heights, because CalcMinCellHeight on an owner recalculates
    // its line.
    for (int line = 0; line < lineCount; ++line)
        for (int c = 0; c < static_cast<int>(Lines[line].Cells.size()); ++c)
            if (!Lines[line].Cells[c].OwnedCells.empty())
                CalcMinCellHeight({line, c});
    for (int line = 0; line < lineCount; ++line)
        CalcLineHeight(line);
    int top = Page.TopMargin;
    for (int line = 0; line < lineCount; ++line) {
        Lines[line].Index = line;
        Lines[line].LineTop = top;
        top += Lines[line].LineHeight();
    }
    for (int line = 0; line < lineCount; ++line)
        LineRect(line);
}

void ReportTemplate::MeasureAllCells()
{
    // Plain cells are measured first; UpdateLines then measures the owners and lays out the lines.
    for (int line = 0; line < static_cast<int>(Lines.size()); ++line)
        for (int c = 0; c < static_cast<int>(Lines[line].Cells.size()); ++c)
            if (Lines[line].Cells[c].OwnedCells.empty())
                CalcMinCellHeight({line, c});
    UpdateLines();
}
