#pragma once
// A zip bomb as one is made: a single entry of zeros, deflated once per
// MiB and the block repeated, so gigabytes unpacked take megabytes on disk.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <zlib.h>

namespace zeros_zip {

inline void Put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void Put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// One MiB of zeros as a raw deflate block that ends on a byte boundary
// with no history, so copies of it may follow each other.
inline QByteArray DeflatedMebibyte()
{
    QByteArray zeros(1 << 20, '\0');
    QByteArray out(1 << 16, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    out.resize(qsizetype(out.size() - stream.avail_out));
    deflateEnd(&stream);
    return out;
}

}   // namespace zeros_zip

// Writes the archive; its entry declares `mebibytes` MiB (below 4 GiB).
inline bool WriteZerosZip(const QString &path, const QByteArray &entryName, quint32 mebibytes)
{
    using namespace zeros_zip;
    const QByteArray block = DeflatedMebibyte();
    QByteArray data = block.repeated(mebibytes);
    data.append("\x03\x00", 2);   // the final, empty block
    const QByteArray zeros(1 << 20, '\0');
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    for (quint32 i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, blockCrc, 1 << 20);
    const quint32 size = mebibytes << 20;
    const auto fields = [&](QByteArray &out) {
        Put16(out, 0);   // flags
        Put16(out, 8);   // deflate
        Put16(out, 0);   // time
        Put16(out, 0x21);   // 1980-01-01
        Put32(out, quint32(crc));
        Put32(out, quint32(data.size()));
        Put32(out, size);
        Put16(out, quint16(entryName.size()));
        Put16(out, 0);   // extra field
    };
    QByteArray zip;
    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    fields(zip);
    zip += entryName + data;
    const quint32 central = quint32(zip.size());
    Put32(zip, 0x02014b50);
    Put16(zip, 20);
    Put16(zip, 20);
    fields(zip);
    Put16(zip, 0);   // comment
    Put16(zip, 0);   // disk
    Put16(zip, 0);   // internal attributes
    Put32(zip, 0);   // external attributes
    Put32(zip, 0);   // offset of the local header
    zip += entryName;
    const quint32 centralSize = quint32(zip.size()) - central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, centralSize);
    Put32(zip, central);
    Put16(zip, 0);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(zip) == zip.size();
}
