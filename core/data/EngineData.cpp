#include "core/data/EngineData.h"

#include "core/data/DBPkg.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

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
        BeforeRow(row);
        for (size_t c = 0; c < fields_.size() && error_.isEmpty(); ++c)
            Cell(row, c);
        ++rows_;
    }

    bool Begun() const { return begun_; }

protected:
    virtual void Begin(const FieldDefs &fields) = 0;
    virtual void BeforeRow(const SqlRow &) { }
    virtual void Null(size_t field) = 0;
    virtual void Value(size_t field, const PackedValue &value) = 0;

    size_t Rows() const { return rows_; }
    // Types and fills each expression column of `columns` once its last row
    // is in, letting its engine values go.
    void SettleExpressionColumns(Columns &columns)
    {
        for (size_t c = 0; c < undeclared_.size() && error_.isEmpty(); ++c) {
            if (!undeclared_[c])
                continue;
            const QVariantList values = std::exchange(expressionValues_[c], {});
            const ColumnType kind = ExpressionColumnType(values);
            fields_[c].type = FieldTypeOf(ResultColumn{fields_[c].name, QString(), kind});
            columns[c] = Column(fields_[c].type);
            columns[c].Reserve(size_t(values.size()));
            for (qsizetype r = 0; r < values.size() && error_.isEmpty(); ++r)
                AppendConverted(columns[c], fields_[c], ExpressionColumnValue(values[r], kind), size_t(r), error_);
        }
    }

    FieldDefs fields_;
    // The engine's values of each column without a declared type, whose
    // kind is settled after the last row, unless they are packed as they
    // come, in the type fields_ gives them.
    std::vector<char> undeclared_;
    std::vector<QVariantList> expressionValues_;
    bool keepsExpressionValues_ = true;
    QString error_;

private:
    void Cell(const SqlRow &row, size_t c)
    {
        if (undeclared_[c] && keepsExpressionValues_)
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
        SettleExpressionColumns(columns_);
        if (!error_.isEmpty() || !target.LoadColumns(std::move(fields_), std::move(columns_), error_))
            throw SqlError(error_);
    }

private:
    void Begin(const FieldDefs &fields) override { columns_ = ColumnsFor(fields, 0); }
    void Null(size_t field) override { columns_[field].AppendNull(); }
    void Value(size_t field, const PackedValue &value) override { columns_[field].Append(value); }

    Columns columns_;
};

// Writes a result packet straight from the rows the engine steps. An
// expression column takes the kind of its first value that is not null
// when that value comes, while its later values are stored alike (a whole
// number could still become a floating one, a text a date). A value stored
// otherwise, and the first one that is a date's text, make the rows so far
// be read back from the packet into packed columns (as a data set keeps
// them), to be written after the last row, when every kind is known.
class PacketFiller : public PackedRowSink {
public:
    explicit PacketFiller(PacketForm form) : form_(form) { }
    bool takesUndeclaredColumns() const override { return true; }

    QByteArray Packet()
    {
        if (keepsExpressionValues_)
            WriteKeptColumns();
        if (error_.isEmpty())
            ValidFieldDefs(fields_, error_);
        if (!error_.isEmpty())
            throw SqlError(error_);
        return writer_->Take();
    }
    qsizetype PlainBytes() const { return writer_->PlainBytes(); }

private:
    void Begin(const FieldDefs &fields) override
    {
        writer_ = std::make_unique<DataPacketWriter>(fields, form_);
        storedAs_.assign(fields.size(), SqlRow::Storage::Null);
        keepsExpressionValues_ = false;
    }
    // Types the row's expression columns, or stops writing rows as they come.
    void BeforeRow(const SqlRow &row) override
    {
        for (size_t c = 0; c < undeclared_.size() && !keepsExpressionValues_; ++c) {
            const SqlRow::Storage storage = undeclared_[c] ? row.cell(int(c)).storage() : SqlRow::Storage::Null;
            if (storage == SqlRow::Storage::Null || storage == storedAs_[c])
                continue;
            const ColumnType kind = ExpressionColumnType({row.value(int(c))});
            if (storedAs_[c] != SqlRow::Storage::Null || kind == ColumnType::DateTime)
                return KeepFromHere();
            fields_[c].type = FieldTypeOf(ResultColumn{fields_[c].name, QString(), kind});
            writer_->Retype(c, fields_[c].type);
            storedAs_[c] = storage;
        }
    }
    void Null(size_t field) override { keepsExpressionValues_ ? kept_[field].AppendNull() : writer_->Null(); }
    void Value(size_t field, const PackedValue &value) override
    {
        keepsExpressionValues_ ? kept_[field].Append(value) : writer_->Value(value);
    }

