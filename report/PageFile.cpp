/*
 * Serializes one laid-out page to bytes and back, and keeps a layout's page files in a temporary
 * folder of their own. Writing and reading share the Transfer templates, so the header, the line
 * count, every line's cell count, then each line followed by its cells appear in one fixed order
 * both ways. Reading builds a fresh template and moves it into the caller's only after every check
 * passes.
 */
#include "report/PageFile.h"

#include "platform/base/AnsiCodec.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "report/ReportRoutines.h"
#include "report/TemplateFormat.h"
#include "report/TemplateStream.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Fixed fields of a cell record with an empty text and no references.
constexpr qint64 kMinCellBytes = 4 * 15 + 4 * 5 + 4 * 5 + 4 + 92 + 1 + 8 + 4;
// The smallest size of a line record, handed to CellCounts together with the smallest size of a
// cell record.
constexpr qint64 kMinLineBytes = 4 + 4 * 8;
// A larger file is reported as Damaged without being read.
constexpr qint64 kMaxPageFileBytes = 64 * 1024 * 1024;

template <class IO, class Page> void TransferHeader(IO &io, Page &page)
{
    // The scale is always written as 100, and on reading the stored value lands in this local and
    // is dropped; ReadPage sets ReportScale to 100 instead.
    int32_t scale = 100;
    io.Field(scale);
    TransferPageMargins(io, page);
    io.Field(page.IsNewTable);
    io.Field(page.DataLine);
    io.Field(page.TablePerPage);
}

template <class IO, class Line> void TransferLine(IO &io, Line &line)
{
    for (auto *v : {&line.Index, &line.FMinHeight, &line.FDragHeight, &line.LineTop})
        io.Field(*v);
    io.Field(line.PrevLineRect);
}

template <class IO, class Cell> void TransferCellType(IO &io, Cell &cell)
{
    io.Field(cell.LogFont);
    TransferCellKind(io, cell);
    io.Field(cell.OwnerCell);
}

QString FittedText(const QString &text)
{
    const QString fitted = LimitToAnsiBytes(text, kMaxTextBytes);
    if (fitted.size() != text.size())
        LogError(QStringLiteral("报表单元格文字超过%1字节，已截断：%2").arg(kMaxTextBytes).arg(text.left(20)));
    return fitted;
}

void WriteCell(TemplateWriter &writer, const TReportCell &cell)
{
    // The field order here must stay the same as in ReadCell: geometry, text, type, owned cells.
    TransferCellGeometry(writer, cell);
    writer.Field(FittedText(cell.CellText));
    TransferCellType(writer, cell);
    writer.OwnedCells(cell.OwnedCells);
}

void ReadCell(TemplateReader &reader, TReportCell &cell, std::vector<QByteArray> *ansiTexts)
{
    TransferCellGeometry(reader, cell);
    // With ansiTexts, the stored bytes are kept undecoded in cell order and CellText is not read.
    if (ansiTexts)
        ansiTexts->emplace_back(reader.AnsiText().toByteArray());
    else
        reader.Field(cell.CellText);
    TransferCellType(reader, cell);
    reader.OwnedCells(cell.OwnedCells);
}

bool ReadLines(TemplateReader &reader, ReportTemplate &page, std::vector<QByteArray> *ansiTexts)
{
    // All cell counts come before any line data, so the vectors are sized first and each cell is
    // then read in place.
    const std::vector<int32_t> counts = reader.CellCounts(kMinLineBytes, kMinCellBytes);
    if (!reader.Ok())
        return false;
    const int lineCount = static_cast<int>(counts.size());
    page.Lines.resize(static_cast<size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i)
        page.Lines[i].Cells.resize(static_cast<size_t>(counts[i]));
    for (TReportLine &line : page.Lines) {
        TransferLine(reader, line);
        for (TReportCell &cell : line.Cells) {
            ReadCell(reader, cell, ansiTexts);
            if (!reader.Ok())
                return false;
        }
    }
    return true;
}

