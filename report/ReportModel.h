#pragma once
#include "report/ReportOutcome.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The report template model: one page of a banded grid of lines and cells.
// The same model holds a designed template, the runtime component's copy of
// it and a laid-out page. Merged cells refer to each other by (line, cell)
// index, never by pointer, so lines and cells can be copied and moved freely.

// Page pixels are screen pixels at 100 % zoom; the page is measured at a
// fixed 96 dots per inch so that layout does not depend on the machine.
constexpr int kScreenDpi = 96;
constexpr uint32_t kWhite = 0xFFFFFF;

// A rectangle as Windows keeps it: right and bottom are exclusive edges.
struct WinRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const WinRect &) const = default;
};

// The 92 bytes of a Windows LOGFONTW, field by field, so that a font read
// from a file is written back byte for byte (face name padding included).
struct LogFontRecord {
    int32_t Height = 0, Width = 0, Escapement = 0, Orientation = 0, Weight = 0;
    uint8_t Italic = 0, Underline = 0, StrikeOut = 0, CharSet = 1;
    uint8_t OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0;
    std::array<char16_t, 32> FaceName{};

    // 10 point "宋体" at the page's 96 dots per inch.
    static LogFontRecord Default();
    QString Face() const;
    void SetFace(const QString &face);
    bool operator==(const LogFontRecord &) const = default;
};

struct CellRef {
    int Line = -1;
    int Cell = -1;
    bool IsNone() const { return Line < 0 || Cell < 0; }
    bool operator==(const CellRef &) const = default;
};

enum class TCellType : uint8_t { IsBmp = 0, IsText = 1, IsBarCode = 2, IsMoney = 3, IsMoneyTitle = 4 };

// What a cell's content is taken from (CellPrintProperty).
namespace PrintProperty {
constexpr char16_t PlainText = 0;
constexpr char16_t MasterField = u'M';
constexpr char16_t DetailField = u'D';
constexpr char16_t Variable = u'`';
constexpr char16_t LastPageVariable = u'^';
constexpr char16_t Calculation = u'&';
}

// Bits of TReportCell::Diagonal.
namespace DiagonalBits {
constexpr uint32_t TopLeftToBottomRight = 0x001;
constexpr uint32_t TopLeftToMidRight = 0x002;
constexpr uint32_t TopLeftToMidBottom = 0x004;
constexpr uint32_t TopRightToBottomLeft = 0x100;
constexpr uint32_t TopRightToMidLeft = 0x200;
constexpr uint32_t TopRightToMidBottom = 0x400;
}

enum class BorderSide { Left, Top, Right, Bottom };

// Band names as stored in TReportLine::BandProPerty, in the designer's order.
extern const std::array<const char16_t *, 16> kBandNames;

class TReportCell {
public:
    bool ValueOrText = false;
    TCellType CellType = TCellType::IsText;
    char16_t CellPrintProperty = PrintProperty::PlainText;
    QString CellPrintContain;
    QString PrintFormat;
    // Kept from files for the narrow-cell test only; the inset is always 1.
    int32_t FLeftMargin = 1;
    CellRef OwnerCell;
    std::vector<CellRef> OwnedCells;
    int32_t CellIndex = -1;
    int32_t CellLeft = 0;
    int32_t CellWidth = 0;
    WinRect CellRect;
    WinRect TextRect;
    int32_t DragCellHeight = 0;
    int32_t MinCellHeight = 0;
    int32_t RequiredCellHeight = 0;
    bool LeftLine = true, TopLine = true, RightLine = true, BottomLine = true;
    int32_t LeftLineWidth = 1, TopLineWidth = 1, RightLineWidth = 1, BottomLineWidth = 1;
    uint32_t Diagonal = 0;
    uint32_t TextColor = 0;
    uint32_t BkColor = kWhite;
    int32_t HorzAlign = 0;   // 0 left, 1 centre, 2 right
    int32_t VertAlign = 1;   // 0 top, 1 middle, 2 bottom
    QString CellText;
    LogFontRecord LogFont = LogFontRecord::Default();
    bool Capitalization = false;
    // A picture cell's bitmap as a complete BMP file image.
    QByteArray Picture;
    int32_t BarCodeStep = 0;

    int LeftMargin() const { return 1; }
    int OwnedCellCount() const { return static_cast<int>(OwnedCells.size()); }
    bool Border(BorderSide side) const;
    int BorderWidth(BorderSide side) const;
    bool operator==(const TReportCell &) const = default;
};

class TReportLine {
public:
    std::vector<TReportCell> Cells;
    int32_t Index = 0;
    QString BandProPerty;
    QString BandPrintProPerty;
    bool FixRowHeight = false;
    int32_t FMinHeight = 0;
    int32_t FDragHeight = 0;
    int32_t LineTop = 0;
    WinRect PrevLineRect;

    int LineHeight() const { return FDragHeight > FMinHeight ? FDragHeight : FMinHeight; }
    // A line of CellNumber (at least 1) equal cells spread over PageWidth.
    static TReportLine CreateLine(int lineLeft, int cellNumber, int pageWidth);
    bool operator==(const TReportLine &) const = default;
};

