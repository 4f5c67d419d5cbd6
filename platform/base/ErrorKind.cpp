/*
 * Turns error texts that arrive as text alone into an ErrorKind, and pulls refusal codes and words
 * out of them. KindOfErrorText tests the procedure-error prefix first, then a fixed word table in
 * order. The refusal functions all scan one shared table of refusal texts. CodeOf cuts each code
 * from its own text, so a text and its code always agree. StripServerErrorPrefix drops the prefix
 * and then, through RefusalOf and RefusalCode, the refusal's code.
 */
#include "platform/base/ErrorKind.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace {

QLatin1String ProcedureErrorMarker()
{
    // The prefix ends in a blank, and trimming drops it, so the marker still matches a message
    // that follows it without one.
    return QLatin1String(kProcedureErrorPrefix).trimmed();
}

}

ErrorKind KindOfErrorText(const QString &text)
{
    // Tested before the word table, so a procedure's message that happens to contain engine words
    // such as "syntax error" still counts as a refusal for the operator.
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
    // The first entry found anywhere in the text wins, in table order and in any letter case; e.g.
    // "UNIQUE constraint failed: t.id" gives Constraint. A text with none of the words falls
    // through to Failure.
    for (const auto &[word, kind] : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return kind;
    return ErrorKind::Failure;
}

QString StripServerErrorPrefix(const QString &message)
{
    QString text = message;
    // Only the first occurrence is removed, and it may stand anywhere in the text, not only at its
    // start.
    const qsizetype at = text.indexOf(ProcedureErrorMarker(), 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, ProcedureErrorMarker().size());
    // The code goes together with one blank after it, so "Refusal Code: 50101 words" leaves just
    // the words.
    if (const RefusalKind refusal = RefusalOf(text); refusal != RefusalKind::None) {
        const QString code = RefusalCode(refusal);
        text.remove(text.indexOf(code), code.size() + (text.contains(code + QLatin1Char(' ')) ? 1 : 0));
    }
    return text;
}

namespace {

// Refers to a RefusalText string rather than holding a copy of it.
struct RefusalEntry {
    RefusalKind refusal;
    const QString &text;
};

// Two entries share SystemRow. RefusalCode and RefusalWords use the first of them, while
// RefusalWordsIn can match either full text.
const std::array<RefusalEntry, 5> &RefusalEntries()
{
    static const std::array<RefusalEntry, 5> entries{{
        {RefusalKind::NoRight, RefusalText::NoRight},
        {RefusalKind::OtherOperator, RefusalText::OtherOperator},
        {RefusalKind::HeldRow, RefusalText::HeldRow},
        {RefusalKind::SystemRow, RefusalText::SystemRow},
        {RefusalKind::SystemRow, RefusalText::SystemRowStop},
    }};
    return entries;
}

// "Refusal Code: 50101", the part of a refusal's text that names its kind.
QString CodeOf(const QString &text)
{
    // Cuts at the first blank after "Code: ". E.g. in "Refusal Code: 50101 words", "Code: " is at
    // 8, the search starts at 14 and finds the blank at 19, and left(19) is "Refusal Code: 50101".
    return text.left(text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1String("Code: ")) + 6));
}

QString WordsOf(const RefusalEntry &entry)
{
    // Skips the code and the one blank after it.
    return entry.text.mid(CodeOf(entry.text).size() + 1);
}

}

RefusalKind RefusalOf(const QString &text)
{
    // Matches by code alone, so a text whose words differ from the table still gets its kind.
    for (const RefusalEntry &entry : RefusalEntries())
        if (text.contains(CodeOf(entry.text)))
            return entry.refusal;
    return RefusalKind::None;
}

QString RefusalCode(RefusalKind refusal)
{
    for (const RefusalEntry &entry : RefusalEntries())
        if (entry.refusal == refusal)
            return CodeOf(entry.text);
    return QString();
}

QString RefusalWords(RefusalKind refusal)
{
    for (const RefusalEntry &entry : RefusalEntries())
        if (entry.refusal == refusal)
            return WordsOf(entry);
    return QString();
}

QString RefusalWordsIn(const QString &text)
{
    // A full-text match is tried first, so the words of SystemRowStop come back when that exact
    // text is present. Otherwise the words of the kind's first entry are used.
    for (const RefusalEntry &entry : RefusalEntries())
        if (text.contains(entry.text))
            return WordsOf(entry);
    return RefusalWords(RefusalOf(text));
}
