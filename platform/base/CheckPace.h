#pragma once
#include <QString>

#include <chrono>
#include <optional>

// Failed password checks slow the next ones, kept per subject (an operator
// or a member of one database) and per peer (the address a login, or the
// login of a session, came from). A failed check's answer waits: in the
// application server the gate holds it while the worker goes on
// (AnswerHolding); elsewhere the caller sleeps, unless it may not wait
// (inside a write transaction).
//
//   const CheckPace::PeerScope peer(address);   // the server, per request
//   CheckPace::Turn turn(subject);
//   if (!turn.Granted())
//       return refused;                           // unchecked: the peer has too many checks waiting
//   turn.End(matched);
//
// Per subject and peer, each failure adds kPausePerFailure to the pause
// before the next failed answer (up to kMostCountedFailures pauses), one
// after the other. Per subject, the failures of every peer add the same
// pauses, but never more than kSubjectCap from now: one peer's failures
// delay another peer's failed check of the same operator by at most that,
// and refuse none of his. A peer with kMostWaitingTurns failed answers
// still waiting (of any subject) is refused unchecked, and so is one that
// failed since its last match once its checks running and answers waiting
// reach that many; right checks side by side of an address that has not
// failed (tills logging in together) are never refused.
// A match is answered at once and clears the subject's failures, the
// peer's of that subject and the peer's count of failures. The subject of
// an unknown name is that name: slowed exactly as a known one.
namespace CheckPace {

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds kPausePerFailure(250);
inline constexpr int kMostCountedFailures = 8;
inline constexpr int kMostWaitingTurns = 4;
inline constexpr std::chrono::milliseconds kSubjectCap(500);

// The peer the calling thread's checks count for while the scope lasts.
class PeerScope {
public:
    explicit PeerScope(const QString &peer);
    ~PeerScope();
    PeerScope(const PeerScope &) = delete;
    PeerScope &operator=(const PeerScope &) = delete;

private:
    QString outer_;
};

// One check of the subject by the calling thread's peer.
class Turn {
public:
    enum class Wait { Allowed, Never };
    explicit Turn(QString subject, Wait wait = Wait::Allowed);
    // A turn never ended gives its place back.
    ~Turn();
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    bool Granted() const { return granted_; }
    // A failure's answer waits for the pause.
    void End(bool matched);

private:
    QString subject_;
    QString peer_;
    Wait wait_;
    bool granted_ = false;
};

// For the server's worker: while it lasts, a failed check of the thread
// holds its request's answer until Until() instead of sleeping.
class AnswerHolding {
public:
    AnswerHolding();
    ~AnswerHolding();
    AnswerHolding(const AnswerHolding &) = delete;
    AnswerHolding &operator=(const AnswerHolding &) = delete;
    // When the answer of the thread's request may go; none: at once.
    static std::optional<Clock::time_point> Until();
};

}   // namespace CheckPace
