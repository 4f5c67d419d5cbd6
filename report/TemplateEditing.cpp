/*
 * TemplateEditor changes a ReportTemplate t_ and a GridSelection s_ together: lines, cells, merges
 * and cell properties. Cells are addressed by (line, cell) index, so every insertion or removal of
 * cells or lines goes through RemapRefs, which renumbers the merge links in the template and the
 * refs of the selection in the same pass. Most edits end with Finish, which marks the template as
 * edited and lays the lines out again.
 */
#include "report/TemplateEditing.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <map>

namespace {

int TruncToInt(double value)
{
    // Truncates toward zero; callers add 0.5 first, which rounds a non-negative value.
    return static_cast<int>(value);
}

int LineCount(const ReportTemplate &t)
{
    return static_cast<int>(t.Lines.size());
}

int CellCount(const ReportTemplate &t, int line)
{
    return static_cast<int>(t.Lines[line].Cells.size());
}

// The selected cells grouped by line, top to bottom, each line's cells from
// the left.
std::vector<std::vector<CellRef>> ByLine(std::vector<CellRef> cells)
{
    std::sort(cells.begin(), cells.end(),
              [](CellRef a, CellRef b) { return a.Line != b.Line ? a.Line < b.Line : a.Cell < b.Cell; });
    std::vector<std::vector<CellRef>> lines;
    for (const CellRef ref : cells) {
        // A new group starts whenever the line changes; front() is safe because each group gets a
        // cell as soon as it is made.
        if (lines.empty() || lines.back().front().Line != ref.Line)
            lines.emplace_back();
        lines.back().push_back(ref);
    }
    return lines;
}

// A picture as the bitmap file image a picture cell keeps; an icon or a
// transparent picture is drawn at its own size onto white.
QByteArray BitmapFileBytes(const QImage &picture)
{
    // RGB888 has no alpha, so the white fill shows wherever the picture is transparent.
    QImage bitmap(picture.size(), QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "BMP");
    return bytes;
}

}

bool TemplateEditor::CanSplit() const
{
    // Only a single valid cell that owns merged cells can be split.
    return ExactlyOneSelected() && t_.Contains(s_.Cells.front()) && !t_.Cell(s_.Cells.front()).OwnedCells.empty();
}

void TemplateEditor::Finish()
{
    t_.Editing = true;
    t_.UpdateLines();
}

void TemplateEditor::ForEachSelected(const std::function<void(CellRef)> &apply)
{
    for (const CellRef ref : s_.Cells)
        apply(ref);
}

// Every reference to a cell, in the template and in the selection, goes
// through map; references mapped to none are dropped.
void TemplateEditor::RemapRefs(const std::function<CellRef(CellRef)> &map)
{
    // A none ref is passed through without calling map.
    const auto mapped = [&map](CellRef ref) { return ref.IsNone() ? ref : map(ref); };
    const auto remapList = [&mapped](std::vector<CellRef> &refs) {
        for (CellRef &ref : refs)
            ref = mapped(ref);
        refs.erase(std::remove_if(refs.begin(), refs.end(), [](CellRef r) { return r.IsNone(); }), refs.end());
    };
    for (TReportLine &line : t_.Lines)
        for (TReportCell &cell : line.Cells) {
            // An owner mapped to none leaves the cell outside any merge.
            cell.OwnerCell = mapped(cell.OwnerCell);
            remapList(cell.OwnedCells);
        }
    remapList(s_.Cells);
    s_.CurrentCell = mapped(s_.CurrentCell);
    s_.LastSelectedCell = mapped(s_.LastSelectedCell);
    s_.CopyCell = mapped(s_.CopyCell);
}

void TemplateEditor::InsertCellAt(CellRef at)
{
    // Runs before the vector insert: refs at or right of the insertion point move one right.
    // Example: inserting at (2,1) turns (2,1) into (2,2) and leaves (2,0).
    RemapRefs([at](CellRef ref) {
        return ref.Line == at.Line && ref.Cell >= at.Cell ? CellRef{ref.Line, ref.Cell + 1} : ref;
    });
    auto &cells = t_.Lines[at.Line].Cells;
    cells.insert(cells.begin() + at.Cell, TReportCell{});
}