    // The rows written so far, read back into packed columns and the
    // expression columns' values.
    void KeepFromHere()
    {
        keepsExpressionValues_ = true;
        kept_ = ColumnsFor(fields_, 0);
        if (Rows() == 0)
            return;
        QByteArray packet = writer_->Take();
        if (form_ == PacketForm::Compressed && !DecompressPacket(QByteArray(packet), packet)) {
            error_ = QStringLiteral("The rows written could not be read back");
            return;
        }
        FieldDefs written;
        if (!ReadDataPacket(packet, written, kept_, error_))
            return;
        for (size_t c = 0; c < undeclared_.size(); ++c)
            for (size_t r = 0; undeclared_[c] && r < Rows(); ++r)
                expressionValues_[c].append(kept_[c].Value(r));
    }

    void WriteKeptColumns()
    {
        SettleExpressionColumns(kept_);
        writer_ = std::make_unique<DataPacketWriter>(fields_, form_);
        if (!error_.isEmpty())
            return;
        for (size_t r = 0; r < Rows(); ++r)
            for (const Column &column : kept_)
                column.IsNull(r) ? writer_->Null() : writer_->Value(column.Packed(r));
        kept_ = Columns();
    }

    PacketForm form_;
    std::unique_ptr<DataPacketWriter> writer_;
    std::vector<SqlRow::Storage> storedAs_;   // of an expression column's first value not null
    Columns kept_;
};

// Whether a finite number's exact decimal has at most 15 significant
// digits, so that rounding it to 15 changes nothing: a whole number below
// 10^15, or m / 2^k (m odd), which is m * 5^k / 10^k, with m * 5^k below 10^15.
bool HasAtMost15Digits(double number)
{
    constexpr std::uint64_t kTenTo15 = 1'000'000'000'000'000;
    const double magnitude = std::fabs(number);
    if (magnitude >= double(kTenTo15))
        return false;
    int exponent = 0;
    auto mantissa = std::uint64_t(std::ldexp(std::frexp(magnitude, &exponent), 53));   // exact
    if (mantissa == 0)
        return true;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    const int fractionBits = 53 - exponent - zeros;
    if (fractionBits <= 0)
        return true;
    if (fractionBits > 22)   // 5^23 alone passes 10^15
        return false;
    std::uint64_t fives = 1;
    for (int i = 0; i < fractionBits; ++i)
        fives *= 5;
    return mantissa < kTenTo15 / fives + (kTenTo15 % fives != 0);
}

// A number as a column that keeps numbers stores the text its literal
// carries (DBPkg::SqlValueByType): a whole number, or a floating one rounded
// to the same 15 digits. A value that is not a finite number stays text.
QVariant NumberOfLiteral(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const qint64 units = value.value<Currency>().Units();
        if (units % Currency::UnitsPerWhole == 0)
            return units / Currency::UnitsPerWhole;
        return double(units) / double(Currency::UnitsPerWhole);
    }
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return value.toLongLong();
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return {};
    if (HasAtMost15Digits(number))
        return number;
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::general, 15);
    double rounded = number;
    std::from_chars(text.data(), written.ptr, rounded);
    return rounded;
}

