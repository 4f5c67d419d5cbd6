#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// Pinyin initials of a text, for mnemonic codes: each Chinese character
// becomes its initial (a capital for level-1 characters, the stored letter for
// the others); digits, Latin letters, punctuation and characters without a
// known initial are kept as they are.
QString GetPinyinInitials(const QString &text);

// The initial of one character given in the program's ANSI code page (GBK).
std::optional<char> CharPinyinInitial(const QByteArray &ansiCharacter);

// The initial from the table of characters outside the pronunciation ranges.
std::optional<char> PinyinExceptionInitial(QChar character);
