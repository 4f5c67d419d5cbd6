/*
 * Writes the shown columns of a table as a BIFF8 workbook stream, which it hands to
 * CompoundFileWithStream under the name "Workbook". Records frames each record with its type and
 * length, and SheetStream builds each worksheet's records. SharedStrings collects every label into
 * one string table shared by all sheets, so the sheets must be built before the globals that carry
 * that table. WorkbookStream then builds the globals twice, the first time only to learn their
 * size, from which each sheet's BOUNDSHEET offset follows.
 */
#include "platform/office/XlsExport.h"

#include "platform/office/CompoundFile.h"
#include "platform/office/TableSource.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QtEndian>

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kMaxColumns = 256;
// This is the index of the single cell XF. WorkbookStream writes 15 style XFs first (0 to 14), so
// the cell XF lands at 15.
constexpr quint16 kCellXf = 15;

class Records {
public:
    void Add(quint16 type, const QByteArray &data)
    {
        U16(type);
        U16(quint16(data.size()));
        bytes_ += data;
    }
    QByteArray &Bytes() { return bytes_; }

private:
    void U16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        bytes_.append(b, 2);
    }
    QByteArray bytes_;
};

void Append16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void Append32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void AppendUtf16(QByteArray &out, const QString &text)
{
    for (const QChar c : text)
        Append16(out, c.unicode());
}

QByteArray Bof(quint16 kind)
{
    QByteArray d;
    // 0x0600 marks BIFF8, and kind tells the globals (0x0005) from a worksheet (0x0010), as the
    // callers pass it.
    Append16(d, 0x0600);
    Append16(d, kind);
    Append16(d, 0x0DBB);
    Append16(d, 0x07CC);
    Append32(d, 0);
    Append32(d, 0x06);
    return d;
}

QByteArray Font()
{
    QByteArray d;
    Append16(d, 200);   // 10 pt
    Append16(d, 0);
    Append16(d, 0x7FFF);
    Append16(d, 400);
    Append16(d, 0);
    d.append(char(0)).append(char(0)).append(char(1)).append(char(0));
    const QString name = QStringLiteral("Arial");
    // The character count comes first, then flag 1, which says the name follows as UTF-16, two
    // bytes per character.
    d.append(char(name.size())).append(char(1));
    AppendUtf16(d, name);
    return d;
}

QByteArray Xf(bool style)
{
    QByteArray d;
    Append16(d, 0);
    Append16(d, 0);
    Append16(d, style ? 0xFFF5 : 0x0001);
    d.append(char(0x20)).append(char(0)).append(char(0)).append(char(style ? 0xF4 : 0));
    Append32(d, 0);
    Append32(d, 0);
    Append16(d, 0x20C0);
    return d;
}

QByteArray Window1()
{
    QByteArray d;
    // The sixth value, at data byte 10, is itabCur; it is 0 here, so the first sheet is active.
    // XlsActiveSheet reads it from the same offset.
    for (quint16 v : {0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 0x258})
        Append16(d, v);
    return d;
}

QByteArray BoundSheet(quint32 offset, const QString &name)
{
    QByteArray d;
    Append32(d, offset);
    d.append(char(0)).append(char(0)).append(char(name.size())).append(char(1));
    AppendUtf16(d, name);
    return d;
}

// The shared strings in SST and CONTINUE records; a string that does not fit
// goes on in the next record behind its own flags byte.
void AddSst(Records &out, const QStringList &strings, quint32 total)
{
    QList<QByteArray> records{QByteArray()};
    // The first record starts with the count of all label cells, followed by the count of unique
    // strings.
    Append32(records.last(), total);
    Append32(records.last(), quint32(strings.size()));
    for (const QString &s : strings) {
        QByteArray header;
        Append16(header, quint16(s.size()));
        header.append(char(1));
        // A string's three-byte header is never split: if the header and one character do not fit,
        // a new CONTINUE record starts.
        if (records.last().size() + header.size() + 2 > kMaxRecordData)
            records << QByteArray();
        records.last() += header;
        int done = 0;
        while (done < s.size()) {
            const int room = (kMaxRecordData - records.last().size()) / 2;
            // When a record is full, a CONTINUE record is opened for the rest of the string,
            // beginning with flags byte 1. This leaves room for (8224 − 1) / 2 = 4111 characters.
            if (room == 0) {
                records << QByteArray(1, char(1));
                continue;
            }
            const int n = std::min<int>(room, int(s.size()) - done);
            AppendUtf16(records.last(), s.mid(done, n));
            done += n;
        }
    }
    out.Add(0x00FC, records.first());
    for (int i = 1; i < records.size(); ++i)
        out.Add(0x003C, records[i]);
}

