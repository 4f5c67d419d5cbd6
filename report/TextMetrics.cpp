/*
 * Measures and wraps cell text with Qt font metrics. Each LogFontRecord maps through FontKey to
 * one cached FontMeasure kept for the program's life, which in turn caches each character's
 * advance, so a width is a sum of cached advances. WrapText normalises line breaks, then wraps
 * each paragraph at blanks and breaks inside words wider than the line; TextHeight is the line
 * count times one line's height.
 */
#include "report/TextMetrics.h"

#include "platform/ui/PrintService.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <memory>

namespace {

QByteArray FontKey(const LogFontRecord &font)
{
    // The key holds the five leading integers, the italic, underline and strike-out bytes and the
    // face name; records that differ only in other bytes share one cache entry.
    return QByteArray(reinterpret_cast<const char *>(&font.Height), 5 * sizeof(int32_t))
           + QByteArray(reinterpret_cast<const char *>(&font.Italic), 3)
           + QByteArray(reinterpret_cast<const char *>(font.FaceName.data()),
                        static_cast<qsizetype>(font.FaceName.size() * sizeof(char16_t)));
}

// A font's metrics with the advance of each character met so far; a
// line's width is the sum of its characters' advances.
class FontMeasure {
public:
    explicit FontMeasure(const QFont &font) : metrics_(font) { }
    int Height() const { return metrics_.height(); }
    int Advance(QChar c)
    {
        auto it = advances_.constFind(c.unicode());
        if (it == advances_.constEnd())
            it = advances_.insert(c.unicode(), metrics_.horizontalAdvance(c));
        return *it;
    }
    int Width(const QString &text)
    {
        int width = 0;
        for (const QChar c : text)
            width += Advance(c);
        return width;
    }

private:
    QFontMetrics metrics_;
    QHash<char16_t, int> advances_;
};

FontMeasure &Measure(const LogFontRecord &font)
{
    // Entries are never removed; the shared_ptr keeps each FontMeasure at a fixed address when the
    // hash grows, so the returned reference stays valid.
    static QHash<QByteArray, std::shared_ptr<FontMeasure>> cache;
    const QByteArray key = FontKey(font);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<FontMeasure>(FontFromLogFont(font)));
    return **it;
}

// Splits one paragraph (no line breaks) into lines no wider than width.
void WrapParagraph(const QString &paragraph, FontMeasure &measure, int width, QStringList &lines)
{
    QString line;
    int lineWidth = 0;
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
        const int wordWidth = measure.Width(word);
        // Trailing blanks are not counted when fitting; e.g. width 100, line at 60, word 40 fits
        // exactly, a blank of 5 makes 105, and the next word starts a new line.
        if (lineWidth + wordWidth <= width) {
            line += word + trailing;
            lineWidth += wordWidth + measure.Width(trailing);
        } else {
            // The word is then laid out character by character on the fresh line; a word that fits
            // there simply fills it without a break.
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
                lineWidth = 0;
            }
            // A word wider than the line breaks between characters.
            for (const QChar c : word) {
                const int advance = measure.Advance(c);
                // A character always goes onto an empty line even if wider than the width, so
                // every character is placed and the loop advances.
                if (!line.isEmpty() && lineWidth + advance > width) {
                    lines << line;
                    line.clear();
                    lineWidth = 0;
                }
                line += c;
                lineWidth += advance;
            }
            line += trailing;
            lineWidth += measure.Width(trailing);
        }
        i = blanks;
    }
    // The last line is always added, so an empty paragraph gives one empty line.
    lines << line;
}

}

QFont FontFromLogFont(const LogFontRecord &font)
{
    QFont f;
    f.setFamilies(PrintFamilies(font.Face()));
    // A zero height takes the default record's height; negative character heights and positive
    // cell heights both become an absolute pixel size of at least 1.
    const int height = font.Height == 0 ? -LogFontRecord::Default().Height : std::abs(font.Height);
    f.setPixelSize(std::max(1, height));
    // A zero weight means 400; other weights are clamped into the 100 to 900 range of
    // QFont::Weight.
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
    FontMeasure &measure = Measure(font);
    for (const QString &paragraph : normalised.split(QLatin1Char('\n')))
        WrapParagraph(paragraph, measure, std::max(1, width), lines);
    return lines;
}

int TextLineHeight(const LogFontRecord &font)
{
    return Measure(font).Height();
}

int TextHeight(const QString &text, const LogFontRecord &font, int width)
{
    return static_cast<int>(WrapText(text, font, width).size()) * TextLineHeight(font);
}

int TextWidth(const QString &text, const LogFontRecord &font)
{
    return Measure(font).Width(text);
}

LogFontRecord WithPointSize(LogFontRecord font, int points)
{
    // E.g. at 96 dpi, 9 points gives 96 × 9 / 72 = 12, rounded, stored as −12, a character height.
    font.Height = -static_cast<int32_t>(kScreenDpi * points / 72.0 + 0.5);
    return font;
}
