#pragma once
// Template lines of the report benches: equal cells across the page between
// its margins, captions or placeholders as their texts.
#include "report/ReportModel.h"

#include <QStringList>

inline TReportLine BandLine(const ReportTemplate &tmpl, const QString &band, int cells, const QStringList &texts)
{
    const int width = tmpl.Page.PageWidth - tmpl.Page.LeftMargin - tmpl.Page.RightMargin;
    TReportLine line = TReportLine::CreateLine(tmpl.Page.LeftMargin, cells, width);
    line.BandProPerty = band;
    line.BandPrintProPerty = QStringLiteral("Band");
    for (int c = 0; c < texts.size(); ++c)
        line.Cells[static_cast<size_t>(c)].CellText = texts[c];
    return line;
}
