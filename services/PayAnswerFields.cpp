/*
 * Reads payment answers strictly: repeated XML children and repeated JSON member names are
 * detected, and money is accepted only in fixed digit patterns. AnswerFields keeps the first value
 * of each name plus a set of the names seen more than once, so Single can refuse anything
 * ambiguous while Get still gives the first value. JsonNamesRepeat scans the raw bytes itself,
 * because a parsed JSON object keeps only one of two equal names.
 */
#include "services/PayAnswerFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <vector>

namespace {

// The string literal starting at the quote at `at`, decoded; `end` is set to
// its closing quote.
QString JsonString(const QByteArray &json, qsizetype at, qsizetype &end)
{
    // A backslash skips two bytes so an escaped quote does not end the string; an unclosed string
    // runs to the end of the text.
    end = at + 1;
    while (end < json.size() && json.at(end) != '"')
        end += json.at(end) == '\\' ? 2 : 1;
    const QJsonDocument decoded = QJsonDocument::fromJson('[' + json.mid(at, end - at + 1) + ']');
    return decoded.array().at(0).toString();
}

}   // namespace

std::optional<QString> AnswerFields::Get(const QString &name) const
{
    const auto found = values.constFind(name);
    return found == values.cend() ? std::nullopt : std::optional<QString>(found.value());
}

std::optional<QString> AnswerFields::Single(const QString &name) const
{
    const std::optional<QString> value = Get(name);
    // A value that is blank after trimming counts as missing, but a value that passes is returned
    // untrimmed.
    if (!value || value->trimmed().isEmpty() || repeated.contains(name))
        return std::nullopt;
    return value;
}

std::optional<AnswerFields> XmlAnswerFields(const QByteArray &xml)
{
    pugi::xml_document document;
    // Text that does not parse, or a document without a root element, gives nothing.
    if (!document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8)
        || !document.document_element())
        return std::nullopt;
    AnswerFields fields;
    for (const pugi::xml_node &child : document.document_element().children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        // Only direct children of the root are read; a second element with the same name marks it
        // as repeated and keeps the first value.
        if (fields.values.contains(name))
            fields.repeated.insert(name);
        else
            fields.values.insert(name, QString::fromUtf8(child.text().get()));
    }
    return fields;
}

bool JsonNamesRepeat(const QByteArray &json)
{
    struct Level {
        bool object = false;
        bool expectName = false;
        QSet<QString> names;
    };
    std::vector<Level> levels;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char c = json.at(at);
        if (c == '"') {
            qsizetype end = at;
            const QString text = JsonString(json, at, end);
            // A string counts as a name only right after '{' or ',' inside an object; expectName
            // is then cleared until the next comma, so string values are never taken for names.
            if (!levels.empty() && levels.back().object && levels.back().expectName) {
                if (levels.back().names.contains(text))
                    return true;
                levels.back().names.insert(text);
                levels.back().expectName = false;
            }
            // Jumps to the closing quote, so braces and commas inside strings are not scanned.
            at = end;
        } else if (c == '{' || c == '[') {
            // An object starts a level that expects a name at once; an array's level never expects
            // one.
            levels.push_back({c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            // Names are tracked per object, so the same name in two sibling objects is not a
            // repeat.
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().object) {
            levels.back().expectName = true;
        }
    }
    return false;
}

std::optional<qint64> FenOfText(const QString &text)
{
    // At most 14 digits keeps the value well inside qint64; there is no sign or point, leading
    // zeros are allowed ("007" is 7), and surrounding spaces are trimmed.
    static const QRegularExpression fen(QStringLiteral("^[0-9]{1,14}$"));
    if (!fen.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}

std::optional<Currency> YuanOfText(const QString &text)
{
    // Forms like "1." or ".5" fail the pattern before Currency::Parse ever sees them.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    Currency parsed;
    if (!amount.match(text.trimmed()).hasMatch() || !Currency::Parse(text.trimmed(), parsed))
        return std::nullopt;
    return parsed;
}
