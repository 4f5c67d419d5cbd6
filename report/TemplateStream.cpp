/*
 * Implements the out-of-line field codecs. The writer appends little-endian bytes to a std::string
 * and notes the first over-long text without stopping; the reader takes bytes through Take, which
 * refuses any length past the end and makes the failure stick. Texts are a 32-bit length plus ANSI
 * bytes, fonts a fixed block, cell references two 32-bit integers, and pictures a bitmap whose
 * length BitmapImageSize derives from the bytes. Count and CellCounts bound record counts by the
 * bytes left before callers allocate.
 */
#include "report/TemplateStream.h"

#include "platform/base/AnsiCodec.h"
#include "report/BitmapImage.h"

#include <QtEndian>

namespace {

// Five 4-byte integers, eight single bytes and 32 two-byte face-name units: 20 + 8 + 64 = 92.
constexpr qsizetype kLogFontBytes = 5 * 4 + 8 + 32 * 2;

template <typename T> void AppendLittleEndian(std::string &bytes, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof(T));
}

}

QByteArray &TemplateWriter::Bytes()
{
    // Copies out_ on every call; the reference stays valid until the next call or the writer's
    // end.
    bytes_ = QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
    return bytes_;
}

void TemplateWriter::Field(const int32_t &value)
{
    AppendLittleEndian(out_, value);
}
void TemplateWriter::Field(const uint32_t &value)
{
    AppendLittleEndian(out_, value);
}
void TemplateWriter::Field(const char16_t &value)
{
    AppendLittleEndian(out_, static_cast<quint16>(value));
}
void TemplateWriter::Field(const uint8_t &value)
{
    out_.push_back(static_cast<char>(value));
}
void TemplateWriter::Field(const bool &value)
{
    out_.push_back(value ? '\1' : '\0');
}

void TemplateWriter::Field(const QString &text)
{
    const QByteArray ansi = ToAnsi(text);
    // Only the first over-long text is recorded, naming its first 20 characters; the text is still
    // written in full.
    if (ansi.size() > kMaxTextBytes && !Failed())
        error_ = QStringLiteral("报表中有超过5000字节的文字，无法保存：") + text.left(20);
    Field(static_cast<int32_t>(ansi.size()));
    Raw(ansi.constData(), ansi.size());
}

void TemplateWriter::Field(const WinRect &rect)
{
    Field(rect.Left);
    Field(rect.Top);
    Field(rect.Right);
    Field(rect.Bottom);
}

void TemplateWriter::Field(const LogFontRecord &font)
{
    // Every cell carries a font: the 92 bytes are laid out in one go.
    char buffer[kLogFontBytes];
    char *out = buffer;
    for (const int32_t v : {font.Height, font.Width, font.Escapement, font.Orientation, font.Weight}) {
        qToLittleEndian(v, out);
        out += 4;
    }
    for (const uint8_t b : {font.Italic, font.Underline, font.StrikeOut, font.CharSet, font.OutPrecision,
                            font.ClipPrecision, font.Quality, font.PitchAndFamily})
        *out++ = static_cast<char>(b);
    for (const char16_t c : font.FaceName) {
        qToLittleEndian(static_cast<quint16>(c), out);
        out += 2;
    }
    Raw(buffer, kLogFontBytes);
}

void TemplateWriter::Field(const CellRef &ref)
{
    // A none reference is written as a default-constructed CellRef; the reader turns any negative
    // coordinate back into one.
    const CellRef stored = ref.IsNone() ? CellRef{} : ref;
    Field(static_cast<int32_t>(stored.Line));
    Field(static_cast<int32_t>(stored.Cell));
}

void TemplateWriter::Picture(const QByteArray &image)
{
    // Only an image whose length BitmapImageSize confirms is stored; anything else becomes the
    // blank bitmap, which the reader's Picture, requiring a nonzero size, reads back.
    const bool readable = !image.isEmpty() && BitmapImageSize(image) == image.size();
    const QByteArray stored = readable ? image : BlankBitmapImage();
    Raw(stored.constData(), stored.size());
}