// What a statement binds for a field's value: the number itself where a
// number field's column keeps numbers (no text made and read back), else
// the literal's.
QVariant BoundValue(FieldType type, const QVariant &value, bool bindsNumber)
{
    if (bindsNumber && value.isValid() && !value.isNull())
        if (QVariant bound = NumberOfLiteral(value); bound.isValid())
            return bound;
    return DBPkg::SqlValueByType(type, value);
}

// Upper-cased column names of a table, each with whether it keeps numbers.
using TableColumns = QHash<QString, bool>;

// The statements of a save, built row by row from a change log. A
// statement is sent with its values as parameters: rows of one shape (the
// same columns written) share one text, which the engine translates and
// prepares once, and nothing is written into a text and scanned again per
// row. A value bound has the effect of its literal (BoundValue), so a save
// stores what the statement with the literals written in would store
// (LiteralSql: what an observer sees and a failure names). Up to two blobs
// per statement are parameters in both forms.
class SaveStatementBuilder {
public:
    SaveStatementBuilder(const FieldDefs &fields, const QString &table, const QString &keyField,
                         const TableColumns &tableColumns)
        : fields_(fields), table_(table), keyField_(keyField), keyIndex_(FindFieldIndex(fields, keyField))
    {
        for (const FieldDef &field : fields) {
            const auto column = tableColumns.constFind(field.name.trimmed().toUpper());
            inTable_.push_back(column != tableColumns.constEnd());
            bindsNumber_.push_back(column != tableColumns.constEnd() && *column && IsNumericType(field.type));
        }
    }

    bool HasKeyField() const { return keyIndex_ >= 0; }
    size_t KeyIndex() const { return size_t(keyIndex_); }
    const QVariant &Key(const Record &values) const { return values[KeyIndex()]; }

    // The update of the fields `written` hands to its visitor (in field
    // order) of a row found by its key before the change (or after, when
    // that was null); false when it writes none.
    template <class Written> bool Update(const Record &values, Written written, const QVariant &keyBefore)
    {
        Slot(kKeySlot) = SavedRowKey(keyBefore, Key(values));
        return Collect(DeltaRowKind::Modified, values, written);
    }
    // The insert of a row's values that are not null; false when all are.
    bool Insert(const Record &values)
    {
        return Collect(DeltaRowKind::Inserted, values, [&values](auto write) {
            for (size_t i = 0; i < values.size(); ++i)
                if (!values[i].isNull())
                    write(i);
        });
    }
    void Delete(const Record &values)
    {
        Slot(kKeySlot) = SavedRowKey({}, Key(values));
        values_ = &values;
        written_.clear();
        Settle(DeltaRowKind::Deleted);
    }

    const QString &Sql() const { return sql_; }
    const SqlParameters &Parameters() const { return parameters_; }
    QStringList BlobNames() const
    {
        QStringList names;
        for (const Written &w : written_)
            if (w.blob >= 0)
                names << BlobSlot(w.blob);
        return names;
    }
    // A modified or deleted row must exist; an inserted one need not.
    bool MustTouchOneRow() const { return kind_ != DeltaRowKind::Inserted; }
    // While the row built last is at hand.
    QString LiteralSql() const { return Text(true); }

private:
    struct Written {
        size_t field;
        int blob;   // its blob parameter's place; -1 for a value
        bool operator==(const Written &) const = default;
    };

    // The fields the row writes (at most two blobs), their values bound.
    template <class Written> bool Collect(DeltaRowKind kind, const Record &values, Written written)
    {
        values_ = &values;
        written_.clear();
        int blobs = 0;
        written([&](size_t i) {
            if (!inTable_[i])
                return;
            const FieldDef &field = fields_[i];
            if (field.type != FieldType::Blob) {
                Slot(kValueSlots + written_.size()) = BoundValue(field.type, values[i], bindsNumber_[i]);
                written_.push_back({i, -1});
            } else if (blobs < 2) {
                Slot(kBlobSlots + size_t(blobs)) = values[i].toByteArray();
                written_.push_back({i, blobs++});
            }
        });
        if (written_.empty())
            return false;
        Settle(kind);
        return true;
    }