// Geometry, borders, colours, alignment and font of a cell; not its
// content, type or merges.
void CopyCellLook(const TReportCell &from, TReportCell &to);

struct TFieldVarItem {
    QString Display;
    QString Name;   // "M." or "D." + column name, or a variable name
    bool ValueOrText = false;
    bool operator==(const TFieldVarItem &) const = default;
};

// Page settings stored with a template. Without a printer handed in, the
// paper is user-defined 297 x 210 mm and the page 768 x 1058 pixels.
struct ReportPageSettings {
    int32_t ReportScale = 100;
    int32_t dmPaperSizea = 256;
    int32_t dmPaperWidtha = 2970;
    int32_t dmPaperLengtha = 2100;
    int32_t dmOrientation = 0;
    int32_t PageWidth = 768;
    int32_t PageHeight = 1058;
    int32_t LeftMargin = DefaultPixelMargin();
    int32_t TopMargin = DefaultPixelMargin();
    int32_t RightMargin = DefaultPixelMargin();
    int32_t BottomMargin = DefaultPixelMargin();
    int32_t LeftMargin1 = 20, TopMargin1 = 20, RightMargin1 = 20, BottomMargin1 = 20;
    bool IsNewTable = true;
    int32_t DataLine = 57;
    int32_t TablePerPage = 1;
    uint32_t SingleColor = kWhite;
    uint32_t DoubleColor = kWhite;

    // 20 mm the way the original computed it (dividing by 25, not 25.4).
    static int32_t DefaultPixelMargin() { return static_cast<int32_t>(kScreenDpi * 20 / 25.0 + 0.5); }
    bool operator==(const ReportPageSettings &) const = default;
};

// Values shared by every grid control, the designer and the runtime component.
struct ReportUnitState {
    int SavedPageWidth = 0;
    int SavedPageHeight = 0;
    int NoPrinterInstalled = 0;
};
ReportUnitState &ReportUnit();
// Fails with the warning "未安装打印机" when no printer is installed; the
// unit is marked.
ReportOutcome PrinterReady();

class ReportTemplate {
public:
    ReportPageSettings Page;
    std::vector<TReportLine> Lines;
    std::vector<TFieldVarItem> FieldList;
    std::vector<TFieldVarItem> VarList;
    // The template has changed since it was loaded or saved.
    bool Editing = false;
    // Lines held by a grid control start at its left margin; the runtime
    // component's lines keep their own left edge.
    bool HeldByControl = false;

    TReportCell &Cell(CellRef ref) { return Lines[ref.Line].Cells[ref.Cell]; }
    const TReportCell &Cell(CellRef ref) const { return Lines[ref.Line].Cells[ref.Cell]; }
    bool Contains(CellRef ref) const;

    int CellTop(CellRef ref) const { return Lines[ref.Line].LineTop; }
    int CellHeight(CellRef ref) const;
    int OwnerLineHeight(CellRef ref) const { return Lines[ref.Line].LineHeight(); }

    // Property writes with the recomputation the grid relies on.
    void SetCellWidth(CellRef ref, int width);
    void SetCellLeft(CellRef ref, int left);
    void SetCellText(CellRef ref, const QString &text);
    void SetBorder(CellRef ref, BorderSide side, bool drawn);
    void SetBorderWidth(CellRef ref, BorderSide side, int width);
    void SetLogFont(CellRef ref, const LogFontRecord &font);
    void SetLeftMargin(CellRef ref);
    void SetCellContain(CellRef ref, char16_t printProperty, const QString &contain, const QString &text,
                        const QString &printFormat);
    void SetBandProPerty(int line, const QString &band);
    void SetBandPrintProPerty(int line, const QString &value);
    void SetLineTop(int line, int top);
    void SetLineHeight(int line, int height);

    // Merging by ownership.
    void AddOwnedCell(CellRef owner, CellRef cell);
    void RemoveOwnedCell(CellRef owner, CellRef cell);
    void RemoveAllOwnedCell(CellRef owner);
    bool IsCellOwned(CellRef owner, CellRef cell) const;

    // Copying. CopyLine inserts the copy of a line at position `at`.
    void CopyCell(CellRef target, CellRef source, bool bInsert);
    void PasteCell(CellRef target, CellRef source);
    void CopyLine(int sourceLine, int at, bool bInsert);

    // Geometry.
    void CalcMinCellHeight(CellRef ref);
    void CalcCellRect(CellRef ref);
    void CalcLineHeight(int line);
    WinRect LineRect(int line);
    void UpdateLines();
    // Measures every cell again, then UpdateLines: after a load, heights
    // come from the same text service that paints.
    void MeasureAllCells();

private:
    void InsertLine(int at, TReportLine line);
    void InsertOwnedBefore(CellRef owner, CellRef before, CellRef cell);
    template <typename T> void SetBorderField(CellRef ref, T TReportCell::*field, T value);
};
