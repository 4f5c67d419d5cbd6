/*
 * Implements DBPkg, which runs queries into its own DataSet and writes that data set's change log
 * back to a table. Each public call first checks the connection. It then takes the direct SQL back
 * end (the _S methods) when Conn->Tag is nonzero, or the application-server back end (_M)
 * otherwise. A query loads the first result set into qry with field names made unique. A save
 * turns each delta row into an update, insert or delete built from vartosql and GetValueByType
 * literals, runs them all in one transaction, and merges the change log only after the commit.
 */
#include "core/DBPkg.h"

#include "core/DBConnection.h"
#include "core/Utils.h"
#include "platform/base/FormatSettings.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>

namespace {

// DBSQL_S and doSQL_S append their errors to this log; SaveData_S only returns its error text.
const QString kErrorLog = QStringLiteral("ErrorLog.txt");

QString InApostrophes(const QString &text)
{
    return QuotedStr(text);
}

QString DateTimeLiteral(const QDateTime &value)
{
    // Whole seconds only; milliseconds are dropped.
    return InApostrophes(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The text of a number as SQL gets it: decimal point "." always.
QString NumberText(const QVariant &value)
{
    // Currency keeps its own text, avoiding float rounding; any type other than double or float is
    // written as a whole number via toLongLong.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().ToText();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return FloatToStrInvariant(value.toDouble());
    return QString::number(value.toLongLong());
}

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return value.metaType() == QMetaType::fromType<Currency>();
    }
}

bool IsNull(const QVariant &value)
{
    // An invalid QVariant and a null one both count as SQL NULL.
    return !value.isValid() || value.isNull();
}

FieldType FieldTypeOf(const ResultColumn &column)
{
    switch (column.type) {
    case ColumnType::Memo: return FieldType::Memo;
    case ColumnType::Integer: {
        // Integer columns are told apart by declared type prefix: "SMALLINT" or "TINYINT" gives
        // SmallInt, "INT" or "INTEGER" gives Integer, and anything else, "BIGINT" or an empty type
        // included, gives LargeInt.
        const QString declared = column.declaredType.trimmed().toUpper();
        if (declared.startsWith(QLatin1String("SMALLINT")) || declared.startsWith(QLatin1String("TINYINT")))
            return FieldType::SmallInt;
        if (declared.startsWith(QLatin1String("INT")))
            return FieldType::Integer;
        return FieldType::LargeInt;   // BIGINT, and expressions such as count(*)
    }
    case ColumnType::Float: return FieldType::Float;
    case ColumnType::Money: return FieldType::Currency;
    case ColumnType::Bit: return FieldType::Boolean;
    case ColumnType::Date: return FieldType::Date;
    case ColumnType::Time: return FieldType::Time;
    case ColumnType::DateTime: return FieldType::DateTime;
    case ColumnType::Blob: return FieldType::Blob;
    case ColumnType::Text: break;
    }
    return FieldType::String;
}

// Field names of a result: an unnamed column becomes COLUMN<n>, a repeated
// name gets "_1", "_2", ... so every field can be found by name.
FieldDefs FieldDefsOf(const ResultSet &result)
{
    FieldDefs fields;
    QSet<QString> used;
    for (int i = 0; i < result.columns.size(); ++i) {
        const ResultColumn &column = result.columns[i];
        QString name = column.name.isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : column.name;
        const QString base = name;
        // Names are compared in upper case; columns "ID", "" and "id" become ID, COLUMN2 and id_1,
        // and n keeps rising until a free name is found.
        for (int n = 1; used.contains(name.toUpper()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        used.insert(name.toUpper());
        fields.push_back(FieldDef{name, FieldTypeOf(column), 0, false, QString()});
    }
    return fields;
}

std::vector<Record> RecordsOf(const ResultSet &result)
{
    std::vector<Record> rows;
    rows.reserve(size_t(result.rows.size()));
    for (const QVariantList &row : result.rows)
        rows.emplace_back(row.begin(), row.end());
    return rows;
}

// The message of an engine, connection or data-set error.
QString MessageOf(const std::exception &e)
{
    // An SqlError gives its own text; any other exception's what() is read as UTF-8.
    if (const auto *sqlError = dynamic_cast<const SqlError *>(&e))
        return sqlError->text();
    return QString::fromUtf8(e.what());
}

DataSet &ClosedDataSet()
{
    // GetDS hands out this one empty data set, shared by every DBPkg, when there is no connection,
    // so callers never get a null pointer.
    static DataSet closed;
    return closed;
}

// One statement of a direct save, with up to two blob parameters.
struct SaveStatement {
    QString sql;
    SqlParameters blobs;
    // Set for updates and deletes; SaveData_S aborts the save when such a statement changes no
    // row.
    bool mustTouchOneRow = false;
};

// Builds the statements of a direct save from a delta, row by row.
class SaveStatementBuilder {
public:
    SaveStatementBuilder(const Delta &delta, const QString &table, const QString &keyField,
                         const QSet<QString> &tableColumns)
        : delta_(delta), table_(table), keyField_(keyField), keyIndex_(delta.FieldIndex(keyField))
    {
        for (size_t i = 0; i < delta.fields.size(); ++i)
            inTable_.push_back(tableColumns.contains(delta.fields[i].name.trimmed().toUpper()));
    }

    bool HasKeyField() const { return keyIndex_ >= 0; }

    // The statement of one delta row; an empty text when the row needs none.
    SaveStatement StatementFor(const DeltaRow &row)
    {
        switch (row.kind) {
        // The key literal kept here lets the following Modified row's update find the stored row
        // by its old key, even when the edit changed the key.
        case DeltaRowKind::OldValues:
            ResetBlobs();
            keyLiteral_ = DBPkg::vartosql(row.values[size_t(keyIndex_)]);
            return {};
        case DeltaRowKind::Modified:
            return Update(row);
        case DeltaRowKind::Inserted:
            ResetBlobs();
            return Insert(row);
        case DeltaRowKind::Deleted:
            ResetBlobs();
            keyLiteral_ = DBPkg::vartosql(row.values[size_t(keyIndex_)]);
            // A delete matches on the key literal and must affect a row, like an update.
            return {QStringLiteral("Delete ") + table_ + QStringLiteral(" where ") + keyField_ + QLatin1Char('=')
                        + keyLiteral_,
                    {}, true};
        }
        return {};
    }

private:
    void ResetBlobs()
    {
        blobs_.clear();
    }

    // The placeholder of the next blob ("" once two are taken).
    QString TakeBlobSlot(const QVariant &value)
    {
        // A statement binds at most two blobs, Bobvalue1 and Bobvalue2; any further blob column is
        // left out of it.
        if (blobs_.size() >= 2)
            return QString();
        const QString name = QStringLiteral("Bobvalue%1").arg(blobs_.size() + 1);
        blobs_.insert(name, value.toByteArray());
        return name;
    }

    SaveStatement Update(const DeltaRow &row)
    {
        // When the old key was NULL, the modified row's own key value is used instead.
        if (keyLiteral_ == QLatin1String("NULL"))
            keyLiteral_ = DBPkg::vartosql(row.values[size_t(keyIndex_)]);
        QStringList assignments;
        for (size_t i = 0; i < delta_.fields.size(); ++i) {
            // Only assigned fields that exist in the table are set; the other columns keep their
            // stored values.
            if (!inTable_[i] || !row.assigned[i])
                continue;
            const FieldDef &field = delta_.fields[i];
            const QString name = field.name.trimmed();
            if (field.type == FieldType::Blob) {
                const QString slot = TakeBlobSlot(row.values[i]);
                if (!slot.isEmpty())
                    assignments << name + QStringLiteral(" =:") + slot + QLatin1Char(' ');
                continue;
            }
            assignments << name + QStringLiteral(" = ") + DBPkg::GetValueByType(field.type, row.values[i]);
        }
        // A row with nothing to assign yields an empty statement, which SaveData_S skips.
        if (assignments.isEmpty())
            return {};
        return {QStringLiteral(" update ") + table_ + QStringLiteral(" set ") + assignments.join(QLatin1Char(','))
                    + QStringLiteral(" where ") + keyField_ + QStringLiteral(" = ") + keyLiteral_,
                blobs_, true};
    }

    SaveStatement Insert(const DeltaRow &row)
    {
        QStringList columns;
        QStringList values;
        for (size_t i = 0; i < delta_.fields.size(); ++i) {
            // NULL values are left out of the insert, so those columns take their database
            // defaults.
            if (!inTable_[i] || IsNull(row.values[i]))
                continue;
            const FieldDef &field = delta_.fields[i];
            if (field.type == FieldType::Blob) {
                const QString slot = TakeBlobSlot(row.values[i]);
                if (slot.isEmpty())
                    continue;
                columns << field.name.trimmed();
                values << QLatin1Char(':') + slot;
                continue;
            }
            columns << field.name.trimmed();
            values << DBPkg::GetValueByType(field.type, row.values[i]);
        }
        if (columns.isEmpty())
            return {};
        return {QStringLiteral(" Insert into ") + table_ + QLatin1Char('(') + columns.join(QLatin1Char(','))
                    + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')'),
                blobs_, false};
    }

    const Delta &delta_;
    QString table_;
    QString keyField_;
    int keyIndex_;
    std::vector<bool> inTable_;
    QString keyLiteral_;
    SqlParameters blobs_;
};

QSet<QString> TableColumns(SqlConnection &db, const QString &table)
{
    // Reads SQL Server's syscolumns catalog; a table that does not exist gives an empty set, which
    // SaveData_S reports as an invalid object name.
    const ResultSet columns =
        db.query(QStringLiteral("select name from [syscolumns] where id=object_id(") + QuotedStr(table) + QLatin1Char(')'));
    QSet<QString> names;
    for (const QVariantList &row : columns.rows)
        names.insert(row.value(0).toString().trimmed().toUpper());
    return names;
}

}

DBPkg::DBPkg(QObject *form)
    : Form(form), ownedQry_(std::make_unique<DataSet>()), ownedDs_(std::make_unique<DataSetModel>(*ownedQry_))
{
    qry = ownedQry_.get();
    ds = ownedDs_.get();
}

DBPkg::~DBPkg() = default;

bool DBPkg::CanReachDatabase() const
{
    // With a null or disconnected Conn every public call returns false and leaves errorText
    // unchanged.
    return Conn && Conn->Connected();
}

bool DBPkg::DBSQL(const QString &sql, QString &errorText)
{
    if (!CanReachDatabase())
        return false;
    return Conn->Tag != 0 ? DBSQL_S(sql, errorText) : DBSQL_M(sql, errorText);
}

bool DBPkg::doSQL(const QString &sql, QString &errorText)
{
    if (!CanReachDatabase())
        return false;
    return Conn->Tag != 0 ? doSQL_S(sql, errorText) : doSQL_M(sql, errorText);
}

bool DBPkg::SaveData(const QString &tableName, const QString &keyField, QString &errorText)
{
    if (!CanReachDatabase())
        return false;
    return Conn->Tag != 0 ? SaveData_S(tableName, keyField, errorText) : SaveData_M(tableName, keyField, errorText);
}

void DBPkg::Refresh()
{
    // Reruns the last query that loaded successfully, putting any error in SelfErrMsg.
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
        // "set nocount on" keeps row-count messages of earlier statements in the batch out of the
        // results; only the first result set is loaded.
        const QString text = QStringLiteral("set nocount on ") + sql;
        Conn->Observe(text, {});
        const BatchResult result = Conn->Direct().execute(text);
        if (result.resultSets.isEmpty())
            throw SqlError(QStringLiteral("SQL statement doesn't return a result set"));
        const ResultSet &rows = result.resultSets.first();
        QString loadError;
        if (!qry->Load(FieldDefsOf(rows), RecordsOf(rows), loadError))
            throw SqlError(loadError);
        // SelfSQL changes only on success, so Refresh repeats the last query that worked.
        SelfSQL = sql;
        return true;
    } catch (const std::exception &e) {
        errorText = MessageOf(e);
        AppendDataLog(kErrorLog, errorText);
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
        errorText = MessageOf(e);
        AppendDataLog(kErrorLog, errorText);
        return false;
    }
}

