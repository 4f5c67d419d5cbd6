/*
 * Keeps a colour as an integer with red in the lowest byte, green in the next and blue in the
 * third, paints the button with it, and lets a click replace it through the colour dialog unless
 * that is cancelled.
 */
#include "admin/ColorBox.h"

#include <QColorDialog>

namespace {

QColor ToQColor(int colour)
{
    // Bits above the third byte are dropped; 0x0000FF gives red 255, green 0, blue 0.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int FromQColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}   // namespace

ColorBox::ColorBox(QWidget *parent) : QPushButton(parent)
{
    SetColour(0);
    connect(this, &QPushButton::clicked, this, &ColorBox::Choose);
}

void ColorBox::SetColour(int colour)
{
    colour_ = colour;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(ToQColor(colour).name()));
}

void ColorBox::Choose()
{
    const QColor chosen = QColorDialog::getColor(ToQColor(colour_), this);
    if (chosen.isValid())
        SetColour(FromQColor(chosen));
}
