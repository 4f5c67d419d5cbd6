/*
 * Turns a service's answer into a payment row. Yuan and FenAsYuan read answer values as exact yuan
 * text, RowCall fills the row routine's parameters from those amounts and the answer's fields, and
 * Save runs the call through WorkDB, rewording a routine's refusal for the operator.
 */
#include "services/PayRows.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/dataset/Currency.h"
#include "services/PayAnswerFields.h"
#include "services/PaySign.h"

namespace {

// The parameters of a row's routine before the answer's fields.
constexpr std::size_t kHead = 2;

}   // namespace

bool PayRows::Yuan(const std::optional<QString> &value, QString &amount)
{
    amount.clear();
    // A missing value is no error: the amount stays empty and the result is true. A present value
    // that does not parse gives false, with the amount still empty.
    if (!value)
        return true;
    const std::optional<Currency> yuan = YuanOfText(*value);
    if (yuan)
        amount = yuan->ToText();
    return yuan.has_value();
}

bool PayRows::FenAsYuan(const std::optional<QString> &value, QString &amount)
{
    amount.clear();
    if (!value)
        return true;
    const std::optional<qint64> fen = FenOfText(*value);
    if (fen)
        amount = Currency::FromFen(*fen).ToText();
    return fen.has_value();
}

QString PayRows::RowCall(const Procedure::Signature &signature, const QString &journalId,
                         const QHash<QString, QString> &amounts,
                         const std::function<std::optional<QString>(const QString &column)> &field)
{
    Procedure::CallText call(signature);
    call.Text("@JOURNALID", journalId).Text("@USERID", CurrentOperatorId());
    // The first kHead parameters are the journal id and the operator set above. Each later
    // parameter maps to a column by dropping the first character of its name, so @total_fee reads
    // total_fee. The value comes from amounts if present, else from the answer, else is empty.
    for (const Procedure::Parameter &parameter : signature.parameters.subspan(kHead)) {
        const QString column = QLatin1String(parameter.name).mid(1);
        call.Text(parameter.name, amounts.contains(column) ? amounts.value(column) : field(column).value_or(QString()));
    }
    return call.Sql();
}

bool PayRows::Save(const QString &call, QString &errorText)
{
    if (WorkDB->doSQL(call, errorText))
        return true;
    errorText = EngineRefusal(errorText, WorkDB->LastErrorKind());
    return false;
}
