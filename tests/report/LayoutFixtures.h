#pragma once
#include "platform/base/UserNotice.h"
#include "platform/dataset/DataSet.h"
#include "report/BandNames.h"
#include "report/PageFile.h"
#include "report/QuorvelReportStyle.h"
#include "report/TemplateFormat.h"

#include <QStringList>

#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runtime templates built line by line: each line's first cell names it,
// so a page dump reads as the bands laid out.

struct BandLine {
    QString band;
    QStringList cells;   // literal texts or "[...]" placeholders
    QString print = QStringLiteral("Band");
};

// A placeholder cell: "D:AMT", "M:NAME", "&:求和(D.AMT)", "`:PAGECOUNT".
inline void SetCell(ReportTemplate &tmpl, CellRef ref, const QString &content)
{
    const qsizetype colon = content.indexOf(u':');
    if (content.size() < 3 || colon != 1) {
        tmpl.SetCellText(ref, content);
        return;
    }
    tmpl.SetCellContain(ref, content[0].unicode(), content.mid(2), QLatin1Char('[') + content.mid(2) + QLatin1Char(']'),
                        {});
}

inline ReportTemplate BandTemplate(const std::vector<BandLine> &lines, int dataLine, bool newTable = false)
{
    ReportTemplate tmpl;
    tmpl.Page.DataLine = dataLine;
    tmpl.Page.IsNewTable = newTable;
    const int width = tmpl.Page.PageWidth - tmpl.Page.LeftMargin - tmpl.Page.RightMargin;
    for (const BandLine &wanted : lines) {
        TReportLine line = TReportLine::CreateLine(tmpl.Page.LeftMargin, std::max<int>(1, wanted.cells.size()), width);
        line.BandProPerty = wanted.band;
        line.BandPrintProPerty = wanted.print;
        line.FixRowHeight = true;
        tmpl.Lines.push_back(line);
        const int l = static_cast<int>(tmpl.Lines.size()) - 1;
        for (int c = 0; c < wanted.cells.size(); ++c)
            SetCell(tmpl, {l, c}, wanted.cells[c]);
    }
    tmpl.MeasureAllCells();
    return tmpl;
}

inline QByteArray TemplateBytes(const ReportTemplate &tmpl)
{
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(WriteTemplate(tmpl, bytes, error)) << error.toStdString();
    return bytes;
}

// Detail rows: NAME, AMT (currency), QTY (integer).
inline void LoadRows(DataSet &ds, const std::vector<Record> &rows,
                     FieldDefs fields = {
                         {"NAME", FieldType::String}, {"AMT", FieldType::Currency}, {"QTY", FieldType::Integer}})
{
    QString error;
    ASSERT_TRUE(ds.Load(std::move(fields), rows, error)) << error.toStdString();
}

inline std::vector<Record> NumberedRows(int count)
{
    std::vector<Record> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("r%1").arg(i), QString::number(i), i});
    return rows;
}

// Per page, the first cell of each line joined by ","; pages by " / ".
inline QString DumpPages(const TQuorvelReportStyle &report, int cell = 0)
{
    QStringList pages;
    for (int p = 1; p <= report.Counts.PageNum; ++p) {
        ReportTemplate page;
        EXPECT_EQ(ReadPageFile(report.PagePath(p), page), PageRead::Read) << p;
        QStringList texts;
        for (const TReportLine &line : page.Lines)
            texts << (cell < static_cast<int>(line.Cells.size()) ? line.Cells[static_cast<size_t>(cell)].CellText
                                                                 : QString());
        pages << texts.join(u',');
    }
    return pages.join(QStringLiteral(" / "));
}

// The texts of an operation's messages, in order.
inline QStringList NoticeTexts(const ReportOutcome &outcome)
{
    QStringList texts;
    for (const ReportNotice &notice : outcome.Notices)
        texts << notice.Text;
    return texts;
}

inline void PrintTo(const ReportNotice &notice, std::ostream *os)
{
    *os << static_cast<int>(notice.Kind) << " \"" << notice.Text.toStdString() << "\" \""
        << notice.Caption.toStdString() << '"';
}

// Keeps the notices of a test instead of showing boxes: with it installed,
// a message the engine showed itself instead of returning it would be
// counted twice.
class NoticeRecorder : public UserNotifier {
public:
    explicit NoticeRecorder(QStringList &notices) : notices_(notices) { }
    void Notify(NoticeKind, const QString &message, const QString &) override { notices_ << message; }
    QString ActiveWindowCaption() const override { return {}; }

private:
    QStringList &notices_;
};