void TemplateEditor::RemoveCells(const std::vector<CellRef> &doomed)
{
    std::map<int, std::vector<int>> gone;
    for (const CellRef ref : doomed)
        gone[ref.Line].push_back(ref.Cell);
    for (auto &[line, cells] : gone)
        std::sort(cells.begin(), cells.end());
    RemapRefs([&gone](CellRef ref) {
        const auto it = gone.find(ref.Line);
        if (it == gone.end())
            return ref;
        const auto &cells = it->second;
        if (std::binary_search(cells.begin(), cells.end(), ref.Cell))
            return CellRef{};
        const int before = static_cast<int>(std::lower_bound(cells.begin(), cells.end(), ref.Cell) - cells.begin());
        return CellRef{ref.Line, ref.Cell - before};
    });
    for (auto &[line, cells] : gone) {
        auto &row = t_.Lines[line].Cells;
        // Erasing from the highest index leaves the lower indices still valid.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            row.erase(row.begin() + *it);
    }
}

void TemplateEditor::RemoveLines(std::vector<int> doomed)
{
    std::sort(doomed.begin(), doomed.end());
    // Sorted and unique, so binary_search and lower_bound work and each line is erased once.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    RemapRefs([&doomed](CellRef ref) {
        if (std::binary_search(doomed.begin(), doomed.end(), ref.Line))
            return CellRef{};
        const int above = static_cast<int>(std::lower_bound(doomed.begin(), doomed.end(), ref.Line) - doomed.begin());
        return CellRef{ref.Line - above, ref.Cell};
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        t_.Lines.erase(t_.Lines.begin() + *it);
}

// The model renumbers its own references when a line is inserted; the
// selection follows here.
void TemplateEditor::ShiftSelectionLines(int from)
{
    const auto shift = [from](CellRef &ref) {
        // Only refs on the inserted line or below it move down.
        if (!ref.IsNone() && ref.Line >= from)
            ++ref.Line;
    };
    std::for_each(s_.Cells.begin(), s_.Cells.end(), shift);
    shift(s_.CurrentCell);
    shift(s_.LastSelectedCell);
    shift(s_.CopyCell);
}

void TemplateEditor::CopyLineAbove(int sourceLine, int at)
{
    // The line that was at `at` is now at at+1; the copy takes its top, and the callers' Finish
    // lays out the lines below.
    t_.CopyLine(sourceLine, at, true);
    ShiftSelectionLines(at);
    t_.SetLineTop(at, t_.Lines[at + 1].LineTop);
    t_.Lines[at].Index = at;
}

// A copy without content that joins no merge.
void TemplateEditor::CopyLook(CellRef target, CellRef source)
{
    CopyCellLook(t_.Cell(source), t_.Cell(target));
    // Rectangles are cleared so the copy carries none until the lines are laid out again.
    t_.Cell(target).CellRect = WinRect{};
    t_.Cell(target).TextRect = WinRect{};
}

// ---- lines

ReportOutcome TemplateEditor::NewTable(int colNumber, int rowNumber)
{
    // A new table is only laid out when the template has no lines.
    if (!t_.Lines.empty())
        return ReportOutcome::Failed(NoticeKind::Warning, QStringLiteral("关闭正在编辑的文件后，才能建立新表格。"),
                                     QStringLiteral("警告"));
    LayNewTable(colNumber, rowNumber);
    return {};
}

void TemplateEditor::LayNewTable(int colNumber, int rowNumber)
{
    const ReportPageSettings &page = t_.Page;
    // One line of colNumber equal cells across the width between the left and right margins.
    TReportLine line = TReportLine::CreateLine(page.LeftMargin, colNumber,
                                               page.PageWidth - page.LeftMargin - page.RightMargin);
    line.LineTop = page.TopMargin;
    line.Index = 0;
    line.BandPrintProPerty = QStringLiteral("Var");
    t_.Lines.push_back(std::move(line));
    // Only the first line is measured here; the further lines are copies of it made by AddLine.
    for (int c = 0; c < CellCount(t_, 0); ++c)
        t_.CalcMinCellHeight({0, c});
    // A rowNumber of 0 or 1 leaves the single first line.
    for (int i = 1; i < rowNumber; ++i)
        AddLine();
    Finish();
}

void TemplateEditor::AddLine()
{
    if (!CanAdd())
        return;
    // An empty template gets a 1 x 1 table.
    if (t_.Lines.empty()) {
        LayNewTable(1, 1);
        return;
    }
    const int last = LineCount(t_) - 1;
    // The new line starts right below the last one. Example: top 76 and height 20 give 96.
    const int top = t_.Lines[last].LineTop + t_.Lines[last].LineHeight();
    t_.CopyLine(last, last + 1, false);
    TReportLine &added = t_.Lines[last + 1];
    added.Index = last + 1;
    added.BandPrintProPerty = QStringLiteral("Var");
    t_.SetLineTop(last + 1, top);
    Finish();
}

