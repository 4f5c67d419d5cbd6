#pragma once
#include "platform/dataset/FieldDef.h"

#include <QVariant>

#include <functional>

// A client-side filter expression over the fields of a record:
//   FIELD = 'text'   FIELD <> 12.5   (also <, >, <=, >=, !=)
//   FIELD in('a','b')   FIELD is null   FIELD is not null
// joined by and, or, not and parentheses. Names may be [bracketed]; texts
// are in apostrophes with '' for an apostrophe. Text comparison is exact.
class RecordFilter {
public:
    // A blank text gives the empty filter, which passes every record.
    static bool Parse(const QString &text, RecordFilter &out, QString &error);

    // Resolves names (ignoring case) and turns literals into the fields'
    // types; false with the reason when a name or a literal does not fit.
    bool Bind(const FieldDefs &fields, QString &error);
    // The value of a field (by index) of the record being tested.
    using ValueOf = std::function<QVariant(int field)>;
    // Only for a bound filter.
    bool Matches(const ValueOf &value) const;
    bool IsEmpty() const { return nodes_.empty(); }

    enum class Op : quint8 { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
    enum class Kind : quint8 { And, Or, Not, Compare, In, IsNull, IsNotNull };
    struct Node {
        Kind kind = Kind::Compare;
        int left = -1;
        int right = -1;
        Op op = Op::Equal;
        QString fieldName;
        int field = -1;
        FieldType fieldType = FieldType::String;
        std::vector<QVariant> literals;
    };

private:
    friend class FilterParser;
    bool Evaluate(int node, const ValueOf &value) const;
    bool BindLiterals(Node &node, const FieldDef &field, QString &error) const;

    std::vector<Node> nodes_;
    int root_ = -1;
};
