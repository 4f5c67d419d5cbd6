#include "core/data/EngineData.h"

#include "core/data/DBPkg.h"
#include "core/data/Utils.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>

namespace {

FieldType FieldTypeOf(const ResultColumn &column)
{
    switch (column.type) {
    case ColumnType::Memo:
        return FieldType::Memo;
    case ColumnType::Integer: {
        const QString declared = column.declaredType.trimmed().toUpper();
        if (declared.startsWith(QLatin1String("SMALLINT")) || declared.startsWith(QLatin1String("TINYINT")))
            return FieldType::SmallInt;
        if (declared.startsWith(QLatin1String("INT")))
            return FieldType::Integer;
        return FieldType::LargeInt;   // BIGINT, and expressions such as count(*)
    }
    case ColumnType::Float:
        return FieldType::Float;
    case ColumnType::Money:
        return FieldType::Currency;
    case ColumnType::Bit:
        return FieldType::Boolean;
    case ColumnType::Date:
        return FieldType::Date;
    case ColumnType::Time:
        return FieldType::Time;
    case ColumnType::DateTime:
        return FieldType::DateTime;
    case ColumnType::Blob:
        return FieldType::Blob;
    case ColumnType::Text:
        break;
    }
    return FieldType::String;
}

// Field names of a result: an unnamed column becomes COLUMN<n>, a repeated
// name gets "_1", "_2", ... so every field can be found by name.
FieldDefs NamedFieldDefs(const QList<ResultColumn> &columns)
{
    FieldDefs fields;
    QSet<QString> used;
    for (int i = 0; i < columns.size(); ++i) {
        const ResultColumn &column = columns[i];
        QString name = column.name.isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : column.name;
        const QString base = name;
        QString key = name.toUpper();
        for (int n = 1; used.contains(key); ++n) {
            name = base + QLatin1Char('_') + QString::number(n);
            key = name.toUpper();
        }
        used.insert(key);
        fields.push_back(FieldDef{name, FieldTypeOf(column), 0, false, QString()});
    }
    return fields;
}

bool SameColumns(const QList<ResultColumn> &a, const QList<ResultColumn> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), [](const ResultColumn &x, const ResultColumn &y) {
        return x.type == y.type && x.name == y.name && x.declaredType == y.declaredType;
    });
}

// Naming costs an upper-cased copy and a hash per column, a fixed cost that
// dominates a query of one row; a statement run again hands over the same
// columns, so the fields of the last few results are kept per thread.
FieldDefs FieldDefsOf(const QList<ResultColumn> &columns)
{
    struct Known {
        QList<ResultColumn> columns;
        FieldDefs fields;
    };
    constexpr size_t kKept = 8;
    thread_local std::array<Known, kKept> known;
    thread_local size_t next = 0;
    for (const Known &entry : known)
        if (!entry.columns.isEmpty() && SameColumns(entry.columns, columns))
            return entry.fields;
    Known &slot = known[next];
    next = (next + 1) % kKept;
    slot = Known{columns, NamedFieldDefs(columns)};
    return slot.fields;
}