void TemplateEditor::InsertLine()
{
    if (!CanInsert())
        return;
    if (t_.Lines.empty()) {
        LayNewTable(1, 1);
        return;
    }
    // The copy goes above the line of the first selected cell.
    const int at = s_.Cells.front().Line;
    CopyLineAbove(at, at);
    t_.Lines[at].BandPrintProPerty = QStringLiteral("Var");
    // The inserted line keeps the look of the copied line but loses its content: plain text, no
    // contain, empty text, measured again.
    for (int c = 0; c < CellCount(t_, at); ++c) {
        TReportCell &cell = t_.Cell({at, c});
        cell.CellPrintProperty = PrintProperty::PlainText;
        cell.CellPrintContain.clear();
        t_.SetCellText({at, c}, QString());
        t_.CalcMinCellHeight({at, c});
    }
    Finish();
}

void TemplateEditor::PasteLine()
{
    // Needs a copied cell that still exists and a selection to paste above.
    if (!t_.Contains(s_.CopyCell) || s_.Cells.empty())
        return;
    const int at = s_.Cells.front().Line;
    CopyLineAbove(s_.CopyCell.Line, at);
    Finish();
}

void TemplateEditor::DeleteLine()
{
    if (s_.Cells.empty())
        return;
    std::vector<int> doomed;
    // One entry per selected cell; RemoveLines drops the duplicates.
    for (const CellRef ref : s_.Cells)
        doomed.push_back(ref.Line);
    // Cleared first, since the selected cells go away with their lines.
    s_.Cells.clear();
    // Merges across a deleted line are undone first: cells it owned become
    // ordinary cells again.
    for (const int line : doomed)
        for (int c = 0; c < CellCount(t_, line); ++c) {
            const CellRef ref{line, c};
            if (!t_.Cell(ref).OwnerCell.IsNone())
                t_.RemoveOwnedCell(t_.Cell(ref).OwnerCell, ref);
            t_.RemoveAllOwnedCell(ref);
        }
    RemoveLines(doomed);
    // With the last line gone, the editor starts from nothing and the template counts as
    // unchanged.
    if (t_.Lines.empty()) {
        s_ = GridSelection{};
        t_.Editing = false;
        return;
    }
    // The current cell moves to the first cell of the last line left.
    s_.CurrentCell = CellRef{LineCount(t_) - 1, 0};
    Finish();
}

// ---- cells

void TemplateEditor::AddCell()
{
    if (!ExactlyOneSelected())
        return;
    const int line = s_.Cells.front().Line;
    const CellRef last{line, CellCount(t_, line) - 1};
    // The new cell copies the last cell and starts at its right edge. Example: left 40 and width
    // 60 put it at 100.
    const int left = t_.Cell(last).CellLeft + t_.Cell(last).CellWidth;
    t_.Lines[line].Cells.emplace_back();
    const CellRef added{line, last.Cell + 1};
    t_.CopyCell(added, last, false);
    t_.Cell(added).CellLeft = left;
    Finish();
}

void TemplateEditor::InsertCell()
{
    if (!ExactlyOneSelected())
        return;
    const CellRef at = s_.Cells.front();
    // The selected cell moves to at.Cell+1; the new blank cell at `at` then copies it.
    InsertCellAt(at);
    t_.CopyCell(at, {at.Line, at.Cell + 1}, false);
    Finish();
}

void TemplateEditor::DeleteCell()
{
    if (s_.Cells.empty())
        return;
    std::vector<CellRef> doomed;
    for (auto it = s_.Cells.rbegin(); it != s_.Cells.rend(); ++it) {
        doomed.push_back(*it);
        const auto &owned = t_.Cell(*it).OwnedCells;
        // The cells a selected cell owns are removed with it, so no part of a merge is left
        // behind.
        doomed.insert(doomed.end(), owned.begin(), owned.end());
    }
    s_.Cells.clear();
    RemoveCells(doomed);
    // Lines are laid out before the lines left without cells are dropped.
    t_.UpdateLines();
    std::vector<int> empty;
    for (int line = 0; line < LineCount(t_); ++line)
        if (t_.Lines[line].Cells.empty())
            empty.push_back(line);
    RemoveLines(empty);
    Finish();
}

