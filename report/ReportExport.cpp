// The exports of TQuorvelReportStyle: worksheet, RTF and pictures.
#include "platform/base/AnsiCodec.h"
#include "report/CellPainter.h"
#include "report/ExportFormat.h"
#include "report/PageFile.h"
#include "report/QuorvelReportStyle.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace {

// Gathered output is written out once it reaches 1 MiB.
constexpr qsizetype kFlushBytes = 1 << 20;

// Commits a written file; otherwise the old file of that name stays.
bool CommitFile(QSaveFile &file, bool written, QString &error)
{
    // A failed write keeps the first error already recorded; otherwise the file's error is used.
    // Cancelling keeps the old file.
    if (written && file.commit())
        return true;
    if (error.isEmpty())
        error = file.errorString();
    file.cancelWriting();
    return false;
}

bool WriteAll(QIODevice &out, const QByteArray &bytes)
{
    // A short write counts as a failure.
    return out.write(bytes) == bytes.size();
}

// Writes what is gathered once it is large, so the file is written as it grows.
bool WriteWhenFull(QIODevice &out, QByteArray &bytes)
{
    // Below the threshold nothing is written. After a write the buffer is emptied even if the
    // write failed.
    if (bytes.size() < kFlushBytes)
        return true;
    const bool written = WriteAll(out, bytes);
    bytes.resize(0);
    return written;
}

QImage PagePicture(const ReportTemplate &page)
{
    // The picture is sized in page units. A null image, for example a zero-sized page, comes back
    // unpainted and counts as not saved.
    QImage image(page.Page.PageWidth, page.Page.PageHeight, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(PageToDevice(QSize(page.Page.PageWidth, page.Page.PageHeight), QSizeF(image.size())));
    PaintCells(painter, page, true);
    return image;
}

}

ReportOutcome TQuorvelReportStyle::StartExport(bool &ownPages)
{
    exportError_.clear();
    // With the preview open, its pages are used and kept. Otherwise the export lays out its own
    // pages, and a failed layout sets the export error.
    ownPages = !PrintForQvReportPreview;
    if (!ownPages)
        return {};
    RegisterSources();
    ReportOutcome outcome = PreparePrint(false);
    if (outcome.Done)
        PrintForQvReportPreview = false;
    else
        exportError_ = QStringLiteral("报表格式错误");
    return outcome;
}

int TQuorvelReportStyle::ExportedPageCount() const
{
    // At least page 1 is read even when PageNum is 0 or 1.
    return Counts.PageNum < 2 ? 1 : Counts.PageNum;
}

ReportOutcome TQuorvelReportStyle::FinishExport(bool ownPages, bool written, ReportOutcome outcome)
{
    if (ownPages)
        DeletePages();
    // Done only when the file was written and no export error was recorded. The messages gathered
    // so far are kept.
    outcome.Done = written && exportError_.isEmpty();
    return outcome;
}

ReportOutcome TQuorvelReportStyle::SaveToExcelFile(const QString &FileName)
{
    bool ownPages = false;
    ReportOutcome outcome = StartExport(ownPages);
    if (!outcome.Done)
        return outcome;
    QSaveFile file(FileName);
    // The worksheet header goes first, and a failed open stops every page.
    bool written = file.open(QIODevice::WriteOnly) && WriteAll(file, BiffBof() + BiffCodePage());
    int row = 0;
    QByteArray labels;
    for (int page = 1; written && page <= ExportedPageCount(); ++page) {
        ReportTemplate lines;
        // The page file's GBK texts go into the labels as they are.
        std::vector<QByteArray> texts;
        // The text index moves with every cell, merged-away ones included, because the page file
        // gives one text per cell in order.
        size_t text = 0;
        if (ReadLaidOutPage(page, lines, outcome, &texts))
            for (const TReportLine &line : lines.Lines) {
                // Checked before each line, so the first line past kLastWorksheetRow stops the
                // whole export.
                if (row > kLastWorksheetRow) {
                    exportError_ = QStringLiteral("报表超过65535行，不能导出到Excel文件！");
                    outcome.Tell(NoticeKind::Warning, exportError_, QStringLiteral("提示"));
                    written = false;
                    break;
                }
                for (size_t column = 0; column < line.Cells.size(); ++column, ++text)
                    if (!IsMergedAway(line.Cells[column]))
                        AppendBiffLabel(labels, static_cast<quint16>(row), static_cast<quint16>(column), texts[text]);
                ++row;
            }
        // With several pages, three empty rows separate them. Page 1 with 10 lines puts page 2 at
        // row 13.
        if (Counts.PageNum >= 2)
            row += 3;
        written = written && WriteWhenFull(file, labels);
    }
    // The remaining labels and the end record go out together.
    written = written && WriteAll(file, labels + BiffEof());
    return FinishExport(ownPages, CommitFile(file, written, exportError_), outcome);
}

ReportOutcome TQuorvelReportStyle::SaveToWordFile(const QString &FileName)
{
    bool ownPages = false;
    ReportOutcome outcome = StartExport(ownPages);
    if (!outcome.Done)
        return outcome;
    const QByteArray newLine = QByteArrayLiteral("\r\n");
    QSaveFile file(FileName);
    bool written = file.open(QIODevice::WriteOnly);
    QByteArray text = RtfHeader() + newLine;
    for (int page = 1; written && page <= ExportedPageCount(); ++page) {
        // Every page but the first begins with a page break, added before the page is read.
        if (page > 1)
            text += QByteArrayLiteral("{\\page }") + newLine;
        ReportTemplate lines;
        // The page file's GBK texts are escaped as they are.
        std::vector<QByteArray> texts;
        // An unreadable page is skipped, but its page break stays.
        if (!ReadLaidOutPage(page, lines, outcome, &texts))
            continue;
        std::span<const QByteArray> lineTexts(texts);
        for (const TReportLine &line : lines.Lines) {
            AppendRtfParagraphLine(text, line);
            text += newLine;
            // Each line takes as many texts as it has cells, and the span then moves past them.
            AppendRtfTextLine(text, line, lineTexts.first(line.Cells.size()));
            text += newLine;
            lineTexts = lineTexts.subspan(line.Cells.size());
        }
        // A failed flush ends the loop, and the file is then cancelled.
        written = WriteWhenFull(file, text);
    }
    // Closes the document group opened in the RTF header.
    text += QByteArrayLiteral("}") + newLine;
    written = written && WriteAll(file, text);
    return FinishExport(ownPages, CommitFile(file, written, exportError_), outcome);
}

ReportOutcome TQuorvelReportStyle::SaveToBitmap(const QString &OutPath, int nPicType)
{
    bool ownPages = false;
    ReportOutcome outcome = StartExport(ownPages);
    if (!outcome.Done)
        return outcome;
    const bool jpeg = nPicType == 1;
    bool written = true;
    // Uses PageNum itself: with no pages nothing is written, and the export counts as done.
    for (int page = 1; page <= Counts.PageNum; ++page) {
        ReportTemplate lines;
        if (!ReadLaidOutPage(page, lines, outcome))
            continue;
        const QImage picture = PagePicture(lines);
        QSaveFile file(OutPath + QString::number(page) + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".Bmp")));
        const bool saved = !picture.isNull() && file.open(QIODevice::WriteOnly)
                           && picture.save(&file, jpeg ? "JPG" : "BMP");
        // Each picture is committed on its own. A failed one marks the export failed, but later
        // pages are still tried, since the commit is evaluated first.
        written = CommitFile(file, saved, exportError_) && written;
        QCoreApplication::processEvents();
    }
    return FinishExport(ownPages, written, outcome);
}
