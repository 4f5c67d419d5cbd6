/*
 * Works with BMP data. It measures a BMP inside a byte buffer from its headers alone, without
 * decoding it, builds a one-pixel white BMP, and decodes a graphic blob that starts with a
 * length-prefixed class name giving its format.
 */
#include "report/BitmapImage.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdlib>

namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kInfoHeaderSize = 40;
constexpr quint32 kBitFields = 3;
constexpr qint64 kMaxSide = 1 << 20;

template <typename T> T At(const QByteArray &data, qint64 offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

bool ValidBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}

qint64 BitmapImageSize(const QByteArray &data, qint64 offset)
{
    const qint64 available = data.size() - offset;
    // The 14-byte file header and the 4-byte info-header size must both be present before At reads
    // them.
    if (offset < 0 || available < kFileHeaderSize + 4 || data[offset] != 'B' || data[offset + 1] != 'M')
        return 0;
    const qint64 info = offset + kFileHeaderSize;
    const quint32 infoSize = At<quint32>(data, info);
    // Only the 12-byte core header, or a header of 40 to 1024 bytes that fits in the data, is
    // accepted.
    if ((infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize) || infoSize > 1024
        || kFileHeaderSize + infoSize > available)
        return 0;
    qint64 width, height, bits, colours, entrySize, masks = 0, pixels = 0;
    if (infoSize == kCoreHeaderSize) {
        width = At<quint16>(data, info + 4);
        height = At<quint16>(data, info + 6);
        bits = At<quint16>(data, info + 10);
        colours = bits <= 8 ? (1 << bits) : 0;
        entrySize = 3;
    } else {
        width = At<qint32>(data, info + 4);
        // A negative height marks a top-down bitmap; only its magnitude counts.
        height = std::llabs(At<qint32>(data, info + 8));
        bits = At<quint16>(data, info + 14);
        const quint32 compression = At<quint32>(data, info + 16);
        pixels = At<quint32>(data, info + 20);
        const quint32 used = At<quint32>(data, info + 32);
        // A zero count means a full palette at 8 bits or fewer: 8 bits gives 256 entries of 4
        // bytes, 1024 bytes.
        colours = used != 0 ? used : (bits <= 8 ? (1 << bits) : 0);
        entrySize = 4;
        // Three 4-byte masks follow only the plain 40-byte header.
        if (infoSize == kInfoHeaderSize && compression == kBitFields && (bits == 16 || bits == 32))
            masks = 12;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !ValidBitCount(static_cast<int>(bits))
        || colours > 65536)
        return 0;
    if (pixels == 0)
        pixels = (width * bits + 31) / 32 * 4 * height;
    const qint64 total = kFileHeaderSize + infoSize + colours * entrySize + masks + pixels;
    // A BMP that claims more bytes than remain gives 0.
    return total <= available ? total : 0;
}

QByteArray BlankBitmapImage()
{
    QImage image(1, 1, QImage::Format_RGB888);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QImage GraphicFromBlob(const QByteArray &blob)
{
    if (blob.isEmpty())
        return {};
    // The first byte is the name's length, and the blob must hold that many name bytes after it.
    const int nameLength = static_cast<unsigned char>(blob[0]);
    if (blob.size() < 1 + nameLength)
        return {};
    const QByteArray name = blob.mid(1, nameLength).toUpper();
    const char *format = name == "TBITMAP" ? "BMP" : name == "TJPEGIMAGE" ? "JPEG" : name == "TICON" ? "ICO" : nullptr;
    // An unknown name gives a null image; otherwise the bytes after the name are decoded in the
    // named format.
    if (!format)
        return {};
    return QImage::fromData(blob.mid(1 + nameLength), format);
}
