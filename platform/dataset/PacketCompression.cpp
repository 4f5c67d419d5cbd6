#include "platform/dataset/PacketCompression.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// One whole deflate or inflate pass; `out` changes only on success. Room
// for `expected` bytes is made first.
template <typename Init, typename Step, typename End>
bool Transform(const QByteArray &in, QByteArray &out, qsizetype limit, qsizetype expected, Init init, Step step,
               End end)
{
    if (in.isNull() || in.size() > MaxPacketBytes)
        return false;
    z_stream stream{};
    if (init(stream) != Z_OK)
        return false;
    QByteArray result;
    result.reserve(expected);
    const bool ok = RunStream(stream, in, result, limit, step);
    end(stream);
    if (ok)
        out = std::move(result);
    return ok;
}

// Large packets are deflated in pieces on several threads, each piece primed
// with the 32 KB of input before it, and joined into one zlib stream: the
// header, the pieces' raw deflate data and the Adler-32 of the whole. It is
// the same format at the same level as one pass, in a fraction of the time.
constexpr qsizetype PieceBytes = qsizetype(1) << 20;
constexpr qsizetype DictionaryBytes = 32 * 1024;
constexpr unsigned MostDeflateThreads = 4;

bool DeflatePiece(const QByteArray &in, qsizetype begin, qsizetype end, QByteArray &out)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const qsizetype dictionary = std::min(begin, DictionaryBytes);
    bool ok = dictionary == 0
              || deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(in.constData() + begin - dictionary),
                                      uInt(dictionary))
                     == Z_OK;
    const bool last = end == in.size();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData() + begin));
    stream.avail_in = uInt(end - begin);
    char buffer[WorkingBufferBytes];
    int status = Z_OK;
    // A middle piece ends on a byte boundary (sync flush) so the next one can follow it.
    while (ok) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (last ? status == Z_STREAM_END : stream.avail_out != 0)
            break;
    }
    deflateEnd(&stream);
    return ok;
}

bool DeflateInPieces(const QByteArray &in, QByteArray &out)
{
    const qsizetype pieces = (in.size() + PieceBytes - 1) / PieceBytes;
    std::vector<QByteArray> deflated(static_cast<size_t>(pieces));
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (qsizetype piece = next++; piece < pieces && !failed; piece = next++) {
            const qsizetype begin = piece * PieceBytes;
            if (!DeflatePiece(in, begin, std::min(begin + PieceBytes, in.size()), deflated[size_t(piece)]))
                failed = true;
        }
    };
    const unsigned threads =
        unsigned(std::min<qsizetype>(pieces, std::clamp(std::thread::hardware_concurrency(), 1u, MostDeflateThreads)));
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (failed)
        return false;
    QByteArray result("\x78\x9c", 2); // zlib header: deflate, 32 KB window, default level
    for (const QByteArray &piece : deflated)
        result.append(piece);
    uLong adler = adler32(0, nullptr, 0);
    for (qsizetype at = 0; at < in.size(); at += PieceBytes)
        adler = adler32(adler, reinterpret_cast<const Bytef *>(in.constData() + at),
                        uInt(std::min(PieceBytes, in.size() - at)));
    for (int shift = 24; shift >= 0; shift -= 8)
        result.append(char((adler >> shift) & 0xff));
    out = std::move(result);
    return true;
}

} // namespace

bool CompressPacket(const QByteArray &in, QByteArray &out)
{
    if (!in.isNull() && in.size() >= 2 * PieceBytes && in.size() <= MaxPacketBytes)
        return DeflateInPieces(in, out);
    return Transform(
        in, out, MaxPacketBytes, 0, [](z_stream &s) { return deflateInit(&s, Z_DEFAULT_COMPRESSION); },
        [](z_stream &s) { return deflate(&s, Z_FINISH); }, [](z_stream &s) { deflateEnd(&s); });
}

bool DecompressPacket(const QByteArray &in, QByteArray &out, qsizetype limit)
{
    // At least as large as the packet: room for that much at once spares
    // the copies of a growing buffer (pages not written take no memory).
    return Transform(
        in, out, limit, std::min(in.size(), limit), [](z_stream &s) { return inflateInit(&s); },
        [](z_stream &s) { return inflate(&s, Z_NO_FLUSH); }, [](z_stream &s) { inflateEnd(&s); });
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