    // The text of the statement's shape, made again only when it changes.
    void Settle(DeltaRowKind kind)
    {
        if (kind == kind_ && written_ == shape_ && !sql_.isEmpty())
            return;
        kind_ = kind;
        shape_ = written_;
        sql_ = Text(false);
    }

    // The parameters: the key, two blobs, then the values by their place.
    static constexpr size_t kKeySlot = 0;
    static constexpr size_t kBlobSlots = 1;
    static constexpr size_t kValueSlots = 3;
    static QString SlotName(size_t slot)
    {
        if (slot == kKeySlot)
            return QString::fromLatin1("SaveKey");   // made, as the others: the engine finds a made key by its place
        if (slot < kValueSlots)
            return QStringLiteral("Bobvalue%1").arg(slot - kBlobSlots + 1);
        return QStringLiteral("SaveValue%1").arg(slot - kValueSlots + 1);
    }
    static QString BlobSlot(int place) { return SlotName(kBlobSlots + size_t(place)); }

    // A parameter's value. The parameters are made when first used (a save
    // without blobs has none of theirs for the engine to walk past) and from
    // row to row only their values change, through pointers into
    // parameters_ (again after the engine kept a copy of it).
    QVariant &Slot(size_t slot)
    {
        if (!parameters_.isEmpty() && !parameters_.isDetached()) {
            parameters_.detach();
            for (size_t s = 0; s < slotValues_.size(); ++s)
                if (slotValues_[s])
                    slotValues_[s] = &parameters_[SlotName(s)];
        }
        if (slotValues_.size() <= slot)
            slotValues_.resize(slot + 1, nullptr);
        if (!slotValues_[slot])
            slotValues_[slot] = &parameters_[SlotName(slot)];
        return *slotValues_[slot];
    }
    const QVariant &KeyValue() const { return *slotValues_[kKeySlot]; }

    // A value's place in the text: its parameter, or its literal; a blob is
    // a parameter in both.
    QString Place(size_t at, bool literals) const
    {
        const Written &w = written_[at];
        if (w.blob >= 0)
            return QLatin1Char(':') + BlobSlot(w.blob);
        return literals ? DBPkg::GetValueByType(fields_[w.field].type, (*values_)[w.field])
                        : QLatin1Char(':') + SlotName(kValueSlots + at);
    }
    QString KeyPlace(bool literals) const
    {
        return literals ? DBPkg::SqlLiteral(KeyValue()) : QLatin1Char(':') + SlotName(kKeySlot);
    }

