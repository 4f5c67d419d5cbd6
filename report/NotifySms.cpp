/*
 * Sends an SMS for a record of one of the views in the switch table. SendNotifySms checks the
 * view's account option, reads the view's template from T_L_SMSTEMPLATE and loads the record by
 * ID. It then fills the template's bracketed placeholders from the record's columns and the corp
 * variables. Finally it posts the mobile number, client name and text through Param and
 * WM_SENDSMS.
 */
#include "report/NotifySms.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/SmsHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/MessageBus.h"
#include "report/PrintStore.h"

namespace {

// Each print view is paired with the account option that switches its SMS on; several views share
// one option.
const std::pair<const char *, const char *> kSmsSwitches[] = {
    {"VIW_PRINT_FASTCOST", "SMSCOST"},   {"VIW_PRINT_GOODSCOST", "SMSCOST"}, {"VIW_PRINT_JCCOST", "SMSCOST"},
    {"VIW_PRINT_JSCOST", "SMSCOST"},     {"VIW_PRINT_CHARGE", "SMSCHARGE"},  {"VIW_PRINT_CHARGEJC_TC", "SMSCHARGE"},
    {"VIW_PRINT_CHARGEJC", "SMSCHARGE"}, {"VIW_PRINT_JFDH", "SMSJFDH"},
};

void FillPlaceholder(QString &text, const QString &name, const QString &value)
{
    const QString placeholder = QLatin1Char('[') + name + QLatin1Char(']');
    // Matching ignores case, so [mobile] and [MOBILE] are filled alike.
    if (text.contains(placeholder, Qt::CaseInsensitive))
        text.replace(placeholder, value, Qt::CaseInsensitive);
}

std::unique_ptr<DBPkg> NewQuery()
{
    auto query = std::make_unique<DBPkg>();
    query->SetConn(MainConn);
    return query;
}

// CONTENT of the view's SMS template; false when there is none.
bool ReadSmsTemplate(const QString &view, QString &text)
{
    auto query = NewQuery();
    QString error;
    if (!query->DBSQL(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD=") + QuotedStr(view), error)
        || !query->IsNotNull())
        return false;
    DataSet *rows = query->GetDS();
    rows->First();
    text = rows->FieldByName(QStringLiteral("CONTENT")).AsString();
    return true;
}

// A view without the column gives an empty text: no number, no SMS.
QString ColumnText(DataSet &row, const QString &column)
{
    const int index = row.FindField(column);
    return index < 0 ? QString() : row.FieldAt(index).AsString();
}

}

QString NotifySmsSwitch(const QString &view)
{
    for (const auto &[printView, option] : kSmsSwitches)
        if (view.compare(QLatin1String(printView), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(option);
    return {};
}

QString FillSmsText(QString text, DataSet &row, const std::vector<TVarTableItem> &corpValues)
{
    // Columns are filled first: once a column fills [NAME], a corp variable of the same name finds
    // no placeholder left.
    for (int column = 0; column < row.FieldCount(); ++column)
        FillPlaceholder(text, row.Fields()[size_t(column)].name, row.FieldAt(column).AsString());
    for (const TVarTableItem &value : corpValues)
        FillPlaceholder(text, value.strVarName, value.strVarValue);
    return text;
}

void SendNotifySms(const QString &id, const QString &view)
{
    const QString option = NotifySmsSwitch(view);
    // Views outside the table return at once, and only an option value of exactly 1 sends.
    if (option.isEmpty() || AccOpt.GetInteger(option) != 1)
        return;
    QString text;
    if (!ReadSmsTemplate(view, text))
        return;
    // The switch table admits only plain view names into this SQL.
    auto viewRow = NewQuery();
    QString error;
    if (!viewRow->DBSQL(QStringLiteral("select * from ") + view + QStringLiteral(" where ID=") + QuotedStr(id), error)
        || !viewRow->IsNotNull())
        return;
    DataSet &row = *viewRow->GetDS();
    row.First();
    // Param is written before WM_SENDSMS is sent on the main bus.
    NoticeSms{ColumnText(row, QStringLiteral("MOBILE")), ColumnText(row, QStringLiteral("CLIENTNAME")),
              FillSmsText(text, row, LoadCorpVars())}
        .ToParam(Param);
    MainBus().send(WM_SENDSMS);
}
