#include "report/ExportFormat.h"

#include "platform/base/AnsiCodec.h"

#include <QtEndian>

#include <cmath>
#include <cstdlib>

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

QByteArray Record(quint16 type, const QByteArray &data)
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

QByteArray HexEscape(unsigned char byte)
{
    return QByteArrayLiteral("\\'") + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
}

int TabPosition(const TReportCell &cell)
{
    return static_cast<int>(std::lround(double(kTwipsPerInch) / kScreenPixelsPerInch * cell.TextRect.Left)) + 20;
}

}

QByteArray BiffBof()
{
    return Record(0x0809, QByteArray::fromHex("0000100000000000"));
}

QByteArray BiffCodePage()
{
    QByteArray data;
    AppendWord(data, kGbkCodePage);
    return Record(0x0042, data);
}

QByteArray BiffLabel(quint16 row, quint16 column, const QByteArray &ansiText)
{
    QByteArray data;
    AppendWord(data, row);
    AppendWord(data, column);
    AppendWord(data, 0);
    AppendWord(data, static_cast<quint16>(ansiText.size()));
    return Record(0x0204, data + ansiText);
}

QByteArray BiffEof()
{
    return Record(0x000A, {});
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
            escaped += HexEscape(byte);
            escaped += HexEscape(static_cast<unsigned char>(ansiText[++i]));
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
    for (const TReportCell &cell : line.Cells)
        if (IsExportedRtfCell(cell))
            tabs += QByteArrayLiteral("\\tql\\tx") + QByteArray::number(TabPosition(cell));
    return tabs.isEmpty() ? tabs : QByteArrayLiteral("\\pard\\plain") + tabs;
}

QByteArray RtfTextLine(const TReportLine &line)
{
    QByteArray text = QByteArrayLiteral("{\\plain");
    for (const TReportCell &cell : line.Cells) {
        if (!IsExportedRtfCell(cell))
            continue;
        const LogFontRecord &font = cell.LogFont;
        text += QByteArrayLiteral("\\tab\\plain\\f0") + RtfFontSize(font.Height);
        // Bold from semi-bold on: weight 0 is the default font's normal.
        if (font.Weight >= 600)
            text += QByteArrayLiteral("\\b");
        if (font.Italic)
            text += QByteArrayLiteral("\\i");
        if (font.Underline)
            text += QByteArrayLiteral("\\ul");
        if (font.StrikeOut)
            text += QByteArrayLiteral("\\strike");
        text += ' ' + RtfEscape(ToAnsi(cell.CellText));
    }
    return text + QByteArrayLiteral("{\\fs1\\par}}");
}
