/*
 * Serialises data sets and change logs into a little-endian binary packet and reads them back. A
 * packet starts with magic, version, kind and each field's name, type, size, required flag and
 * label. A row count follows, then per row one state byte per field (null, value or unassigned),
 * each with its value after it. PacketWriter appends into a growing buffer, and PacketReader
 * checks every read against the bytes left and keeps the first error. DataPacketWriter streams a
 * result cell by cell, can compress it, and patches the row count and field types after the rows.
 */
#include "platform/dataset/Packet.h"

#include "platform/dataset/Column.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/PacketCompression.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr char Magic[4] = {'T', 'V', 'D', 'P'};
constexpr quint16 Version = 1;
constexpr quint8 ResultKind = 1;
constexpr quint8 DeltaKind = 2;
// Caps on what a packet may declare, each checked before anything is allocated or decoded for it.
constexpr quint32 MaxFields = 4096;
constexpr quint32 MaxNameBytes = 1024;
// The number of rows read before ReadDataPacket reserves text room for the whole result, based on
// the rows sampled so far.
constexpr quint32 kArenaSampleRows = 1024;
// Rows times fields: keeps a hostile packet from asking for more memory
// than a real result of a few million cells would take.
constexpr quint64 MaxCells = quint64(64) << 20;
// Unassigned is valid only in the Modified rows of a change log.
constexpr quint8 NullState = 0;
constexpr quint8 ValueState = 1;
constexpr quint8 UnassignedState = 2;
constexpr quint32 MillisecondsPerDay = 86400000;

class PacketWriter {
public:
    // Records where each field's type byte lands, so that DataPacketWriter can change a type after
    // rows are written.
    PacketWriter(quint8 kind, const FieldDefs &fields) : fields_(fields)
    {
        std::memcpy(Room(sizeof Magic), Magic, sizeof Magic);
        U16(Version);
        U8(kind);
        U32(quint32(fields.size()));
        for (const FieldDef &f : fields) {
            Text(f.name);
            typeAt_.push_back(used_);
            U8(quint8(f.type));
            U32(quint32(f.size));
            U8(f.required ? 1 : 0);
            Text(f.displayLabel);
        }
    }

    // With an `assigned` mask, unassigned fields get only a state byte. A value for which
    // PackValue returns false is written as null. `values` needs one entry per field.
    void Values(const Record &values, const std::vector<bool> *assigned = nullptr)
    {
        PackedValue packed;
        QByteArray holder;
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (assigned && !(*assigned)[i]) {
                U8(UnassignedState);
            } else if (!PackValue(fields_[i].type, values[i], packed, holder)) {
                U8(NullState);
            } else {
                U8(ValueState);
                Value(fields_[i].type, packed);
            }
        }
    }

    // A row as loaded, straight from the columns.
    void Values(const Columns &columns, size_t row)
    {
        // Writes the columns in order, so they must match the header's fields one for one.
        for (const Column &column : columns) {
            if (column.IsNull(row)) {
                U8(NullState);
            } else {
                U8(ValueState);
                Value(column.Type(), column.Packed(row));
            }
        }
    }

    // One value of a field, as a column holding it gives it back.
    void Cell(FieldType type, const PackedValue &value)
    {
        U8(ValueState);
        // Only text fields whose bytes are not valid UTF-8 are copied and passed through
        // RepairedUtf8. Everything else is written as given.
        if (!IsTextType(type) || value.bytes.isValidUtf8())
            return Value(type, value);
        PackedValue repaired = value;
        const QByteArray text = RepairedUtf8(value.bytes);
        repaired.bytes = text;
        Value(type, repaired);
    }

    void U8(quint8 v) { *Room(1) = char(v); }
    void U16(quint16 v) { Fixed(v); }
    void U32(quint32 v) { Fixed(v); }
    void I64(qint64 v) { Fixed(v); }
    qsizetype Size() const { return used_; }
    qsizetype TypeAt(size_t field) const { return typeAt_[field]; }
    QByteArrayView Written() const { return QByteArrayView(out_.constData(), used_); }
    void Clear() { used_ = 0; }
    void PatchU32(qsizetype at, quint32 v) { qToLittleEndian(v, out_.data() + at); }
    void PatchU8(qsizetype at, quint8 v) { out_[at] = char(v); }
    QByteArray Take()
    {
        // Cuts off the spare room that Room allocated ahead; the writer is empty afterwards.
        out_.resize(used_);
        used_ = 0;
        return std::move(out_);
    }