    QString Text(bool literals) const
    {
        switch (kind_) {
        case DeltaRowKind::Modified: {
            QString sql = QStringLiteral(" update ") + table_ + QStringLiteral(" set ");
            for (size_t at = 0; at < written_.size(); ++at) {
                if (at > 0)
                    sql += QLatin1Char(',');
                sql += QStringView(fields_[written_[at].field].name).trimmed();
                sql += written_[at].blob >= 0 ? QStringLiteral(" =") + Place(at, literals) + QLatin1Char(' ')
                                              : QStringLiteral(" = ") + Place(at, literals);
            }
            return sql + QStringLiteral(" where ") + keyField_ + QStringLiteral(" = ") + KeyPlace(literals);
        }
        case DeltaRowKind::Inserted: {
            QStringList columns;
            QStringList values;
            for (size_t at = 0; at < written_.size(); ++at) {
                columns << fields_[written_[at].field].name.trimmed();
                values << Place(at, literals);
            }
            return QStringLiteral(" Insert into ") + table_ + QLatin1Char('(') + columns.join(QLatin1Char(','))
                   + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        case DeltaRowKind::Deleted:
            return QStringLiteral("Delete ") + table_ + QStringLiteral(" where ") + keyField_ + QLatin1Char('=')
                   + KeyPlace(literals);
        case DeltaRowKind::OldValues:
            break;
        }
        return {};
    }

    const FieldDefs &fields_;
    QString table_;
    QString keyField_;
    int keyIndex_;
    std::vector<bool> inTable_;
    std::vector<bool> bindsNumber_;   // a number field whose column keeps numbers
    const Record *values_ = nullptr;   // of the row built last
    std::vector<Written> written_;
    SqlParameters parameters_;
    std::vector<QVariant *> slotValues_;   // into parameters_, by slot
    DeltaRowKind kind_ = DeltaRowKind::OldValues;
    std::vector<Written> shape_;
    QString sql_;
};

// Whether a column of this declared type keeps a number as a number (its
// SQLite affinity INTEGER, REAL or NUMERIC): a number's text turns into the
// same number there.
bool StoresNumbers(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return true;
    for (const char *text : {"CHAR", "CLOB", "TEXT", "BLOB"})
        if (type.contains(QLatin1String(text)))
            return false;
    return !type.trimmed().isEmpty();
}

TableColumns ColumnsOfTable(SqlConnection &db, const QString &table)
{
    const ResultSet columns = db.query(QStringLiteral("select name, typename from [syscolumns] where id=object_id(")
                                       + QuotedStr(table) + QLatin1Char(')'));
    TableColumns names;
    for (const QVariantList &row : columns.rows)
        names.insert(row.value(0).toString().trimmed().toUpper(), StoresNumbers(row.value(1).toString()));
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

QByteArray QueryPacket(SqlConnection &db, const QString &sql, PacketForm form, qsizetype *plainBytes)
{
    PacketFiller filler(form);
    BatchResult result = db.execute(sql, {}, &filler);
    if (filler.Begun()) {
        QByteArray packet = filler.Packet();
        if (plainBytes)
            *plainBytes = filler.PlainBytes();
        return packet;
    }
    DataSet rows;
    LoadBatchResult(std::move(result), rows);
    QByteArray packet = WriteDataPacket(rows);
    if (plainBytes)
        *plainBytes = packet.size();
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
TableColumns CheckedTableColumns(SqlConnection &db, const QString &table)
{
    // The names go into the statements: only plain names of the catalogue.
    static const QRegularExpression plainName(QStringLiteral(R"(^(\[?\w+\]?\.){0,2}\[?\w+\]?$)"));
    const TableColumns columns = plainName.match(table).hasMatch() ? ColumnsOfTable(db, table) : TableColumns();
    if (columns.isEmpty())
        throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(table));
    return columns;
}

SaveStatementBuilder CheckedBuilder(const FieldDefs &fields, const QString &table, const QString &keyField,
                                    const TableColumns &columns)
{
    SaveStatementBuilder builder(fields, table, keyField, columns);
    if (!builder.HasKeyField() || !columns.contains(keyField.trimmed().toUpper()))
        throw SqlError(QStringLiteral("Field '%1' not found").arg(keyField));
    return builder;
}

// An inserted or deleted row: both change logs build it the same way.
template <class Send>
void SendWholeRow(SaveStatementBuilder &builder, DeltaRowKind kind, const Record &values, Send send)
{
    if (kind == DeltaRowKind::Deleted)
        builder.Delete(values);
    else if (!builder.Insert(values))
        return;
    send();
}

// Builds the statement of each row of a delta and hands it to `send`.
template <class Send> void ForEachStatement(const Delta &delta, SaveStatementBuilder &builder, Send send)
{
    QVariant keyBefore;
    for (const DeltaRow &row : delta.rows) {
        switch (row.kind) {
        case DeltaRowKind::OldValues:
            keyBefore = builder.Key(row.values);
            break;
        case DeltaRowKind::Modified: {
            const auto assigned = [&row](auto write) {
                for (size_t i = 0; i < row.assigned.size(); ++i)
                    if (row.assigned[i])
                        write(i);
            };
            if (builder.Update(row.values, assigned, keyBefore))
                send();
            break;
        }
        case DeltaRowKind::Inserted:
        case DeltaRowKind::Deleted:
            SendWholeRow(builder, row.kind, row.values, send);
            break;
        }
    }
}

// The same from a data set's change log as it stands: a modified row
// writes the fields it set whose values differ from before.
template <class Send> void ForEachStatement(const DataSet &rows, SaveStatementBuilder &builder, Send send)
{
    rows.ForEachChange([&](const DataSet::ChangedRow &row) {
        switch (row.kind) {
        case DeltaRowKind::Modified: {
            const auto changed = [&row](auto write) {
                for (const DataSet::FieldBefore &before : *row.before)
                    if (!SameValue(row.values[before.field], before.value))
                        write(before.field);
            };
            if (builder.Update(row.values, changed, row.Before(builder.KeyIndex())))
                send();
            break;
        }
        case DeltaRowKind::Inserted:
        case DeltaRowKind::Deleted:
            SendWholeRow(builder, row.kind, row.values, send);
            break;
        case DeltaRowKind::OldValues:
            break;
        }
    });
}

// Runs the built statement; a modified or deleted row that is no longer
// there fails the save.
void SendStatement(SqlConnection &db, const SaveStatementBuilder &builder, const StatementObserver &observe)
{
    if (observe)
        observe(builder.LiteralSql(), builder.BlobNames());
    const BatchResult result = db.execute(builder.Sql(), builder.Parameters());
    if (builder.MustTouchOneRow() && result.rowsAffected == 0)
        throw SqlError(QStringLiteral("记录已被修改或删除，保存失败：") + builder.LiteralSql().trimmed());
}

template <class Changes>
void WriteStatements(SqlConnection &db, const Changes &changes, const FieldDefs &fields, const QString &table,
                     const QString &keyField, const StatementObserver &observe)
{
    SaveStatementBuilder builder = CheckedBuilder(fields, table, keyField, CheckedTableColumns(db, table));
    ForEachStatement(changes, builder, [&] { SendStatement(db, builder, observe); });
}

// The whole change log is written or none of it.
void InOneTransaction(SqlConnection &db, const std::function<void()> &write, const std::function<void()> &beforeCommit)
{
    SqlTransaction transaction(db);
    write();
    if (beforeCommit)
        beforeCommit();
    transaction.commit();
}

}   // namespace

void WriteChanges(SqlConnection &db, const DataSet &rows, const QString &table, const QString &keyField,
                  const StatementObserver &observe)
{
    WriteStatements(db, rows, rows.Fields(), table, keyField, observe);
}

QVariant SavedRowKey(const QVariant &before, const QVariant &after)
{
    QVariant key = DBPkg::SqlValue(before);
    return key.isValid() ? key : DBPkg::SqlValue(after);
}

QVariant SavedText(FieldType type, const QVariant &value)
{
    return DBPkg::SqlValueByType(type, value);
}

void WriteDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField)
{
    WriteStatements(db, delta, delta.fields, table, keyField, {});
}