class SharedStrings {
public:
    // Every call adds to the total, while a repeated text gets its first index: "a", "b", "a" give
    // 0, 1, 0, with a total of 3 and two strings.
    quint32 Index(const QString &text)
    {
        ++total_;
        const auto it = index_.constFind(text);
        if (it != index_.constEnd())
            return *it;
        index_.insert(text, quint32(strings_.size()));
        strings_ << text;
        return quint32(strings_.size() - 1);
    }
    const QStringList &Strings() const { return strings_; }
    quint32 Total() const { return total_; }

private:
    QHash<QString, quint32> index_;
    QStringList strings_;
    quint32 total_ = 0;
};

// An empty text leaves the cell out: readers refuse empty shared strings.
void AddLabel(Records &sheet, SharedStrings &sst, int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    QByteArray d;
    Append16(d, quint16(row));
    Append16(d, quint16(column));
    Append16(d, kCellXf);
    // Text is cut at 32,767 characters before lookup, so two texts that differ only past that
    // point share one entry.
    Append32(d, sst.Index(CleanCellText(text).left(32767)));
    sheet.Add(0x00FD, d);
}

void AddNumber(Records &sheet, int row, int column, double value)
{
    QByteArray d;
    Append16(d, quint16(row));
    Append16(d, quint16(column));
    Append16(d, kCellXf);
    char b[8];
    qToLittleEndian(value, b);
    d.append(b, 8);
    sheet.Add(0x0203, d);
}

QByteArray SheetStream(const TableSource &table, const QList<int> &columns, int firstRow, int rows, SharedStrings &sst)
{
    Records sheet;
    sheet.Add(0x0809, Bof(0x0010));
    QByteArray dimensions;
    Append32(dimensions, 0);
    Append32(dimensions, quint32(rows + 1));
    Append16(dimensions, 0);
    Append16(dimensions, quint16(columns.size()));
    Append16(dimensions, 0);
    sheet.Add(0x0200, dimensions);
    for (int c = 0; c < columns.size(); ++c)
        AddLabel(sheet, sst, 0, c, table.Column(columns[c]).caption);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const int row = firstRow + r;
            const QVariant value = table.Value(row, columns[c]);
            // A null value in a number column falls back to the shown text, and an empty text
            // leaves the cell out.
            if (table.Column(columns[c]).kind == CellKind::Number && !value.isNull())
                AddNumber(sheet, r + 1, c, value.toDouble());
            else
                AddLabel(sheet, sst, r + 1, c, table.Text(row, columns[c]));
        }
    sheet.Add(0x000A, {});
    return sheet.Bytes();
}

QByteArray WorkbookStream(const TableSource &table, const QList<int> &columns)
{
    SharedStrings sst;
    QList<QByteArray> sheets;
    // The isEmpty test gives a table with no rows one sheet holding just the header. A table of
    // 70,000 rows gives one sheet from row 0 (65,535 rows) and one from row 65,535 (4,465 rows).
    for (int first = 0; first < table.RowCount() || sheets.isEmpty(); first += kXlsRowsPerSheet)
        sheets << SheetStream(table, columns, first, std::min(kXlsRowsPerSheet, table.RowCount() - first), sst);

    const auto globals = [&](const QList<quint32> &offsets) {
        Records g;
        g.Add(0x0809, Bof(0x0005));
        QByteArray codepage;
        Append16(codepage, 1200);
        g.Add(0x0042, codepage);
        g.Add(0x003D, Window1());
        for (int i = 0; i < 5; ++i)
            g.Add(0x0031, Font());
        for (int i = 0; i < 15; ++i)
            g.Add(0x00E0, Xf(true));
        g.Add(0x00E0, Xf(false));
        g.Add(0x0293, QByteArray::fromHex("008000FF"));
        for (int i = 0; i < sheets.size(); ++i)
            g.Add(0x0085, BoundSheet(offsets.value(i), QStringLiteral("Sheet%1").arg(i + 1)));
        AddSst(g, sst.Strings(), sst.Total());
        g.Add(0x000A, {});
        return g.Bytes();
    };
    QList<quint32> offsets;
    // The first pass writes 0 for each offset. The offset field is a fixed four bytes, so the size
    // matches the final pass. With globals of 2,000 bytes and a first sheet of 500 bytes, the
    // sheets start at 2,000 and 2,500.
    quint32 at = quint32(globals({}).size());
    for (const QByteArray &s : sheets) {
        offsets << at;
        at += quint32(s.size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray &s : sheets)
        stream += s;
    return stream;
}

}   // namespace

ExportResult WriteXls(const TableSource &table, const QString &path)
{
    QList<int> columns;
    for (int c = 0; c < table.ColumnCount(); ++c)
        if (table.Column(c).visible)
            columns << c;
    if (columns.size() > kMaxColumns)
        return ExportResult::Fail(QStringLiteral("列数超过 %1 列").arg(kMaxColumns));
    QFile file(path);
    const QByteArray bytes = CompoundFileWithStream(QStringLiteral("Workbook"), WorkbookStream(table, columns));
    // The whole file is built in memory before it is written. A short write or a failed flush
    // fails the export.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
    return {};
}
