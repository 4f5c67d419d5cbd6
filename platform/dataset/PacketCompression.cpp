#include "platform/dataset/PacketCompression.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int WorkingBufferBytes = 32 * 1024;

// Feeds `in` through a deflate or inflate stream into `result`, 32 KB at a
// time straight into its place, reusing the room `result` already has; it
// doubles when full. `result` holds the output, or anything on a failure.
template <typename Step>
bool RunStream(z_stream &stream, const QByteArray &in, QByteArray &result, qsizetype limit, Step step)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    // One byte of room past the limit tells an output over it.
    const qsizetype room = limit + 1;
    result.resize(std::min(std::max(result.capacity(), qsizetype(WorkingBufferBytes)), room));
    qsizetype used = 0;
    int status = Z_OK;
    do {
        if (used == result.size()) {
            if (used == room)
                return false;
            result.resize(std::min(used * 2, room));
        }
        const qsizetype offered = std::min(qsizetype(WorkingBufferBytes), result.size() - used);
        stream.next_out = reinterpret_cast<Bytef *>(result.data() + used);
        stream.avail_out = uInt(offered);
        status = step(stream);
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const qsizetype produced = offered - qsizetype(stream.avail_out);
        used += produced;
        if (status == Z_OK && produced == 0 && stream.avail_in == 0)
            return false;   // input ended before the stream did
    } while (status != Z_STREAM_END);
    result.resize(used);
    return used < room && stream.avail_in == 0;
}

// One whole deflate or inflate pass into `result` (see RunStream).
template <typename Init, typename Step, typename End>
bool Transform(const QByteArray &in, QByteArray &result, qsizetype limit, Init init, Step step, End end)
{
    if (in.isNull() || in.size() > MaxPacketBytes)
        return false;
    z_stream stream{};
    if (init(stream) != Z_OK)
        return false;
    const bool ok = RunStream(stream, in, result, limit, step);
    end(stream);
    return ok;
}

bool InflateInto(const QByteArray &in, QByteArray &result, qsizetype limit)
{
    return Transform(
        in, result, limit, [](z_stream &s) { return inflateInit(&s); },
        [](z_stream &s) { return inflate(&s, Z_NO_FLUSH); }, [](z_stream &s) { inflateEnd(&s); });
}

// Large packets are deflated in pieces on several threads, each piece primed
// with the 32 KB of input before it, and joined into one zlib stream: the
// header, the pieces' raw deflate data and the Adler-32 of the whole. It is
// the same format at the same level as one pass, in a fraction of the time.
// Small pieces keep short what is left to deflate once the last byte is in.
constexpr qsizetype PieceBytes = 256 * 1024;
constexpr qsizetype PiecewiseFromBytes = 2 * PieceBytes;
constexpr qsizetype DictionaryBytes = 32 * 1024;
constexpr unsigned MostDeflateThreads = 4;

struct DeflatedPiece {
    QByteArray bytes;
    uLong adler = 0;   // of the piece's input
    qsizetype inputBytes = 0;
};

bool DeflatePiece(QByteArrayView dictionary, QByteArrayView piece, bool last, DeflatedPiece &deflated)
{
    deflated.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(piece.data()), uInt(piece.size()));
    QByteArray &out = deflated.bytes;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool ok = dictionary.isEmpty()
              || deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.data()),
                                      uInt(dictionary.size()))
                     == Z_OK;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
    stream.avail_in = uInt(piece.size());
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

}   // namespace

bool CompressPacket(const QByteArray &in, QByteArray &out)
{
    if (!in.isNull() && in.size() >= PiecewiseFromBytes && in.size() <= MaxPacketBytes) {
        PacketDeflater deflater(0);
        deflater.AppendLasting(in);
        return deflater.Finish({}, out);
    }
    QByteArray result;
    if (!Transform(
            in, result, MaxPacketBytes, [](z_stream &s) { return deflateInit(&s, Z_DEFAULT_COMPRESSION); },
            [](z_stream &s) { return deflate(&s, Z_FINISH); }, [](z_stream &s) { deflateEnd(&s); }))
        return false;
    out = std::move(result);
    return true;
}

