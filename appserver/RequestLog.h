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
