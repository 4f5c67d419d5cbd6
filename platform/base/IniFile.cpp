/*
 * Reads and writes a Windows-style ini file through a list of lines cached per object. ReadLines
 * loads the file on the first use and decodes it by its byte-order mark, else as UTF-8, else
 * through the ANSI code page, and marks it damaged when the bytes are no such text. Every read
 * method scans the cached lines again, section by section. WriteString edits a copy of the lines,
 * writes the whole file through QSaveFile in the encoding it was read in, and replaces the cache
 * only after the commit.
 */
#include "platform/base/IniFile.h"

#include "platform/base/AnsiCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool IsSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    // In a line such as "[Main] ; note" the name is what stands between "[" and the first "]";
    // anything after that is ignored.
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Splits "key=value"; false for lines without "=" or comments.
bool SplitKeyLine(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // eq <= 0 also rejects "=value", a line with no key.
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    // The value is trimmed first, then one pair of surrounding quotes is dropped, so "\" a \""
    // keeps its inner blanks as " a ".
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return true;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Text files hold no control characters besides line ends and tabs.
bool HasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return pass. Any other code below 0x20, and DEL, mark the
        // bytes as no text.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F)
            return true;
    }
    return false;
}

// The encoding of a byte-order mark that starts the bytes (UTF-16 is how a
// Windows editor saves "Unicode"), and the mark's length.
std::optional<QStringConverter::Encoding> MarkedEncoding(const QByteArray &bytes, qsizetype &markLength)
{
    const std::pair<const char *, QStringConverter::Encoding> marks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                                                         {"\xFF\xFE", QStringConverter::Utf16LE},
                                                                         {"\xFE\xFF", QStringConverter::Utf16BE}};
    for (const auto &[mark, encoding] : marks) {
        // The first mark that starts the bytes wins, and its length is what the decoder then
        // skips.
        if (bytes.startsWith(mark)) {
            markLength = qsizetype(qstrlen(mark));
            return encoding;
        }
    }
    return std::nullopt;
}

// The text of the bytes by their byte-order mark, else as UTF-8 or else GBK;
// nothing when they are no text.
std::optional<QString> DecodedText(const QByteArray &bytes, std::optional<QStringConverter::Encoding> &marked)
{
    qsizetype markLength = 0;
    marked = MarkedEncoding(bytes, markLength);
    auto decoder = QStringDecoder(marked.value_or(QStringConverter::Utf8));
    QString text = decoder(bytes.mid(markLength));
    // A marked file that fails to decode is damaged. An unmarked one falls back to the ANSI code
    // page, whose result is then checked only for control characters.
    if (decoder.hasError()) {
        if (marked)
            return std::nullopt;
        text = FromAnsi(bytes);
    }
    // Bytes that decode without error are still refused when they yield such characters.
    if (HasControlCharacters(text))
        return std::nullopt;
    return text;
}

}

IniFile::IniFile(QString path) : path_(std::move(path)) { }

QStringList IniFile::ReadLines() const
{
    // The cache is filled once; later calls return it even if the file has since changed on disk.
    if (lines_)
        return *lines_;
    // Set before any early return, so a missing or damaged file is not read again on the next
    // call.
    lines_ = QStringList();
    QFile file(path_);
    // A missing file is not damaged: it reads as empty, and WriteString may create it.
    if (!file.exists())
        return *lines_;
    std::optional<QString> text;
    // A file that exists but cannot be opened leaves text empty, and so counts as damaged.
    if (file.open(QIODevice::ReadOnly))
        text = DecodedText(file.readAll(), encoding_);
    damaged_ = !text;
    if (damaged_)
        return *lines_;
    // After "\r\n" becomes "\n", a trailing line end leaves one empty last line, which the scans
    // pass over.
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = text->split(QLatin1Char('\n'));
    return *lines_;
}

bool IniFile::IsDamaged() const
{
    ReadLines();
    return damaged_;
}

QList<QPair<QString, QString>> IniFile::SectionEntries(const QString &section) const
{
    QList<QPair<QString, QString>> entries;
    QString current;
    bool inSection = false;
    // A section named in several blocks is read as one: each block with the name adds its keys, in
    // file order.
    for (const QString &line : ReadLines()) {
        if (IsSectionLine(line, &current)) {
            inSection = SameName(current, section);
            continue;
        }
        QString k, v;
        if (inSection && SplitKeyLine(line, k, v))
            entries.append({k, v});
    }
    return entries;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // When a section repeats a key, the first occurrence wins.
    for (const auto &[k, v] : SectionEntries(section)) {
        if (SameName(k, key))
            return v;
    }
    return defaultValue;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A value that is not a whole number, and a missing key (read as an empty string), both give
    // the default.
    const int value = ReadString(section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::KeyExists(const QString &section, const QString &key) const
{
    return Keys(section).contains(key, Qt::CaseInsensitive);
}

QStringList IniFile::Sections() const
{
    QStringList sections;
    QString name;
    for (const QString &line : ReadLines()) {
        if (IsSectionLine(line, &name))
            sections << name;
    }
    return sections;
}

QStringList IniFile::Keys(const QString &section) const
{
    QStringList keys;
    for (const auto &entry : SectionEntries(section))
        keys << entry.first;
    return keys;
}

QByteArray IniFile::EncodedText(const QString &text) const
{
    // A file with a byte-order mark keeps its encoding; any other is written as UTF-8.
    if (!encoding_)
        return text.toUtf8();
    auto encoder = QStringEncoder(*encoding_, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = ReadLines();
    // A damaged file is never overwritten, so its bytes stay as they are.
    if (damaged_)
        return false;
    // Trailing blank lines are dropped so that repeated writes do not pile them up; the join below
    // then ends the file with exactly one line end.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString newLine = key + QLatin1Char('=') + value;
    qsizetype sectionEnd = -1;   // index after the last line of the section
    bool inSection = false;
    bool written = false;
    // Only the first block with the section's name is searched. The loop stops at the next header
    // after it, so a later block of the same name is never changed.
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        QString name;
        if (IsSectionLine(lines[i], &name)) {
            if (inSection)
                break;
            inSection = SameName(name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        // The key's first line is replaced in place, which keeps its position and every other
        // line; any quotes or spacing of the old line are lost.
        if (SplitKeyLine(lines[i], k, v) && SameName(k, key)) {
            lines[i] = newLine;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // sectionEnd follows the last non-blank line of the section, comments included. A new
            // key therefore goes right after it, before the blank lines that separate the next
            // section.
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        // With no such section, it is appended after one blank line (none in an empty file), and
        // the key goes right after its header.
        if (sectionEnd < 0) {
            if (!lines.isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']');
            sectionEnd = lines.size();
        }
        lines.insert(sectionEnd, newLine);
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves the old file and the cache as they were.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EncodedText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    if (!file.commit())
        return false;
    // The cache follows the file only after the commit has succeeded.
    lines_ = lines;
    return true;
}