void ApplyDelta(SqlConnection &db, const Delta &delta, const QString &table, const QString &keyField,
                const StatementObserver &observe, const std::function<void()> &beforeCommit)
{
    InOneTransaction(
        db, [&] { WriteStatements(db, delta, delta.fields, table, keyField, observe); }, beforeCommit);
}

void ApplyChanges(SqlConnection &db, const DataSet &rows, const QString &table, const QString &keyField,
                  const StatementObserver &observe)
{
    InOneTransaction(db, [&] { WriteChanges(db, rows, table, keyField, observe); }, {});
}

QStringList DeltaStatementTexts(const Delta &delta, const QString &table, const QString &keyField,
                                const QStringList &tableColumns)
{
    TableColumns columns;
    for (const QString &column : tableColumns)
        columns.insert(column.trimmed().toUpper(), false);
    if (columns.isEmpty() || !IsPlainName(table))
        throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(table));
    SaveStatementBuilder builder = CheckedBuilder(delta.fields, table, keyField, columns);
    QStringList texts;
    ForEachStatement(delta, builder, [&] {
        if (!builder.BlobNames().isEmpty())
            throw SqlError(QStringLiteral("A change with a picture or file cannot be sent in a batch: ") + table);
        texts << builder.LiteralSql();
    });
    return texts;
}
