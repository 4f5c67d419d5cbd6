#pragma once
#include <QString>

#include <cstdio>
#include <mutex>

// One line per request in a file or on standard error, from any thread. The
// caller leaves out SQL literals, passwords and tokens.
class RequestLog {
public:
    // Empty file name: standard error. False when the file cannot be opened.
    bool Open(const QString &fileName);
    ~RequestLog();
    void Write(const QString &line);

private:
    std::mutex mutex_;
    std::FILE *file_ = stderr;
};

// What the log says a call that ran did, by its result text: "ran",
// "refused (<the refusal's code>)", "stopped at the time limit" or "failed"
// (the engine's texts may hold the statement's literals: never logged).
QString CallOutcome(const QString &resultText);
