#include "platform/base/ErrorKind.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace {

QLatin1String ProcedureErrorMarker()
{
    return QLatin1String(kProcedureErrorPrefix).trimmed();
}

}

ErrorKind KindOfErrorText(const QString &text)
{
    if (text.startsWith(ProcedureErrorMarker(), Qt::CaseInsensitive))
        return ErrorKind::ProcedureRefusal;
    // The engine's own words for its kinds (SQLite's, and those of SqlConnection).
    static const std::array<std::pair<QLatin1String, ErrorKind>, 15> words{{
        {QLatin1String("database is locked"), ErrorKind::Busy},
        {QLatin1String("database table is locked"), ErrorKind::Busy},
        {QLatin1String("constraint failed"), ErrorKind::Constraint},
        {QLatin1String("inside a transaction"), ErrorKind::Transaction},
        {QLatin1String("transaction is already"), ErrorKind::Transaction},
        {QLatin1String("disk image is malformed"), ErrorKind::Damaged},
        {QLatin1String("file is not a database"), ErrorKind::Damaged},
        {QLatin1String("syntax error"), ErrorKind::Syntax},
        {QLatin1String("Incorrect syntax"), ErrorKind::Syntax},
        {QLatin1String("no such "), ErrorKind::Syntax},
        {QLatin1String("Could not find stored procedure"), ErrorKind::Syntax},
        {QLatin1String("Not supported by the SQL engine"), ErrorKind::Syntax},
        {QLatin1String("Unclosed "), ErrorKind::Syntax},
        {QLatin1String("Unbalanced "), ErrorKind::Syntax},
        {QLatin1String("Unexpected character"), ErrorKind::Syntax},
    }};
    for (const auto &[word, kind] : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return kind;
    return ErrorKind::Failure;
}

QString StripServerErrorPrefix(const QString &message)
{
    QString text = message;
    const qsizetype at = text.indexOf(ProcedureErrorMarker(), 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, ProcedureErrorMarker().size());
    return text;
}
