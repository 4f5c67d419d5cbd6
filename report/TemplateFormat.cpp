/*
 * Reads and writes binary report templates through one set of transfer routines shared by
 * TemplateReader and TemplateWriter, so the field order is defined once and fields added later are
 * gated on the version word. Reading fills a fresh ReportTemplate and moves it into the caller's
 * only when the reader stayed Ok and the merge references check out. Writing always uses
 * kTemplateVersion: page, every line's cell count, then each line header with its cells, then the
 * field and variable lists. The load and save wrappers add file access, a size cap, measuring
 * after a load and resetting zoom and Editing.
 */
#include "report/TemplateFormat.h"

#include "report/TemplateStream.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The smallest cell record of any version: fixed fields, three empty texts,
// the font and the merge references.
constexpr qint64 kMinCellRecordBytes = 218;
// A line's cell count and its record without cells: two empty texts, the
// index, three heights and the rectangle.
constexpr qint64 kMinLineBytes = 4 + 40;
// The smallest field or variable entry, used by ReadList to bound the entry count by the bytes
// left; with 20 bytes left, 3 entries fail (24 > 20) and 2 pass.
constexpr qint64 kMinListEntryBytes = 8;
// Far above any real template (2,000 lines take 4 MB); a larger file is not
// read into memory.
constexpr qint64 kMaxTemplateFileBytes = 64 * 1024 * 1024;

// The same call order fills the page from a reader or appends it to a writer; orientation exists
// from 0xAA56 on and the two colours from 0xAA5D on, so older files leave those fields as the
// target held them.
template <class IO, class Page> void TransferPage(IO &io, Page &page, int version)
{
    int32_t scale = 100;   // stored for the original; always 100 on load
    io.Field(scale);
    io.Field(page.dmPaperSizea);
    io.Field(page.dmPaperWidtha);
    io.Field(page.dmPaperLengtha);
    if (version >= 0xAA56)
        io.Field(page.dmOrientation);
    TransferPageMargins(io, page);
    io.Field(page.IsNewTable);
    io.Field(page.DataLine);
    if (version >= 0xAA5D) {
        io.Field(page.SingleColor);
        io.Field(page.DoubleColor);
    }
    io.Field(page.TablePerPage);
}

template <class IO, class Line> void TransferLineHeader(IO &io, Line &line, int version)
{
    io.Field(line.BandProPerty);
    if (version >= 0xAA57)
        io.Field(line.BandPrintProPerty);
    io.Field(line.Index);
    if (version >= 0xAA5B)
        io.Field(line.FixRowHeight);
    io.Field(line.FMinHeight);
    io.Field(line.FDragHeight);
    io.Field(line.LineTop);
    io.Field(line.PrevLineRect);
}

// Older files stop before the type byte, so their cells keep the CellType a freshly resized cell
// holds; the picture or bar-code step follows the type only from 0xAA5C on.
template <class IO, class Cell> void TransferCell(IO &io, Cell &cell, int version)
{
    TransferCellGeometry(io, cell);
    io.Field(cell.PrintFormat);
    io.Field(cell.CellPrintProperty);
    if (version >= 0xAA58)
        io.Field(cell.ValueOrText);
    if (version >= 0xAA5A)
        io.Field(cell.Capitalization);
    io.Field(cell.CellPrintContain);
    io.Field(cell.CellText);
    io.Field(cell.LogFont);
    if (version >= 0xAA5C)
        TransferCellKind(io, cell);
    io.Field(cell.OwnerCell);
}

// Only field entries carry ValueOrText, and only from 0xAA59 on; variable entries never do.
template <class IO, class Item> void TransferItem(IO &io, Item &item, int version, bool field)
{
    io.Field(item.Display);
    io.Field(item.Name);
    if (field && version >= 0xAA59)
        io.Field(item.ValueOrText);
}

void ReadLines(TemplateReader &reader, ReportTemplate &tmpl, int version)
{
    // All cell counts precede the records, so every vector is sized before any record is read;
    // CellCounts has already bounded the counts by the bytes left, e.g. with 1,000 bytes left at
    // most 4 cells pass (4 × 218 = 872, 5 would need 1,090).
    const std::vector<int32_t> cellCounts = reader.CellCounts(kMinLineBytes, kMinCellRecordBytes);
    if (!reader.Ok())
        return;
    const int lineCount = static_cast<int>(cellCounts.size());
    tmpl.Lines.resize(static_cast<size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i)
        tmpl.Lines[i].Cells.resize(static_cast<size_t>(cellCounts[i]));
    for (TReportLine &line : tmpl.Lines) {
        TransferLineHeader(reader, line, version);
        for (TReportCell &cell : line.Cells) {
            TransferCell(reader, cell, version);
            reader.OwnedCells(cell.OwnedCells);
            // Stops at the first failure; later reads would only give zeros, and ReadTemplate
            // checks Ok again.
            if (!reader.Ok())
                return;
        }
    }
}

