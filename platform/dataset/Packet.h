#pragma once
#include "platform/dataset/Column.h"
#include "platform/dataset/Delta.h"

#include <QByteArray>
#include <QString>

#include <memory>

class DataSet;

// The binary data packets carried between the program and the application
// server (before compression): a whole result, or a change log.
//
// Layout, little-endian: "TVDP", u16 version (1), u8 kind (1 result,
// 2 delta); u32 field count, then per field: u32 byte count + UTF-8 name,
// u8 type, i32 size, u8 required, u32 byte count + UTF-8 display label;
// u32 row count, then per row: in a delta u8 row kind; per field u8 state
// (0 null, 1 value, 2 not assigned - Modified rows only) and for a value:
// texts u32 byte count + UTF-8, blobs u32 byte count + bytes, SmallInt and
// Integer i32, LargeInt i64, Float f64, Currency i64 ten-thousandths,
// Boolean u8, Date i64 Julian day, Time u32 ms of the day, DateTime both.
// Nothing may follow the last row.

// Every row that is not deleted, whatever the filter; pending changes as
// they stand (the change log itself is not carried).
QByteArray WriteDataPacket(const DataSet &dataSet);
// Writes a result packet value by value, as WriteDataPacket writes a data
// set holding the same rows, without the data set. Compressed, it is
// deflated while it is written, as CompressPacket deflates the whole.
//
//   DataPacketWriter writer(fields, PacketForm::Compressed);
//   for each row: for each field in order: writer.Null() or writer.Value(v);
//   QByteArray packet = writer.Take();   // null when compression failed
enum class PacketForm { Plain, Compressed };
class DataPacketWriter {
public:
    explicit DataPacketWriter(const FieldDefs &fields, PacketForm form = PacketForm::Plain);
    ~DataPacketWriter();
    DataPacketWriter(const DataPacketWriter &) = delete;
    DataPacketWriter &operator=(const DataPacketWriter &) = delete;

    // The next field's value, in the packed form of its type.
    void Null();
    void Value(const PackedValue &value);
    // Gives a field another type in the header; the values written after
    // are of that type (those before must be too, or nulls).
    void Retype(size_t field, FieldType type);
    QByteArray Take();
    // After Take: the packet's size before it was deflated.
    qsizetype PlainBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Replaces the data set's content; on a malformed packet the data set keeps
// what it had and `error` tells why.
bool LoadDataPacket(const QByteArray &packet, DataSet &dataSet, QString &error);
// The fields and the rows' columns of a result packet; both as they were on
// a malformed one.
bool ReadDataPacket(const QByteArray &packet, FieldDefs &fields, Columns &columns, QString &error);

QByteArray WriteDeltaPacket(const Delta &delta);
// `delta` is replaced only when the whole packet is sound.
bool ReadDeltaPacket(const QByteArray &packet, Delta &delta, QString &error);
