/*
 * Checks a record before it is saved or deleted, driven by the module's column dictionary in
 * data->pDD. Dictionary rows flagged ISNOTNULL get a value test by their TYPE, and rows flagged
 * ISNOTREPEAT get a "select 1" on the module's table through WorkDB. Each check reads its value
 * either from the current record or from the line edit on the column, which gives the Fields and
 * Controls variants. NoRefusal walks the dictionary rows and stops at the first refusal, which
 * Fail leaves in LastErrMsg while focusing the column's controls. CanDeleteRecord asks a
 * VIW_DELETE_ view, or else PRO_CHECK_DEL, and any returned row refuses the delete.
 */
#include "screens/RecordChecks.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/DataEditors.h"
#include "screens/DictRows.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// The refusal given when a repeat query cannot be built or fails. DBSQL first writes the
// database's error into LastErrMsg, but Fail then overwrites it with this text.
const QString kQueryFailed = QStringLiteral("查询数据错误，请联系管理员！");

// Wraps the label in full-width quotes and appends the rest, so label Price and rest R give
// “Price”R.
QString Quoted(const QString &label, const QString &rest)
{
    return QStringLiteral("“") + label + QStringLiteral("”") + rest;
}

// An invalid input or a failed conversion gives an invalid QVariant. Callers read that as 0 or as
// an invalid date, so null and unconvertible values are refused the same way as zero.
QVariant As(FieldType type, const QVariant &value)
{
    QVariant out;
    return value.isValid() && ToFieldValue(type, value, out) ? out : QVariant();
}

// The dictionary and the record, when both are open.
bool Ready(DBPkg *data)
{
    return data && data->GetDS()->Active() && data->pDD && data->pDD->GetDS()->Active();
}

// Null when the record has no such column or no row, so a missing column is checked as if it were
// empty.
QVariant RecordValue(DBPkg *data, const QString &column)
{
    DataSet *record = data->GetDS();
    const int field = record->FindField(column);
    return field < 0 || record->IsEmpty() ? QVariant() : record->Value(field);
}

// The edit forms show a refused save from LastErrMsg, whichever check
// refused: these and the ones derived forms add.
bool Fail(QWidget *form, const QString &column, const QString &message)
{
    LastErrMsg = message;
    if (form)
        FocusColumnControls(form, column);
    return false;
}

}   // namespace

QString NotNullRefusal(const QString &type, const QString &referredModule, const QString &label, const QVariant &value)
{
    // Trimmed and upper-cased, so " int" matches INT. Any type containing STR counts as text, and
    // types matching none of the tests always pass.
    const QString kind = type.trimmed().toUpper();
    if (kind == QLatin1String("INT") && As(FieldType::Integer, value).toInt() == 0)
        return Quoted(label, referredModule.trimmed().isEmpty() ? QStringLiteral("不允许为0！")
                                                                : QStringLiteral("不允许为空！"));
    // The <= 0 test refuses negatives as well as zero and null.
    if (kind == QLatin1String("FLOAT") && As(FieldType::Float, value).toDouble() <= 0)
        return Quoted(label, QStringLiteral("不允许小于等于0！"));
    if (kind == QLatin1String("DT") && !As(FieldType::DateTime, value).toDateTime().isValid())
        return Quoted(label, QStringLiteral("不允许为空！"));
    // The text is neither converted nor trimmed, so a single space passes.
    if (kind.contains(QLatin1String("STR")) && value.toString().isEmpty())
        return Quoted(label, QStringLiteral("不允许为空！"));
    return {};
}

QString RepeatRefusal(const QString &label)
{
    return Quoted(label, QStringLiteral("不允许重复！"));
}

