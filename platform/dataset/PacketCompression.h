#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

// zlib streams (RFC 1950, default level) around the data packets.

// The largest packet DecompressPacket will produce unless told less.
constexpr qsizetype MaxPacketBytes = qsizetype(1) << 30;

// A null input, or any failure, leaves `out` as it was and gives false.
bool CompressPacket(const QByteArray &in, QByteArray &out);
// Deflates a packet while it is still being written, large ones in pieces
// on up to four threads as the pieces fill: the same stream CompressPacket
// makes of the whole. The packet's first heldBytes (a count known only at
// the end) are given last, to Finish.
//
//   PacketDeflater deflater(4);
//   deflater.Append(rest); ...
//   deflater.Finish(first4, out);
class PacketDeflater {
public:
    explicit PacketDeflater(qsizetype heldBytes);
    ~PacketDeflater();
    PacketDeflater(const PacketDeflater &) = delete;
    PacketDeflater &operator=(const PacketDeflater &) = delete;

    void Append(QByteArrayView bytes);
    // Bytes that stay as they are until Finish: taken without a copy.
    void AppendLasting(QByteArrayView bytes);
    // False, `out` unchanged, on a failure or past 1 GiB.
    bool Finish(QByteArrayView held, QByteArray &out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fails on a corrupt or truncated stream, bytes after its end, or an
// output past `limit`; it stops inflating there.
bool DecompressPacket(const QByteArray &in, QByteArray &out, qsizetype limit = MaxPacketBytes);

// Inflates packet after packet into one buffer it keeps: a large packet's
// fresh pages cost more than inflating it, and a packet is only needed
// while it is loaded. A buffer that held more than KeptBytes is not kept:
// it goes at Loaded, when the data set holds the rows.
class PacketInflater {
public:
    static constexpr qsizetype KeptBytes = qsizetype(32) << 20;
    // How many times its stream a packet's rows are made room for at first.
    static constexpr qsizetype LikelyInflation = 8;
    // As DecompressPacket; the packet stays valid until Loaded or the next
    // call. Null on a failure.
    const QByteArray *Inflate(const QByteArray &in, qsizetype limit = MaxPacketBytes);
    // The packet is no longer needed.
    void Loaded();
    // The memory the buffer keeps between packets.
    qsizetype KeptCapacity() const { return buffer_.capacity(); }

private:
    QByteArray buffer_;
};

// The whole stream from position 0; false when it cannot be read.
bool StreamToByteArray(QIODevice &stream, QByteArray &out);
// Writes the bytes at the stream's position and rewinds it to 0.
bool ByteArrayToStream(const QByteArray &bytes, QIODevice &stream);
