#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Little-endian field streams of the template and page-file formats. Both
// offer the same Field overloads, so one routine per record describes the
// bytes for reading and for writing alike.

// Texts are at most this many bytes in the ANSI code page (GBK).
constexpr int kMaxTextBytes = 5000;

class TemplateWriter {
public:
    static constexpr bool Reading = false;

    void Field(const int32_t &value);
    void Field(const uint32_t &value);
    void Field(const char16_t &value);
    void Field(const uint8_t &value);
    void Field(const bool &value);
    void Field(const QString &text);
    void Field(const WinRect &rect);
    void Field(const LogFontRecord &font);
    void Field(const CellRef &ref);
    // A picture cell's bitmap file image; a missing or unreadable picture is
    // stored as a blank one so the file always reads back.
    void Picture(const QByteArray &image);

    bool Failed() const { return !error_.isEmpty(); }
    const QString &Error() const { return error_; }
    QByteArray &Bytes() { return bytes_; }

private:
    void Raw(const void *data, qsizetype size) { bytes_.append(static_cast<const char *>(data), size); }
    QByteArray bytes_;
    QString error_;
};

// Reads fields from bytes in memory. Every count and length is checked
// against the bytes that remain; the first failure sticks, and later reads
// give zeros, so a caller checks Ok() once at the end of a record.
class TemplateReader {
public:
    static constexpr bool Reading = true;

    explicit TemplateReader(const QByteArray &bytes) : bytes_(bytes) {}

    void Field(int32_t &value);
    void Field(uint32_t &value);
    void Field(char16_t &value);
    void Field(uint8_t &value);
    void Field(bool &value);
    void Field(QString &text);
    void Field(WinRect &rect);
    void Field(LogFontRecord &font);
    void Field(CellRef &ref);
    void Picture(QByteArray &image);
    // A count of records of at least minBytesEach bytes each; a negative
    // count or one the remaining bytes cannot hold fails the read.
    int Count(qint64 minBytesEach);

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    qint64 Remaining() const { return bytes_.size() - pos_; }

private:
    const char *Take(qint64 size);
    const QByteArray &bytes_;
    qint64 pos_ = 0;
    bool ok_ = true;
};
