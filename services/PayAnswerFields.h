#pragma once
#include "platform/dataset/Currency.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// The fields of a payment service's answer, read so that nothing ambiguous
// is taken: a field named twice is known as such, whichever value a parser
// would have kept.
struct AnswerFields {
    QHash<QString, QString> values;   // the first value of each name
    QSet<QString> repeated;

    bool Has(const QString &name) const { return values.contains(name); }
    std::optional<QString> Get(const QString &name) const;
    // The one non-empty value of the name; nothing when it is missing,
    // empty or given twice.
    std::optional<QString> Single(const QString &name) const;
};

// The child elements of the XML text's root element; nothing for no XML.
std::optional<AnswerFields> XmlAnswerFields(const QByteArray &xml);

// True when an object anywhere in the JSON text names a member twice
// (escapes decoded), which a JSON parser would silently settle.
bool JsonNamesRepeat(const QByteArray &json);

// Whole fen written as digits only (at most 14); nothing for anything else.
std::optional<qint64> FenOfText(const QString &text);
// Yuan written as digits with at most two decimals (at most 12 before the
// point, a minus sign allowed); nothing for anything else.
std::optional<Currency> YuanOfText(const QString &text);
