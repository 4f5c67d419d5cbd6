// The grid export writers, each file read back by another reader: xlsx by
// openpyxl, xls by libfreexl, xml and htm parsed, and (where LibreOffice is
// installed) every type converted to CSV.
#include "platform/office/ExportFile.h"
#include "platform/office/TableSource.h"
#include "platform/office/TextExport.h"
#include "platform/office/XlsExport.h"
#include "platform/office/XlsxExport.h"
#include "support/LibreOffice.h"
#include "support/Waits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// A grid of every kind of column: leading zeros, Chinese, a number, a date,
// a Boolean, a lookup (stored ID, shown name), a picture and a hidden one.
class FixtureTable : public TableSource {
public:
    // Serves rows rows of one fixed pattern; each value depends only on the row index, so any
    // row's expected cells can be computed.
    explicit FixtureTable(int rows) : rows_(rows) { }
    int ColumnCount() const override { return 8; }
    TableColumn Column(int column) const override
    {
        // The flag after the kind marks a column as shown; only the last column is hidden, and
        // only WriteXlsxSheets is expected to write it.
        static const QList<TableColumn> columns{{"编号", CellKind::Text, true},    {"名称", CellKind::Text, true},
                                                {"金额", CellKind::Number, true},  {"日期", CellKind::Date, true},
                                                {"停用", CellKind::Boolean, true}, {"门店", CellKind::Text, true},
                                                {"照片", CellKind::Picture, true}, {"内部", CellKind::Text, false}};
        return columns[column];
    }
    int RowCount() const override { return rows_; }
    QVariant Value(int row, int column) const override
    {
        switch (column) {
        case 0:
            // Row index plus one, zero-padded to at least three digits: row 0 gives "001", row
            // 69999 gives "70000".
            return QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0'));
        case 1:
            // Carries <, &, > and a double quote, which the XML and HTML writers must escape.
            return QStringLiteral("张三<&>\"%1").arg(row);
        case 2:
            // Row 0 gives 12.5, row 1 13.5, row 5 17.5.
            return 12.5 + row;
        case 3:
            return QDateTime(QDate(2026, 3, 31), QTime(23, 59, 0));
        case 4:
            // The stored Boolean is 0 or 1; its shown text comes from Text().
            return row % 2;
        case 5:
            // The stored ID differs from the shown name Text() returns, so a test can tell which
            // one a writer used.
            return QStringLiteral("s1");
        case 6:
            // Four bytes of picture data; the xlsx writers show a placeholder text for it, while
            // xls writes an empty cell.
            return QByteArray("\x89PNG", 4);
        default:
            return QStringLiteral("secret");
        }
    }
    // What a grid shows for each cell: numbers through QString::number, the date in a fixed
    // format, and names for the Boolean and the lookup.
    QString Text(int row, int column) const override
    {
        switch (column) {
        case 2:
            return QString::number(12.5 + row);
        case 3:
            return QStringLiteral("2026-03-31 23:59:00");
        case 4:
            return row % 2 ? QStringLiteral("是") : QStringLiteral("否");
        case 5:
            return QStringLiteral("总店");
        case 6:
            // A picture has no shown text.
            return {};
        default:
            return Value(row, column).toString();
        }
    }

private:
    int rows_;
};

