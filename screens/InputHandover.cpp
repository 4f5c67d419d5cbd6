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

// The flags come as booleans, numbers or "true"; a missing one is false.
bool InputFlag(const Pkg &param, const QString &key)
{
    const QVariant value = param.GetValue(key);
    return value.isValid()
           && (value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value.toInt() != 0);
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
}

InputRequest InputRequest::FromParam(const Pkg &param)
{
    InputRequest request;
    request.caption = param.GetString(kInputCaption);
    request.label = param.GetString(kInputLabel);
    request.text = param.GetValue(kInputText);
    request.number = InputFlag(param, kInputNumber);
    request.integer = InputFlag(param, kInputInteger);
    request.mustInput = InputFlag(param, kInputMust);
    return request;
}

void HandBackInput(Pkg &param, const QVariant &answer)
{
    param.Insert(kInputText, answer);
}

std::optional<QString> AskForInput(const InputRequest &request)
{
    request.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_Input"));
    if (!ModalAccepted())
        return std::nullopt;
    return Param.GetString(kInputText);
}
