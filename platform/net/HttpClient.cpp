/*
 * Performs blocking HTTP and HTTPS requests with libcurl. Each Get or Post builds a fresh easy
 * handle in Perform, applies the client's options and headers, and collects the body through
 * WriteBody into the response. The body sink stops the transfer once the size limit would be
 * passed, and that overflow is reported ahead of curl's own error code. A completed transfer then
 * has its status and content type read, and any status outside 200-299 becomes an error that keeps
 * the body.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlHandles.h"

#include <algorithm>
#include <utility>

namespace {

// Shared by Perform and the write callback: the handle lets the first chunk look up the announced
// length, and overflowed tells Perform that a write error came from the size limit.
struct BodySink {
    CURL *handle;
    QByteArray *body;
    qsizetype limit;
    bool overflowed = false;
};

// The most room taken at once on the answer's word; a larger body grows as it comes.
constexpr qsizetype kMostAnnouncedRoom = qsizetype(64) * 1024 * 1024;

// Room for the whole body as the answer announces it, so a large body is not
// copied each time it outgrows its buffer.
void ReserveAnnouncedBody(BodySink &sink)
{
    curl_off_t announced = -1;
    // Reserves the smallest of the announced length, the limit and 64 MiB: an announced 200 MB
    // with the default limit reserves 64 MiB, and an announced 5000 bytes reserves 5000. Nothing
    // is reserved when the length is unknown.
    if (curl_easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0)
        sink.body->reserve(
            static_cast<qsizetype>(std::min<curl_off_t>(announced, std::min(sink.limit, kMostAnnouncedRoom))));
}

size_t WriteBody(char *data, size_t size, size_t count, void *context)
{
    auto *sink = static_cast<BodySink *>(context);
    const size_t bytes = size * count;
    // The check comes before any append, so the body never passes the limit: with a limit of 100,
    // a body of 90 bytes and a chunk of 20, the chunk is refused.
    if (sink->body->size() + static_cast<qsizetype>(bytes) > sink->limit) {
        sink->overflowed = true;
        return 0;   // makes curl stop with a write error
    }
    // Only the first chunk reserves room, once the answer's headers have arrived.
    if (sink->body->isEmpty())
        ReserveAnnouncedBody(*sink);
    sink->body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

CurlList MakeHeaderList(const HttpHeaders &headers)
{
    // An empty "Expect:" keeps curl from waiting for "100 Continue", which
    // many small servers never send.
    CurlList list(curl_slist_append(nullptr, "Expect:"));
    for (const auto &[name, value] : headers) {
        // A line break inside a header would start a header of its own.
        QByteArray line = name + ": " + value;
        // For example, a value holding a CR LF pair is sent with two spaces in their place.
        line.replace('\r', ' ').replace('\n', ' ');
        // Appending to a non-empty list returns the same head.
        curl_slist_append(list.get(), line.constData());
    }
    return list;
}

// Any code not listed here, including a write error that the size limit did not cause, maps to
// Other.
HttpError ErrorKind(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return HttpError::Connection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpError::Certificate;
    default:
        return HttpError::Other;
    }
}

void ApplyOptions(CURL *handle, const HttpOptions &options, const QByteArray &caFile)
{
    // Redirects are held to the same two schemes as the first request.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which matters when requests run off the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // Verifies both the certificate chain and that the certificate names the host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    if (!options.userAgent.isEmpty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, options.userAgent.constData());
}

void ReadAnswer(CURL *handle, HttpResponse &response)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    const char *contentType = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    // The body stays in the response for this error.
    if (status < 200 || status > 299) {
        response.error = HttpError::Status;
        response.errorText = QStringLiteral("the server answered HTTP %1").arg(status);
    }
}

HttpResponse Failure(HttpError error, const QString &text)
{
    HttpResponse response;
    response.error = error;
    response.errorText = text;
    return response;
}

}

QByteArray HttpResponse::Charset() const
{
    // For example, text/html; Charset="UTF-8" yields utf-8: the parameter name matches in any
    // case, and quotes are removed.
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            return item.mid(8).trimmed().replace('"', "").toLower();
    }
    return {};
}

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options))
{
    // curl's global set-up runs before any handle is created.
    EnsureCurlInitialised();
}

HttpResponse HttpClient::Get(const QString &url, const HttpHeaders &headers) const
{
    return Perform(url, nullptr, headers);
}

HttpResponse HttpClient::Post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                              const HttpHeaders &headers) const
{
    HttpHeaders all = headers;
    // The content type comes first, and the caller's headers follow it in the same list.
    all.prepend({"Content-Type", contentType});
    return Perform(url, &body, all);
}

HttpResponse HttpClient::Perform(const QString &url, const QByteArray *postBody, const HttpHeaders &headers) const
{
    CurlEasy curl(curl_easy_init());
    if (!curl)
        return Failure(HttpError::Other, QStringLiteral("the HTTP library could not start a request"));
    CURL *handle = curl.get();
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caFile = options_.caFile.toLocal8Bit();
    // curl uses the header list as it is given, so it lives in this local until the transfer has
    // ended.
    const CurlList headerList = MakeHeaderList(headers);
    HttpResponse response;
    BodySink sink{handle, &response.body, options_.maxBodyBytes};
    // curl writes a readable message here on failure; it starts empty, so an unused buffer can be
    // told apart.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ApplyOptions(handle, options_, caFile);
    curl_easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    if (postBody) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(handle);
    // Checked before the curl code, because the refused write makes curl report a plain write
    // error.
    if (sink.overflowed)
        return Failure(HttpError::TooLarge,
                       QStringLiteral("the answer is larger than %1 bytes").arg(options_.maxBodyBytes));
    if (code != CURLE_OK)
        return Failure(ErrorKind(code), QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)));
    ReadAnswer(handle, response);
    return response;
}
