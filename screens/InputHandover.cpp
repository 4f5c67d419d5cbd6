/*
 * Passes an input request and its answer through the shared Param package, under fixed keys that
 * both sides must use. AskForInput writes the request with ToParam and then shows the modal
 * "TfrmF_Input" form. That form reads the request with FromParam and writes its answer with
 * HandBackInput under the same Text key. AskForInput reads that key only when the form was
 * accepted.
 */
#include "screens/InputHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kInputCaption = QStringLiteral("Caption");
const QString kInputLabel = QStringLiteral("Lbl");
const QString kInputText = QStringLiteral("Text");
const QString kInputNumber = QStringLiteral("bNumber");
const QString kInputInteger = QStringLiteral("bInteger");
const QString kInputMust = QStringLiteral("MustInput");
const QString kInputRule = QStringLiteral("NumberRule");

// The flags come as booleans, numbers or "true"; a missing one is false.
bool InputFlag(const Pkg &param, const QString &key)
{
    // "TRUE" in any letter case or a nonzero number is true. "false" counts as 0, and a missing
    // key is false.
    const QVariant value = param.GetValue(key);
    return value.isValid()
           && (value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value.toInt() != 0);
}

// A rule travels as its decimals, least, most and warning beyond it.
QVariant RuleEntries(const std::optional<NumberRule> &rule)
{
    if (!rule)
        return {};
    // For example, 2 decimals from 0 to 100 travel as {"2", "0", "100", text}. No rule travels as
    // an invalid value.
    return QStringList{QString::number(rule->decimals), QString::number(rule->least), QString::number(rule->most),
                       rule->beyondText};
}

std::optional<NumberRule> RuleFrom(const QVariant &entries)
{
    const QStringList parts = entries.toStringList();
    // Anything but exactly four parts, the invalid value of no rule included, gives no rule.
    if (parts.size() != 4)
        return std::nullopt;
    bool decimals = false;
    bool least = false;
    bool most = false;
    // The unit does not travel: every rule read back uses WholeUnit::Number. Any part that does
    // not parse gives no rule.
    const NumberRule rule = {parts[0].toInt(&decimals), parts[1].toLongLong(&least), parts[2].toLongLong(&most),
                             WholeUnit::Number, parts[3]};
    if (!decimals || !least || !most)
        return std::nullopt;
    return rule;
}

}   // namespace

void InputRequest::ToParam(Pkg &param) const
{
    param.Insert(kInputCaption, caption);
    param.Insert(kInputLabel, label);
    param.Insert(kInputNumber, number);
    param.Insert(kInputInteger, integer);
    param.Insert(kInputMust, mustInput);
    param.Insert(kInputText, text);
    param.Insert(kInputRule, RuleEntries(rule));
}

InputRequest InputRequest::FromParam(const Pkg &param)
{
    InputRequest request;
    request.caption = param.GetString(kInputCaption);
    request.label = param.GetString(kInputLabel);
    // The text stays a QVariant, so a number given as the initial value reaches the dialog as it
    // was.
    request.text = param.GetValue(kInputText);
    request.number = InputFlag(param, kInputNumber);
    request.integer = InputFlag(param, kInputInteger);
    request.mustInput = InputFlag(param, kInputMust);
    request.rule = RuleFrom(param.GetValue(kInputRule));
    return request;
}

void HandBackInput(Pkg &param, const QVariant &answer)
{
    // The answer replaces the request's initial text under the same key.
    param.Insert(kInputText, answer);
}

std::optional<QString> AskForInput(const InputRequest &request)
{
    request.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_Input"));
    // A cancelled form gives no value. An accepted form that handed nothing back returns the
    // initial text that ToParam stored.
    if (!ModalAccepted())
        return std::nullopt;
    return Param.GetString(kInputText);
}