// Example: table T, column CODE, value A01, excludedId 5 and not new give select 1 from [T] where
// [CODE]=QuotedStr(A01) and ID<>QuotedStr(5). Excluding the record's own ID keeps an edited row
// from counting as its own repeat.
QString RepeatQuery(const QString &table, const QString &column, const QString &value, const QString &excludedId,
                    bool isNew)
{
    // Table and column are pasted in brackets rather than quoted, so only plain names may go in.
    if (!IsPlainName(table) || !IsPlainName(column))
        return {};
    QString sql = QStringLiteral("select 1 from [") + table + QStringLiteral("] where [") + column
                  + QStringLiteral("]=") + QuotedStr(value);
    if (!isNew)
        sql += QStringLiteral(" and ID<>") + QuotedStr(excludedId);
    return sql;
}

namespace {

// The first refusal of the dictionary rows that ask for it, focused and in
// LastErrMsg; true when none refuses.
bool NoRefusal(DBPkg *data, QWidget *form, const QString &flag,
               const std::function<QString(const DictRows &, int)> &refusalOf)
{
    // Only dictionary rows whose flag column reads exactly 1 are checked, in dictionary order.
    const DictRows rows(*data->pDD->GetDS());
    for (int row = 0; row < rows.Count(); ++row) {
        if (rows.Int(row, flag) != 1)
            continue;
        const QString refusal = refusalOf(rows, row);
        if (!refusal.isEmpty())
            return Fail(form, rows.Text(row, QStringLiteral("COL")).trimmed(), refusal);
    }
    return true;
}

// The repeat check of unique columns with the values given per column.
bool NoRepeat(DBPkg *data, bool isNew, QWidget *form,
              const std::function<std::optional<QString>(const QString &)> &valueOf)
{
    // Unlike the not-null checks, which pass when the data sets are not ready, the repeat check
    // refuses.
    if (!Ready(data)) {
        LastErrMsg = QStringLiteral("数据集错误！");   // shown from there, as Fail's
        return false;
    }
    // The table comes from the MOD of the first dictionary row, so all column rows are taken as
    // belonging to one module.
    const QString table = DictRows(*data->pDD->GetDS()).Text(0, QStringLiteral("MOD")).trimmed();
    const QString id = RecordValue(data, QStringLiteral("ID")).toString();
    return NoRefusal(data, form, QStringLiteral("ISNOTREPEAT"), [&](const DictRows &rows, int row) -> QString {
        const QString column = rows.Text(row, QStringLiteral("COL")).trimmed();
        const QString value = valueOf(column).value_or(QString());
        // An empty value is never a repeat, so a unique column may be left blank on many rows.
        if (value.isEmpty())
            return {};
        const QString sql = RepeatQuery(table, column, value, id, isNew);
        if (sql.isEmpty()) {
            LogDataError(QStringLiteral("重复检查的表名或列名无效：") + table + QLatin1Char('.') + column);
            return kQueryFailed;
        }
        if (!WorkDB->DBSQL(sql, LastErrMsg))
            return kQueryFailed;
        // Any row in WorkDB's result means the value already exists on another record.
        return WorkDB->GetDS()->IsEmpty() ? QString() : RepeatRefusal(rows.Text(row, QStringLiteral("LBL")));
    });
}

// The text of the column's line edit; none for any other control.
std::optional<QString> ControlText(QWidget *form, const QString &column)
{
    // qobject_cast gives null both for a missing control and for any other widget type, so both
    // control checks skip that column.
    const auto *edit = qobject_cast<DbLineEdit *>(FindControlByField(form, column));
    return edit ? std::optional<QString>(edit->text()) : std::nullopt;
}

}   // namespace

QString NotNullControlRefusal(const QString &type, const QString &referredModule, const QString &label,
                              const QString &text)
{
    const QString kind = type.trimmed().toUpper();
    // The text is not converted by field type: "", "abc" and " 0" all read as 0 here. Passing 0 on
    // reuses the INT message choice that depends on FKMOD.
    if (kind == QLatin1String("INT") && text.trimmed().toInt() == 0)
        return NotNullRefusal(kind, referredModule, label, 0);
    if ((kind == QLatin1String("DT") || kind.contains(QLatin1String("STR"))) && text.isEmpty())
        return Quoted(label, QStringLiteral("不允许为空！"));
    return {};
}

