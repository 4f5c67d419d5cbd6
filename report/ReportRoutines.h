#pragma once
#include <QString>

// Small routines of the report unit.

// Prefix + "##0", "," for thousands, "." and Decimals zeros.
QString BuildNumberFormat(const QString &prefix, int decimals, bool thousands);
// Deletes the files of folder whose names match mask (hidden ones too);
// false when a file could not be deleted or the folder not be read.
bool DeleteFilesInFolder(const QString &folder, const QString &mask);
// The longest start of text that takes at most maxBytes in the ANSI code
// page, cut at a character boundary.
QString LimitToAnsiBytes(const QString &text, int maxBytes);