void ReadList(TemplateReader &reader, std::vector<TFieldVarItem> &list, int version, bool fields)
{
    // A failed count gives 0, leaving the list empty; the failure sticks and ReadTemplate reports
    // it.
    list.resize(static_cast<size_t>(reader.Count(kMinListEntryBytes)));
    for (TFieldVarItem &item : list)
        TransferItem(reader, item, version, fields);
}

template <class Item> void WriteList(TemplateWriter &writer, const std::vector<Item> &list, bool fields)
{
    writer.Field(static_cast<int32_t>(list.size()));
    for (const Item &item : list)
        TransferItem(writer, item, kTemplateVersion, fields);
}

// Shared by both loaders; refusal is the message returned when the bytes do not parse.
TemplateLoadResult Load(ReportTemplate &tmpl, const QByteArray &bytes, const QString &refusal)
{
    if (!ReadTemplate(bytes, tmpl))
        return {false, refusal};
    tmpl.MeasureAllCells();
    tmpl.Editing = false;
    return {true, QString()};
}

}

// Returns false at the first cell whose set OwnerCell names no cell, or whose OwnedCells names a
// missing cell, the cell itself, or a cell that owns cells of its own.
bool MergesValid(const ReportTemplate &tmpl)
{
    for (const TReportLine &line : tmpl.Lines)
        for (const TReportCell &cell : line.Cells) {
            if (!cell.OwnerCell.IsNone() && !tmpl.Contains(cell.OwnerCell))
                return false;
            for (const CellRef owned : cell.OwnedCells)
                if (!tmpl.Contains(owned) || &tmpl.Cell(owned) == &cell || !tmpl.Cell(owned).OwnedCells.empty())
                    return false;
        }
    return true;
}

bool ReadTemplate(const QByteArray &bytes, ReportTemplate &tmpl, TemplateParts parts)
{
    TemplateReader reader(bytes);
    char16_t version = 0;
    reader.Field(version);
    if (!reader.Ok() || version < kOldestTemplateVersion || version > kTemplateVersion)
        return false;
    ReportTemplate read;
    // HeldByControl is not in the file, so it carries over from the target.
    read.HeldByControl = tmpl.HeldByControl;
    read.Page.dmOrientation = tmpl.Page.dmOrientation;
    TransferPage(reader, read.Page, version);
    read.Page.ReportScale = 100;
    ReadLines(reader, read, version);
    // With PageAndLines the lists are not read, and the moved template carries what a fresh
    // ReportTemplate holds for them.
    if (parts == TemplateParts::Everything) {
        ReadList(reader, read.FieldList, version, true);
        ReadList(reader, read.VarList, version, false);
    }
    if (!reader.Ok() || !MergesValid(read))
        return false;
    tmpl = std::move(read);
    return true;
}

bool WriteTemplate(const ReportTemplate &tmpl, QByteArray &bytes, QString &error)
{
    TemplateWriter writer;
    // A text over the limit does not stop the writer; the first such error is kept and checked
    // once, after the lists.
    writer.Field(static_cast<char16_t>(kTemplateVersion));
    TransferPage(writer, tmpl.Page, kTemplateVersion);
    writer.Field(static_cast<int32_t>(tmpl.Lines.size()));
    for (const TReportLine &line : tmpl.Lines)
        writer.Field(static_cast<int32_t>(line.Cells.size()));
    for (const TReportLine &line : tmpl.Lines) {
        TransferLineHeader(writer, line, kTemplateVersion);
        for (const TReportCell &cell : line.Cells) {
            TransferCell(writer, cell, kTemplateVersion);
            writer.OwnedCells(cell.OwnedCells);
        }
    }
    WriteList(writer, tmpl.FieldList, true);
    WriteList(writer, tmpl.VarList, false);
    if (writer.Failed()) {
        error = writer.Error();
        return false;
    }
    bytes = std::move(writer.Bytes());
    return true;
}

TemplateLoadResult LoadFromStream(ReportTemplate &tmpl, const QByteArray &bytes)
{
    return Load(tmpl, bytes, QStringLiteral("打开文件错误,此文件不是岚禾报表文件"));
}

TemplateLoadResult LoadFromFile(ReportTemplate &tmpl, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString()};
    // An oversized file is refused before readAll, with the same message as a file that does not
    // parse.
    const QString refusal = QStringLiteral("打开文件错误,此文件不是报表文件 --") + fileName;
    if (file.size() > kMaxTemplateFileBytes)
        return {false, refusal};
    return Load(tmpl, file.readAll(), refusal);
}

// The writer's message is dropped; nullopt only reports that some text was too long, and Editing
// is already cleared by then.
std::optional<QByteArray> SaveToStream(ReportTemplate &tmpl)
{
    tmpl.Page.ReportScale = 100;
    tmpl.Editing = false;
    QByteArray bytes;
    QString error;
    if (!WriteTemplate(tmpl, bytes, error))
        return std::nullopt;
    return bytes;
}

bool SaveToFile(ReportTemplate &tmpl, const QString &fileName, QString &error)
{
    tmpl.Page.ReportScale = 100;
    QByteArray bytes;
    if (!WriteTemplate(tmpl, bytes, error))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    tmpl.Editing = false;
    return true;
}
