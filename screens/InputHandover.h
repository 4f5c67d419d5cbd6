#pragma once
#include "platform/ui/NumericEdit.h"

#include <QString>
#include <QVariant>

#include <optional>

class Pkg;

// What the input box (TfrmF_Input) is opened with.
struct InputRequest {
    QString caption;   // Caption: the window's title
    QString label;   // Lbl
    QVariant text;   // Text: what the entry starts with, a text or a number
    bool number = false;   // bNumber: a number entry instead of a text
    bool integer = false;   // bInteger: whole numbers only
    bool mustInput = false;   // MustInput: no blank text, no 0
    // NumberRule: what the number entry takes, as the caller's column keeps
    // it; none: whole numbers or amounts of two decimals, of either sign.
    std::optional<NumberRule> rule;
    void ToParam(Pkg &param) const;
    static InputRequest FromParam(const Pkg &param);
};

// The box's answer in Text: an integer, a floating-point number or the text
// as typed.
void HandBackInput(Pkg &param, const QVariant &answer);

// Opens the input box with the request; the answer once it was accepted.
std::optional<QString> AskForInput(const InputRequest &request);
