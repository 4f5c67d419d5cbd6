#pragma once
#include <QString>
#include <QVariant>

// The input box's answer: the refusal text (empty when accepted) and the
// value written to Param Text.
struct InputAnswer {
    QString refusal;
    QVariant text;
};
// A number entry gives an integer with wholeNumber, else a floating-point
// number; a text entry gives the text as typed. A required number must not
// be 0, a required text not blank.
InputAnswer AnswerInput(bool number, bool wholeNumber, bool mustInput, const QString &typed, double value);

// The picture viewer's zoom steps in whole percent: up by 10 %, down by
// 1/11, both rounded up, so 100 goes to 110 and 121 up and 91 and 83 down,
// and 10 or less no longer goes down.
int ZoomIn(int percent);
int ZoomOut(int percent);
