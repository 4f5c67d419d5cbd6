#pragma once
#include "report/ReportModel.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The grid control's selection: cells named by (line, cell), kept valid by
// every editing operation (a removed cell is never named afterwards).
struct GridSelection {
    std::vector<CellRef> Cells;
    CellRef CurrentCell;   // last added, or last right-clicked
    CellRef LastSelectedCell;   // last added
    CellRef CopyCell;   // remembered by a copy command
};

// Border flags and widths in BorderSide order.
struct CellBorders {
    std::array<bool, 4> Drawn{true, true, true, true};
    std::array<int, 4> Width{1, 1, 1, 1};
};

// The editing operations of the designer on a template and its selection,
// apart from any widget. Every operation recomputes the lines.
class TemplateEditor {
public:
    TemplateEditor(ReportTemplate &tmpl, GridSelection &selection) : t_(tmpl), s_(selection) { }

    bool CanAdd() const { return s_.Cells.size() <= 1; }
    bool CanInsert() const { return !s_.Cells.empty(); }
    bool CanSplit() const;

    // Fails with a warning when the template already has lines.
    ReportOutcome NewTable(int colNumber, int rowNumber);
    void AddLine();
    void InsertLine();
    void PasteLine();
    void DeleteLine();

    void AddCell();
    void InsertCell();
    void DeleteCell();
    // False when the selection cannot be merged; the selection is then as
    // it was.
    bool CombineCell();
    void SplitCell();
    void VSplitCell(int number);
    void ShareAlikeCell();

    void SetCellAlign(int horzAlign, int vertAlign);
    void SetCellColor(uint32_t textColor, uint32_t backColor);
    void SetCellDiagonal(uint32_t diagonal);
    void SetCellFont(const LogFontRecord &font);
    void SetCellLines(const CellBorders &borders);
    void SetCellText(const QString &text);
    void SetCellText1(int row, int col, const QString &text);
    void SetIsBarCode(CellRef cell, int barCodeStep);
    // False with the reader's error when the picture cannot be read.
    bool LoadBmp(CellRef cell, const QString &fileName, QString &error);

private:
    void LayNewTable(int colNumber, int rowNumber);
    bool ExactlyOneSelected() const { return s_.Cells.size() == 1; }
    void ForEachSelected(const std::function<void(CellRef)> &apply);
    void RemapRefs(const std::function<CellRef(CellRef)> &map);
    void InsertCellAt(CellRef at);
    void RemoveCells(const std::vector<CellRef> &doomed);
    void RemoveLines(std::vector<int> doomed);
    void ShiftSelectionLines(int from);
    void CopyLineAbove(int sourceLine, int at);
    void CopyLook(CellRef target, CellRef source);
    bool MergeableLines(const std::vector<std::vector<CellRef>> &byLine) const;
    void Finish();

    ReportTemplate &t_;
    GridSelection &s_;
};