private:
    // Room for n more bytes, which count as written: the buffer grows by
    // doubling, and a value is copied in without a check per byte.
    char *Room(qsizetype n)
    {
        // The first 4-byte write into an empty buffer sizes it to 4100 bytes, and later growth at
        // least doubles the size.
        if (used_ + n > out_.size())
            out_.resize(std::max(out_.size() * 2, used_ + n + 4096));
        char *at = out_.data() + used_;
        used_ += n;
        return at;
    }

    template <typename T> void Fixed(T v) { qToLittleEndian(v, Room(sizeof v)); }

    // Writes a 32-bit byte count, then the bytes.
    void Bytes(QByteArrayView bytes)
    {
        U32(quint32(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(Room(bytes.size()), bytes.data(), size_t(bytes.size()));
    }

    // Encodes straight into the packet: no text copy per value.
    void Text(const QString &text)
    {
        const qsizetype start = used_;
        // Reserves the encoder's worst case after a 4-byte length slot and encodes in place. It
        // then writes the real length into the slot and gives back the unused tail by resetting
        // used_.
        char *begin = Room(4 + encoder_.requiredSpace(text.size())) + 4;
        const quint32 size = quint32(encoder_.appendToBuffer(begin, text) - begin);
        qToLittleEndian(size, out_.data() + start);
        used_ = start + 4 + size;
    }

    // Texts and Blobs are length-prefixed bytes. SmallInt, Integer and Time take 4 bytes;
    // LargeInt, Float, Currency and Date take 8; Boolean takes 1. DateTime takes 8 for the day
    // plus 4 for milliseconds, and PacketReader::Value reads the same layout.
    void Value(FieldType type, const PackedValue &v)
    {
        switch (type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob:
            Bytes(v.bytes);
            break;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Time:
            U32(quint32(v.word));
            break;
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Date:
            I64(v.word);
            break;
        case FieldType::Boolean:
            U8(quint8(v.word));
            break;
        case FieldType::DateTime:
            I64(v.word);
            U32(quint32(v.ms));
            break;
        }
    }

    const FieldDefs &fields_;
    std::vector<qsizetype> typeAt_;   // where each field's type byte is
    QByteArray out_;   // written up to used_
    qsizetype used_ = 0;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// Reads with a bound check on every step; the first failure sticks.
class PacketReader {
public:
    explicit PacketReader(const QByteArray &in) : in_(in) { }

    // The field count is bounded by MaxFields before `fields` is sized. After the definitions,
    // ValidFieldDefs rejects blank, repeated or malformed ones. Fail always returns false, so `||
    // Fail(...)` both records the reason and yields the result.
    bool Header(quint8 expectedKind, FieldDefs &fields)
    {
        if (in_.size() < qsizetype(sizeof Magic) || std::memcmp(in_.constData(), Magic, sizeof Magic) != 0)
            return Fail(QStringLiteral("not a data packet"));
        pos_ = sizeof Magic;
        quint16 version = 0;
        quint8 kind = 0;
        if (!Fixed(version) || !U8(kind))
            return false;
        if (version != Version)
            return Fail(QStringLiteral("unsupported packet version %1").arg(version));
        if (kind != expectedKind)
            return Fail(QStringLiteral("wrong packet kind %1").arg(kind));
        quint32 count = 0;
        if (!Fixed(count))
            return false;
        if (count > MaxFields)
            return Fail(QStringLiteral("too many fields (%1)").arg(count));
        fields.resize(count);
        for (FieldDef &f : fields)
            if (!ReadFieldDef(f))
                return false;
        QString invalid;
        return ValidFieldDefs(fields, invalid) || Fail(invalid);
    }

    // The row count, bounded by what the remaining bytes can hold.
    bool RowCount(size_t fieldCount, size_t prefixBytes, quint32 &count)
    {
        if (!Fixed(count))
            return false;
        const size_t minRowBytes = fieldCount + prefixBytes;
        // Each row takes at least one state byte per field plus its prefix. For example, 3 fields
        // and a 1-byte kind need 4 bytes a row, so 100 remaining bytes allow at most 25 rows. With
        // no fields and no prefix, rows would cost nothing, so any nonzero count is refused.
        if (count > 0 && (minRowBytes == 0 || count > size_t(Remaining()) / minRowBytes))
            return Fail(QStringLiteral("row count %1 exceeds the packet").arg(count));
        if (quint64(count) * fieldCount > MaxCells)
            return Fail(QStringLiteral("row count %1 too large").arg(count));
        return true;
    }

    // `assigned` is touched only for Unassigned states, which Cell returns only when
    // allowUnassigned is set, and it must then be non-null. A null state leaves its entry as it
    // was, so `values` should arrive empty.
    bool Values(const FieldDefs &fields, bool allowUnassigned, Record &values, std::vector<bool> *assigned)
    {
        values.resize(fields.size());
        quint8 state = 0;
        PackedValue value;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!Cell(fields[i].type, allowUnassigned, state, value))
                return false;
            if (state == UnassignedState)
                (*assigned)[i] = false;
            else if (state == ValueState)
                values[i] = UnpackValue(fields[i].type, value);
        }
        return true;
    }

    // A row straight into the columns.
    bool Values(Columns &columns)
    {
        quint8 state = 0;
        PackedValue value;
        // Each column gets exactly one entry per row, a value or a null, which keeps all columns
        // the same length.
        for (Column &column : columns) {
            if (!Cell(column.Type(), false, state, value))
                return false;
            if (state == ValueState)
                column.Append(value);
            else
                column.AppendNull();
        }
        return true;
    }

    bool U8(quint8 &v)
    {
        if (Remaining() < 1)
            return Fail(QStringLiteral("packet truncated"));
        v = quint8(in_[pos_++]);
        return true;
    }

    // Bytes left after the declared rows make the packet corrupt.
    bool AtEnd() { return Remaining() == 0 || Fail(QStringLiteral("unexpected bytes after the last row")); }
    // Only the first reason is kept, together with the offset where reading stood. Later failures
    // still return false, so returns of Fail can be chained.
    bool Fail(const QString &reason)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("Corrupt data packet: %1 (offset %2)").arg(reason).arg(pos_);
        return false;
    }
    const QString &Error() const { return error_; }

