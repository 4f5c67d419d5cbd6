/*
 * Writes the shown columns of a TableSource as a tab-separated text file, a SpreadsheetML workbook
 * or an HTML table. Each writer collects the visible column indexes once, emits a header row of
 * captions and then one row per table row, and writes the whole result at once through WriteBytes.
 * Every cell text passes through CleanCellText first.
 */
#include "platform/office/TextExport.h"

#include "platform/office/TableSource.h"

#include <QFile>
#include <QList>
#include <QXmlStreamWriter>

namespace {

// Hidden columns are skipped, and the shown order is kept.
QList<int> Shown(const TableSource &table)
{
    QList<int> columns;
    for (int c = 0; c < table.ColumnCount(); ++c)
        if (table.Column(c).visible)
            columns << c;
    return columns;
}

ExportResult WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Fails on a file that cannot be opened, on a short write, or on a failed flush. A default
    // ExportResult means Done.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    return {};
}

bool IsTypedNumber(const TableSource &table, int row, int column)
{
    // A Number column whose value is null, such as a blank amount, falls back to its shown text.
    return table.Column(column).kind == CellKind::Number && !table.Value(row, column).isNull();
}

QString OneLine(const QString &text)
{
    // CleanCellText keeps tabs and line breaks, so they are replaced here. Otherwise they would
    // split a cell or a row.
    QString line = CleanCellText(text);
    line.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

}   // namespace

ExportResult WriteTxt(const TableSource &table, const QString &path)
{
    const QList<int> columns = Shown(table);
    QStringList lines;
    QStringList cells;
    for (int c : columns)
        cells << OneLine(table.Column(c).caption);
    lines << cells.join(QLatin1Char('\t'));
    for (int r = 0; r < table.RowCount(); ++r) {
        cells.clear();
        for (int c : columns)
            cells << OneLine(table.Text(r, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    // The UTF-8 byte-order mark is prepended, lines end in CRLF, and the last line gets a CRLF
    // too. An empty table yields the header line alone.
    return WriteBytes(path, QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

ExportResult WriteSpreadsheetXml(const TableSource &table, const QString &path)
{
    const QList<int> columns = Shown(table);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // The namespace is declared both as the default and with the "ss" prefix, because namespaced
    // attributes such as ss:Type need a prefix.
    xml.writeDefaultNamespace(ns);
    xml.writeNamespace(ns, QStringLiteral("ss"));
    xml.writeStartElement(ns, QStringLiteral("Workbook"));
    xml.writeStartElement(ns, QStringLiteral("Worksheet"));
    xml.writeAttribute(ns, QStringLiteral("Name"), QStringLiteral("Sheet1"));
    xml.writeStartElement(ns, QStringLiteral("Table"));
    const auto cell = [&](const QString &type, const QString &text) {
        xml.writeStartElement(ns, QStringLiteral("Cell"));
        xml.writeStartElement(ns, QStringLiteral("Data"));
        xml.writeAttribute(ns, QStringLiteral("Type"), type);
        xml.writeCharacters(CleanCellText(text));
        xml.writeEndElement();
        xml.writeEndElement();
    };
    xml.writeStartElement(ns, QStringLiteral("Row"));
    for (int c : columns)
        cell(QStringLiteral("String"), table.Column(c).caption);
    xml.writeEndElement();
    for (int r = 0; r < table.RowCount(); ++r) {
        xml.writeStartElement(ns, QStringLiteral("Row"));
        for (int c : columns)
            if (IsTypedNumber(table, r, c))
                cell(QStringLiteral("Number"), QString::number(table.Value(r, c).toDouble(), 'g', 17));
            else
                cell(QStringLiteral("String"), table.Text(r, c));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    // Nothing is written to disk if the XML writer reported an error.
    return xml.hasError() ? ExportResult::Fail(QStringLiteral("无法写入文件：") + path) : WriteBytes(path, bytes);
}

ExportResult WriteHtml(const TableSource &table, const QString &path, const QString &title)
{
    const QList<int> columns = Shown(table);
    // Cleaning comes before escaping, so blanked control characters are never escaped.
    const auto escaped = [](const QString &text) { return CleanCellText(text).toHtmlEscaped(); };
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + escaped(title)
                   + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<tr>");
    for (int c : columns)
        html += QStringLiteral("<th>") + escaped(table.Column(c).caption) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < table.RowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td>") + escaped(table.Text(r, c)) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return WriteBytes(path, html.toUtf8());
}
