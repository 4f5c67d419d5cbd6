#include "report/TextMetrics.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <memory>

namespace {

QByteArray FontKey(const LogFontRecord &font)
{
    return QByteArray(reinterpret_cast<const char *>(&font.Height), 5 * sizeof(int32_t))
           + QByteArray(reinterpret_cast<const char *>(&font.Italic), 3)
           + QByteArray(reinterpret_cast<const char *>(font.FaceName.data()),
                        static_cast<qsizetype>(font.FaceName.size() * sizeof(char16_t)));
}

const QFontMetrics &Metrics(const LogFontRecord &font)
{
    static QHash<QByteArray, std::shared_ptr<QFontMetrics>> cache;
    const QByteArray key = FontKey(font);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QFontMetrics>(FontFromLogFont(font)));
    return **it;
}

// Splits one paragraph (no line breaks) into lines no wider than width.
void WrapParagraph(const QString &paragraph, const QFontMetrics &fm, int width, QStringList &lines)
{
    QString line;
    qsizetype i = 0;
    while (i < paragraph.size()) {
        // A word with its trailing blanks; blanks may hang past the edge.
        qsizetype end = i;
        while (end < paragraph.size() && paragraph[end] != QLatin1Char(' '))
            ++end;
        qsizetype blanks = end;
        while (blanks < paragraph.size() && paragraph[blanks] == QLatin1Char(' '))
            ++blanks;
        const QString word = paragraph.mid(i, end - i);
        const QString trailing = paragraph.mid(end, blanks - end);
        if (fm.horizontalAdvance(line + word) <= width) {
            line += word + trailing;
        } else {
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the line breaks between characters.
            for (const QChar c : word) {
                if (!line.isEmpty() && fm.horizontalAdvance(line + c) > width) {
                    lines << line;
                    line.clear();
                }
                line += c;
            }
            line += trailing;
        }
        i = blanks;
    }
    lines << line;
}

}

QFont FontFromLogFont(const LogFontRecord &font)
{
    QFont f(font.Face());
    const int height = font.Height == 0 ? -LogFontRecord::Default().Height : std::abs(font.Height);
    f.setPixelSize(std::max(1, height));
    const int weight = font.Weight == 0 ? 400 : std::clamp<int>(font.Weight, 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(font.Italic != 0);
    f.setUnderline(font.Underline != 0);
    f.setStrikeOut(font.StrikeOut != 0);
    return f;
}

QStringList WrapText(const QString &text, const LogFontRecord &font, int width)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A closing line break opens no further line, as with DrawText.
    if (normalised.endsWith(QLatin1Char('\n')))
        normalised.chop(1);
    QStringList lines;
    const QFontMetrics &fm = Metrics(font);
    for (const QString &paragraph : normalised.split(QLatin1Char('\n')))
        WrapParagraph(paragraph, fm, std::max(1, width), lines);
    return lines;
}

int TextLineHeight(const LogFontRecord &font)
{
    return Metrics(font).height();
}

int TextHeight(const QString &text, const LogFontRecord &font, int width)
{
    return static_cast<int>(WrapText(text, font, width).size()) * TextLineHeight(font);
}

int TextWidth(const QString &text, const LogFontRecord &font)
{
    return Metrics(font).horizontalAdvance(text);
}

LogFontRecord WithPointSize(LogFontRecord font, int points)
{
    font.Height = -static_cast<int32_t>(kScreenDpi * points / 72.0 + 0.5);
    return font;
}