bool DBPkg::SaveData_S(const QString &tableName, const QString &keyField, QString &errorText)
{
    try {
        qry->CheckBrowseMode();
        // With no pending changes the save succeeds without touching the database.
        if (qry->ChangeCount() == 0)
            return true;
        const Delta delta = qry->GetDelta();
        if (delta.IsEmpty())
            return true;
        SqlConnection &db = Conn->Direct();
        const QSet<QString> columns = TableColumns(db, tableName);
        if (columns.isEmpty())
            throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(tableName));
        SaveStatementBuilder builder(delta, tableName, keyField, columns);
        if (!builder.HasKeyField())
            throw SqlError(QStringLiteral("Field '%1' not found").arg(keyField));
        // The whole change log is written or none of it.
        SqlTransaction transaction(db);
        for (const DeltaRow &row : delta.rows) {
            const SaveStatement statement = builder.StatementFor(row);
            if (statement.sql.isEmpty())
                continue;
            Conn->Observe(statement.sql, statement.blobs.keys());
            const BatchResult result = db.execute(statement.sql, statement.blobs);
            // A zero count means the stored row was changed or deleted since loading; throwing
            // leaves the transaction uncommitted and the change log pending.
            if (statement.mustTouchOneRow && result.rowsAffected == 0)
                throw SqlError(QStringLiteral("记录已被修改或删除，保存失败：") + statement.sql.trimmed());
        }
        transaction.commit();
        // Merging only after the commit keeps the edits pending when a save fails, so they can be
        // saved again.
        qry->MergeChangeLog();
        return true;
    } catch (const std::exception &e) {
        errorText = MessageOf(e);
        return false;
    }
}

QString DBPkg::vartosql(const QVariant &value)
{
    // Literals follow the variant's own type: bool becomes 1 or 0, a number is quoted (3 gives
    // '3'), a date-time becomes 'yyyy-MM-dd HH:mm:ss', and anything else becomes its trimmed text
    // in quotes.
    if (IsNull(value))
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (IsNumber(value))
        return InApostrophes(NumberText(value));
    if (value.typeId() == QMetaType::QDateTime)
        return DateTimeLiteral(value.toDateTime());
    return InApostrophes(value.toString().trimmed());
}

QString DBPkg::GetValueByType(FieldType type, const QVariant &value)
{
    // Literals follow the field type, not the variant's type, so a QDateTime in a Date field keeps
    // only 'yyyy-MM-dd', and text loses its leading and trailing spaces.
    if (IsNull(value))
        return QStringLiteral("NULL");
    switch (type) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Float: case FieldType::Currency:
        return InApostrophes(NumberText(value));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Date:
        return InApostrophes(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case FieldType::Time:
        return InApostrophes(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case FieldType::DateTime:
        return DateTimeLiteral(value.toDateTime());
    default:
        return InApostrophes(value.toString().trimmed());
    }
}
