/*
 * Gives pinyin initials of Chinese characters. Each character is converted to its GBK bytes, and
 * the big-endian value of the two bytes is looked up in the level-1 ranges. Only a value outside
 * every range sends the character on to the sorted exception table. GetPinyinInitials applies this
 * to each character and keeps any character that has no initial.
 */
#include "platform/base/Pinyin.h"

#include "platform/base/AnsiCodec.h"
#include "platform/base/PinyinExceptions.h"

#include <algorithm>

namespace {

// GB2312 level-1 characters are ordered by pronunciation, so the big-endian
// value of their two bytes falls into the range of their initial.
struct InitialRange {
    int from;
    int to;
    char letter;
};

constexpr InitialRange kInitialRanges[] = {
    {45217, 45252, 'A'},
    {45253, 45760, 'B'},
    {45761, 46317, 'C'},
    {46318, 46825, 'D'},
    {46826, 47009, 'E'},
    {47010, 47296, 'F'},
    {47297, 47613, 'G'},
    {47614, 48118, 'H'},
    {48119, 49061, 'J'},
    {49062, 49323, 'K'},
    {49324, 49895, 'L'},
    {49896, 50370, 'M'},
    {50371, 50613, 'N'},
    {50614, 50621, 'O'},
    {50622, 50905, 'P'},
    {50906, 51386, 'Q'},
    {51387, 51445, 'R'},
    {51446, 52217, 'S'},
    {52218, 52697, 'T'},
    {52698, 52979, 'W'},
    // X runs up to 53688: 选 to 迅 (xuan, xue, xun) sit between 53641 and 53688.
    {52980, 53688, 'X'},
    {53689, 54480, 'Y'},
    {54481, 55289, 'Z'},
};

int TwoByteCode(const QByteArray &ansiCharacter)
{
    const int first = static_cast<unsigned char>(ansiCharacter.at(0));
    // A single-byte character gives first*256; e.g. 'A' (65) gives 16640, which lies below every
    // range, so Latin letters and digits go on to the exception table.
    const int second = ansiCharacter.size() > 1 ? static_cast<unsigned char>(ansiCharacter.at(1)) : 0;
    return first * 256 + second;
}

std::optional<char> RangeInitial(int code)
{
    for (const InitialRange &range : kInitialRanges) {
        if (code >= range.from && code <= range.to)
            return range.letter;
    }
    return std::nullopt;
}

}

std::optional<char> PinyinExceptionInitial(QChar character)
{
    const auto table = PinyinExceptionTable();
    const char16_t unit = character.unicode();
    // The binary search relies on the table being sorted by character. A near miss lands on the
    // next larger entry and fails the equality test below.
    const auto found = std::lower_bound(
        table.begin(), table.end(), unit,
        [](const PinyinException &entry, char16_t value) { return entry.character < value; });
    if (found == table.end() || found->character != unit)
        return std::nullopt;
    return found->letter;
}

std::optional<char> CharPinyinInitial(const QByteArray &ansiCharacter)
{
    if (ansiCharacter.isEmpty())
        return std::nullopt;
    if (const auto letter = RangeInitial(TwoByteCode(ansiCharacter)))
        return letter;
    // The bytes are turned back into text because the exception table is keyed by Unicode
    // character.
    const QString character = FromAnsi(ansiCharacter);
    if (character.isEmpty())
        return std::nullopt;
    return PinyinExceptionInitial(character.at(0));
}

QString GetPinyinInitials(const QString &text)
{
    QString initials;
    initials.reserve(text.size());
    for (const QChar character : text) {
        // A letter from the exception table is appended as stored, which may be small, while range
        // letters are capitals.
        const auto letter = CharPinyinInitial(ToAnsi(QString(character)));
        if (letter)
            initials.append(QLatin1Char(*letter));
        else
            initials.append(character);
    }
    return initials;
}