bool CheckNotNullFields(DBPkg *data, QWidget *form)
{
    // When the record or dictionary is closed the check passes, so the save goes on unchecked.
    return !Ready(data) || NoRefusal(data, form, QStringLiteral("ISNOTNULL"), [data](const DictRows &rows, int row) {
        return NotNullRefusal(rows.Text(row, QStringLiteral("TYPE")), rows.Text(row, QStringLiteral("FKMOD")),
                              rows.Text(row, QStringLiteral("LBL")),
                              RecordValue(data, rows.Text(row, QStringLiteral("COL"))));
    });
}

bool CheckUniqueFields(DBPkg *data, bool isNew, QWidget *form)
{
    return NoRepeat(data, isNew, form, [data](const QString &column) { return RecordValue(data, column).toString(); });
}

bool CheckNotNullControls(DBPkg *data, QWidget *form)
{
    return !Ready(data) || NoRefusal(data, form, QStringLiteral("ISNOTNULL"), [form](const DictRows &rows, int row) {
        const std::optional<QString> text = ControlText(form, rows.Text(row, QStringLiteral("COL")));
        return text ? NotNullControlRefusal(rows.Text(row, QStringLiteral("TYPE")),
                                            rows.Text(row, QStringLiteral("FKMOD")),
                                            rows.Text(row, QStringLiteral("LBL")), *text)
                    : QString();
    });
}

bool CheckUniqueControls(DBPkg *data, bool isNew, QWidget *form)
{
    return NoRepeat(data, isNew, form, [form](const QString &column) { return ControlText(form, column); });
}

QWidget *FindControlByField(QWidget *form, const QString &column)
{
    const QString wanted = column.trimmed().toUpper();
    // findChildren searches recursively, so editors in nested containers are found too. The first
    // match in that order wins.
    for (QWidget *widget : form->findChildren<QWidget *>())
        if (const DataAware *editor = DataAware::Of(widget);
            editor && editor->DataField().trimmed().toUpper() == wanted)
            return widget;
    return nullptr;
}

bool CanDeleteRecord(const QString &module, const QString &id)
{
    // An empty module or ID, or a name that is not plain, returns false and leaves LastErrMsg
    // unchanged. A system row is the only early refusal that writes a message.
    const QString name = module.trimmed();
    if (name.isEmpty() || id.isEmpty())
        return false;
    if (IsSystemRowId(id)) {
        LastErrMsg = kSystemRowRefusal;   // where every refusal of the checks is left
        return false;
    }
    if (!IsPlainName(name)) {
        LogDataError(QStringLiteral("删除检查的模块名无效：") + name);
        return false;
    }
    const QString view = QStringLiteral("VIW_DELETE_") + name;
    // Looks the view up in the SQL Server catalogue, where type 'v' marks views.
    if (!WorkDB->DBSQL(QStringLiteral("select [name] from [sysobjects] where [type] = 'v' and NAME=") + QuotedStr(view),
                       LastErrMsg))
        return false;
    // Without the view, PRO_CHECK_DEL gets the module and ID. With it, the view's rows for the ID
    // are read. In both cases only an empty result allows the delete.
    const QString sql = WorkDB->GetDS()->IsEmpty()
                            ? QStringLiteral("EXEC PRO_CHECK_DEL ") + QuotedStr(name) + QLatin1Char(',') + QuotedStr(id)
                            : QStringLiteral("select * from [") + view + QStringLiteral("] where ID=") + QuotedStr(id);
    return WorkDB->DBSQL(sql, LastErrMsg) && WorkDB->GetDS()->IsEmpty();
}

void FocusColumnControls(QWidget *form, const QString &column)
{
    const QString wanted = column.trimmed().toUpper();
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        // Matches by object name, not data field: the name after its first three characters,
        // trimmed and upper-cased. For example, edtCODE and cbxCODE both match CODE, but lblCODE
        // does not. Each enabled match gets setFocus in turn, so the last one in child order keeps
        // the focus.
        if (name.left(3).toUpper() != QLatin1String("LBL") && name.mid(3).trimmed().toUpper() == wanted
            && control->isEnabled())
            control->setFocus();
    }
}
