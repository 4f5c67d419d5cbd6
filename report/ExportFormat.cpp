#include "report/ExportFormat.h"

#include "platform/base/AnsiCodec.h"

#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <iterator>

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

void AppendHexEscape(QByteArray &escaped, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    escaped += "\\'";
    escaped += digits[byte >> 4];
    escaped += digits[byte & 0x0F];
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

QByteArray RtfEscape(const QByteArray &ansiText)
{
    QByteArray escaped;
    escaped.reserve(ansiText.size() * 2);
    for (qsizetype i = 0; i < ansiText.size(); ++i) {
        const auto byte = static_cast<unsigned char>(ansiText[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < ansiText.size()) {
            AppendHexEscape(escaped, byte);
            AppendHexEscape(escaped, static_cast<unsigned char>(ansiText[++i]));
            continue;
        }
        if (byte == '\\' || byte == '{' || byte == '}')
            escaped += '\\';
        escaped += static_cast<char>(byte);
    }
    return escaped;
}

QByteArray RtfFontSize(int fontHeight)
{
    const int tenths = std::abs(fontHeight) * 720 / kScreenPixelsPerInch;
    if (tenths == 0)
        return QByteArrayLiteral("\\fs18");
    return QByteArrayLiteral("\\fs") + QByteArray::number(tenths / 10 * 2);
}

QByteArray RtfParagraphLine(const TReportLine &line)
{
    QByteArray tabs;
    for (const TReportCell &cell : line.Cells) {
        if (!IsExportedRtfCell(cell))
            continue;
        if (tabs.isEmpty())
            tabs = QByteArrayLiteral("\\pard\\plain");
        tabs += "\\tql\\tx";
        tabs += QByteArray::number(TabPosition(cell));
    }
    return tabs;
}

QByteArray RtfTextLine(const TReportLine &line, std::span<const QByteArray> ansiTexts)
{
    QByteArray text;
    text.reserve(32 + 48 * static_cast<qsizetype>(line.Cells.size()));
    text += "{\\plain";
    for (size_t column = 0; column < line.Cells.size(); ++column) {
        const TReportCell &cell = line.Cells[column];
        if (!IsExportedRtfCell(cell))
            continue;
        const LogFontRecord &font = cell.LogFont;
        text += "\\tab\\plain\\f0";
        text += RtfFontSize(font.Height);
        // Bold from semi-bold on: weight 0 is the default font's normal.
        if (font.Weight >= 600)
            text += "\\b";
        if (font.Italic)
            text += "\\i";
        if (font.Underline)
            text += "\\ul";
        if (font.StrikeOut)
            text += "\\strike";
        text += ' ';
        text += RtfEscape(ansiTexts[column]);
    }
    text += "{\\fs1\\par}}";
    return text;
}
