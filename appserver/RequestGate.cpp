#include "appserver/RequestGate.h"

#include "appserver/MemoryBudget.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/CheckPace.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The listening thread hands each accepted socket straight to the gate.
class HandOver final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { }
};

bool WaitReady(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(std::min<long long>(left, 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

void AddressOf(int fd, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                         : ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (got == 0 && address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (got == 0 && address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A connection's socket and, over TLS, its session (the socket is then
// non-blocking).
struct Link {
    int fd = -1;
    SSL *tls = nullptr;
};

// OpenSSL writes with write(2): a peer gone away must give EPIPE, not end
// the program. The signal stays pending on the thread, which never takes it.
void BlockBrokenPipeSignal()
{
    thread_local bool blocked = false;
    if (blocked)
        return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    blocked = true;
}

void CloseLink(const Link &link)
{
    if (link.tls) {
        BlockBrokenPipeSignal();
        SSL_shutdown(link.tls);   // best effort: the socket does not block
        SSL_free(link.tls);
        ERR_clear_error();
    }
    ::shutdown(link.fd, SHUT_RDWR);
    ::close(link.fd);
}

// What a TLS call that could not go on waits for: POLLIN, POLLOUT, or 0
// when the connection has failed or was closed.
short TlsWaitsFor(SSL *tls, int result)
{
    switch (SSL_get_error(tls, result)) {
    case SSL_ERROR_WANT_READ:
        return POLLIN;
    case SSL_ERROR_WANT_WRITE:
        return POLLOUT;
    default:
        ERR_clear_error();
        return 0;
    }
}

// Reads or writes through TLS on the non-blocking socket until the call
// goes through or the deadline passes; -1 on a failure or at the deadline.
template <typename Call> ssize_t TlsTransfer(const Link &link, Clock::time_point deadline, Call call)
{
    for (;;) {
        size_t done = 0;
        ERR_clear_error();   // SSL_get_error reads the thread's queue
        const int result = call(done);
        if (result > 0)
            return ssize_t(done);
        const short waitsFor = TlsWaitsFor(link.tls, result);
        if (waitsFor == 0 || !WaitReady(link.fd, waitsFor, deadline))
            return SSL_get_error(link.tls, result) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
}

// The bytes the gate read come first, then the connection, each read within
// the request's deadline. What the worker writes is kept whole: the gate
// sends it as the peer reads, and the worker serves the next request.
class GateStream final : public httplib::Stream {
public:
    GateStream(Link link, QByteArray read, Clock::time_point readDeadline)
        : link_(link), read_(std::move(read)), readDeadline_(readDeadline)
    {
    }

    bool is_readable() const override
    {
        return pos_ < read_.size() || (link_.tls && SSL_pending(link_.tls) > 0)
               || WaitReady(link_.fd, POLLIN, readDeadline_);
    }
    bool is_writable() const override { return true; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (pos_ < read_.size()) {
            const qsizetype n = std::min(qsizetype(size), read_.size() - pos_);
            std::copy_n(read_.constData() + pos_, n, ptr);
            pos_ += n;
            return n;
        }
        if (link_.tls)
            return TlsTransfer(link_, readDeadline_,
                               [&](size_t &done) { return SSL_read_ex(link_.tls, ptr, size, &done); });
        if (!WaitReady(link_.fd, POLLIN, readDeadline_))
            return -1;
        return ::recv(link_.fd, ptr, size, 0);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        written_.append(ptr, qsizetype(size));
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { AddressOf(link_.fd, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { AddressOf(link_.fd, false, ip, port); }
    socket_t socket() const override { return link_.fd; }

    // What the gate read past this request: the start of the next one.
    QByteArray Unread() const { return read_.mid(pos_); }
    // The answer, for the gate to send.
    QByteArray TakeWritten() { return std::exchange(written_, QByteArray()); }

private:
    Link link_;
    QByteArray read_;
    QByteArray written_;
    qsizetype pos_ = 0;
    Clock::time_point readDeadline_;
};

// Frees large answers and gives their memory back to the system on a
// thread of its own: freeing one and trimming the heaps took the poller 100
// to 250 ms beside eight reads of the member list, in which no whole request
// reached a worker. Answers freed during a trim are trimmed once more after.
class HeapRelease {
public:
    HeapRelease() : thread_([this] { Run(); }) { }
    ~HeapRelease()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Release(QByteArray bytes)
    {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(std::move(bytes));
        }
        wake_.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty())
                return;
            std::vector<QByteArray> freed = std::exchange(pending_, {});
            lock.unlock();
            freed.clear();
            malloc_trim(0);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<QByteArray> pending_;   // under mutex_
    bool stopping_ = false;   // under mutex_
    std::thread thread_;
};

// The status of the answer a worker thread wrote last (httplib's logger
// sees every answer, refusals included).
thread_local int lastAnswerStatus = 0;

// The budget of the request a worker thread serves, and what its answer
// holds of it.
thread_local MemoryBudget *servingBudget = nullptr;
thread_local QByteArray servingOwner;
thread_local qsizetype answerHeld = 0;
// How long the request a worker thread serves waited whole for it.
thread_local std::chrono::milliseconds queuedFor{0};

// An answer from which its memory is given back to the system once sent.
constexpr qsizetype kLargeAnswerBytes = 16 * 1024 * 1024;
// What one pass of the sending thread sends of each answer, so that a fast
// reader's answer does not hold back the others.
constexpr qsizetype kSentPerPass = 64 * 1024;
// How often a stop that waits for running requests says so.
constexpr std::chrono::seconds kRunningNotice(10);

// The value of the first header of that name; null when there is none.
QByteArray HeaderValue(const QByteArray &headers, const char *name)
{
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return QByteArray();
}

qsizetype ContentLength(const QByteArray &headers)
{
    const QByteArray value = HeaderValue(headers, "Content-Length");
    bool ok = false;
    const qsizetype length = value.toLongLong(&ok);
    return ok ? length : -1;
}

// The session a request names (its bearer token); empty for none.
QByteArray SessionOf(const QByteArray &headers)
{
    const QByteArray authorization = HeaderValue(headers, "Authorization");
    return authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
}

std::chrono::nanoseconds CpuNow(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The workers: those for short calls, those for long ones, and as many
// again as short ones for calls that became long together past that bound.
int PoolSize(int workers, const ConnectionLimits &limits)
{
    return 2 * workers + limits.longWorkers;
}

void Count(QHash<QByteArray, int> &counts, const QByteArray &key, int by)
{
    if (key.isEmpty())
        return;
    if ((counts[key] += by) <= 0)
        counts.remove(key);
}

SSL_CTX *TlsContext(const QString &certFile, const QString &keyFile)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    if (!context)
        return nullptr;
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // The gate sends an answer as the peer takes it: a write may take part
    // of it, and a failed one is retried with the same bytes.
    SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    if (SSL_CTX_use_certificate_chain_file(context, certFile.toLocal8Bit().constData()) != 1
        || SSL_CTX_use_PrivateKey_file(context, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(context) != 1) {
        ERR_clear_error();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}

struct GatedHttpServer::Gate {
    // A connection without a whole request yet, or with an answer on its way.
    struct Waiting {
        Link link;
        QByteArray bytes;
        Clock::time_point deadline;
        bool idle = false;   // kept alive, no byte of its next request yet
        int served = 0;
        bool handshaking = false;   // TLS, before its handshake is done
        short waitsFor = POLLIN;
        qsizetype expected = 0;   // headers and body, once the headers are in
        // Whole, waiting for a worker (its session's, its owner's or any).
        bool held = false;
        QByteArray session = QByteArray();   // whose share its worker counts in, once dispatched
        QByteArray owner = QByteArray();   // the operator or cloud account of the session
        quint64 call = 0;   // its place on a worker, once it has one
        std::optional<Clock::time_point> wholeAt = std::nullopt;   // when its request was whole
        std::chrono::milliseconds queued{0};   // from then until it had a worker
        bool waitsForMemory = false;   // whole, its estimate not yet taken from the budget
        qsizetype cost = 0;   // what it took from the budget
        // An answer on its way: sent from sendFrom on as the peer reads,
        // charged to the budget and the session's share until it is sent.
        QByteArray answer = QByteArray();
        qsizetype answerSent = 0;
        Clock::time_point sendFrom = {};
        qsizetype answerCost = 0;
        bool closeAfterAnswer = false;
    };
    // A request on a worker. It counts as long once its worker has run it
    // for the bound: processor time, so that a sale waiting for the write
    // lock or for a busy machine's processors does not count.
    struct Call {
        QByteArray session;
        QByteArray owner;
        bool isLong = false;
        // Not long, on its worker past limits.shortCallHeld (wall time):
        // no longer among the short calls.
        Clock::time_point takenAt = Clock::now();
        bool heldPastShort = false;
        clockid_t cpuClock = {};   // its worker's, once it began
        std::chrono::nanoseconds cpuAtStart{-1};
    };
    enum class Verdict { Wait, Serve, Held, TooLarge, LoginTooLarge, BodyTooLarge, WaitsForMemory, OverBudget };

    Gate(GatedHttpServer &server, const ConnectionLimits &limits, int workers, LogLine log, SSL_CTX *tls)
        : server(server), limits(limits), workers(workers), log(std::move(log)), tls(tls),
          wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), wakeSender(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          memory(limits.memoryBudgetBytes), pool(size_t(PoolSize(workers, limits))), poller([this] { Run(); }),
          sender([this] { RunSender(); })
    {
    }
    ~Gate() { SSL_CTX_free(tls); }

    void Accept(int fd);
    void Admit(Waiting waiting, std::vector<Waiting> &to, int eventFd);
    static void Wake(int eventFd);
    void Run();
    void RunSender();
    void SendAnswers(std::vector<Waiting> &answers, const std::vector<pollfd> &fds);
    void TakeAdmitted();
    void TakeRequest(Waiting &waiting, short revents, Clock::time_point now, std::vector<Waiting> &still);
    bool Read(Waiting &waiting);
    bool Handshake(Waiting &waiting);
    ssize_t Receive(Waiting &waiting, char *into, size_t size);
    Verdict Judge(Waiting &waiting) const;
    Verdict ReserveMemory(Waiting &waiting);
    short EventsFor(const Waiting &waiting, qsizetype heldBytes) const;
    void Refuse(const Waiting &waiting, int status, const char *reason);
    bool TakeWorker(Waiting &entry);
    Clock::time_point CountLongCalls(Clock::time_point now);
    void LeaveHeldPast(Call &call);
    static std::chrono::nanoseconds CpuUsed(const Call &call);
    void BeginCall(quint64 call);
    void RememberHowLong(const Call &call);
    void ReturnWorker(quint64 call);
    void EndCall(quint64 call);
    Verdict TakeWorkerAndMemory(Waiting &entry);
    void ReturnSessionShare(const QByteArray &session);
    void Dispatch(Waiting waiting);
    void Serve(Waiting waiting);
    bool SendAnswer(Waiting &waiting, Clock::time_point now);
    void AnswerDone(Waiting &waiting);
    void Drop(Waiting &waiting);
    void SendWhatFitsAndClose(Waiting &waiting);
    void CloseOldest(bool idleOnly);
    int MillisecondsToNextDeadline(Clock::time_point nextLong) const;
    void WaitForCalls();
    void Stop();

    GatedHttpServer &server;
    const ConnectionLimits limits;
    const int workers;   // for short calls; long ones take others (PoolSize)
    const LogLine log;
    SSL_CTX *const tls;   // null for plain HTTP
    const int wake;
    const int wakeSender;
    std::function<QByteArray(const QByteArray &)> ownerOf;   // set before serving
    std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<Waiting> admitted;   // under mutex
    std::vector<Waiting> answersAdmitted;   // under mutex, for the sending thread
    bool stopping = false;   // under mutex
    // Under mutex: the calls on workers, and what they hold.
    std::unordered_map<quint64, Call> calls;
    quint64 lastCall = 0;
    int shortCalls = 0;
    int shortCallsHeldPast = 0;   // of them, those past limits.shortCallHeld
    int longCalls = 0;
    QHash<QByteArray, int> sessionWorkers;   // calls and unsent answers of each session
    QHash<QByteArray, int> sessionLong;   // long calls of each session
    QSet<QByteArray> lastRanLong;   // sessions whose last call ran past the bound
    QHash<QByteArray, int> ownerLong;   // long calls of each operator or account
    QHash<QByteArray, int> ownerHeldPast;   // short calls of each past limits.shortCallHeld
    std::vector<Waiting> waiting;   // the poller's own
    MemoryBudget memory;
    HeapRelease heapRelease;
    httplib::ThreadPool pool;
    std::thread poller;
    std::thread sender;
};

void GatedHttpServer::Gate::Accept(int fd)
{
    Waiting entry{{fd, nullptr}, {}, Clock::now() + limits.headerDeadline};
    if (tls) {
        entry.link.tls = SSL_new(tls);
        if (!entry.link.tls || SSL_set_fd(entry.link.tls, fd) != 1 || ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
            ERR_clear_error();
            return CloseLink(entry.link);
        }
        SSL_set_accept_state(entry.link.tls);
        entry.handshaking = true;
    }
    Admit(std::move(entry), admitted, wake);
}

// A connection goes to the polling thread (`admitted`, woken by `wake`) or
// with its answer to the sending thread (`answersAdmitted`, `wakeSender`);
// once stopping, it is closed.
void GatedHttpServer::Gate::Admit(Waiting entry, std::vector<Waiting> &to, int eventFd)
{
    {
        const std::lock_guard lock(mutex);
        if (!stopping) {
            to.push_back(std::move(entry));
            entry.link.fd = -1;
        }
    }
    if (entry.link.fd < 0)
        return Wake(eventFd);
    SendWhatFitsAndClose(entry);
}

// Stopping: what fits the socket now goes (a stopped statement's text), the rest not.
void GatedHttpServer::Gate::SendWhatFitsAndClose(Waiting &entry)
{
    if (!entry.answer.isEmpty())
        SendAnswer(entry, std::max(Clock::now(), entry.sendFrom));
    Drop(entry);
}

void GatedHttpServer::Gate::Wake(int eventFd)
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
}

void GatedHttpServer::Gate::Run()
{
    BlockBrokenPipeSignal();
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                break;
        }
        TakeAdmitted();
        const Clock::time_point nextLong = CountLongCalls(Clock::now());
        fds.assign(1, pollfd{wake, POLLIN, 0});
        // TLS may hold decrypted bytes it has not handed out yet.
        bool tlsHolds = false;
        qsizetype heldBytes = 0;
        for (const Waiting &entry : waiting)
            heldBytes += entry.bytes.size();
        for (const Waiting &entry : waiting) {
            fds.push_back(pollfd{entry.link.fd, EventsFor(entry, heldBytes), 0});
            tlsHolds = tlsHolds || (entry.link.tls && SSL_pending(entry.link.tls) > 0);
        }
        if (::poll(fds.data(), fds.size(), tlsHolds ? 0 : MillisecondsToNextDeadline(nextLong)) < 0 && errno != EINTR)
            break;
        quint64 drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake, &drained, sizeof drained);
        const Clock::time_point now = Clock::now();
        std::vector<Waiting> still;
        for (size_t i = 0; i < waiting.size(); ++i)
            TakeRequest(waiting[i], fds[i + 1].revents, now, still);
        waiting = std::move(still);
    }
    for (Waiting &entry : waiting)
        SendWhatFitsAndClose(entry);
    waiting.clear();
}

// The sending thread: answers go as their peers read them, a connection
// whose answer is sent goes back to the poller for its next request.
void GatedHttpServer::Gate::RunSender()
{
    BlockBrokenPipeSignal();
    std::vector<Waiting> answers;
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                break;
            std::move(answersAdmitted.begin(), answersAdmitted.end(), std::back_inserter(answers));
            answersAdmitted.clear();
        }
        const Clock::time_point polled = Clock::now();
        Clock::time_point next = polled + std::chrono::seconds(1);
        fds.assign(1, pollfd{wakeSender, POLLIN, 0});
        for (const Waiting &entry : answers) {
            const bool due = polled >= entry.sendFrom;
            fds.push_back(pollfd{entry.link.fd, due ? entry.waitsFor : short(0), 0});
            next = std::min(next, due ? entry.deadline : entry.sendFrom);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - polled).count() + 1;
        if (::poll(fds.data(), fds.size(), int(std::max<long long>(left, 0))) < 0 && errno != EINTR)
            break;
        quint64 drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeSender, &drained, sizeof drained);
        SendAnswers(answers, fds);
    }
    for (Waiting &entry : answers)
        SendWhatFitsAndClose(entry);
}

// Sends what each due answer's peer takes now; a sent answer's connection
// goes back to the poller, a failed or stalled one is dropped.
void GatedHttpServer::Gate::SendAnswers(std::vector<Waiting> &answers, const std::vector<pollfd> &fds)
{
    const Clock::time_point now = Clock::now();
    std::vector<Waiting> still;
    for (size_t i = 0; i < answers.size(); ++i) {
        Waiting &entry = answers[i];
        const bool ready = fds[i + 1].revents != 0 || now >= entry.deadline;
        if (now < entry.sendFrom || !ready)
            still.push_back(std::move(entry));
        else if (!SendAnswer(entry, now))
            Drop(entry);
        else if (entry.answer.isEmpty())
            Admit(std::move(entry), admitted, wake);
        else
            still.push_back(std::move(entry));
    }
    answers = std::move(still);
}

// Reads what a connection without an answer on its way has ready, and
// hands its request to a worker once it is whole and a worker may take it.
// What still waits goes to `still`.
void GatedHttpServer::Gate::TakeRequest(Waiting &entry, short revents, Clock::time_point now,
                                        std::vector<Waiting> &still)
{
    const bool readable = revents != 0 || (entry.link.tls && SSL_pending(entry.link.tls) > 0);
    const bool whole = entry.held || entry.waitsForMemory;
    const bool gone = whole && (revents & (POLLHUP | POLLERR)) != 0;
    if (gone || (readable && !Read(entry)))
        return CloseLink(entry.link);
    Verdict verdict = entry.idle ? Verdict::Wait : Judge(entry);
    if (verdict == Verdict::Serve && !entry.wholeAt)
        entry.wholeAt = now;
    if (verdict == Verdict::Serve)
        verdict = TakeWorkerAndMemory(entry);
    if (verdict == Verdict::Serve)
        Dispatch(std::move(entry));
    else if (verdict == Verdict::Held)
        still.push_back(std::move(entry));
    else if (verdict == Verdict::TooLarge)
        Refuse(entry, 431, "Request headers too large");
    else if (verdict == Verdict::LoginTooLarge)
        Refuse(entry, 413, "Login too large");
    else if (verdict == Verdict::BodyTooLarge)
        Refuse(entry, 413, "Request body too large");
    else if (verdict == Verdict::OverBudget)
        Refuse(entry, 413, "Request refused: it needs more memory than the server's whole budget");
    else if (verdict == Verdict::WaitsForMemory || now < entry.deadline)
        still.push_back(std::move(entry));
    else if (entry.idle || entry.handshaking)
        CloseLink(entry.link);
    else
        Refuse(entry, 408, "Request not received in time");
}

void GatedHttpServer::Gate::TakeAdmitted()
{
    std::vector<Waiting> taken;
    {
        const std::lock_guard lock(mutex);
        taken.swap(admitted);
    }
    for (Waiting &entry : taken) {
        if (entry.idle && std::count_if(waiting.cbegin(), waiting.cend(), [](const Waiting &w) {
                              return w.idle;
                          }) >= limits.maxIdleConnections)
            CloseOldest(true);
        if (qsizetype(waiting.size()) >= limits.maxWaitingConnections)
            CloseOldest(false);
        waiting.push_back(std::move(entry));
    }
}

// False when the peer has closed or failed.
bool GatedHttpServer::Gate::Read(Waiting &entry)
{
    if (entry.handshaking && !Handshake(entry))
        return false;
    if (entry.handshaking)
        return true;
    const qsizetype room = (entry.expected > 0 ? entry.expected
                                               : limits.maxHeaderBytes + limits.maxWaitingBodyBytes + 1)
                           - entry.bytes.size();
    if (room <= 0)
        return true;
    const qsizetype before = entry.bytes.size();
    entry.bytes.resize(before + room);
    const ssize_t got = Receive(entry, entry.bytes.data() + before, size_t(room));
    entry.bytes.resize(before + std::max<ssize_t>(got, 0));
    if (got > 0 && entry.idle) {
        entry.idle = false;
        entry.deadline = Clock::now() + limits.headerDeadline;
    }
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
}

// False when the handshake has failed.
bool GatedHttpServer::Gate::Handshake(Waiting &entry)
{
    ERR_clear_error();
    const int result = SSL_do_handshake(entry.link.tls);
    entry.handshaking = result != 1;
    entry.waitsFor = entry.handshaking ? TlsWaitsFor(entry.link.tls, result) : short(POLLIN);
    return entry.waitsFor != 0;
}

// What the connection has ready, without waiting: -1 with errno EAGAIN when
// nothing is, 0 when the peer has closed.
ssize_t GatedHttpServer::Gate::Receive(Waiting &entry, char *into, size_t size)
{
    if (!entry.link.tls)
        return ::recv(entry.link.fd, into, size, MSG_DONTWAIT);
    size_t got = 0;
    ERR_clear_error();
    const int result = SSL_read_ex(entry.link.tls, into, size, &got);
    entry.waitsFor = POLLIN;
    if (result > 0)
        return ssize_t(got);
    entry.waitsFor = TlsWaitsFor(entry.link.tls, result);
    errno = EAGAIN;
    return entry.waitsFor != 0 ? -1 : 0;
}

// A body is read whole before a worker takes its request, so a slow peer
// holds a socket, never a worker. Once the headers are in, a larger body
// gets a deadline after its size at the floor rate.
GatedHttpServer::Gate::Verdict GatedHttpServer::Gate::Judge(Waiting &entry) const
{
    if (entry.expected > 0)
        return entry.bytes.size() < entry.expected ? Verdict::Wait : Verdict::Serve;
    // httplib ends the headers at the first empty line ("\r\n" after a "\n").
    const qsizetype blank = entry.bytes.indexOf("\n\r\n");
    const qsizetype headerBytes = blank < 0 ? entry.bytes.size() : blank + 3;
    const QByteArray headers = entry.bytes.first(headerBytes);
    if (headerBytes > limits.maxHeaderBytes || headers.count('\n') > limits.maxHeaderLines)
        return Verdict::TooLarge;
    if (blank < 0)
        return Verdict::Wait;
    const qsizetype body = ContentLength(headers);
    if (body > limits.maxLoginBytes && headers.startsWith(QByteArray("POST ") + ServerProtocol::kLoginPath + ' '))
        return Verdict::LoginTooLarge;
    // Refused at once: waiting for a body that will not be read helps nobody.
    if (body > limits.maxBodyBytes)
        return Verdict::BodyTooLarge;
    if (body <= 0 || entry.bytes.size() >= headerBytes + body)
        return Verdict::Serve;
    entry.expected = headerBytes + body;
    if (body > limits.maxWaitingBodyBytes)
        entry.deadline = Clock::now() + limits.bodyDeadline
                         + std::chrono::milliseconds(body * 1000 / limits.bodyFloorBytesPerSecond);
    return Verdict::Wait;
}

// A whole request takes its estimate from the memory budget before a worker
// takes it; one that does not fit waits, reading nothing more, until answers
// have been sent. One larger than the whole budget could never run.
GatedHttpServer::Gate::Verdict GatedHttpServer::Gate::ReserveMemory(Waiting &entry)
{
    const qsizetype cost = MemoryBudget::RequestCost(entry.bytes.size());
    if (cost > memory.total())
        return Verdict::OverBudget;
    if (!memory.TakeForRequest(entry.owner, cost)) {
        if (!entry.waitsForMemory) {
            std::string peer;
            int port = 0;
            AddressOf(entry.link.fd, true, peer, port);
            log(QString::fromStdString(peer) + QStringLiteral(" waits for memory"));
        }
        entry.waitsForMemory = true;
        return Verdict::WaitsForMemory;
    }
    entry.waitsForMemory = false;
    entry.cost = cost;
    return Verdict::Serve;
}

// Past the small bodies, the gate reads no more while the bodies it holds
// take their bound: a waiting peer then runs into its deadline.
short GatedHttpServer::Gate::EventsFor(const Waiting &entry, qsizetype heldBytes) const
{
    if (entry.waitsForMemory)
        return 0;
    const bool large = entry.bytes.size() >= limits.maxHeaderBytes + limits.maxWaitingBodyBytes;
    return entry.held || (large && heldBytes >= limits.maxHeldBodyBytes) ? short(0) : entry.waitsFor;
}

void GatedHttpServer::Gate::Refuse(const Waiting &entry, int status, const char *reason)
{
    std::string peer;
    int port = 0;
    AddressOf(entry.link.fd, true, peer, port);
    log(QString::fromStdString(peer) + QStringLiteral(" refused %1: %2").arg(status).arg(QLatin1String(reason)));
    const QByteArray body = ServerProtocol::PackFields({reason});
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: "
                              + ServerProtocol::kContentType + "\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n" + body;
    if (entry.link.tls)
        SSL_write(entry.link.tls, answer.constData(), int(answer.size()));   // the socket does not block
    else
        ::send(entry.link.fd, answer.constData(), size_t(answer.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    CloseLink(entry.link);
}

// Under mutex. A request takes a worker unless its session holds its share
// of them. It is presumed long while its session has a long call running or
// its last call ran long (a manager reading the member list again), or while
// its owner has more long calls than its share (calls first seen long
// together): it then runs only while fewer than limits.longWorkers
// calls are long, and fewer than its owner's share. Any other request runs
// while fewer than `workers` short calls run; one that runs past the bound
// becomes long (CountLongCalls) and no longer takes a short call's place,
// nor does one that has held its worker past limits.shortCallHeld (a sale
// waiting for the write lock): the next takes a spare thread of the pool.
// A request that would, of an owner whose long calls and calls held past
// that bound are more than its share, is presumed long: one operator's
// endless queries not yet long would fill the pool otherwise.
bool GatedHttpServer::Gate::TakeWorker(Waiting &entry)
{
    if (!entry.session.isEmpty() && sessionWorkers.value(entry.session) >= limits.workersPerSession)
        return false;
    const bool takesSpare = shortCalls >= workers;
    const int ownerCounted = ownerLong.value(entry.owner) + (takesSpare ? ownerHeldPast.value(entry.owner) : 0);
    const bool presumedLong = sessionLong.value(entry.session) > 0 || lastRanLong.contains(entry.session)
                              || (!entry.owner.isEmpty() && ownerCounted > limits.longCallsPerOwner);
    if (shortCalls + longCalls >= PoolSize(workers, limits)
        || (presumedLong ? longCalls >= limits.longWorkers || ownerLong.value(entry.owner) >= limits.longCallsPerOwner
                         : shortCalls - shortCallsHeldPast >= workers))
        return false;
    const Call call{entry.session, entry.owner, presumedLong};
    if (presumedLong) {
        ++longCalls;
        Count(sessionLong, call.session, 1);
        Count(ownerLong, call.owner, 1);
    } else {
        ++shortCalls;
    }
    Count(sessionWorkers, entry.session, 1);
    entry.call = ++lastCall;
    calls.emplace(entry.call, call);
    return true;
}

// Calls past the bound count as long from now, in their session's and
// owner's counts, and short calls held past limits.shortCallHeld no longer
// count among the short ones; the places of short calls they held take the
// next ones. When to look again.
Clock::time_point GatedHttpServer::Gate::CountLongCalls(Clock::time_point now)
{
    constexpr std::chrono::milliseconds kLookAgain(100);
    Clock::time_point next = Clock::time_point::max();
    bool counted = false;
    const std::lock_guard lock(mutex);
    for (auto &[id, call] : calls) {
        if (call.isLong)
            continue;
        const Clock::time_point heldPastAt = call.takenAt + limits.shortCallHeld;
        if (!call.heldPastShort && now >= heldPastAt) {
            call.heldPastShort = true;
            ++shortCallsHeldPast;
            Count(ownerHeldPast, call.owner, 1);
            counted = true;
        }
        if (CpuUsed(call) < limits.longCallAfter) {
            next = std::min({next, now + kLookAgain, call.heldPastShort ? next : heldPastAt});
            continue;
        }
        call.isLong = true;
        --shortCalls;
        LeaveHeldPast(call);
        ++longCalls;
        Count(sessionLong, call.session, 1);
        Count(ownerLong, call.owner, 1);
        counted = true;
    }
    if (counted)
        Wake(wake);
    return next;
}

// Under mutex: the call no longer counts among those held past the bound.
void GatedHttpServer::Gate::LeaveHeldPast(Call &call)
{
    if (!std::exchange(call.heldPastShort, false))
        return;
    --shortCallsHeldPast;
    Count(ownerHeldPast, call.owner, -1);
}

// What the worker has run the call for so far; nothing before it began.
std::chrono::nanoseconds GatedHttpServer::Gate::CpuUsed(const Call &call)
{
    return call.cpuAtStart.count() < 0 ? std::chrono::nanoseconds() : CpuNow(call.cpuClock) - call.cpuAtStart;
}

// The processor time of the calling worker counts for the call from now.
void GatedHttpServer::Gate::BeginCall(quint64 id)
{
    clockid_t clock = {};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
        return;
    const std::lock_guard lock(mutex);
    if (const auto found = calls.find(id); found != calls.end()) {
        found->second.cpuClock = clock;
        found->second.cpuAtStart = CpuNow(clock);
    }
}

// Under mutex: whether the session's next call is presumed long. Sessions
// gone without a short call after a long one are forgotten in bulk.
void GatedHttpServer::Gate::RememberHowLong(const Call &call)
{
    constexpr qsizetype kMostRemembered = 4096;
    if (call.session.isEmpty())
        return;
    if (CpuUsed(call) < limits.longCallAfter) {
        lastRanLong.remove(call.session);
        return;
    }
    if (lastRanLong.size() >= kMostRemembered)
        lastRanLong.clear();
    lastRanLong.insert(call.session);
}

// Under mutex: the worker is free.
void GatedHttpServer::Gate::ReturnWorker(quint64 id)
{
    const auto found = calls.find(id);
    if (found == calls.end())
        return;
    Call &call = found->second;
    if (call.isLong) {
        --longCalls;
        Count(sessionLong, call.session, -1);
        Count(ownerLong, call.owner, -1);
    } else {
        --shortCalls;
        LeaveHeldPast(call);
    }
    calls.erase(found);
}

// The session's share stays taken until the answer is sent.
void GatedHttpServer::Gate::EndCall(quint64 id)
{
    {
        const std::lock_guard lock(mutex);
        if (const auto found = calls.find(id); found != calls.end())
            RememberHowLong(found->second);
        ReturnWorker(id);
    }
    callEnded.notify_all();
    Wake(wake);
}

void GatedHttpServer::Gate::Dispatch(Waiting entry)
{
    entry.queued = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now()
                                                                         - entry.wholeAt.value_or(Clock::now()));
    pool.enqueue([this, entry = std::move(entry)] { Serve(entry); });
}

// A whole request goes to a worker when one is free for it and the budget
// holds its memory; a worker taken for a request that then waits for memory
// is given back at once.
GatedHttpServer::Gate::Verdict GatedHttpServer::Gate::TakeWorkerAndMemory(Waiting &entry)
{
    entry.session = SessionOf(entry.bytes.first(entry.bytes.indexOf("\n\r\n") + 1));
    entry.owner = entry.session.isEmpty() || !ownerOf ? QByteArray() : ownerOf(entry.session);
    {
        const std::lock_guard lock(mutex);
        entry.held = !TakeWorker(entry);
    }
    if (entry.held)
        return Verdict::Held;
    const Verdict memoryVerdict = ReserveMemory(entry);
    if (memoryVerdict != Verdict::Serve) {
        const std::lock_guard lock(mutex);
        ReturnWorker(std::exchange(entry.call, 0));
        Count(sessionWorkers, entry.session, -1);
    }
    return memoryVerdict;
}

void GatedHttpServer::Gate::ReturnSessionShare(const QByteArray &session)
{
    if (session.isEmpty())
        return;
    const std::lock_guard lock(mutex);
    Count(sessionWorkers, session, -1);
}

// The worker makes the answer and hands it to the gate with the charges it
// holds: what the handler charged and the answer's own bytes.
void GatedHttpServer::Gate::Serve(Waiting entry)
{
    BlockBrokenPipeSignal();
    const CheckPace::AnswerHolding holding;
    GateStream stream(entry.link, std::move(entry.bytes), Clock::now() + limits.bodyDeadline);
    const bool last = entry.served + 1 >= limits.requestsPerConnection;
    bool closedByPeer = false;
    lastAnswerStatus = 0;
    BeginCall(entry.call);
    servingBudget = &memory;
    servingOwner = entry.owner;
    queuedFor = entry.queued;
    answerHeld = 0;
    const bool answered = server.process_request(stream, last, closedByPeer, nullptr);
    servingBudget = nullptr;
    // Memory given back may let a waiting request go: the poller looks again (EndCall).
    memory.GiveRequest(entry.owner, entry.cost);
    EndCall(entry.call);
    Waiting sending{entry.link, stream.Unread(), Clock::now() + limits.writeTimeout, false, entry.served + 1};
    sending.session = entry.session;
    sending.owner = entry.owner;
    sending.answer = stream.TakeWritten();
    sending.answerCost = std::exchange(answerHeld, 0) + sending.answer.size();
    memory.TakeForAnswer(entry.owner, sending.answer.size());
    // A failed password check's answer waits in the gate until its time.
    const auto until = CheckPace::AnswerHolding::Until();
    sending.sendFrom = until ? *until : Clock::now();
    sending.deadline = std::max(sending.deadline, sending.sendFrom + limits.writeTimeout);
    sending.waitsFor = POLLOUT;
    // After a refusal the rest of a request may still be on its way.
    sending.closeAfterAnswer = !answered || last || closedByPeer || lastAnswerStatus >= 400;
    if (sending.answer.isEmpty()) {
        AnswerDone(sending);
        return CloseLink(sending.link);
    }
    // The polling thread only reads requests and hands them to workers:
    // when it sent the answers too, sending fast readers' answers took it
    // 20 to 80 ms a pass beside eight reads of the member list, in which no
    // whole request reached a worker.
    Admit(std::move(sending), answersAdmitted, wakeSender);
}

// Sends what the peer takes now, at most a pass's share. False when the
// connection is to be dropped: it failed, or the peer took nothing for the
// write timeout, or the answer is sent and the connection is to be closed.
bool GatedHttpServer::Gate::SendAnswer(Waiting &entry, Clock::time_point now)
{
    const qsizetype passEnd = std::min(entry.answer.size(), entry.answerSent + kSentPerPass);
    while (entry.answerSent < passEnd) {
        const char *from = entry.answer.constData() + entry.answerSent;
        const size_t left = size_t(passEnd - entry.answerSent);
        ssize_t sent = -1;
        if (entry.link.tls) {
            size_t done = 0;
            ERR_clear_error();
            const int result = SSL_write_ex(entry.link.tls, from, left, &done);
            entry.waitsFor = result > 0 ? short(POLLOUT) : TlsWaitsFor(entry.link.tls, result);
            if (result > 0)
                sent = ssize_t(done);
            else if (entry.waitsFor == 0)
                return false;
        } else {
            sent = ::send(entry.link.fd, from, left, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
        }
        if (sent <= 0)
            return now < entry.deadline;
        entry.answerSent += sent;
        entry.deadline = now + limits.writeTimeout;
    }
    if (entry.answerSent < entry.answer.size())
        return true;
    AnswerDone(entry);
    if (entry.closeAfterAnswer)
        return false;
    entry.idle = entry.bytes.isEmpty();
    entry.waitsFor = POLLIN;
    entry.wholeAt.reset();
    entry.deadline = now + (entry.idle ? limits.keepAliveIdle : limits.headerDeadline);
    return true;
}

// The answer no longer holds memory nor its session's share. Memory of a
// large one goes back to the system (HeapRelease): eight large reads left
// their heaps resident otherwise.
void GatedHttpServer::Gate::AnswerDone(Waiting &entry)
{
    QByteArray answer = std::exchange(entry.answer, QByteArray());
    entry.answerSent = 0;
    if (entry.answerCost >= kLargeAnswerBytes)
        heapRelease.Release(std::move(answer));
    memory.GiveAnswer(entry.owner, std::exchange(entry.answerCost, 0));
    ReturnSessionShare(std::exchange(entry.session, QByteArray()));
    Wake(wake);
}

void GatedHttpServer::Gate::Drop(Waiting &entry)
{
    if (!entry.answer.isEmpty())
        AnswerDone(entry);
    CloseLink(entry.link);
}

void GatedHttpServer::Gate::CloseOldest(bool idleOnly)
{
    auto oldest = waiting.end();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if ((!idleOnly || it->idle) && (oldest == waiting.end() || it->deadline < oldest->deadline))
            oldest = it;
    }
    if (oldest == waiting.end())
        return;
    CloseLink(oldest->link);
    waiting.erase(oldest);
}

int GatedHttpServer::Gate::MillisecondsToNextDeadline(Clock::time_point nextLong) const
{
    const Clock::time_point now = Clock::now();
    Clock::time_point next = std::min(nextLong, now + std::chrono::seconds(1));
    for (const Waiting &entry : waiting) {
        if (!entry.held && !entry.waitsForMemory)
            next = std::min(next, entry.deadline);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return int(std::max<long long>(left + 1, 0));
}

// The statements were told to stop: their answers go (as far as the socket
// takes them) and the workers end.
void GatedHttpServer::Gate::WaitForCalls()
{
    std::unique_lock lock(mutex);
    while (!callEnded.wait_for(lock, kRunningNotice, [this] { return calls.empty(); }))
        log(QStringLiteral("stopping: waiting for running requests"));
}

void GatedHttpServer::Gate::Stop()
{
    {
        const std::lock_guard lock(mutex);
        if (stopping)
            return;
        stopping = true;
    }
    Wake(wake);
    Wake(wakeSender);
    poller.join();
    sender.join();
    for (std::vector<Waiting> *left : {&admitted, &answersAdmitted}) {
        for (Waiting &entry : *left)
            SendWhatFitsAndClose(entry);
        left->clear();
    }
    WaitForCalls();
    pool.shutdown();
    ::close(wake);
    ::close(wakeSender);
}

GatedHttpServer::GatedHttpServer(const ConnectionLimits &limits, int workers, LogLine log, const QString &certFile,
                                 const QString &keyFile)
    : tlsAsked_(!certFile.isEmpty() || !keyFile.isEmpty()),
      gate_(std::make_unique<Gate>(*this, limits, workers, std::move(log),
                                   tlsAsked_ ? TlsContext(certFile, keyFile) : nullptr))
{
    new_task_queue = [] { return new HandOver; };
    set_logger([](const httplib::Request &, const httplib::Response &response) { lastAnswerStatus = response.status; });
}

GatedHttpServer::~GatedHttpServer()
{
    Close();
}

void GatedHttpServer::HoldForAnswer(qsizetype bytes)
{
    if (!servingBudget)
        return;
    servingBudget->TakeForAnswer(servingOwner, bytes);
    answerHeld += bytes;
}

std::chrono::milliseconds GatedHttpServer::QueuedFor()
{
    return queuedFor;
}

void GatedHttpServer::SetOwnerOf(std::function<QByteArray(const QByteArray &)> ownerOf)
{
    gate_->ownerOf = std::move(ownerOf);
}

bool GatedHttpServer::is_valid() const
{
    return !tlsAsked_ || gate_->tls;
}

void GatedHttpServer::Close()
{
    gate_->Stop();
}

bool GatedHttpServer::process_and_close_socket(socket_t sock)
{
    gate_->Accept(sock);
    return true;
}
