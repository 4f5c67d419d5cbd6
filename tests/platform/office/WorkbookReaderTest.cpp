// The workbook readers on files written by tools we did not write (openpyxl
// for xlsx, xlwt for the checked-in xls, LibreOffice converting to xls) and
// on damaged and hostile files.
#include "platform/base/FormatSettings.h"
#include "platform/office/Workbook.h"
#include "support/WorkbookFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <string>

namespace {

// Each test gets a fresh fixture, so every file these helpers write lands in a new temporary
// directory. That directory is removed with the fixture when the test ends.
class WorkbookReader : public ::testing::Test {
protected:
    QString File(const QString &name) const { return dir_.filePath(name); }

    // A zip of the given parts, as a damaged or hostile xlsx is made.
    QString Zip(const QString &name, const std::map<std::string, std::string> &parts) const
    {
        const QString path = File(name);
        int error = 0;
        // ZIP_TRUNCATE lets several tests reuse one name (for example "declared.xlsx" in a loop);
        // each call starts from an empty archive.
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto &[part, bytes] : parts) {
            // With a freep of 0, libzip neither copies nor frees the buffer and reads it only at
            // zip_close. So the strings in parts must outlive the close below, which they do
            // because parts is borrowed for the whole call.
            zip_source_t *source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            EXPECT_GE(zip_file_add(archive, part.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        // The archive is written to disk only here. A failed close would leave no file, or a
        // partial one, at path.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // Writes raw bytes under the given name, for files that are not zips or are cut short.
    QString Bytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes and flushes when it goes out of scope, after the name is taken, so the
        // file is complete by the time the caller opens it.
        return file.fileName();
    }

    QTemporaryDir dir_;
};

// One sheet named S, reached through relationship rId1; the tests that break the relationship or
// sheet list start from these two parts.
const std::string kWorkbook = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is resolved against xl/, which is why the missing-part error names
// xl/worksheets/sheet1.xml.
const std::string kRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";

std::string Sheet(const std::string &rows)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows
           + "</sheetData></worksheet>";
}

// The smallest package the reader accepts: workbook, its relationships and one sheet. It has no
// styles part, and a shared-strings part only when one is passed, so cells fall back to their raw
// values.
std::map<std::string, std::string> Parts(const std::string &rows, const std::string &shared = {})
{
    std::map<std::string, std::string> parts{{"xl/workbook.xml", kWorkbook},
                                             {"xl/_rels/workbook.xml.rels", kRels},
                                             {"xl/worksheets/sheet1.xml", Sheet(rows)}};
    if (!shared.empty())
        parts["xl/sharedStrings.xml"] = shared;
    return parts;
}

// Columns run from 1 to the sheet's ColumnCount, so a short row still yields one text per column,
// with empty strings for cells it lacks.
QStringList RowTexts(const WorkbookSheet &sheet, int row)
{
    QStringList texts;
    for (int column = 1; column <= sheet.ColumnCount(); ++column)
        texts << sheet.CellText(row, column);
    return texts;
}

TEST_F(WorkbookReader, OpenpyxlWorkbookGivesTheTextsTheImportReads)
{
    const QJsonArray titles{"卡号", "姓名", "生日", "到期", "金额", "停用", "备注"};
    const QJsonArray row{13800138000.0,
                         "O'Neil",
                         QJsonObject{{"date", "1990-05-17T00:00:00"}},
                         QJsonObject{{"date", "2027-01-31T10:30:00"}, {"format", "yyyy\"年\"m\"月\"d\"日\" hh:mm"}},
                         1.5,
                         true,
                         "  两端有空格  "};
    // active is 1, so the second sheet must be the one ActiveSheet returns even though it is not
    // first.
    const QJsonObject book{{"sheets", QJsonArray{QJsonObject{{"name", "说明"}, {"rows", QJsonArray{QJsonArray{"无"}}}},
                                                 QJsonObject{{"name", "会员资料"}, {"rows", QJsonArray{titles, row}}}}},
                           {"active", 1}};
    ASSERT_EQ(WriteXlsxWithOpenpyxl(File("m.xlsx"), book), QString());

    QString error;
    const std::optional<Workbook> read = ReadWorkbook(File("m.xlsx"), error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->SheetNames(), (QStringList{"说明", "会员资料"}));
    const WorkbookSheet &sheet = read->ActiveSheet();
    EXPECT_EQ(sheet.Name, "会员资料");
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.ColumnCount(), 7);
    EXPECT_EQ(RowTexts(sheet, 1), (QStringList{"卡号", "姓名", "生日", "到期", "金额", "停用", "备注"}));
    // The expected texts trace the conversions: a whole number prints without an exponent, a
    // midnight date drops its time, the custom year-month-day format is not applied, true becomes
    // "1" and surrounding spaces are kept.
    EXPECT_EQ(RowTexts(sheet, 2),
              (QStringList{"13800138000", "O'Neil", "1990/5/17", "2027/1/31 10:30:00", "1.5", "1", "  两端有空格  "}));
    EXPECT_EQ(sheet.Cell(2, 3).kind, WorkbookCell::Date);
    EXPECT_EQ(sheet.Cell(2, 6).kind, WorkbookCell::Boolean);
    // A cell far outside the sheet's extent gives an empty text rather than failing.
    EXPECT_EQ(sheet.CellText(99, 99), QString());
}

TEST_F(WorkbookReader, XlwtWorkbookGivesTheSameTexts)
{
    QString error;
    const std::optional<Workbook> read = ReadWorkbook(QStringLiteral(TESSVIK_OFFICE_TEST_DIR "/sample.xls"), error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->SheetNames(), (QStringList{"会员", "其他"}));
    const WorkbookSheet &sheet = read->ActiveSheet();
    EXPECT_EQ(RowTexts(sheet, 1), (QStringList{"卡号", "姓名", "生日", "金额", "停用"}));
    EXPECT_EQ(RowTexts(sheet, 2), (QStringList{"13800138000", "O'Neil", "1990/5/17", "1.5", "1"}));
    // Blank cells in the xls read as empty strings in their columns, and the negative number keeps
    // its sign.
    EXPECT_EQ(RowTexts(sheet, 3), (QStringList{"A-002", "王小明", "", "-20", ""}));
}

TEST_F(WorkbookReader, LibreOfficeXlsReadsAsItsXlsx)
{
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QJsonObject book{
        {"sheets",
         QJsonArray{QJsonObject{
             {"name", "预约"},
             {"rows", QJsonArray{QJsonArray{"预约人", "预约时间", "人数"},
                                 QJsonArray{"李四", QJsonObject{{"date", "2026-12-24T18:00:00"}}, 3},
                                 QJsonArray{"D'Arcy", QJsonObject{{"date", "2026-12-25T00:00:00"}}, 0.25}}}}}}};
    ASSERT_EQ(WriteXlsxWithOpenpyxl(File("r.xlsx"), book), QString());
    // The converter writes r.xls beside r.xlsx, which the next check relies on.
    ASSERT_EQ(ConvertWithLibreOffice({File("r.xlsx")}, QStringLiteral("xls")), QString());
    ASSERT_TRUE(QFile::exists(File("r.xls")));

    QString error;
    const std::optional<Workbook> xlsx = ReadWorkbook(File("r.xlsx"), error);
    // Both reads share one error string, so a failure message shows whichever read failed last.
    const std::optional<Workbook> xls = ReadWorkbook(File("r.xls"), error);
    ASSERT_TRUE(xlsx && xls) << error.toStdString();
    // Rows 1 to 3 must match cell for cell, so dates and fractions read the same from either
    // format.
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(RowTexts(xls->ActiveSheet(), row), RowTexts(xlsx->ActiveSheet(), row)) << row;
    EXPECT_EQ(RowTexts(xls->ActiveSheet(), 2), (QStringList{"李四", "2026/12/24 18:00:00", "3"}));
}

TEST_F(WorkbookReader, TheSheetActiveWhenSavedIsTheOneReadFromLibreOfficeXls)
{
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    struct ActiveCase {
        const char *file;
        QStringList sheets;
        int active;
    };
    // The active index covers the first, second and third of three sheets, to show the index is
    // not fixed at 0 or taken as the last sheet.
    const QList<ActiveCase> cases{
        {"months", {"上月", "本月"}, 1},
        {"first", {"上月", "本月"}, 0},
        {"third", {"一", "二", "三"}, 2},
    };
    QStringList xlsxFiles;
    for (const ActiveCase &c : cases) {
        QJsonArray sheets;
        for (const QString &name : c.sheets)
            sheets << QJsonObject{{"name", name}, {"rows", QJsonArray{QJsonArray{"卡号"}, QJsonArray{name + "的行"}}}};
        xlsxFiles << File(QLatin1String(c.file) + ".xlsx");
        ASSERT_EQ(WriteXlsxWithOpenpyxl(xlsxFiles.last(), {{"sheets", sheets}, {"active", c.active}}), QString());
    }
    // All workbooks are converted in one call, which yields an .xls beside each .xlsx under the
    // same base name.
    ASSERT_EQ(ConvertWithLibreOffice(xlsxFiles, QStringLiteral("xls")), QString());
    for (const ActiveCase &c : cases)
        for (const char *extension : {".xlsx", ".xls"}) {
            SCOPED_TRACE(std::string(c.file) + extension);
            QString error;
            const std::optional<Workbook> read = ReadWorkbook(File(QLatin1String(c.file) + extension), error);
            ASSERT_TRUE(read) << error.toStdString();
            EXPECT_EQ(read->SheetNames(), c.sheets);
            EXPECT_EQ(read->ActiveSheet().Name, c.sheets.at(c.active));
            // Checking row 2 as well as the name shows that the active sheet's cells, not just its
            // name, were read.
            EXPECT_EQ(read->ActiveSheet().CellText(2, 1), c.sheets.at(c.active) + "的行");
        }
}

TEST_F(WorkbookReader, StringsStylesAndAddressesAsExcelWritesThem)
{
    // The first string relies on xml:space and the _x000D_ escape to read as " a\rb ". The second
    // has two rich-text runs joined into "富文本", and its phonetic rPh text must not appear.
    const std::string shared =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t xml:space="preserve"> a_x000D_b </t></si>)"
        R"(<si><r><t>富</t></r><r><rPr/><t>文本</t></r><rPh><t>ふり</t></rPh></si></sst>)";
    // Row 3's cells carry no r attribute, so they take columns A to E in order. Row 2 is absent
    // and reads as empty.
    auto parts = Parts(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
        R"(<row r="3"><c t="inlineStr"><is><t>inline</t></is></c><c s="1"><v>45000.5</v></c>)"
        R"(<c s="2"><v>45000</v></c><c s="3"><v>0.75</v></c><c t="e"><v>#DIV/0!</v></c></row>)"
        R"(<row r="4"><c r="B4"><v>1E+20</v></c><c r="C4"><v>-0.1</v></c><c r="D4" t="b"><v>0</v></c></row>)",
        shared);
    // Style indexes map through cellXfs. s=1 is built-in format 22, a date with time. s=2 is
    // format 165, a number format with literal text that is not a date. s=3 is format 164, a date
    // format with a locale prefix.
    parts["xl/styles.xml"] =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<numFmts><numFmt numFmtId="164" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;"/>)"
        R"(<numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="22"/><xf numFmtId="165"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
    QString error;
    const std::optional<Workbook> read = ReadWorkbook(Zip("s.xlsx", parts), error);
    ASSERT_TRUE(read) << error.toStdString();
    const WorkbookSheet &sheet = read->ActiveSheet();
    EXPECT_EQ(RowTexts(sheet, 1), (QStringList{" a\rb ", "", "富文本", "", ""}));
    // Serial 45000.5 is 2023/3/15 at noon. Format 165's literal and decimals are not applied, so
    // 45000 prints bare. 0.75 of a day is 18:00, and with a zero date part only the time shows.
    EXPECT_EQ(RowTexts(sheet, 3), (QStringList{"inline", "2023/3/15 12:00:00", "45000", "18:00:00", "#DIV/0!"}));
    // 1E+20 prints as "1e+20" and the boolean 0 as "0". A1 and E4 have no cells, so they are
    // empty.
    EXPECT_EQ(RowTexts(sheet, 4), (QStringList{"", "1e+20", "-0.1", "0", ""}));
    // The row count comes from the highest row number, 4, even though row 2 was never written.
    EXPECT_EQ(sheet.RowCount(), 4);
}

