#pragma once
#include <span>

// One character that the GB2312 pronunciation ranges do not cover, with its
// initial as stored: mostly small letters, some capitals.
struct PinyinException {
    char16_t character;
    char letter;
};

// Sorted by character, for binary search.
std::span<const PinyinException> PinyinExceptionTable();
