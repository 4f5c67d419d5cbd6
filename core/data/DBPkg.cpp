/*
 * Implements the data-access object. DBSQL, doSQL and SaveData each call Reach first, which
 * records a failure kind. They then dispatch on the connection's Tag: the _S variant for the
 * embedded engine, the _M variant for the server. The _S variants catch engine exceptions and turn
 * them into error text and a kind. The static helpers turn a value into a bindable SQL value, then
 * into literal text, quoting everything except nulls and whole-number bits.
 */
#include "core/data/DBPkg.h"

#include "core/data/Globals.h"

#include "core/data/DBConnection.h"
#include "core/data/EngineData.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/LogFile.h"
#include "platform/base/NumberValue.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

QString DateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The text of a number as SQL gets it: decimal point "." always.
QString NumberText(const QVariant &value)
{
    // Currency is tested first because it is a custom type. Any other value that is not a double
    // or float is read as a whole number.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().ToText();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return FloatToStrInvariant(value.toDouble());
    return QString::number(value.toLongLong());
}

bool IsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A value's text, trimmed; a text value's without a conversion.
QString TrimmedText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return static_cast<const QString *>(value.constData())->trimmed();
    return value.toString().trimmed();
}

DataSet &ClosedDataSet()
{
    // A single shared data set that is never opened. GetDS returns it while the connection is
    // down, so callers need no null test.
    static DataSet closed;
    return closed;
}

}

DBPkg::DBPkg(QObject *form)
    : Form(form), ownedQry_(std::make_unique<DataSet>()), ownedDs_(std::make_unique<DataSetModel>(*ownedQry_))
{
    qry = ownedQry_.get();
    ds = ownedDs_.get();
}

DBPkg::~DBPkg() = default;

void DBPkg::SetDD(DBPkg *dd)
{
    pDD = dd;
    const DataSet *rows = dd ? dd->qry : nullptr;
    const int module = rows && rows->Active() ? rows->FindField(QStringLiteral("MOD")) : -1;
    // The module is the trimmed MOD value from the dictionary's first row. No dictionary, an
    // inactive one, no MOD column or no rows all give an empty module.
    qry->SetModule(module >= 0 && rows->RecordCount() > 0 ? rows->ValueAt(0, module).toString().trimmed() : QString());
}

bool DBPkg::CanReachDatabase() const
{
    return Conn && Conn->Connected();
}

bool DBPkg::Reach(QString &errorText)
{
    // Cleared first, so a success leaves None.
    failureKind_ = ErrorKind::None;
    // Only the server back end (Tag zero) needs the reconnect step. A failure there is recorded as
    // a network kind before the connection state is tested.
    if (Conn && Conn->Tag == 0 && !ReachServer(errorText)) {
        failureKind_ = ErrorKind::Network;
        return false;
    }
    if (CanReachDatabase())
        return true;
    failureKind_ = ErrorKind::Failure;
    return false;
}

bool DBPkg::DBSQL(const QString &sql, QString &errorText)
{
    if (!Reach(errorText))
        return false;
    return Conn->Tag != 0 ? DBSQL_S(sql, errorText) : DBSQL_M(sql, errorText);
}

bool DBPkg::doSQL(const QString &sql, QString &errorText)
{
    if (!Reach(errorText))
        return false;
    return Conn->Tag != 0 ? doSQL_S(sql, errorText) : doSQL_M(sql, errorText);
}

bool DBPkg::SaveData(const QString &tableName, const QString &keyField, QString &errorText)
{
    if (!Reach(errorText))
        return false;
    return Conn->Tag != 0 ? SaveData_S(tableName, keyField, errorText) : SaveData_M(tableName, keyField, errorText);
}

void DBPkg::Refresh()
{
    DBSQL(SelfSQL, SelfErrMsg);
}

DataSet *DBPkg::GetDS()
{
    return CanReachDatabase() ? qry : &ClosedDataSet();
}

bool DBPkg::IsNotNull()
{
    DataSet *data = GetDS();
    return data->Active() && data->RecordCount() > 0;
}

