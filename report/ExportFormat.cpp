#include "report/ExportFormat.h"

#include "platform/base/AnsiCodec.h"

#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

constexpr int kScreenPixelsPerInch = 96;
constexpr int kTwipsPerInch = 1440;
constexpr quint16 kGbkCodePage = 936;

void AppendWord(QByteArray &bytes, quint16 value)
{
    char word[2];
    qToLittleEndian(value, word);
    bytes.append(word, 2);
}

QByteArray BiffRecord(quint16 type, const QByteArray &data)
{
    QByteArray record;
    AppendWord(record, type);
    AppendWord(record, static_cast<quint16>(data.size()));
    return record + data;
}

bool IsExportedRtfCell(const TReportCell &cell)
{
    return cell.CellType == TCellType::IsText && !IsMergedAway(cell);
}

// Writes into room made at the end of a byte array, one resize for a whole
// RTF line instead of an append for every piece; the room left unused is
// cut off when the writer goes.
class RoomWriter {
public:
    RoomWriter(QByteArray &out, qsizetype room) : out_(out)
    {
        const qsizetype used = out.size();
        out.resize(used + room);
        at_ = out.data() + used;
    }
    ~RoomWriter() { out_.resize(at_ - out_.constData()); }
    RoomWriter(const RoomWriter &) = delete;
    RoomWriter &operator=(const RoomWriter &) = delete;

    void Put(char byte) { *at_++ = byte; }
    void Put(std::string_view text) { at_ = std::copy(text.begin(), text.end(), at_); }
    void PutNumber(int number) { at_ = std::to_chars(at_, at_ + kMaxNumberChars, number).ptr; }

    static constexpr qsizetype kMaxNumberChars = std::numeric_limits<int>::digits10 + 2;

private:
    QByteArray &out_;
    char *at_;
};

// The most a line's tab stops take: \pard\plain, then \tql\tx and a
// number a cell.
constexpr qsizetype kTabsStartBytes = 11;
constexpr qsizetype kMaxTabBytes = 7 + RoomWriter::kMaxNumberChars;
// The most a text line takes besides its runs: {\plain and {\fs1\par}}; and
// a cell's run besides its text: \tab\plain\f0, \fs and a number, all four
// styles and the space.
constexpr qsizetype kTextLineFrameBytes = 7 + 11;
constexpr qsizetype kMaxRunBytes = 16 + RoomWriter::kMaxNumberChars + 14 + 1;
// An escaped byte takes at most four: \'hh.
constexpr qsizetype kMaxEscapedBytesPerByte = 4;

void PutHexEscape(RoomWriter &out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out.Put("\\'");
    out.Put(digits[byte >> 4]);
    out.Put(digits[byte & 0x0F]);
}

// Double-byte characters as two \'hh escapes, "\", "{" and "}" escaped.
void PutEscaped(RoomWriter &out, QByteArrayView ansiText)
{
    for (qsizetype i = 0; i < ansiText.size(); ++i) {
        const auto byte = static_cast<unsigned char>(ansiText[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < ansiText.size()) {
            PutHexEscape(out, byte);
            PutHexEscape(out, static_cast<unsigned char>(ansiText[++i]));
            continue;
        }
        if (byte == '\\' || byte == '{' || byte == '}')
            out.Put('\\');
        out.Put(static_cast<char>(byte));
    }
}

// \fs of a LOGFONT height at 96 pixels per inch; \fs18 for height 0.
void PutFontSize(RoomWriter &out, int fontHeight)
{
    const int tenths = std::abs(fontHeight) * 720 / kScreenPixelsPerInch;
    out.Put("\\fs");
    out.PutNumber(tenths == 0 ? 18 : tenths / 10 * 2);
}

void PutRun(RoomWriter &out, const LogFontRecord &font, QByteArrayView ansiText)
{
    out.Put("\\tab\\plain\\f0");
    PutFontSize(out, font.Height);
    // Bold from semi-bold on: weight 0 is the default font's normal.
    if (font.Weight >= 600)
        out.Put("\\b");
    if (font.Italic)
        out.Put("\\i");
    if (font.Underline)
        out.Put("\\ul");
    if (font.StrikeOut)
        out.Put("\\strike");
    out.Put(' ');
    PutEscaped(out, ansiText);
}

int TabPosition(const TReportCell &cell)
{
    return static_cast<int>(std::lround(double(kTwipsPerInch) / kScreenPixelsPerInch * cell.TextRect.Left)) + 20;
}

}

QByteArray BiffBof()
{
    return BiffRecord(0x0809, QByteArray::fromHex("0000100000000000"));
}

QByteArray BiffCodePage()
{
    QByteArray data;
    AppendWord(data, kGbkCodePage);
    return BiffRecord(0x0042, data);
}

void AppendBiffLabel(QByteArray &out, quint16 row, quint16 column, const QByteArray &ansiText)
{
    const quint16 size = static_cast<quint16>(ansiText.size());
    const quint16 words[] = {0x0204, static_cast<quint16>(8 + size), row, column, 0, size};
    char header[sizeof words];
    for (size_t i = 0; i < std::size(words); ++i)
        qToLittleEndian(words[i], header + 2 * i);
    out.append(header, sizeof header);
    out += ansiText;
}

QByteArray BiffEof()
{
    return BiffRecord(0x000A, {});
}

QByteArray RtfHeader()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\deftab720\\paperh15840\\paperw12240\\psz1\\margl567"
                             "\\margr709\\margt567\\margb680{\\fonttbl{\\f0\\fnil\\fcharset134 ")
           + ToAnsi(QStringLiteral("宋体")) + QByteArrayLiteral(";}}");
}

void AppendRtfParagraphLine(QByteArray &out, const TReportLine &line)
{
    const auto cells = static_cast<qsizetype>(line.Cells.size());
    RoomWriter writer(out, kTabsStartBytes + cells * kMaxTabBytes);
    bool started = false;
    for (const TReportCell &cell : line.Cells) {
        if (!IsExportedRtfCell(cell))
            continue;
        if (!started)
            writer.Put("\\pard\\plain");
        started = true;
        writer.Put("\\tql\\tx");
        writer.PutNumber(TabPosition(cell));
    }
}

void AppendRtfTextLine(QByteArray &out, const TReportLine &line, std::span<const QByteArray> ansiTexts)
{
    Q_ASSERT(ansiTexts.size() == line.Cells.size());
    qsizetype room = kTextLineFrameBytes + static_cast<qsizetype>(line.Cells.size()) * kMaxRunBytes;
    for (const QByteArray &text : ansiTexts)
        room += text.size() * kMaxEscapedBytesPerByte;
    RoomWriter writer(out, room);
    writer.Put("{\\plain");
    for (size_t column = 0; column < line.Cells.size(); ++column)
        if (IsExportedRtfCell(line.Cells[column]))
            PutRun(writer, line.Cells[column].LogFont, ansiTexts[column]);
    writer.Put("{\\fs1\\par}}");
}
