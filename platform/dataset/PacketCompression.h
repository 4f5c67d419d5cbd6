#pragma once
#include <QByteArray>

class QIODevice;

// zlib streams (RFC 1950, default level) around the data packets.

// The largest packet DecompressPacket will produce unless told less.
constexpr qsizetype MaxPacketBytes = qsizetype(1) << 30;

// A null input, or any failure, leaves `out` as it was and gives false.
bool CompressPacket(const QByteArray &in, QByteArray &out);
// Fails on a corrupt or truncated stream, bytes after its end, or an
// output past `limit`; it stops inflating there.
bool DecompressPacket(const QByteArray &in, QByteArray &out, qsizetype limit = MaxPacketBytes);

// The whole stream from position 0; false when it cannot be read.
bool StreamToByteArray(QIODevice &stream, QByteArray &out);
// Writes the bytes at the stream's position and rewinds it to 0.
bool ByteArrayToStream(const QByteArray &bytes, QIODevice &stream);