std::vector<Record> RecordsOf(ResultSet &result)
{
    std::vector<Record> rows;
    rows.reserve(size_t(result.rows.size()));
    for (QVariantList &row : result.rows)
        rows.emplace_back(std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
    return rows;
}

void LoadBatchResult(BatchResult &&result, DataSet &target)
{
    if (result.resultSets.isEmpty())
        throw SqlError(QStringLiteral("SQL statement doesn't return a result set"));
    ResultSet &rows = result.resultSets.first();
    QString loadError;
    if (!target.Load(FieldDefsOf(rows.columns), RecordsOf(rows), loadError))
        throw SqlError(loadError);
}

int Digits(const char *text, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// The engine's stored forms of a date and time: "YYYY-MM-DD hh:mm:ss" as
// DATETIME columns keep it, or with ".zzz" as getdate() gives it; any other
// text takes the engine's own reading.
bool StoredDateTime(QByteArrayView text, qint64 &julianDay, qint32 &ms)
{
    const char *t = text.data();
    const bool withMilliseconds = text.size() == 23 && t[19] == '.';
    if ((text.size() != 19 && !withMilliseconds) || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':'
        || t[16] != ':')
        return false;
    const QDate date(Digits(t, 4), Digits(t + 5, 2), Digits(t + 8, 2));
    const int hour = Digits(t + 11, 2), minute = Digits(t + 14, 2), second = Digits(t + 17, 2);
    const int milli = withMilliseconds ? Digits(t + 20, 3) : 0;
    if (!date.isValid() || !QTime::isValid(hour, minute, second, milli))
        return false;
    julianDay = date.toJulianDay();
    ms = ((hour * 60 + minute) * 60 + second) * 1000 + milli;
    return true;
}

bool FitsInteger(FieldType type, qint64 n)
{
    if (type == FieldType::SmallInt)
        return n >= -32768 && n <= 32767;
    return type == FieldType::LargeInt
           || (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max());
}

// A value of the engine's row packed for a field, for the storage classes a
// column of that kind normally holds; false leaves it to the conversion of
// the engine's typed value.
bool PackDirect(const SqlRow::Cell &cell, FieldType type, PackedValue &out)
{
    using Storage = SqlRow::Storage;
    const Storage storage = cell.storage();
    const bool isNumber = storage == Storage::Integer || storage == Storage::Float;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return storage == Storage::Text && (out.bytes = cell.bytes(), true);
    case FieldType::Blob:
        return storage == Storage::Blob && (out.bytes = cell.bytes(), true);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        out.word = cell.integer();
        return storage == Storage::Integer && FitsInteger(type, out.word);
    case FieldType::Boolean:
        out.word = cell.integer() != 0;
        return storage == Storage::Integer;
    case FieldType::Float:
        out.word = std::bit_cast<qint64>(cell.real());
        return isNumber;
    case FieldType::Currency: {
        bool fits = false;
        out.word = isNumber ? Currency::FromDouble(cell.real(), &fits).Units() : 0;
        return fits;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        break;
    }
    if (storage != Storage::Text || !StoredDateTime(cell.bytes(), out.word, out.ms))
        return false;
    if (type == FieldType::Time)
        out.word = out.ms;
    return true;
}

// Hands on each value of the rows the engine steps in packed form, as a
// data set's columns keep it.
class PackedRowSink : public RowSink {
public:
    void begin(const QList<ResultColumn> &columns) override
    {
        fields_ = FieldDefsOf(columns);
        for (const ResultColumn &column : columns)
            undeclared_.push_back(column.declaredType.isEmpty());
        expressionValues_.resize(columns.size());
        Begin(fields_);
        begun_ = true;
    }

    void row(const SqlRow &row) override
    {
        for (size_t c = 0; c < fields_.size() && error_.isEmpty(); ++c)
            Cell(row, c);
        ++rows_;
    }

    bool Begun() const { return begun_; }

protected:
    virtual void Begin(const FieldDefs &fields) = 0;
    virtual void Null(size_t field) = 0;
    virtual void Value(size_t field, const PackedValue &value) = 0;

    FieldDefs fields_;
    // The engine's values of each column without a declared type, whose
    // kind is settled after the last row.
    std::vector<char> undeclared_;
    std::vector<QVariantList> expressionValues_;
    QString error_;

private:
    void Cell(const SqlRow &row, size_t c)
    {
        if (undeclared_[c])
            return expressionValues_[c].append(row.value(int(c)));
        PackedValue packed;
        const SqlRow::Cell cell = row.cell(int(c));
        if (cell.storage() == SqlRow::Storage::Null)
            return Null(c);
        if (PackDirect(cell, fields_[c].type, packed))
            return Value(c, packed);
        Column converted(fields_[c].type);
        if (!AppendConverted(converted, fields_[c], row.value(int(c)), rows_, error_))
            return;
        if (converted.IsNull(0))
            Null(c);
        else
            Value(c, converted.Packed(0));
    }

    size_t rows_ = 0;
    bool begun_ = false;
};

// Fills a data set's columns straight from the rows the engine steps; an
// expression column is typed and filled once its last row is in.
class ColumnFiller : public PackedRowSink {
public:
    bool takesUndeclaredColumns() const override { return true; }

    void LoadInto(DataSet &target)
    {
        for (size_t c = 0; c < undeclared_.size() && error_.isEmpty(); ++c)
            if (undeclared_[c])
                SettleExpressionColumn(c, expressionValues_[c]);
        if (!error_.isEmpty() || !target.LoadColumns(std::move(fields_), std::move(columns_), error_))
            throw SqlError(error_);
    }

private:
    void SettleExpressionColumn(size_t c, const QVariantList &values)
    {
        const ColumnType kind = ExpressionColumnType(values);
        fields_[c].type = FieldTypeOf(ResultColumn{fields_[c].name, QString(), kind});
        columns_[c] = Column(fields_[c].type);
        columns_[c].Reserve(size_t(values.size()));
        for (qsizetype r = 0; r < values.size() && error_.isEmpty(); ++r)
            AppendConverted(columns_[c], fields_[c], ExpressionColumnValue(values[r], kind), size_t(r), error_);
    }

    void Begin(const FieldDefs &fields) override { columns_ = ColumnsFor(fields, 0); }
    void Null(size_t field) override { columns_[field].AppendNull(); }
    void Value(size_t field, const PackedValue &value) override { columns_[field].Append(value); }

    Columns columns_;
};

// Writes a result packet straight from the rows the engine steps.
class PacketFiller : public PackedRowSink {
public:
    explicit PacketFiller(PacketForm form) : form_(form) { }

    QByteArray Packet()
    {
        if (error_.isEmpty())
            ValidFieldDefs(fields_, error_);
        if (!error_.isEmpty())
            throw SqlError(error_);
        return writer_->Take();
    }

private:
    void Begin(const FieldDefs &fields) override { writer_ = std::make_unique<DataPacketWriter>(fields, form_); }
    void Null(size_t) override { writer_->Null(); }
    void Value(size_t, const PackedValue &value) override { writer_->Value(value); }

    PacketForm form_;
    std::unique_ptr<DataPacketWriter> writer_;
};

// One statement of a direct save, with up to two blob parameters.
struct SaveStatement {
    QString sql;
    SqlParameters blobs;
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
            return {QStringLiteral("Delete ") + table_ + QStringLiteral(" where ") + keyField_ + QLatin1Char('=')
                        + keyLiteral_,
                    {},
                    true};
        }
        return {};
    }

private:
    void ResetBlobs() { blobs_.clear(); }

    // The placeholder of the next blob ("" once two are taken).
    QString TakeBlobSlot(const QVariant &value)
    {
        if (blobs_.size() >= 2)
            return QString();
        const QString name = QStringLiteral("Bobvalue%1").arg(blobs_.size() + 1);
        blobs_.insert(name, value.toByteArray());
        return name;
    }

    SaveStatement Update(const DeltaRow &row)
    {
        if (keyLiteral_ == QLatin1String("NULL"))
            keyLiteral_ = DBPkg::vartosql(row.values[size_t(keyIndex_)]);
        // One text appended in place: a save builds a thousand of these.
        QString sql = QStringLiteral(" update ") + table_ + QStringLiteral(" set ");
        const qsizetype emptyLength = sql.size();
        for (size_t i = 0; i < delta_.fields.size(); ++i) {
            if (!inTable_[i] || !row.assigned[i])
                continue;
            const FieldDef &field = delta_.fields[i];
            QString value;
            if (field.type != FieldType::Blob) {
                value = QStringLiteral(" = ") + DBPkg::GetValueByType(field.type, row.values[i]);
            } else if (const QString slot = TakeBlobSlot(row.values[i]); !slot.isEmpty()) {
                value = QStringLiteral(" =:") + slot + QLatin1Char(' ');
            } else {
                continue;
            }
            if (sql.size() > emptyLength)
                sql += QLatin1Char(',');
            sql += QStringView(field.name).trimmed();
            sql += value;
        }
        if (sql.size() == emptyLength)
            return {};
        sql += QStringLiteral(" where ") + keyField_ + QStringLiteral(" = ") + keyLiteral_;
        return {std::move(sql), blobs_, true};
    }

    SaveStatement Insert(const DeltaRow &row)
    {
        QStringList columns;
        QStringList values;
        for (size_t i = 0; i < delta_.fields.size(); ++i) {
            if (!inTable_[i] || row.values[i].isNull())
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
    const ResultSet columns = db.query(QStringLiteral("select name from [syscolumns] where id=object_id(")
                                       + QuotedStr(table) + QLatin1Char(')'));
    QSet<QString> names;
    for (const QVariantList &row : columns.rows)
        names.insert(row.value(0).toString().trimmed().toUpper());
    return names;
}

}

QString NoCountQuery(QString sql)
{
    return sql.prepend(QLatin1String("set nocount on "));
}

void LoadQuery(SqlConnection &db, const QString &sql, DataSet &target)
{
    ColumnFiller filler;
    BatchResult result = db.execute(sql, {}, &filler);
    if (filler.Begun())
        filler.LoadInto(target);
    else
        LoadBatchResult(std::move(result), target);
}

QByteArray QueryPacket(SqlConnection &db, const QString &sql, PacketForm form)
{
    PacketFiller filler(form);
    BatchResult result = db.execute(sql, {}, &filler);
    if (filler.Begun())
        return filler.Packet();
    DataSet rows;
    LoadBatchResult(std::move(result), rows);
    QByteArray packet = WriteDataPacket(rows);
    if (form == PacketForm::Plain)
        return packet;
    QByteArray compressed;
    return CompressPacket(packet, compressed) ? compressed : QByteArray();
}

QString EngineErrorText(const std::exception &e)
{
    if (const auto *sqlError = dynamic_cast<const SqlError *>(&e))
        return sqlError->text();
    return QString::fromUtf8(e.what());
}

ErrorKind EngineErrorKind(const std::exception &e)
{
    const auto *sqlError = dynamic_cast<const SqlError *>(&e);
    return sqlError ? sqlError->kind() : ErrorKind::Failure;
}

namespace {

// The table's columns when its name is a plain name the catalogue knows.
QSet<QString> CheckedTableColumns(SqlConnection &db, const QString &table)
{
    // The names go into the statements: only plain names of the catalogue.
    static const QRegularExpression plainName(QStringLiteral(R"(^(\[?\w+\]?\.){0,2}\[?\w+\]?$)"));
    const QSet<QString> columns = plainName.match(table).hasMatch() ? TableColumns(db, table) : QSet<QString>();
    if (columns.isEmpty())
        throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(table));
    return columns;
}

SaveStatementBuilder CheckedBuilder(const Delta &delta, const QString &table, const QString &keyField,
                                    const QSet<QString> &columns)
{
    SaveStatementBuilder builder(delta, table, keyField, columns);
    if (!builder.HasKeyField() || !columns.contains(keyField.trimmed().toUpper()))
        throw SqlError(QStringLiteral("Field '%1' not found").arg(keyField));
    return builder;
}

}   // namespace

void WriteDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField,
                const StatementObserver &observe)
{
    SaveStatementBuilder builder = CheckedBuilder(delta, table, keyField, CheckedTableColumns(db, table));
    for (const DeltaRow &row : delta.rows) {
        const SaveStatement statement = builder.StatementFor(row);
        if (statement.sql.isEmpty())
            continue;
        if (observe)
            observe(statement.sql, statement.blobs.keys());
        const BatchResult result = db.execute(statement.sql, statement.blobs);
        if (statement.mustTouchOneRow && result.rowsAffected == 0)
            throw SqlError(QStringLiteral("记录已被修改或删除，保存失败：") + statement.sql.trimmed());
    }
}

void ApplyDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField,
                const StatementObserver &observe, const std::function<void()> &beforeCommit)
{
    // The whole change log is written or none of it.
    SqlTransaction transaction(db);
    WriteDelta(db, delta, table, keyField, observe);
    if (beforeCommit)
        beforeCommit();
    transaction.commit();
}

QStringList DeltaStatementTexts(const Delta &delta, const QString &table, const QString &keyField,
                                const QStringList &tableColumns)
{
    QSet<QString> columns;
    for (const QString &column : tableColumns)
        columns.insert(column.trimmed().toUpper());
    if (columns.isEmpty() || !IsPlainName(table))
        throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(table));
    SaveStatementBuilder builder = CheckedBuilder(delta, table, keyField, columns);
    QStringList texts;
    for (const DeltaRow &row : delta.rows) {
        const SaveStatement statement = builder.StatementFor(row);
        if (!statement.blobs.isEmpty())
            throw SqlError(QStringLiteral("A change with a picture or file cannot be sent in a batch: ") + table);
        if (!statement.sql.isEmpty())
            texts << statement.sql;
    }
    return texts;
}
