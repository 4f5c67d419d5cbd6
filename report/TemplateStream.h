#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <string>
#include <vector>

// Little-endian field streams of the template and page-file formats. Both
// offer the same Field overloads, so one routine per record describes the
// bytes for reading and for writing alike.

// Texts are at most this many bytes in the ANSI code page (GBK).
constexpr int kMaxTextBytes = 5000;

class TemplateWriter {
public:
    static constexpr bool Reading = false;

    void Field(const int32_t &value);
    void Field(const uint32_t &value);
    void Field(const char16_t &value);
    void Field(const uint8_t &value);
    void Field(const bool &value);
    void Field(const QString &text);
    void Field(const WinRect &rect);
    void Field(const LogFontRecord &font);
    void Field(const CellRef &ref);
    // A picture cell's bitmap file image; a missing or unreadable picture is
    // stored as a blank one so the file always reads back.
    void Picture(const QByteArray &image);
    // The count, then (line, cell) of each.
    void OwnedCells(const std::vector<CellRef> &cells);

    bool Failed() const { return !error_.isEmpty(); }
    const QString &Error() const { return error_; }
    QByteArray &Bytes();
    void Reserve(qsizetype size) { out_.reserve(static_cast<size_t>(size)); }

private:
    void Raw(const char *data, qsizetype size) { out_.append(data, static_cast<size_t>(size)); }
    // Appending to a std::string is far cheaper than to a QByteArray for
    // the many 4-byte fields of a page; Bytes() hands the result over.
    std::string out_;
    QByteArray bytes_;
    QString error_;
};

// Reads fields from bytes in memory. Every count and length is checked
// against the bytes that remain; the first failure sticks, and later reads
// give zeros, so a caller checks Ok() once at the end of a record.
class TemplateReader {
public:
    static constexpr bool Reading = true;

    explicit TemplateReader(const QByteArray &bytes) : bytes_(bytes) { }

    // The fixed-size fields are inline: a page of cells reads thousands.
    void Field(int32_t &value) { value = Number<qint32>(4); }
    void Field(uint32_t &value) { value = Number<quint32>(4); }
    void Field(char16_t &value) { value = Number<quint16>(2); }
    void Field(uint8_t &value) { value = Number<quint8>(1); }
    void Field(bool &value) { value = Number<quint8>(1) != 0; }
    void Field(QString &text);
    // A text field's bytes as stored (GBK), valid while the bytes read are.
    QByteArrayView AnsiText();
    void Field(WinRect &rect);
    void Field(LogFontRecord &font);
    void Field(CellRef &ref);
    void Picture(QByteArray &image);
    void OwnedCells(std::vector<CellRef> &cells);
    // The line count and the cell count of each line; empty and failed
    // when the bytes left cannot hold that many lines and cells.
    std::vector<int32_t> CellCounts(qint64 minLineBytes, qint64 minCellBytes);
    // A count of records of at least minBytesEach bytes each; a negative
    // count or one the remaining bytes cannot hold fails the read.
    int Count(qint64 minBytesEach);

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    qint64 Remaining() const { return bytes_.size() - pos_; }

private:
    const char *Take(qint64 size)
    {
        if (!ok_ || size < 0 || size > Remaining()) {
            ok_ = false;
            return nullptr;
        }
        const char *data = bytes_.constData() + pos_;
        pos_ += size;
        return data;
    }
    template <typename T> T Number(qint64 size)
    {
        const char *data = Take(size);
        return data ? qFromLittleEndian<T>(data) : T{};
    }
    const QByteArray &bytes_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

// The page size and both sets of margins, in the order templates and page
// files both store them.
template <class IO, class Page> void TransferPageMargins(IO &io, Page &page)
{
    for (auto *v : {&page.PageWidth, &page.PageHeight, &page.LeftMargin, &page.TopMargin, &page.RightMargin,
                    &page.BottomMargin, &page.LeftMargin1, &page.TopMargin1, &page.RightMargin1, &page.BottomMargin1})
        io.Field(*v);
}

// The cell fields that templates and page files both begin a cell with:
// geometry, borders, colours and alignment.
template <class IO, class Cell> void TransferCellGeometry(IO &io, Cell &cell)
{
    for (auto *v : {&cell.FLeftMargin, &cell.CellIndex, &cell.CellLeft, &cell.CellWidth})
        io.Field(*v);
    io.Field(cell.CellRect);
    io.Field(cell.TextRect);
    for (auto *v : {&cell.DragCellHeight, &cell.MinCellHeight, &cell.RequiredCellHeight})
        io.Field(*v);
    io.Field(cell.LeftLine);
    io.Field(cell.LeftLineWidth);
    io.Field(cell.TopLine);
    io.Field(cell.TopLineWidth);
    io.Field(cell.RightLine);
    io.Field(cell.RightLineWidth);
    io.Field(cell.BottomLine);
    io.Field(cell.BottomLineWidth);
    for (auto *v : {&cell.Diagonal, &cell.TextColor, &cell.BkColor})
        io.Field(*v);
    io.Field(cell.HorzAlign);
    io.Field(cell.VertAlign);
}

// The cell type byte, then a picture cell's bitmap or a bar code's step.
template <class IO, class Cell> void TransferCellKind(IO &io, Cell &cell)
{
    uint8_t type = static_cast<uint8_t>(cell.CellType);
    io.Field(type);
    if constexpr (IO::Reading) {
        if (type > static_cast<uint8_t>(TCellType::IsMoneyTitle))
            io.Fail();
        cell.CellType = static_cast<TCellType>(type);
    }
    if (cell.CellType == TCellType::IsBmp)
        io.Picture(cell.Picture);
    else if (cell.CellType == TCellType::IsBarCode)
        io.Field(cell.BarCodeStep);
}