bool DBPkg::DBSQL_S(const QString &sql, QString &errorText)
{
    try {
        const QString text = NoCountQuery(sql);
        // The observer sees the text that is actually sent to the engine.
        Conn->Observe(text, {});
        LoadQuery(Conn->Direct(), text, *qry);
        // SelfSQL keeps the caller's text, set only after a successful load, so Refresh reruns the
        // last query that worked.
        SelfSQL = sql;
        return true;
    } catch (const std::exception &e) {
        errorText = EngineErrorText(e);
        failureKind_ = EngineErrorKind(e);
        LogDataError(errorText);
        return false;
    }
}

bool DBPkg::doSQL_S(const QString &sql, QString &errorText)
{
    try {
        Conn->Observe(sql, {});
        Conn->Direct().execute(sql);
        return true;
    } catch (const std::exception &e) {
        errorText = EngineErrorText(e);
        failureKind_ = EngineErrorKind(e);
        LogDataError(errorText);
        return false;
    }
}

bool DBPkg::SaveData_S(const QString &tableName, const QString &keyField, QString &errorText)
{
    try {
        qry->CheckBrowseMode();
        // With no pending changes, the database is not touched and the call succeeds.
        if (qry->ChangeCount() == 0)
            return true;
        ApplyChanges(Conn->Direct(), *qry, tableName, keyField, Conn->SaveObserver());
        // Merged only after ApplyChanges has returned, so a failure keeps the change log for
        // another save.
        qry->MergeChangeLog();
        return true;
    } catch (const std::exception &e) {
        errorText = EngineErrorText(e);
        failureKind_ = EngineErrorKind(e);
        return false;
    }
}

QString DBPkg::vartosql(const QVariant &value)
{
    // Example: the text " O'Neil " becomes O'Neil, then the literal 'O''Neil'. true becomes a bare
    // 1, and the double 2.5 becomes the quoted '2.5'.
    return SqlLiteral(SqlValue(value));
}

QString DBPkg::GetValueByType(FieldType type, const QVariant &value)
{
    return SqlLiteral(SqlValueByType(type, value));
}

// Numbers, dates and texts are quoted; a bit is a bare 1 or 0.
QVariant DBPkg::SqlValue(const QVariant &value)
{
    // A text (most keys) without the other kinds' tests.
    if (value.typeId() == QMetaType::QString)
        return value.isNull() ? QVariant() : QVariant(TrimmedText(value));
    if (IsNull(value))
        return {};
    if (value.typeId() == QMetaType::Bool)
        return qint64(value.toBool() ? 1 : 0);
    if (IsNumberValue(value) || value.metaType() == QMetaType::fromType<Currency>())
        return NumberText(value);
    if (value.typeId() == QMetaType::QDateTime)
        return DateTimeText(value.toDateTime());
    return TrimmedText(value);
}

QVariant DBPkg::SqlValueByType(FieldType type, const QVariant &value)
{
    if (IsNull(value))
        return {};
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
        return NumberText(value);
    case FieldType::Boolean:
        return qint64(value.toBool() ? 1 : 0);
    case FieldType::Date:
        // Dates and times use fixed patterns that do not depend on the locale, so the literal does
        // not change with the user's settings.
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return DateTimeText(value.toDateTime());
    default:
        return TrimmedText(value);
    }
}

QString DBPkg::SqlLiteral(const QVariant &sqlValue)
{
    if (!sqlValue.isValid())
        return QStringLiteral("NULL");
    // Only a qint64 is left unquoted, which is the form both value functions give a bit.
    if (sqlValue.typeId() == QMetaType::LongLong)
        return QString::number(sqlValue.toLongLong());
    return QuotedStr(sqlValue.toString());
}

std::optional<QVariant> WorkDBFirstValue(const QString &sql)
{
    QString error;
    // WorkDB must be set. The query replaces the content of WorkDB's data set, which any other
    // reader of it will see.
    if (!WorkDB->DBSQL(sql, error))
        return std::nullopt;
    DataSet *rows = WorkDB->GetDS();
    rows->First();
    if (rows->Eof() || rows->Fields().empty() || rows->Value(0).isNull())
        return std::nullopt;
    return rows->Value(0);
}
