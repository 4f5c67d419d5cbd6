#pragma once
#include <QPainter>
#include <QRectF>
#include <QString>

#include <vector>

// Code 39 bar codes (ISO/IEC 16388) as barcode cells draw them: "*" + code
// + "*", no check character, narrow elements FSize0 and wide ones FSize1
// units, drawn from the rectangle's left edge at full height, not scaled to
// the rectangle and with no text under the bars.
class TCode39 {
public:
    struct Element {
        double Left;
        double Width;
        bool Bar;
    };

    double FSize0 = 1;
    double FSize1 = 2;

    // The nine-element pattern of a character ("1" wide, "0" narrow, bars
    // and spaces alternating from a bar); empty for a character outside the
    // table.
    static QString Pattern(QChar c);
    // The elements of the whole code, starting at x = left; characters
    // outside the table are left out.
    std::vector<Element> Elements(const QString &code, double left) const;
    void DrawCode(QPainter &painter, const QRectF &rect, const QString &code) const;
};
