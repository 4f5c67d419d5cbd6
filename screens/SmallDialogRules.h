#pragma once
#include "platform/ui/NumericEdit.h"

#include <QString>
#include <QVariant>

#include <optional>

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
// What the number entry takes: the caller's rule, else whole numbers
// (wholeNumber) or amounts of two decimals, of either sign; never more than
// the fifteen digits a floating-point answer carries whole.
NumberRule InputNumberRule(bool wholeNumber, const std::optional<NumberRule> &given);

// The picture viewer's zoom steps in whole percent: up by 10 %, down by
// 1/11, both rounded up, so 100 goes to 110 and 121 up and 91 and 83 down,
// and 10 or less no longer goes down.
int ZoomIn(int percent);
int ZoomOut(int percent);