private:
    qsizetype Remaining() const { return in_.size() - pos_; }

    template <typename T> bool Fixed(T &v)
    {
        if (Remaining() < qsizetype(sizeof v))
            return Fail(QStringLiteral("packet truncated"));
        v = qFromLittleEndian<T>(in_.constData() + pos_);
        pos_ += sizeof v;
        return true;
    }

    bool Size(quint32 &size, quint32 limit)
    {
        if (!Fixed(size))
            return false;
        // Both the caller's limit and the bytes left bound the count, so no view or string reaches
        // past the packet's end.
        if (size > limit || qsizetype(size) > Remaining())
            return Fail(QStringLiteral("byte count %1 exceeds the packet").arg(size));
        return true;
    }

    bool Bytes(QByteArrayView &bytes)
    {
        quint32 size = 0;
        if (!Size(size, 0xFFFFFFFFu))
            return false;
        // A view into the caller's packet, not a copy, so it is valid only while that QByteArray's
        // bytes live.
        bytes = QByteArrayView(in_.constData() + pos_, size);
        pos_ += size;
        return true;
    }

    bool Text(QString &text, quint32 limit = 0xFFFFFFFFu)
    {
        quint32 size = 0;
        if (!Size(size, limit))
            return false;
        // QString::fromUtf8 replaces invalid sequences rather than failing.
        text = QString::fromUtf8(in_.constData() + pos_, size);
        pos_ += size;
        return true;
    }

    bool ReadFieldDef(FieldDef &f)
    {
        quint8 type = 0;
        quint32 size = 0;
        quint8 required = 0;
        if (!Text(f.name, MaxNameBytes) || !U8(type) || !Fixed(size) || !U8(required)
            || !Text(f.displayLabel, MaxNameBytes))
            return false;
        if (type < quint8(FieldType::String) || type > quint8(LastFieldType))
            return Fail(QStringLiteral("unknown field type %1").arg(type));
        // The size must fit the int that FieldDef holds, and the required flag must be 0 or 1.
        if (size > quint32(std::numeric_limits<int>::max()) || required > 1)
            return Fail(QStringLiteral("bad definition of field '%1'").arg(f.name));
        f.type = FieldType(type);
        f.size = int(size);
        f.required = required == 1;
        return true;
    }

    // A state byte and, for a value, the value.
    bool Cell(FieldType type, bool allowUnassigned, quint8 &state, PackedValue &value)
    {
        if (!U8(state))
            return false;
        // Unassigned outside a Modified row falls through to the state check and fails.
        if (state == NullState || (state == UnassignedState && allowUnassigned))
            return true;
        if (state != ValueState)
            return Fail(QStringLiteral("bad value state %1").arg(state));
        return Value(type, value);
    }

    bool DateValue(qint64 &day)
    {
        // Dates are Julian day numbers, and any day that QDate rejects fails the packet.
        return Fixed(day) && (QDate::fromJulianDay(day).isValid() || Fail(QStringLiteral("bad date")));
    }

    bool TimeValue(qint32 &ms)
    {
        quint32 read = 0;
        if (!Fixed(read))
            return false;
        // Milliseconds since midnight; a full day or more fails.
        if (read >= MillisecondsPerDay)
            return Fail(QStringLiteral("bad time"));
        ms = qint32(read);
        return true;
    }

    bool Value(FieldType type, PackedValue &v)
    {
        // Cleared first so that no bytes or milliseconds carry over from the previous cell.
        v = PackedValue();
        switch (type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob:
            return Bytes(v.bytes);
        case FieldType::SmallInt:
        case FieldType::Integer: {
            qint32 n = 0;
            if (!Fixed(n))
                return false;
            // SmallInt travels in 4 bytes like Integer, so its 16-bit range is checked here.
            if (type == FieldType::SmallInt && (n < -32768 || n > 32767))
                return Fail(QStringLiteral("small integer out of range"));
            v.word = n;
            return true;
        }
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Currency:
            return Fixed(v.word);
        case FieldType::Boolean: {
            quint8 b = 0;
            if (!U8(b))
                return false;
            v.word = b;
            return b <= 1 || Fail(QStringLiteral("bad Boolean"));
        }
        case FieldType::Date:
            return DateValue(v.word);
        case FieldType::Time: {
            qint32 ms = 0;
            return TimeValue(ms) && (v.word = ms, true);
        }
        case FieldType::DateTime:
            return DateValue(v.word) && TimeValue(v.ms);
        }
        return Fail(QStringLiteral("unknown field type"));
    }

    const QByteArray &in_;
    qsizetype pos_ = 0;
    QString error_;
};

