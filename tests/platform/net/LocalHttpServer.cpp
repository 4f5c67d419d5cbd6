/*
 * Implements LocalHttpServer by pairing an httplib server, plain or TLS, with an HttpServerThread
 * that runs its accept loop. It also generates the self-signed certificates the TLS tests need.
 * start() binds a free loopback port and then waits for the listener to serve. The destructor
 * stops the listener within a fixed limit and aborts the process if a handler is still running.
 * MakeSelfSignedCertificate builds a CA-flagged certificate from a fresh key and writes both as
 * PEM files, for the server and for a client's trust setting.
 */
#include "LocalHttpServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Upper bounds for the listener to begin serving and to stop; exceeding either ends in a thrown
// error or an abort, not an endless wait.
constexpr std::chrono::seconds kStartLimit(10);
constexpr std::chrono::seconds kStopLimit(30);

}

// listener_ is declared after server_ in the class, so it is constructed from an already allocated
// server.
LocalHttpServer::LocalHttpServer()
    : server_(std::make_unique<httplib::Server>()), scheme_(QStringLiteral("http")), listener_(*server_)
{
}

LocalHttpServer::LocalHttpServer(const QString &certificateFile, const QString &keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.toLocal8Bit().constData(),
                                                   keyFile.toLocal8Bit().constData())),
      scheme_(QStringLiteral("https")), listener_(*server_)
{
    // A certificate or key that could not be loaded shows up here as an invalid server.
    if (!server_->is_valid())
        throw std::runtime_error("TLS server could not load its certificate");
}

LocalHttpServer::~LocalHttpServer()
{
    // A stop within the limit is the normal end; anything else means a request handler is still
    // running.
    if (listener_.Stop(kStopLimit))
        return;
    // Waiting on would hang the whole test run instead of failing this test.
    std::fprintf(stderr, "LocalHttpServer: a request handler still runs %llds after the stop\n",
                 static_cast<long long>(kStopLimit.count()));
    std::abort();
}

void LocalHttpServer::start()
{
    // bind_to_any_port returns the chosen port, or a non-positive value when nothing could be
    // bound.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    if (!listener_.Start(kStartLimit))
        throw std::runtime_error("the test HTTP server did not start serving within "
                                 + std::to_string(kStartLimit.count()) + " s");
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port_).arg(path);
}

namespace {

// Lets unique_ptr release each OpenSSL object with its own free function.
template <typename T, void (*Free)(T *)> struct OpenSslDeleter {
    void operator()(T *object) const { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

void AddExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject, as it signs itself; no config database is used.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("bad certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Opens the file for writing and hands the BIO to writer, which returns true on success; the BIO
// is closed on both return and throw.
void WritePem(const QString &file, auto writer)
{
    BioPtr bio(BIO_new_file(file.toLocal8Bit().constData(), "w"));
    if (!bio || !writer(bio.get()))
        throw std::runtime_error("could not write a PEM file");
}

}

SelfSignedCertificate MakeSelfSignedCertificate(const QString &folder, const QString &subjectAltName)
{
    KeyPtr key(EVP_EC_gen("P-256"));
    CertificatePtr certificate(X509_new());
    X509 *cert = certificate.get();
    // Version field 2 marks an X.509 v3 certificate, which the extensions added below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from 60 s before now until 3600 s after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("tessvik test"), -1,
                               -1, 0);
    // An issuer equal to the subject makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    // CA:TRUE lets the certificate itself serve as the trust anchor a client loads through caFile.
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_subject_alt_name, subjectAltName.toLatin1().constData());
    if (X509_sign(cert, key.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("could not sign the certificate");

    // Fixed file names: a second call with the same folder overwrites the first pair.
    SelfSignedCertificate files{folder + "/cert.pem", folder + "/key.pem"};
    WritePem(files.certificateFile, [&](BIO *bio) { return PEM_write_bio_X509(bio, cert) == 1; });
    // The key is written without a cipher or passphrase, so the server loads it without a prompt.
    WritePem(files.keyFile, [&](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return files;
}