TEST_F(WorkbookReader, The1904SystemCountsFromItsOwnDay)
{
    auto parts = Parts(R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>1</v></c></row>)");
    // Eight is the length of "<sheets>". The workbookPr flag goes just before the sheet list.
    parts["xl/workbook.xml"].replace(parts["xl/workbook.xml"].find("<sheets>"), 8,
                                     R"(<workbookPr date1904="1"/><sheets>)");
    // Format 14 marks both cells as dates, so their serials are converted from 1904/1/1 rather
    // than the 1900 base: 0 gives 1904/1/1 and 1 gives the next day.
    parts["xl/styles.xml"] = R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    QString error;
    const std::optional<Workbook> read = ReadWorkbook(Zip("d.xlsx", parts), error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(RowTexts(read->ActiveSheet(), 1), (QStringList{"1904/1/1", "1904/1/2"}));
}

TEST_F(WorkbookReader, DamagedAndHostileFilesGiveAReadErrorNamingTheFile)
{
    // 129 MiB of spaces after a closed sheet, so the part is refused for its size, not for bad
    // XML.
    const std::string bomb(129u << 20, ' ');
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
        R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>)"
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&lol2;</t></si></sst>)";
    auto noWorkbook = Parts("");
    noWorkbook.erase("xl/workbook.xml");
    auto bombed = Parts("");
    bombed["xl/worksheets/sheet1.xml"] = Sheet("") + bomb;
    const QByteArray xls = [] {
        QFile file(QStringLiteral(TESSVIK_OFFICE_TEST_DIR "/sample.xls"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QByteArray scrambledXls = xls;
    // The first 512 bytes, the compound-file header, stay intact, so the file still looks like an
    // xls. Every seventh byte after that is set to 0xFF.
    for (qsizetype i = 512; i < scrambledXls.size(); i += 7)
        scrambledXls[i] = char(0xFF);
    // A real xlsx whose bytes are halved below, to give a zip with a truncated central directory.
    const QByteArray validXlsx = [&] {
        QFile file(Zip("valid.xlsx", Parts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {File("missing.xlsx"), "文件不存在"},
        {Bytes("text.xlsx", "just text"), "不是有效的xlsx文件（压缩包损坏）"},
        {Bytes("cut.xlsx", validXlsx.left(validXlsx.size() / 2)), "不是有效的xlsx文件（压缩包损坏）"},
        {Bytes("empty.xlsx", {}), "不是有效的xlsx文件（压缩包损坏）"},
        {Zip("noworkbook.xlsx", noWorkbook), "缺少部件 xl/workbook.xml"},
        {Zip("badxml.xlsx", Parts("<row><c><v>1</row>")), "部件不是有效的XML xl/worksheets/sheet1.xml"},
        {Zip("badshared.xlsx", Parts(R"(<row><c t="s"><v>7</v></c></row>)")), "共享字符串编号无效：7"},
        {Zip("badaddress.xlsx", Parts(R"(<row r="1"><c r="ZZZZ1"><v>1</v></c></row>)")), "单元格地址无效：ZZZZ1"},
        {Zip("badrow.xlsx", Parts(R"(<row r="99999999"><c><v>1</v></c></row>)")), "行号无效：99999999"},
        {Zip("hugenumber.xlsx", Parts(R"(<row r="2"><c r="C2"><v>1e999</v></c></row>)")), "第2行第3列的数值无效"},
        {Zip("nan.xlsx", Parts(R"(<row r="1"><c r="A1"><v>abc</v></c></row>)")), "第1行第1列的数值无效"},
        {Zip("bomb.xlsx", bombed), "部件过大 xl/worksheets/sheet1.xml"},
        {Zip("longtext.xlsx",
             Parts(R"(<row r="1"><c r="A1" t="str"><v>)" + std::string(40000, 'x') + "</v></c></row>")),
         "单元格文字过长"},
        {Zip("nosheets.xlsx",
             {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}, {"xl/_rels/workbook.xml.rels", kRels}}),
         "没有工作表"},
        {Zip("nosheetpart.xlsx", {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}}),
         "缺少部件 xl/worksheets/sheet1.xml"},
        {Zip("norelation.xlsx", {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", "<Relationships/>"}}),
         "工作表没有部件：S"},
        {Bytes("text.xls", QByteArray(4096, 'x')), "不是有效的xls文件"},
        {Bytes("cut.xls", xls.left(1000)), ""},
        {Bytes("scrambled.xls", scrambledXls), ""},
        {Bytes("book.csv", "a,b"), "不是EXCEL文件（*.xls;*.xlsx）"},
    };
    for (const auto &c : cases) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        EXPECT_FALSE(ReadWorkbook(c.path, error)) << c.path.toStdString();
        // Every message starts with the same prefix naming only the file name, not its directory,
        // followed by a full-width comma.
        const QString prefix = "读取EXCEL文件失败：" + QFileInfo(c.path).fileName() + "，";
        EXPECT_TRUE(error.startsWith(prefix + c.reason)) << error.toStdString();
        // Each hostile file must fail within ten seconds, to catch a reader that loops or expands
        // data before refusing.
        EXPECT_LT(timer.elapsed(), 10000) << c.path.toStdString();
    }

    // Entities the document declares are never expanded: no workbook writer
    // makes a document type declaration, so a part with one is refused.
    QString error;
    EXPECT_FALSE(
        ReadWorkbook(Zip("laughs.xlsx", Parts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", laughs)), error));
    // The refusal ends with the reason DTD, so the entity definitions are never expanded into
    // text.
    EXPECT_TRUE(error.endsWith("部件不是有效的XML xl/sharedStrings.xml：DTD")) << error.toStdString();
}

// A workbook that says it holds more than the reader may keep is refused
// from what it declares, before its cells are read: each sheet below breaks
// its XML right after the declaration, which a reader that went on would
// report instead. Padding after the break gives each part the size the
// declared cells would take; it is never read.
TEST_F(WorkbookReader, AWorkbookDeclaringTooMuchIsRefusedBeforeItsCellsAreRead)
{
    // The row closes without closing its cell, so any attempt to parse the cells fails with a
    // bad-XML error instead of the expected refusal.
    const std::string broken = R"(<sheetData><row r="1"><c r="A1"><v>1</v></row>)";
    const auto sheet = [&](const std::string &declaration, size_t padding) {
        return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + declaration + broken
               + std::string(padding, ' ');
    };
    const struct {
        const char *what;
        std::string part;
        QString reason;
    } cases[] = {
        {"60,000 rows of 100 cells", sheet(R"(<dimension ref="A1:CV60000"/>)", 30u << 20),
         "单元格过多（工作表声明了6000000个单元格，上限为5000000个）"},
        {"a range written backwards", sheet(R"(<dimension ref="CV60000:A1"/>)", 30u << 20),
         "单元格过多（工作表声明了6000000个单元格，上限为5000000个）"},
        {"a part over its ceiling", sheet("", 129u << 20), "部件过大 xl/worksheets/sheet1.xml"},
    };
    for (const auto &c : cases) {
        auto parts = Parts("");
        parts["xl/worksheets/sheet1.xml"] = c.part;
        QString error;
        EXPECT_FALSE(ReadWorkbook(Zip("declared.xlsx", parts), error)) << c.what;
        // endsWith is used because the message also carries the fixed prefix and file name.
        EXPECT_TRUE(error.endsWith(c.reason)) << c.what << ": " << error.toStdString();
    }

    // A far-reaching range in a small part is no reason to refuse.
    auto sparse = Parts(
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)");
    // The dimension must come before sheetData, so it is inserted at that tag. It spans the whole
    // grid, XFD being column 16384, yet only two cells exist.
    sparse["xl/worksheets/sheet1.xml"].insert(sparse["xl/worksheets/sheet1.xml"].find("<sheetData>"),
                                              R"(<dimension ref="A1:XFD1048576"/>)");
    QString error;
    const std::optional<Workbook> read = ReadWorkbook(Zip("sparse.xlsx", sparse), error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->ActiveSheet().CellText(1048576, 16384), "2");
}

// Cells that would cost more than three times the XML they came from are
// refused; cells as the writers make them, with their addresses, are well
// within it.
TEST_F(WorkbookReader, CellsCostingMoreThanThreeTimesTheirXmlAreRefused)
{
    const auto rows = [](const char *cell, int count) {
        std::string xml = "<row>";
        for (int i = 0; i < count; ++i)
            xml += cell;
        return xml + "</row>";
    };
    QString error;
    // Each bare cell is 15 bytes of XML, and 10000 of them in one row are refused as too many
    // cells for the XML they came from.
    EXPECT_FALSE(ReadWorkbook(Zip("bare.xlsx", Parts(rows("<c><v>1</v></c>", 10000))), error));
    EXPECT_TRUE(error.endsWith("单元格过多")) << error.toStdString();
    std::string addressed = "<row r=\"1\">";
    for (int column = 1; column <= 10000; ++column) {
        std::string name;
        // Bijective base 26. For 28, (27 % 26) gives B, then c = 27 / 26 = 1 gives A, so the name
        // is "AB". 10000 comes out as "NTP".
        for (int c = column; c > 0; c = (c - 1) / 26)
            name.insert(name.begin(), char('A' + (c - 1) % 26));
        addressed += "<c r=\"" + name + "1\"><v>1</v></c>";
    }
    // The same cell count with addresses is accepted, since the longer XML raises the allowance.
    const std::optional<Workbook> read = ReadWorkbook(Zip("addressed.xlsx", Parts(addressed + "</row>")), error);
    ASSERT_TRUE(read) << error.toStdString();
    // All 10000 columns are kept, each addressed cell in its own column.
    EXPECT_EQ(read->ActiveSheet().ColumnCount(), 10000);
}

TEST_F(WorkbookReader, ARepeatedAddressKeepsTheLastValueAndFarCellsCostNothing)
{
    QString error;
    // Rows arrive out of order and row 5 appears twice. Its second A5 must replace the first, and
    // XFD5 and A1048576 stretch the extent without filling the cells in between.
    const std::optional<Workbook> read = ReadWorkbook(
        Zip("far.xlsx", Parts(R"(<row r="5"><c r="A5"><v>1</v></c></row><row r="2"><c r="B2"><v>2</v></c></row>)"
                              R"(<row r="5"><c r="A5"><v>3</v></c><c r="XFD5"><v>4</v></c></row>)"
                              R"(<row r="1048576"><c r="A1048576" t="str"><v>end</v></c></row>)")),
        error);
    ASSERT_TRUE(read) << error.toStdString();
    const WorkbookSheet &sheet = read->ActiveSheet();
    // The extents come from the farthest addresses, 1048576 rows by 16384 columns, yet the read
    // succeeds, so empty cells inside the extent are not charged against the cell limit.
    EXPECT_EQ(sheet.RowCount(), 1048576);
    EXPECT_EQ(sheet.ColumnCount(), 16384);
    EXPECT_EQ(sheet.CellText(5, 1), "3");
    EXPECT_EQ(sheet.CellText(2, 2), "2");
    EXPECT_EQ(sheet.CellText(5, 16384), "4");
    EXPECT_EQ(sheet.CellText(1048576, 1), "end");
}

}   // namespace