struct PacketDeflater::Impl {
    explicit Impl(qsizetype held)
        : held(held), firstFree(held == 0 ? 0 : (held + DictionaryBytes + PieceBytes - 1) / PieceBytes),
          nextFree(firstFree)
    {
    }
    ~Impl() { Join(); }

    // A piece past the held bytes and their window can go once the next one
    // has begun (so it is not the last); the ones before wait for Finish.
    void DispatchReady()
    {
        while (nextFree + 2 <= qsizetype(input.size()))
            Dispatch(nextFree++);
    }
    void DispatchRest()
    {
        dispatching = true;
        for (qsizetype k = 0; k < std::min(firstFree, qsizetype(input.size())); ++k)
            Dispatch(k);
        while (nextFree < qsizetype(input.size()))
            Dispatch(nextFree++);
    }
    void Dispatch(qsizetype k)
    {
        const QByteArray &piece = input[size_t(k)];
        const QByteArrayView dictionary = k == 0 ? QByteArrayView()
                                                 : QByteArrayView(input[size_t(k - 1)]).last(DictionaryBytes);
        const bool last = dispatching && k + 1 == qsizetype(input.size());
        while (qsizetype(deflated.size()) <= k)
            deflated.emplace_back();
        DeflatedPiece &result = deflated[size_t(k)];
        result.inputBytes = piece.size();
        {
            const std::lock_guard lock(mutex);
            tasks.push_back([this, dictionary, &piece, last, &result, k] {
                if (!DeflatePiece(dictionary, piece, last, result))
                    failed = true;
                const std::lock_guard guard(mutex);
                finished.push_back(k);
            });
        }
        ready.notify_one();
        if (helpers.size() + 1 < std::clamp(std::thread::hardware_concurrency(), 1u, MostDeflateThreads))
            helpers.emplace_back([this] { Work(false); });
    }
    // Runs tasks; a helper until told to end, the finishing thread until none is left.
    void Work(bool untilEmpty)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [&] { return untilEmpty || ending || !tasks.empty(); });
            if (tasks.empty() && (untilEmpty || ending))
                return;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    // The zlib header, the pieces and the Adler-32 of the whole.
    QByteArray Joined() const
    {
        qsizetype total = 2 + 4;
        for (const DeflatedPiece &piece : deflated)
            total += piece.bytes.size();
        QByteArray result;
        result.reserve(total);
        result.append("\x78\x9c", 2);   // deflate, 32 KB window, default level
        uLong adler = adler32(0, nullptr, 0);
        for (size_t k = 0; k < deflated.size(); ++k) {
            result.append(deflated[k].bytes);
            adler = adler32_combine(adler, deflated[k].adler, z_off_t(deflated[k].inputBytes));
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            result.append(char((adler >> shift) & 0xff));
        return result;
    }
    // An empty piece of PieceBytes' room: one whose input is no longer
    // needed if there is one, so that a large packet reuses a few warm
    // buffers instead of touching fresh pages for all of it.
    QByteArray NewPiece()
    {
        std::vector<qsizetype> newly;
        {
            const std::lock_guard lock(mutex);
            newly.swap(finished);
        }
        for (const qsizetype k : newly) {
            done.resize(std::max(done.size(), size_t(k) + 2));
            done[size_t(k)] = true;
            // A piece's input is needed until it is deflated and the next
            // piece, primed with its end, is too.
            if (k > 0 && done[size_t(k) - 1])
                Recycle(k - 1);
            if (done[size_t(k) + 1])
                Recycle(k);
        }
        if (spare.empty()) {
            QByteArray piece;
            piece.reserve(PieceBytes);
            return piece;
        }
        QByteArray piece = std::move(spare.back());
        spare.pop_back();
        return piece;
    }
    void Recycle(qsizetype k)
    {
        QByteArray piece = std::exchange(input[size_t(k)], QByteArray());
        if (piece.capacity() >= PieceBytes) {   // not the caller's lasting bytes
            piece.resize(0);
            spare.push_back(std::move(piece));
        }
    }
    void Join()
    {
        {
            const std::lock_guard lock(mutex);
            ending = true;
        }
        ready.notify_all();
        for (std::thread &helper : helpers)
            helper.join();
        helpers.clear();
    }

    const qsizetype held;
    std::deque<QByteArray> input;   // PieceBytes each but the last; emptied once not needed
    std::vector<bool> done;   // deflated, as far as the writer has taken from finished
    std::vector<QByteArray> spare;   // emptied pieces' buffers
    std::deque<DeflatedPiece> deflated;
    qsizetype size = 0;
    const qsizetype firstFree;   // the first piece whose window holds no held byte
    qsizetype nextFree;
    bool dispatching = false;   // the rest, at the end
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;   // under mutex
    std::vector<qsizetype> finished;   // under mutex: pieces deflated since the writer last looked
    bool ending = false;   // under mutex
    std::atomic<bool> failed{false};
    std::vector<std::thread> helpers;
};