// Every line of the selection spans the same columns without gaps, and the
// lines follow each other without a gap.
bool TemplateEditor::MergeableLines(const std::vector<std::vector<CellRef>> &byLine) const
{
    int left = 0, right = 0;
    for (size_t i = 0; i < byLine.size(); ++i) {
        const auto &cells = byLine[i];
        int lineLeft = t_.Cell(cells.front()).CellLeft, lineRight = 0, width = 0;
        for (const CellRef ref : cells) {
            lineLeft = std::min(lineLeft, t_.Cell(ref).CellLeft);
            lineRight = std::max(lineRight, t_.Cell(ref).CellRect.Right);
            width += t_.Cell(ref).CellWidth;
        }
        // The widths must add up to the span, so there is no gap or overlap. Example: cells at
        // left 10 width 30 and at left 40 width 20 reach right 60, and 50 = 60 - 10.
        if (width != lineRight - lineLeft)
            return false;
        if (i == 0) {
            left = lineLeft;
            right = lineRight;
        } else if (lineLeft != left || lineRight != right || cells.front().Line != byLine[i - 1].front().Line + 1) {
            return false;
        }
    }
    return true;
}

bool TemplateEditor::CombineCell()
{
    if (s_.Cells.size() < 2)
        return false;
    std::vector<CellRef> cells = s_.Cells;
    // The cells that selected cells already own join the area, so an existing merge is absorbed
    // whole.
    for (const CellRef ref : s_.Cells)
        for (const CellRef owned : t_.Cell(ref).OwnedCells)
            if (std::find(cells.begin(), cells.end(), owned) == cells.end())
                cells.push_back(owned);
    const auto byLine = ByLine(cells);
    if (!MergeableLines(byLine))
        return false;
    std::vector<CellRef> kept, doomed;
    for (const auto &line : byLine) {
        // In each line the leftmost cell stays and takes the widths of the others, which are
        // removed.
        const CellRef keep = line.front();
        kept.push_back(keep);
        for (size_t i = 1; i < line.size(); ++i) {
            t_.Cell(keep).CellWidth += t_.Cell(line[i]).CellWidth;
            doomed.push_back(line[i]);
        }
    }
    // The kept cells are put in the selection so RemoveCells renumbers them, then read back.
    s_.Cells = kept;
    RemoveCells(doomed);
    kept = s_.Cells;   // renumbered
    const CellRef owner = kept.front();
    // The kept cell of the top line owns the kept cells of the lines below; a cell owned by
    // another cell is released from it first.
    for (size_t i = 1; i < kept.size(); ++i) {
        const CellRef previousOwner = t_.Cell(kept[i]).OwnerCell;
        if (!previousOwner.IsNone() && previousOwner != owner)
            t_.RemoveOwnedCell(previousOwner, kept[i]);
        t_.AddOwnedCell(owner, kept[i]);
    }
    for (const CellRef ref : kept)
        t_.CalcMinCellHeight(ref);
    s_.Cells = {owner};
    // A current or last selected cell that is none or now owned by the merge moves to the owner.
    const auto intoOwner = [this, owner](CellRef &ref) {
        if (ref.IsNone() || t_.Cell(ref).OwnerCell == owner)
            ref = owner;
    };
    intoOwner(s_.CurrentCell);
    intoOwner(s_.LastSelectedCell);
    Finish();
    return true;
}

void TemplateEditor::SplitCell()
{
    if (!CanSplit())
        return;
    // The selection narrows to the one cell; widths stay as they are.
    s_.Cells = {s_.Cells.front()};
    t_.RemoveAllOwnedCell(s_.Cells.front());
    Finish();
}

void TemplateEditor::VSplitCell(int number)
{
    if (!ExactlyOneSelected())
        return;
    const CellRef split = s_.Cells.front();
    const WinRect rect = t_.Cell(split).CellRect;
    const int width = rect.Right - rect.Left;
    // The count lies between 1 and number, and columns are kept at about 12 pixels or more.
    // Example: width 100 and number 5 give 100/12 + 0.5 = 8.8, so 5 columns of 20; width 30 and
    // number 5 give 3 columns of 10.
    const int count = std::max(1, std::min(std::max(1, number), TruncToInt(width / 12.0 + 0.5)));
    const int columnWidth = TruncToInt(static_cast<double>(width) / count + 0.5);
    t_.SetCellWidth(split, columnWidth);
    // The owned cells below shrink to the same column width as the split cell.
    for (const CellRef owned : t_.Cell(split).OwnedCells)
        t_.SetCellWidth(owned, columnWidth);
    for (int i = 1; i < count; ++i) {
        InsertCellAt({split.Line, split.Cell + i});
        t_.CopyCell({split.Line, split.Cell + i}, split, false);
    }
    // Read after the insertions; RemapRefs has kept the owned refs current.
    const int ownedCount = t_.Cell(split).OwnedCellCount();
    for (int j = 0; j < ownedCount; ++j)
        for (int i = 1; i < count; ++i) {
            // Read again on each pass because InsertCellAt renumbers the refs in that line.
            // Example: owned (3,2) and i = 1 put a copy at (3,3), owned by the new top cell at
            // split.Cell+1.
            const CellRef owned = t_.Cell(split).OwnedCells[j];
            const CellRef copy{owned.Line, owned.Cell + i};
            InsertCellAt(copy);
            CopyLook(copy, t_.Cell(split).OwnedCells[j]);
            t_.AddOwnedCell({split.Line, split.Cell + i}, copy);
        }
    Finish();
}

