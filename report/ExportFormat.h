#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QtGlobal>

#include <span>

// The records of the exports of a laid-out report: a BIFF worksheet of text
// labels and RTF lines. Texts are GBK bytes (code page 936), and both
// formats say so, so that a reader does not guess Windows-1252.

constexpr int kLastWorksheetRow = 65535;

QByteArray BiffBof();
QByteArray BiffCodePage();
void AppendBiffLabel(QByteArray &out, quint16 row, quint16 column, const QByteArray &ansiText);
QByteArray BiffEof();

QByteArray RtfHeader();
// Double-byte characters as two \'hh escapes, "\", "{" and "}" escaped.
QByteArray RtfEscape(const QByteArray &ansiText);
// \fs of a LOGFONT height at 96 pixels per inch; \fs18 for height 0.
QByteArray RtfFontSize(int fontHeight);
// The two lines of a print line: tab stops, then the runs of its text cells.
// ansiTexts are the GBK texts of all the line's cells, in order.
QByteArray RtfParagraphLine(const TReportLine &line);
QByteArray RtfTextLine(const TReportLine &line, std::span<const QByteArray> ansiTexts);

// A cell merged into another is not exported.
inline bool IsMergedAway(const TReportCell &cell)
{
    return !cell.OwnerCell.IsNone();
}