// Enforces pairing: a Modified row must directly follow an OldValues row, and an OldValues row
// must be directly followed by a Modified one. So OldValues then Inserted fails here, and a
// trailing OldValues fails in ReadDeltaPacket. Only Modified rows may mark fields unassigned.
bool ReadDeltaRow(PacketReader &reader, const FieldDefs &fields, DeltaRowKind previous, DeltaRow &row)
{
    quint8 kind = 0;
    if (!reader.U8(kind))
        return false;
    if (kind < quint8(DeltaRowKind::OldValues) || kind > quint8(DeltaRowKind::Deleted))
        return reader.Fail(QStringLiteral("unknown row kind %1").arg(kind));
    row.kind = DeltaRowKind(kind);
    const bool isModified = row.kind == DeltaRowKind::Modified;
    if (isModified != (previous == DeltaRowKind::OldValues))
        return reader.Fail(QStringLiteral("old values and modified row not paired"));
    // Every field starts assigned, and Values clears only those read as unassigned.
    row.assigned.assign(fields.size(), true);
    return reader.Values(fields, isModified, row.values, &row.assigned);
}

}   // namespace

// Walks the rows twice: first to count them, so the count can precede them, then to write each
// one. A row is written from its Record when ForEachRow supplies one, otherwise from the loaded
// columns at loadedRow.
QByteArray WriteDataPacket(const DataSet &dataSet)
{
    PacketWriter writer(ResultKind, dataSet.Fields());
    quint32 count = 0;
    dataSet.ForEachRow([&](qint64, const Record *) { ++count; });
    writer.U32(count);
    dataSet.ForEachRow([&](qint64 loadedRow, const Record *values) {
        if (values)
            writer.Values(*values);
        else
            writer.Values(dataSet.LoadedColumns(), size_t(loadedRow));
    });
    return writer.Take();
}