void TemplateEditor::ShareAlikeCell()
{
    if (s_.Cells.empty())
        return;
    const int n = static_cast<int>(s_.Cells.size());
    int total = 0;
    ForEachSelected([&](CellRef ref) { total += t_.Cell(ref).CellWidth; });
    // Integer division; the last selected cell takes the remainder. Example: 100 over 3 cells
    // gives 33, 33 and 34.
    const int each = total / n;
    ForEachSelected([&](CellRef ref) { t_.SetCellWidth(ref, each); });
    t_.SetCellWidth(s_.Cells.back(), total - each * (n - 1));
    Finish();
}

// ---- setters

void TemplateEditor::SetCellAlign(int horzAlign, int vertAlign)
{
    ForEachSelected([&](CellRef ref) {
        t_.Cell(ref).HorzAlign = horzAlign;
        t_.Cell(ref).VertAlign = vertAlign;
    });
    Finish();
}

void TemplateEditor::SetCellColor(uint32_t textColor, uint32_t backColor)
{
    ForEachSelected([&](CellRef ref) {
        t_.Cell(ref).TextColor = textColor;
        t_.Cell(ref).BkColor = backColor;
    });
    Finish();
}

void TemplateEditor::SetCellDiagonal(uint32_t diagonal)
{
    ForEachSelected([&](CellRef ref) { t_.Cell(ref).Diagonal = diagonal; });
    Finish();
}

void TemplateEditor::SetCellFont(const LogFontRecord &font)
{
    ForEachSelected([&](CellRef ref) { t_.SetLogFont(ref, font); });
    Finish();
}

void TemplateEditor::SetCellLines(const CellBorders &borders)
{
    ForEachSelected([&](CellRef ref) {
        for (int side = 0; side < 4; ++side) {
            // Each of the four sides takes its drawn flag and width from the index of the same
            // side.
            t_.SetBorder(ref, static_cast<BorderSide>(side), borders.Drawn[side]);
            t_.SetBorderWidth(ref, static_cast<BorderSide>(side), borders.Width[side]);
        }
    });
    t_.UpdateLines();
}

void TemplateEditor::SetCellText(const QString &text)
{
    // Set directly and measured: the height is recomputed even for an
    // unchanged text.
    ForEachSelected([&](CellRef ref) {
        t_.Cell(ref).CellText = text;
        t_.CalcMinCellHeight(ref);
    });
    t_.UpdateLines();
}

void TemplateEditor::SetCellText1(int row, int col, const QString &text)
{
    // A row and column outside the template are ignored.
    if (!t_.Contains({row, col}))
        return;
    t_.SetCellText({row, col}, text);
    t_.UpdateLines();
}

void TemplateEditor::SetIsBarCode(CellRef cell, int barCodeStep)
{
    if (!t_.Contains(cell))
        return;
    // Only the type and step change; the cell's text and content stay.
    t_.Cell(cell).CellType = TCellType::IsBarCode;
    t_.Cell(cell).BarCodeStep = barCodeStep;
    Finish();
}

bool TemplateEditor::LoadBmp(CellRef cell, const QString &fileName, QString &error)
{
    if (!t_.Contains(cell))
        return false;
    QImageReader reader(fileName);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        // The reader's message is handed back and the cell is left as it was.
        error = reader.errorString();
        return false;
    }
    // The picture is kept as a complete BMP file image, and the cell becomes a picture cell.
    t_.Cell(cell).Picture = BitmapFileBytes(picture);
    t_.Cell(cell).CellType = TCellType::IsBmp;
    Finish();
    return true;
}
