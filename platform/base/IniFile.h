#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>

// A Windows-style ini file: "[Section]" lines, then "Key=Value" lines.
// Section and key names match in any letter case; values are trimmed.
// An object reads the file once, at its first use, and keeps what it writes.
// A file that starts with a byte-order mark is read and written in its
// encoding (UTF-8, or UTF-16 as a Windows editor saves "Unicode"); any other
// is read as UTF-8, or as GBK when it is not valid UTF-8 (a file brought
// from a Windows installation), and written as UTF-8. Writes are atomic.
// A file that is there but is no such text (it cannot be opened, or holds
// control characters) is damaged: it reads as empty and is never written.
class IniFile {
public:
    explicit IniFile(QString path);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool IsDamaged() const;
    bool KeyExists(const QString &section, const QString &key) const;
    QStringList Sections() const;
    QStringList Keys(const QString &section) const;
    // Writes one key, creating the file and the section as needed; false
    // when the file cannot be written (nothing is then changed).
    bool WriteString(const QString &section, const QString &key, const QString &value);

private:
    QStringList ReadLines() const;
    QByteArray EncodedText(const QString &text) const;
    // Key and value of every key line of a section, in file order.
    QList<QPair<QString, QString>> SectionEntries(const QString &section) const;
    QString path_;
    mutable std::optional<QStringList> lines_;
    mutable bool damaged_ = false;
    mutable std::optional<QStringConverter::Encoding> encoding_;   // of the byte-order mark
};