QString Python()
{
    // Debian's interpreter: the one that sees python3-openpyxl.
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Runs read_xlsx.py on the file and returns the JSON it prints; EXPECT is used instead of ASSERT
// because gtest's ASSERT macros only work in functions returning void.
QJsonObject ReadXlsx(const QString &path)
{
    QProcess p;
    p.start(Python(), {QStringLiteral(TESSVIK_OFFICE_TEST_DIR "/read_xlsx.py"), path});
    EXPECT_TRUE(p.waitForFinished(kProcessWaitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonArray Row(const QJsonObject &book, int sheet, int row)
{
    // One row of one sheet from the reader's JSON, rows counted with the header as row 0.
    return book["sheets"].toArray()[sheet].toObject()["rows"].toArray()[row].toArray();
}

// Numbers are turned back into text with QString::number, so 17.5 compares as "17.5".
QStringList Texts(const QJsonArray &row)
{
    QStringList texts;
    for (const auto &v : row)
        texts << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    return texts;
}

// The seven shown column titles, without the hidden last column.
const QStringList kShownHeader{"编号", "名称", "金额", "日期", "停用", "门店", "照片"};

class OfficeExport : public ::testing::Test {
protected:
    // Every file goes into a temporary folder that is removed after each test.
    QString File(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Reads every cell of every sheet of an xls file as text.
struct XlsBook {
    QStringList names;
    QList<QList<QStringList>> sheets;
};

XlsBook ReadXls(const QString &path)
{
    XlsBook book;
    const void *handle = nullptr;
    // encodeName gives the path in the file system's encoding.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    EXPECT_EQ(opened, FREEXL_OK);
    // On failure an empty book comes back, so the caller's size checks fail instead of reading
    // through a null handle.
    if (opened != FREEXL_OK)
        return book;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    // Sheets are numbered from 0 up to the count freexl reports; each is selected before its size
    // and cells are read.
    for (unsigned short s = 0; s < count; ++s) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        book.names << QString::fromUtf8(name);
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        QList<QStringList> cells;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList line;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                freexl_get_cell_value(handle, r, c, &value);
                // Doubles and integers become text through QString::number, an empty cell becomes
                // an empty string, and every other type is read through its text value.
                if (value.type == FREEXL_CELL_DOUBLE)
                    line << QString::number(value.value.double_value);
                else if (value.type == FREEXL_CELL_INT)
                    line << QString::number(value.value.int_value);
                else if (value.type == FREEXL_CELL_NULL)
                    line << QString();
                else
                    line << QString::fromUtf8(value.value.text_value);
            }
            cells << line;
        }
        book.sheets << cells;
    }
    freexl_close(handle);
    return book;
}

}   // namespace

TEST_F(OfficeExport, XlsxFastAndStyledWriteTheShownColumnsTyped)
{
    const FixtureTable table(3);
    ASSERT_EQ(WriteXlsxFast(table, File("fast.xlsx")).kind, ExportResult::Done);
    ASSERT_EQ(WriteXlsxStyled(table, File("styled.xlsx")).kind, ExportResult::Done);
    const QJsonObject fast = ReadXlsx(File("fast.xlsx"));
    const QJsonObject styled = ReadXlsx(File("styled.xlsx"));
    // The reader's flags show that the fast writer uses inline strings and the styled one a shared
    // string table.
    EXPECT_TRUE(fast["inline"].toBool());
    EXPECT_TRUE(styled["shared"].toBool());
    for (const QJsonObject &book : {fast, styled}) {
        EXPECT_EQ(Texts(Row(book, 0, 0)), kShownHeader);
        const QJsonArray first = Row(book, 0, 1);
        // The leading zeros survive because the code column is written as text.
        EXPECT_EQ(first[0].toString(), "001");
        EXPECT_EQ(first[1].toString(), "张三<&>\"0");
        // The amount stays a number, not text.
        EXPECT_TRUE(first[2].isDouble());
        EXPECT_EQ(first[2].toDouble(), 12.5);
        // openpyxl reads the date cell back as an ISO date-time.
        EXPECT_EQ(first[3].toString(), "2026-03-31T23:59:00");
        // Row 0's Boolean 0 is written as its shown text.
        EXPECT_EQ(first[4].toString(), "否");
        // The lookup shows its name, not the stored ID.
        EXPECT_EQ(first[5].toString(), "总店");
        EXPECT_EQ(first[6].toString(), "二进制数据");
        // Row 3 of the sheet is the third data row, code "003".
        EXPECT_EQ(Row(book, 0, 3)[0].toString(), "003");
    }
    const QJsonObject sheet = styled["sheets"].toArray()[0].toObject();
    // Only the styled writer is checked for its font and size.
    EXPECT_EQ(sheet["font"].toString(), "宋体");
    EXPECT_EQ(sheet["size"].toDouble(), 9);
}

TEST_F(OfficeExport, XlsxSheetsWriteEveryColumnAsTextWithAHeaderPerSheet)
{
    const FixtureTable table(12);
    // 12 rows at 5 per sheet make sheets of 5, 5 and 2 data rows, each with its own header: 6, 6
    // and 3 rows.
    ASSERT_EQ(WriteXlsxSheets(table, File("sheets.xlsx"), "门店档案", 5, {}).kind, ExportResult::Done);
    const QJsonObject book = ReadXlsx(File("sheets.xlsx"));
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    QStringList names;
    QList<int> rows;
    for (const auto &s : sheets) {
        names << s.toObject()["name"].toString();
        rows << int(s.toObject()["rows"].toArray().size());
        EXPECT_TRUE(s.toObject()["bold"].toBool());
    }
    // Sheet names are the given base with a 1-based number appended.
    EXPECT_EQ(names, (QStringList{"门店档案1", "门店档案2", "门店档案3"}));
    EXPECT_EQ(rows, (QList<int>{6, 6, 3}));
    // This writer also writes the hidden column, with its title in the header.
    EXPECT_EQ(Texts(Row(book, 2, 0)), kShownHeader + QStringList{"内部"});
    const QJsonArray row = Row(book, 1, 1);   // the sixth data row
    // Data row index 5 gives code "006", amount 12.5 + 5 = 17.5 and, being odd, the Boolean's true
    // text; the date comes back as the shown text and the picture as the placeholder.
    EXPECT_EQ(Texts(row),
              (QStringList{"006", "张三<&>\"5", "17.5", "2026-03-31 23:59:00", "是", "总店", "二进制数据", "secret"}));
    // The code and date columns carry the text format "@", while the amount column keeps General.
    const QJsonArray formats = sheets[0].toObject()["formats"].toArray();
    EXPECT_EQ(formats[0].toString(), "@");
    EXPECT_EQ(formats[3].toString(), "@");
    EXPECT_EQ(formats[2].toString(), "General");

    // 70000 rows fit within kXlsxRowsPerSheet, so they stay in one sheet of 70001 rows counting
    // the header.
    ASSERT_EQ(WriteXlsxSheets(FixtureTable(70000), File("long.xlsx"), "P", kXlsxRowsPerSheet, {}).kind,
              ExportResult::Done);
    const QJsonObject longBook = ReadXlsx(File("long.xlsx"));
    ASSERT_EQ(longBook["sheets"].toArray().size(), 1);
    EXPECT_EQ(longBook["sheets"].toArray()[0].toObject()["name"].toString(), "P1");
    EXPECT_EQ(longBook["sheets"].toArray()[0].toObject()["rows"].toArray().size(), 70001);
}

TEST_F(OfficeExport, AStopLeavesNoFileAndAnExistingOneUnchanged)
{
    // Plants an existing file to show that a stopped export leaves it as it was.
    const QString path = File("kept.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    int asked = 0;
    // Asks to go on while fewer than six rows are done, and counts every call.
    const auto stopAtSix = [&](int done, int) {
        ++asked;
        return done < 6;
    };
    const ExportResult stopped = WriteAside(
        path, [&](const QString &part) { return WriteXlsxSheets(FixtureTable(12), part, "S", 5, stopAtSix); });
    EXPECT_EQ(stopped.kind, ExportResult::Stopped);
    // The seventh call is the one that stopped the export.
    EXPECT_EQ(asked, 7);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    // No leftover part file remains beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.xlsx"});

    // A stop on the first call, for a path that did not exist, creates no file.
    const ExportResult stoppedNew = WriteAside(File("new.xlsx"), [&](const QString &part) {
        return WriteXlsxSheets(FixtureTable(3), part, "S", 5, [](int, int) { return false; });
    });
    EXPECT_EQ(stoppedNew.kind, ExportResult::Stopped);
    EXPECT_FALSE(QFile::exists(File("new.xlsx")));

    // A finished write replaces the existing file and again leaves only that file in the folder.
    const ExportResult written = WriteAside(path, [&](const QString &part) { return WriteTxt(FixtureTable(1), part); });
    EXPECT_EQ(written.kind, ExportResult::Done);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.xlsx"});
}

TEST_F(OfficeExport, SingleSheetWaysRefuseMoreRowsThanASheetHolds)
{
    // kXlsxRowsPerSheet data rows plus the header already fill a sheet, so one more row cannot fit
    // in the single sheet these writers produce.
    const FixtureTable table(kXlsxRowsPerSheet + 1);
    EXPECT_EQ(WriteXlsxFast(table, File("a.xlsx")).kind, ExportResult::Failed);
    EXPECT_EQ(WriteXlsxStyled(table, File("b.xlsx")).kind, ExportResult::Failed);
}

TEST_F(OfficeExport, XlsIsABiff8WorkbookThatFreexlReads)
{
    ASSERT_EQ(WriteXls(FixtureTable(3), File("a.xls")).kind, ExportResult::Done);
    const XlsBook book = ReadXls(File("a.xls"));
    ASSERT_EQ(book.sheets.size(), 1);
    // A header and three data rows.
    ASSERT_EQ(book.sheets[0].size(), 4);
    EXPECT_EQ(book.sheets[0][0], kShownHeader);
    // Unlike the xlsx writers, xls writes the date as its shown text and the picture as an empty
    // cell.
    EXPECT_EQ(book.sheets[0][1], (QStringList{"001", "张三<&>\"0", "12.5", "2026-03-31 23:59:00", "否", "总店", ""}));

    // 70000 rows exceed one xls sheet: the first sheet holds kXlsRowsPerSheet data rows plus its
    // header, the second holds the rest plus its own header.
    ASSERT_EQ(WriteXls(FixtureTable(70000), File("long.xls")).kind, ExportResult::Done);
    const XlsBook longBook = ReadXls(File("long.xls"));
    ASSERT_EQ(longBook.sheets.size(), 2);
    EXPECT_EQ(longBook.sheets[0].size(), kXlsRowsPerSheet + 1);
    EXPECT_EQ(longBook.sheets[1].size(), 70000 - kXlsRowsPerSheet + 1);
    EXPECT_EQ(longBook.sheets[1][0], kShownHeader);
    // The last data row's code is 70000; the padding only sets a minimum width.
    EXPECT_EQ(longBook.sheets[1].last()[0], "70000");
}

TEST_F(OfficeExport, TxtXmlAndHtmlHoldTheShownCells)
{
    const FixtureTable table(2);
    ASSERT_EQ(WriteTxt(table, File("a.txt")).kind, ExportResult::Done);
    QFile txt(File("a.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray bytes = txt.readAll();
    // The text file starts with a UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in CR LF and cells are separated by tabs; lines[2] is the second data row.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    EXPECT_EQ(lines[0].split('\t'), kShownHeader);
    EXPECT_EQ(lines[2].split('\t')[0], "002");

    ASSERT_EQ(WriteSpreadsheetXml(table, File("a.xml")).kind, ExportResult::Done);
    QFile xmlFile(File("a.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlFile);
    QStringList data;
    QStringList types;
    // Collects each Data element's text and its Type attribute in the spreadsheet namespace, in
    // document order.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Data")) {
            types << xml.attributes().value("urn:schemas-microsoft-com:office:spreadsheet", "Type").toString();
            data << xml.readElementText();
        }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // A header and two data rows of seven shown cells give 21, so the hidden column is left out.
    ASSERT_EQ(data.size(), 21);
    // Indexes 7 to 9 are the first data row's code, name and amount; the name reads back
    // unescaped.
    EXPECT_EQ(data.mid(7, 3), (QStringList{"001", "张三<&>\"0", "12.5"}));
    // Index 9 is that row's amount, typed as a number.
    EXPECT_EQ(types[9], "Number");

    ASSERT_EQ(WriteHtml(table, File("a.htm"), "门店档案").kind, ExportResult::Done);
    QFile htm(File("a.htm"));
    ASSERT_TRUE(htm.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htm.readAll());
    QStringList cells;
    // Captures each header or data cell's raw text, with entities left as written.
    static const QRegularExpression cell("<t[dh]>(.*?)</t[dh]>");
    for (auto it = cell.globalMatch(html); it.hasNext();)
        cells << it.next().captured(1);
    ASSERT_EQ(cells.size(), 21);
    // Index 8 is the first data row's name, with all four special characters escaped.
    EXPECT_EQ(cells[8], "张三&lt;&amp;&gt;&quot;0");
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
}

// Texts a file cannot hold as they are: control characters and a cell
// longer than a sheet's limit.
class HostileTable : public TableSource {
public:
    explicit HostileTable(int longText = 40000) : longText_(longText) { }
    int ColumnCount() const override { return 2; }
    // Column 1 holds the long text, column 0 the control characters.
    TableColumn Column(int column) const override { return {column ? "长" : "控制", CellKind::Text, true}; }
    int RowCount() const override { return 1; }
    QVariant Value(int row, int column) const override { return Text(row, column); }
    QString Text(int, int column) const override
    {
        // \x01, the vertical tab and U+FFFE are not allowed in XML 1.0 text; the other column is
        // longText_ 'x' characters.
        return column ? QString(longText_, QLatin1Char('x'))
                      : QStringLiteral("a\x01"
                                       "b\x0b"
                                       "c\uFFFE"
                                       "d");
    }

private:
    int longText_;
};

TEST_F(OfficeExport, HostileTextsAreWrittenReadably)
{
    const HostileTable table;
    ASSERT_EQ(WriteXlsxFast(table, File("h1.xlsx")).kind, ExportResult::Done);
    ASSERT_EQ(WriteXlsxSheets(table, File("h3.xlsx"), "S", 10, {}).kind, ExportResult::Done);
    for (const char *name : {"h1.xlsx", "h3.xlsx"}) {
        const QJsonArray row = Row(ReadXlsx(File(name)), 0, 1);
        // Each disallowed character is written as a space.
        EXPECT_EQ(row[0].toString(), "a b c d");
        // The 40000-character text is cut to 32767, the limit for a sheet cell.
        EXPECT_EQ(row[1].toString().size(), 32767);
    }
    // libfreexl reads uninitialised memory on a string over more than two
    // records (LibreOffice reads the cut 32,767 characters): one over two here.
    ASSERT_EQ(WriteXls(HostileTable(5000), File("h.xls")).kind, ExportResult::Done);
    const XlsBook xls = ReadXls(File("h.xls"));
    // value() returns an empty default when a sheet, row or cell is missing, so a short book fails
    // the comparison instead of crashing.
    EXPECT_EQ(xls.sheets.value(0).value(1).value(0), "a b c d");
    EXPECT_EQ(xls.sheets.value(0).value(1).value(1).size(), 5000);
    ASSERT_EQ(WriteSpreadsheetXml(table, File("h.xml")).kind, ExportResult::Done);
    QFile xml(File("h.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    // Reads the whole file only to learn whether it is well-formed XML.
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST_F(OfficeExport, LibreOfficeReadsTheSameCellsFromEveryType)
{
    // Skipped where LibreOffice is not installed.
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    const FixtureTable table(3);
    ASSERT_EQ(WriteXlsxFast(table, File("w1.xlsx")).kind, ExportResult::Done);
    ASSERT_EQ(WriteXlsxStyled(table, File("w2.xlsx")).kind, ExportResult::Done);
    ASSERT_EQ(WriteXlsxSheets(table, File("w3.xlsx"), "S", 100, {}).kind, ExportResult::Done);
    ASSERT_EQ(WriteXls(table, File("w4.xls")).kind, ExportResult::Done);
    ASSERT_EQ(WriteSpreadsheetXml(table, File("w6.xml")).kind, ExportResult::Done);
    ASSERT_EQ(WriteHtml(table, File("w7.htm"), "t").kind, ExportResult::Done);
    const QString out = File("csv");
    // Converts the given files to CSV in out; RunLibreOffice is expected to return an empty
    // string.
    const auto convert = [&](const QStringList &options, const QStringList &files) {
        EXPECT_EQ(RunLibreOffice(
                      options + QStringList{"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out}
                      + files),
                  QString());
    };
    convert({}, {File("w1.xlsx"), File("w2.xlsx"), File("w3.xlsx"), File("w4.xls"), File("w6.xml")});
    // The htm file is converted on its own, with the HTML spreadsheet import filter named
    // explicitly.
    convert({"--infilter=HTML (StarCalc)"}, {File("w7.htm")});
    for (const char *name : {"w1", "w2", "w3", "w4", "w6", "w7"}) {
        SCOPED_TRACE(name);
        // Each output CSV takes its input's base name.
        QFile csv(out + "/" + name + ".csv");
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 4);
        // lines[2] is the second data row, with code 002 and amount 13.5.
        const QString second = lines[2];
        // HTML import reads "002" as the number 2: numbers compare as numbers.
        EXPECT_EQ(second.section(',', 0, 0).toDouble(), 2) << second.toStdString();
        EXPECT_TRUE(second.contains("13.5")) << second.toStdString();
        // The lookup column must show the name, not the stored ID.
        EXPECT_TRUE(second.contains("总店")) << second.toStdString();
    }
}
