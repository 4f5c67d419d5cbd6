#pragma once
#include "platform/net/HttpServerThread.h"

#include <QString>

#include <httplib.h>

#include <memory>

// A real HTTP or HTTPS server on 127.0.0.1 at a free port, for tests: add
// routes through server(), then start(); it serves once start() returns and
// stops when the object goes. Neither waits for ever: a server that does not
// start throws, and one whose handlers do not end aborts the test program.
class LocalHttpServer {
public:
    LocalHttpServer();
    LocalHttpServer(const QString &certificateFile, const QString &keyFile);
    ~LocalHttpServer();

    httplib::Server &server() { return *server_; }
    void start();
    // "http://127.0.0.1:<port>" + path (https for a TLS server).
    QString url(const QString &path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    QString scheme_;
    int port_ = 0;
    HttpServerThread listener_;
};

// A self-signed certificate with its key, written as PEM files into a folder.
struct SelfSignedCertificate {
    QString certificateFile;
    QString keyFile;
};
// subjectAltName is OpenSSL's text form, for example "IP:127.0.0.1".
SelfSignedCertificate MakeSelfSignedCertificate(const QString &folder, const QString &subjectAltName);
