/*
 * Turns text into Code 39 bars. Pattern looks up each character in a table that is built once, on
 * first use. Elements wraps the upper-cased code in "*" delimiters and lays out each character's
 * pattern plus a gap as consecutive bar and space widths from a starting x. DrawCode then fills
 * those elements as black and white strips over the full height of the rectangle.
 */
#include "report/Code39.h"

#include <QHash>

QString TCode39::Pattern(QChar c)
{
    // Built on the first call, as a function-local static.
    static const QHash<QChar, QString> table = [] {
        const char *rows[][2] = {
            {"0", "000110100"}, {"1", "100100001"}, {"2", "001100001"}, {"3", "101100000"}, {"4", "000110001"},
            {"5", "100110000"}, {"6", "001110000"}, {"7", "000100101"}, {"8", "100100100"}, {"9", "001100100"},
            {"A", "100001001"}, {"B", "001001001"}, {"C", "101001000"}, {"D", "000011001"}, {"E", "100011000"},
            {"F", "001011000"}, {"G", "000001101"}, {"H", "100001100"}, {"I", "001001100"}, {"J", "000011100"},
            {"K", "100000011"}, {"L", "001000011"}, {"M", "101000010"}, {"N", "000010011"}, {"O", "100010010"},
            {"P", "001010010"}, {"Q", "000000111"}, {"R", "100000110"}, {"S", "001000110"}, {"T", "000010110"},
            {"U", "110000001"}, {"V", "011000001"}, {"W", "111000000"}, {"X", "010010001"}, {"Y", "110010000"},
            {"Z", "011010000"}, {"-", "010000101"}, {".", "110000100"}, {" ", "011000100"}, {"*", "010010100"},
            {"$", "010101000"}, {"/", "010100010"}, {"+", "010001010"}, {"%", "000101010"}};
        QHash<QChar, QString> patterns;
        for (const auto &row : rows)
            patterns.insert(QLatin1Char(row[0][0]), QLatin1String(row[1]));
        return patterns;
    }();
    // A character missing from the table gives an empty pattern.
    return table.value(c);
}

std::vector<TCode39::Element> TCode39::Elements(const QString &code, double left) const
{
    std::vector<Element> elements;
    double x = left;
    // Upper-casing lets lower-case letters encode; "A" becomes "*A*", which gives 30 elements.
    for (const QChar c : QStringLiteral("*") + code.toUpper() + QStringLiteral("*")) {
        const QString pattern = Pattern(c);
        if (pattern.isEmpty())
            continue;
        // The pattern and one wide space between characters: ten elements.
        const QString withGap = pattern + QLatin1Char('1');
        for (qsizetype k = 0; k < withGap.size(); ++k) {
            const double width = withGap[k] == QLatin1Char('1') ? FSize1 : FSize0;
            // Even positions are bars and odd ones spaces, so the added gap at position 9 is a
            // space.
            elements.push_back({x, width, k % 2 == 0});
            x += width;
        }
    }
    return elements;
}

void TCode39::DrawCode(QPainter &painter, const QRectF &rect, const QString &code) const
{
    painter.save();
    // With no pen the fills get no outlines; the painter's state is restored afterwards.
    painter.setPen(Qt::NoPen);
    for (const Element &e : Elements(code, rect.left()))
        painter.fillRect(QRectF(e.Left, rect.top(), e.Width, rect.height()), e.Bar ? Qt::black : Qt::white);
    painter.restore();
}
