#pragma once
#include <QPushButton>

// A colour choice as the option tables keep it: an integer with red in its
// lowest byte. Shows the colour; a click opens the colour dialog.
class ColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit ColorBox(QWidget *parent = nullptr);
    int Colour() const { return colour_; }
    void SetColour(int colour);

private:
    void Choose();

    int colour_ = 0;
};