QString StampText(const QDateTime &stamp)
{
    // An invalid stamp falls back to the current time, written from the two-digit year down to
    // seconds.
    return (stamp.isValid() ? stamp : QDateTime::currentDateTime()).toString(QStringLiteral("yyMMddHHmmss"));
}

QString NewFolder()
{
    for (const QString &base : {ProgramPath(QStringLiteral("Temp")), QDir::tempPath()}) {
        if (!QDir().mkpath(base))
            continue;
        QTemporaryDir dir(base + QStringLiteral("/report-XXXXXX"));
        if (!dir.isValid())
            continue;
        // The folder must outlive this QTemporaryDir object; PageFileSet::Remove deletes it later.
        // If neither base works, the empty path leaves the set invalid.
        dir.setAutoRemove(false);
        return dir.path();
    }
    return {};
}

}

QByteArray WritePage(const ReportTemplate &page)
{
    TemplateWriter writer;
    qsizetype cells = 0;
    for (const TReportLine &line : page.Lines)
        cells += static_cast<qsizetype>(line.Cells.size());
    // A capacity estimate only: 64 bytes for the header, 64 per line and 256 per cell.
    writer.Reserve(64 + 64 * static_cast<qsizetype>(page.Lines.size()) + 256 * cells);
    writer.Field(static_cast<char16_t>(kPageFileMagic));
    TransferHeader(writer, page.Page);
    writer.Field(static_cast<int32_t>(page.Lines.size()));
    for (const TReportLine &line : page.Lines)
        writer.Field(static_cast<int32_t>(line.Cells.size()));
    for (const TReportLine &line : page.Lines) {
        TransferLine(writer, line);
        for (const TReportCell &cell : line.Cells)
            WriteCell(writer, cell);
    }
    return std::move(writer.Bytes());
}

PageRead ReadPage(const QByteArray &bytes, ReportTemplate &page, std::vector<QByteArray> *ansiTexts)
{
    TemplateReader reader(bytes);
    char16_t magic = 0;
    reader.Field(magic);
    if (!reader.Ok() || magic != kPageFileMagic)
        return PageRead::WrongMagic;
    // Reading into a local template and a local text list leaves `page` and *ansiTexts untouched
    // on any failure.
    ReportTemplate read;
    TransferHeader(reader, read.Page);
    std::vector<QByteArray> texts;
    if (!ReadLines(reader, read, ansiTexts ? &texts : nullptr) || !reader.Ok() || !MergesValid(read))
        return PageRead::Damaged;
    read.Page.ReportScale = 100;
    page = std::move(read);
    if (ansiTexts)
        *ansiTexts = std::move(texts);
    return PageRead::Read;
}

PageRead ReadPageFile(const QString &fileName, ReportTemplate &page, std::vector<QByteArray> *ansiTexts)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return PageRead::Missing;
    if (file.size() > kMaxPageFileBytes)
        return PageRead::Damaged;
    return ReadPage(file.readAll(), page, ansiTexts);
}

PageFileSet::PageFileSet(const QDateTime &stamp) : folder_(NewFolder()), stamp_(StampText(stamp)) { }

PageFileSet::~PageFileSet()
{
    Remove();
}

QString PageFileSet::PagePath(int page) const
{
    return folder_ + QLatin1Char('/') + stamp_ + QLatin1Char('-') + QString::number(page) + QStringLiteral(".Tmp");
}

bool PageFileSet::Write(int page, const ReportTemplate &lines)
{
    if (!IsValid())
        return false;
    QFile file(PagePath(page));
    const QByteArray bytes = WritePage(lines);
    // An existing file for the same page is truncated; the result is true only when every byte was
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void PageFileSet::Remove()
{
    if (!IsValid())
        return;
    // Only files carrying this set's stamp are deleted, and rmdir removes the folder only once it
    // is empty. Clearing folder_ makes the set invalid, so the destructor's second call does
    // nothing.
    DeleteFilesInFolder(folder_, stamp_ + QStringLiteral("-*.tmp"));
    QDir().rmdir(folder_);
    folder_.clear();
}
