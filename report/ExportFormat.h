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
// The two lines of a print line, appended without their line ends: tab
// stops, then the runs of its text cells. ansiTexts are the GBK texts of
// all the line's cells, in order; in the runs double-byte characters are two
// \'hh escapes, "\", "{" and "}" are escaped, and the font size is \fs of
// the LOGFONT height at 96 pixels per inch (\fs18 for height 0).
void AppendRtfParagraphLine(QByteArray &out, const TReportLine &line);
void AppendRtfTextLine(QByteArray &out, const TReportLine &line, std::span<const QByteArray> ansiTexts);

// A cell merged into another is not exported.
inline bool IsMergedAway(const TReportCell &cell)
{
    return !cell.OwnerCell.IsNone();
}
