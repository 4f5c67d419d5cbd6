#pragma once
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

// Raised for misuse of a data set: an unknown field, a value that does not
// fit its field, an operation in the wrong state, a required field left empty.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString Message() const { return QString::fromStdString(what()); }
};

// Values are held in QVariant as: String and Memo QString, SmallInt and
// Integer int, LargeInt qlonglong, Float double, Currency Currency, Boolean
// bool, Date QDate, Time QTime, DateTime QDateTime (local), Blob QByteArray.
// Null is an invalid QVariant.
enum class FieldType : quint8 {
    String = 1,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
    Memo,
};

constexpr FieldType LastFieldType = FieldType::Memo;

struct FieldDef {
    FieldDef() = default;
    FieldDef(QString name, FieldType type, int size = 0, bool required = false, QString displayLabel = {})
        : name(std::move(name)), type(type), size(size), required(required), displayLabel(std::move(displayLabel))
    {
    }

    QString name;
    FieldType type = FieldType::String;
    int size = 0;   // characters of a String field; informative only
    bool required = false;
    QString displayLabel;   // grid caption; the name when empty

    QString Caption() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

using FieldDefs = std::vector<FieldDef>;
using Record = std::vector<QVariant>;

// Index of a field by name ignoring case; -1 when there is none.
int FindFieldIndex(const FieldDefs &fields, const QString &name);
// Names present and unique ignoring case, known types, sizes not negative.
bool ValidFieldDefs(const FieldDefs &fields, QString &error);
