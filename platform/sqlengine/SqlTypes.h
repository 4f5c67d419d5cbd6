#pragma once
#include "platform/base/ErrorKind.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

// Raised by the engine for every failure: a T-SQL construct it refuses, a
// database error, a procedure's refusal (whose text begins with
// kProcedureErrorPrefix). what() is UTF-8; text() is the same message as the
// program shows it; kind() says what broke.
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &message, ErrorKind kind = ErrorKind::Failure, int code = 0);
    QString text() const { return message_; }
    ErrorKind kind() const { return kind_; }
    // SQLite's extended result code when SQLite raised it, else 0.
    int code() const { return code_; }

private:
    QString message_;
    ErrorKind kind_;
    int code_;
};

// The kind of a result column, from its declared type: what the data set
// needs to choose a field type.
enum class ColumnType { Text, Memo, Integer, Float, Money, Bit, Date, Time, DateTime, Blob };

// Maps a declared SQL Server type ("NVARCHAR(50)", "MONEY", "DATETIME",
// "IMAGE", ...) to its kind; an empty or unknown declaration gives Text.
ColumnType ColumnTypeFromDeclared(const QString &declaredType);

struct ResultColumn {
    QString name;   // empty for an expression without an alias, as SQL Server gives it
    QString declaredType;   // as declared in the table; empty for an expression
    ColumnType type = ColumnType::Text;
};

// One result set, fetched whole. Values are typed by the column kind:
// Text/Memo QString, Integer qlonglong, Float/Money double, Bit bool,
// Date QDate, Time QTime, DateTime QDateTime, Blob QByteArray; NULL is a
// null QVariant.
struct ResultSet {
    QList<ResultColumn> columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const;   // case-insensitive; -1 when absent
    QVariant value(int row, const QString &column) const;
};

// What a batch gives back: every result set in the order the statements
// produced them, and the rows changed by the last INSERT, UPDATE or DELETE
// that the batch itself ran (-1 when it ran none), as @@ROWCOUNT would say.
struct BatchResult {
    QList<ResultSet> resultSets;
    qint64 rowsAffected = -1;
};

// Named parameters of a statement (":Bobvalue1" is bound from the key
// "Bobvalue1"); QByteArray binds a blob, QDateTime/QDate a date text.
using SqlParameters = QVariantMap;
