#pragma once
#include <QString>

#include <chrono>
#include <optional>

// Failed password checks slow the next ones, kept per subject (an operator
// or a member of one database; an unknown name is the subject of that name)
// and per peer: the address a login came from, or the session a procedure's
// check runs in (the standalone program is one session). A failed check's
// answer waits: in the application server the gate holds it while the
// worker goes on (AnswerHolding); elsewhere the caller sleeps, unless it may
// not wait (inside a write transaction).
//
//   const CheckPace::PeerScope peer(address, CheckPace::PeerKind::Address);   // the server, per request
//   CheckPace::Turn turn(subject);
//   if (!turn.Granted())
//       return refused;                  // unchecked: answered with kRefusedText, never as a mismatch
//   turn.End(matched);
//
// Each failure adds kPausePerFailure per failure counted (at most
// kMostCountedFailures) to the pause before the next failed answer: of the
// subject by that peer, one after the other; of the subject by every peer,
// never more than kSubjectCap from now; of the peer, whatever subject, never
// more than kPeerCap from now. So a peer's failures slow only its further
// failed checks, and delay another peer's failed check of the same subject
// by at most kSubjectCap; a match is answered at once.
//
// A check is refused unchecked only on its own peer's account: a session
// with kMostWaitingTurns failed answers still waiting, whatever subject they
// named; an address with that many failed answers of the same subject still
// waiting. Another subject's check from that address (another operator
// behind the same router, another account's login on a cloud server) and
// every other session are checked as usual, and checks running side by side
// (tills logging in together) are never refused.
// A match clears the subject's failures, the peer's of that subject and the
// peer's count of failures.
namespace CheckPace {

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds kPausePerFailure(250);
inline constexpr int kMostCountedFailures = 8;
inline constexpr int kMostWaitingTurns = 4;
inline constexpr std::chrono::milliseconds kSubjectCap(500);
inline constexpr std::chrono::milliseconds kPeerCap = kMostCountedFailures * kPausePerFailure;

// What a check refused unchecked answers, in place of a mismatch.
inline const QString kRefusedText = QStringLiteral("尝试次数过多，请稍后再试！");

enum class PeerKind { Address, Session };

// The peer the calling thread's checks count for while the scope lasts.
class PeerScope {
public:
    PeerScope(const QString &peer, PeerKind kind);
    ~PeerScope();
    PeerScope(const PeerScope &) = delete;
    PeerScope &operator=(const PeerScope &) = delete;

private:
    QString outer_;
    PeerKind outerKind_;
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
    PeerKind kind_;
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