// What a compressed packet hands to its deflater at a time.
constexpr qsizetype DeflaterFeedBytes = 256 * 1024;

struct DataPacketWriter::Impl {
    // `fields` is declared before `writer`, so the writer is built over this already-copied list,
    // which Retype may change.
    Impl(const FieldDefs &fields, PacketForm form)
        : fields(fields), writer(ResultKind, this->fields), countAt(writer.Size())
    {
        // A zero placeholder at countAt, patched in Take.
        writer.U32(0);
        if (form == PacketForm::Compressed) {
            // The header and the row count go last: the count is known only then.
            held = writer.Written().toByteArray();
            deflater = std::make_unique<PacketDeflater>(held.size());
            // From here `held` keeps the header, so countAt and the type offsets index `held`. The
            // writer then holds only rows.
            writer.Clear();
        }
    }
    // Cells arrive field by field, and the row count rises after each row's last field. When
    // compressing, buffered rows go to the deflater once at least 256 KiB have gathered, always at
    // a row boundary.
    void Next()
    {
        if (++field < fields.size())
            return;
        field = 0;
        ++rows;
        if (deflater && writer.Size() >= DeflaterFeedBytes) {
            deflated += writer.Size();
            deflater->Append(writer.Written());
            writer.Clear();
        }
    }
    QByteArray Take()
    {
        // The uncompressed size: header, rows already deflated and rows still buffered.
        plainBytes = held.size() + deflated + writer.Size();
        if (!deflater) {
            writer.PatchU32(countAt, rows);
            return writer.Take();
        }
        // The count is patched into the held header, which goes to Finish along with the rows.
        qToLittleEndian(rows, held.data() + countAt);
        deflater->Append(writer.Written());
        QByteArray packet;
        // A failed Finish gives an empty packet.
        return deflater->Finish(held, packet) ? packet : QByteArray();
    }

    // Changes a field's declared type after its header entry is written: in the held header when
    // compressing, otherwise in place in the buffer. Cells written afterwards for that field use
    // the new type's layout.
    void Retype(size_t f, FieldType type)
    {
        fields[f].type = type;
        if (deflater)
            held[writer.TypeAt(f)] = char(type);
        else
            writer.PatchU8(writer.TypeAt(f), quint8(type));
    }

    FieldDefs fields;
    PacketWriter writer;
    const qsizetype countAt;
    QByteArray held;
    std::unique_ptr<PacketDeflater> deflater;
    size_t field = 0;
    quint32 rows = 0;
    qsizetype deflated = 0;   // of the rows, given to the deflater
    qsizetype plainBytes = 0;   // the whole packet's, once taken
};

