#pragma once
#include <QList>
#include <QString>

// One token of a T-SQL text. Words keep their spelling; names in [brackets]
// or "double quotes" and string literals carry their unescaped content.
struct SqlToken {
    enum Kind { Word, Name, String, Number, Variable, Parameter, Symbol };
    Kind kind = Symbol;
    QString text;   // content: unescaped for Name and String, "@x" / ":x" kept whole
    int position = 0;   // offset in the source text, for error messages
    int literal = -1;   // a literal the translation binds: its index among the batch's literals

    bool isWord(const char *upperWord) const;   // a Word equal to upperWord, any letter case
    bool isSymbol(const char *symbol) const;
};

// Where a token lies in the text: [start, end), quotes and N included.
struct SqlSpan {
    SqlToken::Kind kind;
    int start;
    int end;
};

// The tokens' kinds and places, without making their texts: for a quick
// look at a batch. Raises SqlError as TokenizeSql does.
QList<SqlSpan> ScanSql(const QString &text);
// A token's text as TokenizeSql gives it (quotes removed, doubled ones single).
QString SqlSpanText(const QString &text, const SqlSpan &span);

// Splits T-SQL text into tokens, skipping blanks and comments (-- and /* */).
// N'...' becomes a plain String; 0x... is one Number (the translation
// refuses it). Raises SqlError for an unbalanced quote, bracket or comment,
// a NUL character anywhere and a character that belongs to no token.
QList<SqlToken> TokenizeSql(const QString &text);
