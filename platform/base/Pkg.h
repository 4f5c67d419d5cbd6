#pragma once
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

// Raised by Pkg::GetBool for a text that is neither a Boolean nor a number.
class PkgConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name/value package: an ordered list of entries whose keys match after
// trimming and upper-casing the ASCII letters. Values are null, Boolean,
// integer, double, date-time or text.
class Pkg {
public:
    void Insert(const QString &name, const QVariant &value);
    QVariant GetValue(const QString &name) const;
    QString GetString(const QString &name) const;
    int GetInteger(const QString &name) const;
    double GetFloat(const QString &name) const;
    bool GetBool(const QString &name) const;
    void GetIndexV(int index, QString &name, QString &value) const;
    QString GetName(const QVariant &value) const;
    void Expr(const QString &text);
    QString ToStr() const;
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }

    // The text form of a value used by GetString and ToStr.
    static QString ValueText(const QVariant &value);
    static QString KeyOf(const QString &name);

private:
    struct Entry {
        QString name;
        QString key;
        QVariant value;
    };
    const Entry *Find(const QString &name) const;
    std::vector<Entry> entries_;
};
