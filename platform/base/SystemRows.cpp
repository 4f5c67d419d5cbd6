/*
 * Tests IDs for system rows in C++ and builds the same test as an engine expression; both trim
 * space and tab through carriage return before testing.
 */
#include "platform/base/SystemRows.h"

#include <algorithm>

namespace {

// The blanks both tests strip: those the engine's trim is given below.
bool IsBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}   // namespace

bool IsSystemRowId(const QString &id)
{
    qsizetype first = 0, last = id.size();
    while (first < last && IsBlank(id[first]))
        ++first;
    while (last > first && IsBlank(id[last - 1]))
        --last;
    // The digits are what follows the first non-blank character: " -007 " gives "007", which
    // passes because not every digit is zero, while "-0" and "-" fail.
    const QStringView digits = QStringView(id).mid(first + 1, last - first - 1);
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return last - first > 1 && id[first] == u'-' && std::all_of(digits.begin(), digits.end(), isDigit)
           && std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
}

QString SystemRowIdSql(const QString &expression)
{
    // The CAST to TEXT lets numeric columns be tested in the form they are written.
    const QString trimmed = QStringLiteral("trim(CAST(%1 AS TEXT),' '||char(9,10,11,12,13))").arg(expression);
    return QStringLiteral("(%1 GLOB '-[0-9]*' AND substr(%1,2) NOT GLOB '*[^0-9]*' AND substr(%1,2) GLOB '*[1-9]*')")
        .arg(trimmed);
}
