#pragma once
#include "report/ReportModel.h"

#include <QFont>
#include <QStringList>

// The one text-measuring service of the report engine. Cell heights, page
// breaks and painting all wrap text through WrapText, so a line that the
// layout measured is the line the painter draws, on screen, PDF or paper.
// Fonts are measured at the page's 96 dots per inch; GUI thread only.

QFont FontFromLogFont(const LogFontRecord &font);
// Text split into display lines as a Windows edit control wraps it: at
// blanks, inside a word longer than the width, and at line breaks.
QStringList WrapText(const QString &text, const LogFontRecord &font, int width);
int TextLineHeight(const LogFontRecord &font);
int TextHeight(const QString &text, const LogFontRecord &font, int width);
int TextWidth(const QString &text, const LogFontRecord &font);
// A font of the given point size at the page's resolution.
LogFontRecord WithPointSize(LogFontRecord font, int points);
