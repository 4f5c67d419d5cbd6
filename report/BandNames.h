#pragma once
#include "report/ReportModel.h"

#include <QString>

// The band names the layout treats, as stored in TReportLine::BandProPerty.
namespace Band {
inline const QString Title = QStringLiteral("标题");
inline const QString PageHeader = QStringLiteral("页首");
inline const QString GroupHeader = QStringLiteral("组首");
inline const QString TableHeader = QStringLiteral("表首");
inline const QString Detail = QStringLiteral("内容");
inline const QString BroughtForward = QStringLiteral("承上页");
inline const QString CarriedForward = QStringLiteral("启下页");
inline const QString TableFooter = QStringLiteral("表尾");
inline const QString GroupFooter = QStringLiteral("组尾");
inline const QString Summary = QStringLiteral("总结");
inline const QString PageFooter = QStringLiteral("页尾");
inline const QString PageBreak = QStringLiteral("分页行");
// BandPrintProPerty of a line laid out wherever its band would be skipped.
inline const QString VarLine = QStringLiteral("Var");
}

// A cell whose text is "[" ... "]" takes its content from its print property.
inline bool IsPlaceholder(const TReportCell &cell)
{
    return cell.CellText.startsWith(QLatin1Char('[')) && cell.CellText.endsWith(QLatin1Char(']'));
}

// Bands whose sums start again after they are laid out.
inline bool IsResetBand(const QString &band)
{
    return band == Band::TableFooter || band == Band::PageFooter || band == Band::GroupFooter
           || band == Band::CarriedForward || band == Band::BroughtForward;
}