DataPacketWriter::DataPacketWriter(const FieldDefs &fields, PacketForm form)
    : impl_(std::make_unique<Impl>(fields, form))
{
}

DataPacketWriter::~DataPacketWriter() = default;

// Null and Value each fill the next field of the current row, so the caller must give exactly one
// per field per row, in field order.
void DataPacketWriter::Null()
{
    impl_->writer.U8(NullState);
    impl_->Next();
}

void DataPacketWriter::Value(const PackedValue &value)
{
    impl_->writer.Cell(impl_->fields[impl_->field].type, value);
    impl_->Next();
}

void DataPacketWriter::Retype(size_t field, FieldType type)
{
    impl_->Retype(field, type);
}

QByteArray DataPacketWriter::Take()
{
    return impl_->Take();
}

qsizetype DataPacketWriter::PlainBytes() const
{
    return impl_->plainBytes;
}

// Reads into locals and moves them out only on full success. On any failure `fields` and `columns`
// keep their old contents, and `error` holds the reader's first reason.
bool ReadDataPacket(const QByteArray &packet, FieldDefs &fields, Columns &columns, QString &error)
{
    PacketReader reader(packet);
    FieldDefs read;
    quint32 count = 0;
    Columns values;
    // Result rows have no prefix, so each row needs at least one byte per field.
    bool ok = reader.Header(ResultKind, read) && reader.RowCount(read.size(), 0, count);
    if (ok) {
        values = ColumnsFor(read, count);
        for (quint32 row = 0; ok && row < count; ++row) {
            ok = reader.Values(values);
            // After a sample, the texts get room for every row at once: their
            // arenas grown by doubling were copied and touched anew each time.
            // All their bytes together cannot be more than the packet's.
            if (row + 1 == kArenaSampleRows) {
                size_t budget = size_t(packet.size());
                for (Column &column : values)
                    column.ReserveBytesLikeSoFar(count, budget);
            }
        }
    }
    if (!ok || !reader.AtEnd()) {
        error = reader.Error();
        return false;
    }
    fields = std::move(read);
    columns = std::move(values);
    return true;
}

bool LoadDataPacket(const QByteArray &packet, DataSet &dataSet, QString &error)
{
    FieldDefs fields;
    Columns columns;
    // The data set is loaded only from a packet that was read completely.
    return ReadDataPacket(packet, fields, columns, error)
           && dataSet.LoadColumns(std::move(fields), std::move(columns), error);
}

QByteArray WriteDeltaPacket(const Delta &delta)
{
    PacketWriter writer(DeltaKind, delta.fields);
    // Each row is a kind byte followed by its cells, which is the one-byte prefix that
    // ReadDeltaPacket accounts for. Only Modified rows carry the assigned mask.
    writer.U32(quint32(delta.rows.size()));
    for (const DeltaRow &row : delta.rows) {
        writer.U8(quint8(row.kind));
        writer.Values(row.values, row.kind == DeltaRowKind::Modified ? &row.assigned : nullptr);
    }
    return writer.Take();
}

bool ReadDeltaPacket(const QByteArray &packet, Delta &delta, QString &error)
{
    PacketReader reader(packet);
    Delta read;
    quint32 count = 0;
    bool ok = reader.Header(DeltaKind, read.fields) && reader.RowCount(read.fields.size(), 1, count);
    if (ok) {
        read.rows.resize(count);
        // Starting from Inserted makes a leading Modified row fail pairing.
        DeltaRowKind previous = DeltaRowKind::Inserted;
        for (DeltaRow &row : read.rows) {
            if (!(ok = ReadDeltaRow(reader, read.fields, previous, row)))
                break;
            previous = row.kind;
        }
        // A trailing OldValues row has no Modified partner.
        if (ok && previous == DeltaRowKind::OldValues)
            ok = reader.Fail(QStringLiteral("old values and modified row not paired"));
    }
    if (!ok || !reader.AtEnd()) {
        error = reader.Error();
        return false;
    }
    delta = std::move(read);
    return true;
}
