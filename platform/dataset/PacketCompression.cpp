#include "platform/dataset/PacketCompression.h"

#include <QIODevice>

#include <zlib.h>

namespace {

constexpr int WorkingBufferBytes = 32 * 1024;

// Feeds `in` through a deflate or inflate stream in 32 KB pieces.
template <typename Step>
bool RunStream(z_stream &stream, const QByteArray &in, QByteArray &result, qsizetype limit, Step step)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    char buffer[WorkingBufferBytes];
    int status = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = step(stream);
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (result.size() + produced > limit)
            return false;
        result.append(buffer, produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0)
            return false; // input ended before the stream did
    } while (status != Z_STREAM_END);
    return stream.avail_in == 0;
}

// One whole deflate or inflate pass; `out` changes only on success.
template <typename Init, typename Step, typename End>
bool Transform(const QByteArray &in, QByteArray &out, qsizetype limit, Init init, Step step, End end)
{
    if (in.isNull() || in.size() > MaxPacketBytes)
        return false;
    z_stream stream{};
    if (init(stream) != Z_OK)
        return false;
    QByteArray result;
    const bool ok = RunStream(stream, in, result, limit, step);
    end(stream);
    if (ok)
        out = std::move(result);
    return ok;
}

} // namespace

bool CompressPacket(const QByteArray &in, QByteArray &out)
{
    return Transform(
        in, out, MaxPacketBytes, [](z_stream &s) { return deflateInit(&s, Z_DEFAULT_COMPRESSION); },
        [](z_stream &s) { return deflate(&s, Z_FINISH); }, [](z_stream &s) { deflateEnd(&s); });
}

bool DecompressPacket(const QByteArray &in, QByteArray &out, qsizetype limit)
{
    return Transform(
        in, out, limit, [](z_stream &s) { return inflateInit(&s); }, [](z_stream &s) { return inflate(&s, Z_NO_FLUSH); },
        [](z_stream &s) { inflateEnd(&s); });
}

bool StreamToByteArray(QIODevice &stream, QByteArray &out)
{
    if (!stream.isReadable() || !stream.seek(0))
        return false;
    QByteArray bytes = stream.readAll();
    if (bytes.size() != stream.size())
        return false;
    out = std::move(bytes);
    return true;
}

bool ByteArrayToStream(const QByteArray &bytes, QIODevice &stream)
{
    return stream.isWritable() && stream.write(bytes) == bytes.size() && stream.seek(0);
}