QByteArrayView TemplateReader::AnsiText()
{
    int32_t size = 0;
    Field(size);
    // Over-long sizes fail here, negative ones in Take; the view points into the source bytes and
    // is valid only while they live.
    if (size > kMaxTextBytes)
        ok_ = false;
    const char *data = Take(size);
    return data ? QByteArrayView(data, size) : QByteArrayView();
}

void TemplateReader::Field(QString &text)
{
    text = FromAnsi(AnsiText());
}

void TemplateReader::Field(WinRect &rect)
{
    Field(rect.Left);
    Field(rect.Top);
    Field(rect.Right);
    Field(rect.Bottom);
}

void TemplateReader::Field(LogFontRecord &font)
{
    // The 92 bytes checked once, as the writer lays them out; zeros once a read failed.
    static constexpr char kZeros[kLogFontBytes] = {};
    // Fewer than 92 bytes left fails Take; the zero block then fills every field, keeping the rule
    // that reads after a failure give zeros.
    const char *in = Take(kLogFontBytes);
    if (!in)
        in = kZeros;
    for (int32_t *v : {&font.Height, &font.Width, &font.Escapement, &font.Orientation, &font.Weight}) {
        *v = qFromLittleEndian<qint32>(in);
        in += 4;
    }
    for (uint8_t *b : {&font.Italic, &font.Underline, &font.StrikeOut, &font.CharSet, &font.OutPrecision,
                       &font.ClipPrecision, &font.Quality, &font.PitchAndFamily})
        *b = static_cast<uint8_t>(*in++);
    for (char16_t &c : font.FaceName) {
        c = qFromLittleEndian<quint16>(in);
        in += 2;
    }
}

void TemplateReader::Field(CellRef &ref)
{
    int32_t line = 0, cell = 0;
    Field(line);
    Field(cell);
    ref = line < 0 || cell < 0 ? CellRef{} : CellRef{line, cell};
}

void TemplateReader::Picture(QByteArray &image)
{
    // A zero size, from a failed reader or bytes BitmapImageSize cannot read, fails the read and
    // leaves the image empty.
    const qint64 size = ok_ ? BitmapImageSize(bytes_, pos_) : 0;
    if (size == 0)
        ok_ = false;
    const char *data = Take(size);
    image = data ? QByteArray(data, size) : QByteArray();
}

int TemplateReader::Count(qint64 minBytesEach)
{
    int32_t count = 0;
    Field(count);
    // The product is computed in 64 bits, so a large 32-bit count cannot overflow it; with 20
    // bytes left and 8 bytes each, 3 fails and 2 passes.
    if (count < 0 || count * minBytesEach > Remaining())
        ok_ = false;
    return ok_ ? count : 0;
}

void TemplateWriter::OwnedCells(const std::vector<CellRef> &cells)
{
    Field(static_cast<int32_t>(cells.size()));
    for (const CellRef ref : cells) {
        Field(static_cast<int32_t>(ref.Line));
        Field(static_cast<int32_t>(ref.Cell));
    }
}

void TemplateReader::OwnedCells(std::vector<CellRef> &cells)
{
    // References are stored raw, negatives included; MergesValid rejects any that are not on the
    // page.
    cells.resize(static_cast<size_t>(Count(8)));
    for (CellRef &ref : cells) {
        int32_t line = -1, index = -1;
        Field(line);
        Field(index);
        ref = {line, index};
    }
}

std::vector<int32_t> TemplateReader::CellCounts(qint64 minLineBytes, qint64 minCellBytes)
{
    std::vector<int32_t> counts(static_cast<size_t>(Count(minLineBytes)));
    qint64 cells = 0;
    for (int32_t &count : counts) {
        Field(count);
        if (count < 0)
            ok_ = false;
        // A negative count fails the read but adds nothing to the total, which is then checked
        // against the minimum cell size.
        cells += std::max(count, 0);
    }
    if (!ok_ || cells * minCellBytes > Remaining()) {
        ok_ = false;
        return {};
    }
    return counts;
}
