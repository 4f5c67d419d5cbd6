#pragma once
// The line in which a process's connections to one database file wait for
// its write lock. SQLite's own busy wait sleeps in growing steps (up to
// 100 ms) whoever lets go, so a write that lost the race once may lose it
// again and again; here the waiters go first come, first served, and the
// first is woken as soon as the holder in the process commits or rolls back.
// A holder the line does not know (another program on the file, a raw
// handle) is looked for again in short steps. A newcomer does not pass a
// non-empty line, nor a holder of the process, on its first try.
//
// Internal to the engine: SqlConnection takes a Turn around each step that
// takes the write lock (BEGIN IMMEDIATE) and tells the line when its write
// transaction ends. A waiter holds no lock of SQLite (SQLite gives up its
// read snapshot before it calls the busy handler); a connection that holds
// the lock never waits in the line.
#include <QString>

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

class WriteLine {
public:
    using Clock = std::chrono::steady_clock;

    // The line of the file (by its canonical path), shared while any
    // connection to it lives.
    static std::shared_ptr<WriteLine> Of(const QString &file);

    // One connection's wait for the lock, for one step that takes it: in the
    // line from its first wait, out of it when destroyed (the step ended,
    // whether it took the lock or failed).
    class Turn {
    public:
        Turn(WriteLine &line, const void *connection, Clock::time_point deadline);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        // Before the first try: waits its turn when others wait or a
        // connection of the process holds the lock (at most until the deadline).
        void awaitFirstTry();
        // A try failed (SQLite's busy handler): whether to try again, after
        // waiting to be first with the lock let go; false past the deadline.
        bool awaitRetry();
        // The step took the lock: the connection holds it until released().
        void took();

    private:
        friend class WriteLine;
        bool first() const;
        void join();
        void leave();

        WriteLine &line_;
        std::condition_variable changed_;   // woken when it is first and the lock may be free
        const void *connection_;
        Clock::time_point deadline_;
        std::list<Turn *>::iterator place_;
        bool inLine_ = false;
        unsigned long long seenReleases_ = 0;
        int looks_ = 0;   // looks again at a holder the line does not know
    };

    // The connection's write transaction ended (committed, rolled back, or
    // undone by SQLite itself): the first in the line tries.
    void released(const void *connection);
    // How many connections wait in the line.
    int waiting();

private:
    // Only the first waits for the lock; the others wait to be first.
    void wakeFirst();

    std::mutex mutex_;
    std::list<Turn *> line_;
    const void *holder_ = nullptr;   // the connection of the process holding the lock, when known
    unsigned long long releases_ = 0;
};

// The busy wait of a lock not taken in a Turn (a read meeting a lock, a
// raw handle): whether to try again, after a short pause; false once
// `deadline` has passed.
bool PauseBeforeLookingAgain(int attempt, WriteLine::Clock::time_point deadline);