PacketDeflater::PacketDeflater(qsizetype heldBytes) : impl_(std::make_unique<Impl>(heldBytes))
{
    Append(QByteArray(heldBytes, '\0'));
}

PacketDeflater::~PacketDeflater() = default;

void PacketDeflater::Append(QByteArrayView bytes)
{
    Impl &d = *impl_;
    while (!bytes.isEmpty()) {
        if (d.input.empty() || d.input.back().size() == PieceBytes)
            d.input.push_back(d.NewPiece());
        const qsizetype n = std::min(bytes.size(), PieceBytes - d.input.back().size());
        d.input.back().append(bytes.first(n));
        bytes = bytes.sliced(n);
        d.size += n;
    }
    d.DispatchReady();
}

void PacketDeflater::AppendLasting(QByteArrayView bytes)
{
    Impl &d = *impl_;
    const qsizetype open = d.input.empty() ? 0 : (PieceBytes - d.input.back().size()) % PieceBytes;
    Append(bytes.first(std::min(open, bytes.size())));
    bytes = bytes.sliced(std::min(open, bytes.size()));
    for (; bytes.size() >= PieceBytes; bytes = bytes.sliced(PieceBytes)) {
        d.input.push_back(QByteArray::fromRawData(bytes.data(), PieceBytes));
        d.size += PieceBytes;
    }
    Append(bytes);
}

bool PacketDeflater::Finish(QByteArrayView held, QByteArray &out)
{
    Impl &d = *impl_;
    if (held.size() != d.held || d.size > MaxPacketBytes)
        return false;
    for (qsizetype k = 0, at = 0; at < held.size(); ++k, at += PieceBytes)
        std::copy_n(held.data() + at, std::min(PieceBytes, held.size() - at), d.input[size_t(k)].data());
    if (d.size < PiecewiseFromBytes) {
        QByteArray whole;
        for (const QByteArray &piece : d.input)
            whole.append(piece);
        return CompressPacket(whole.isNull() ? QByteArray("") : whole, out);
    }
    d.DispatchRest();
    d.Work(true);
    d.Join();
    if (d.failed)
        return false;
    out = d.Joined();
    return true;
}

bool DecompressPacket(const QByteArray &in, QByteArray &out, qsizetype limit)
{
    // At least as large as the packet: room for that much at once spares
    // the copies of a growing buffer (pages not written take no memory).
    QByteArray result;
    result.reserve(std::min(in.size(), limit));
    if (!InflateInto(in, result, limit))
        return false;
    out = std::move(result);
    return true;
}

const QByteArray *PacketInflater::Inflate(const QByteArray &in, qsizetype limit)
{
    // Room for a packet several times the stream at once: doubling from the
    // last packet's room copied a large one over and over. Only the pages
    // written take memory.
    const qsizetype guess = std::min(limit, in.size()) * LikelyInflation;
    if (buffer_.capacity() < guess)
        buffer_.reserve(std::min(guess, limit + 1));
    return InflateInto(in, buffer_, limit) ? &buffer_ : nullptr;
}

void PacketInflater::Loaded()
{
    if (buffer_.size() > KeptBytes)
        buffer_ = QByteArray();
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
