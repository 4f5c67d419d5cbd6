#include "platform/base/AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// Converts with iconv; a byte sequence the source encoding does not allow, or
// a character the target cannot hold, is replaced and conversion goes on.
// One converter per direction and thread: opening one costs more than a
// typical conversion.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("code page conversion not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    iconv_t Reset()
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

QByteArray Convert(Converter &converter, const QByteArray &input, int sourceUnit, const QByteArray &replacement)
{
    iconv_t cd = converter.Reset();
    QByteArray out;
    out.reserve(input.size() * 2 + 8);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip one unit of the source and mark it.
        const size_t skip = std::min<size_t>(static_cast<size_t>(sourceUnit), inLeft);
        in += skip;
        inLeft -= skip;
        out.append(replacement);
    }
    return out;
}

}

QByteArray ToAnsi(const QString &text)
{
    // ASCII is the same in GBK; most report texts are numbers and codes.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    // UTF-16 input lets a failed character be skipped as one unit (surrogate
    // pairs are outside GBK anyway and become two marks).
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    thread_local Converter toGbk("GBK", "UTF-16LE");
    return Convert(toGbk, utf16, 2, "?");
}

QString FromAnsi(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Decoded straight into the text: a GBK character of one or two bytes,
    // like a byte marked as not GBK, is one UTF-16 unit, so the text needs at
    // most as many units as there are bytes.
    thread_local Converter fromGbk("UTF-16LE", "GBK");
    iconv_t cd = fromGbk.Reset();
    QString text(bytes.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    char *out = reinterpret_cast<char *>(units);
    size_t outLeft = static_cast<size_t>(bytes.size()) * 2;
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        // EILSEQ or EINVAL: skip one byte and mark it.
        ++in;
        --inLeft;
        *reinterpret_cast<char16_t *>(out) = u'?';
        out += 2;
        outLeft -= 2;
    }
    text.truncate((out - reinterpret_cast<char *>(units)) / 2);
    return text;
}
