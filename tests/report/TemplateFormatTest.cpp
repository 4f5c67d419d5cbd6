/*
 * Checks the binary template format end to end: templates are written with SaveToStream or
 * SaveToFile and read back with LoadFromStream, LoadFromFile or ReadTemplate. HandMadeFile builds
 * streams by hand for each version word from 0xAA55 to 0xAA5D. It appends little-endian fields in
 * the order the reader takes them, adding a version's extra fields only when the word is high
 * enough. Damaged and truncated streams must be refused and must leave the target template
 * unchanged. One test also checks that only a grid control's load moves the unit-wide ReportUnit
 * page values, and it restores them afterwards.
 */
#include "ReportFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include "platform/base/AnsiCodec.h"
#include "report/PageFile.h"
#include "report/QuorvelReport.h"
#include "report/TemplateFormat.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A template file made by hand, field by field, for one version word.
class HandMadeFile {
public:
    // When set, this is called in place of the default tail of the cell (owner line -1, owner cell
    // -1, owned count 0), so a case can write a bad owner reference or owned-cell list.
    std::function<void(HandMadeFile &)> damage;   // replaces the cell's owner reference when set
    // Written as the line count, but Build always writes exactly one line's data, so any other
    // value claims lines the stream does not hold.
    int32_t lineCount = 1;
    // Written as the count of cells in the line, while one cell's data follows whatever the value.
    int32_t cellCount = 1;
    // Replaces only the length prefix of the cell text "[金额]"; the text bytes written stay the
    // same, so the prefix and the data disagree.
    std::optional<int32_t> cellTextLength;   // none: the true length
    // Written only from 0xAA5C on; 2 reads back as IsBarCode and is followed by a step of 7, while
    // 0 writes nothing more.
    uint8_t cellType = 2;
    // Written as the field count, while one field's data follows whatever the value.
    int32_t fieldCount = 1;

    // Clears the buffer first, so each call yields a fresh stream. The scale written below is 7,
    // yet every version reads back with ReportScale 100, just as 150 comes back as 100 in the
    // round-trip test.
    QByteArray Build(quint16 version)
    {
        bytes_.clear();
        U16(version);
        for (int32_t v : {7, 9, 2100, 2970})   // scale, paper code, width, length
            I32(v);
        // Versions before 0xAA56 carry no orientation, so the reader keeps whatever the template
        // already held.
        if (version >= 0xAA56)
            I32(2);   // landscape
        // The 800 here is what the tests expect back as PageWidth.
        for (int32_t v : {800, 1100, 70, 71, 72, 73, 18, 19, 20, 21})
            I32(v);
        Flag(false);
        I32(30);
        // From 0xAA5D, two colours; the first, 0x123456, reads back as SingleColor, and older
        // versions leave kWhite.
        if (version >= 0xAA5D) {
            I32(0x123456);
            I32(0x654321);
        }
        // Read back as TablePerPage 3.
        I32(3);
        I32(lineCount);
        I32(cellCount);
        // The line's band text, expected back as BandProPerty in every version.
        Text(QStringLiteral("内容"));
        if (version >= 0xAA57)
            Text(QStringLiteral("Band"));
        I32(0);
        // FixRowHeight flag, present from 0xAA5B.
        if (version >= 0xAA5B)
            Flag(true);
        for (int32_t v : {24, 0, 70, 70, 70, 700, 94})   // heights, top, rectangle
            I32(v);
        Cell(version);
        // The field count comes first; then comes one field's name and text, with its ValueOrText
        // flag from 0xAA59.
        I32(fieldCount);
        Text(QStringLiteral("金额"));
        Text(QStringLiteral("D.AMT"));
        if (version >= 0xAA59)
            Flag(true);
        // A variable count of 1 and one variable, whose second text "CORP" reads back as the
        // variable's Name.
        I32(1);
        Text(QStringLiteral("公司"));
        Text(QStringLiteral("CORP"));
        return bytes_;
    }

    // Public so that the damage callbacks can write their own fields into the same buffer.
    void I32(int32_t v) { Append(v); }
    void U16(quint16 v) { Append(v); }
    void Flag(bool v) { bytes_.append(v ? '\1' : '\0'); }
    // The prefix is the byte count of the ANSI form unless length overrides it; bytes written are
    // always the full ANSI text.
    void Text(const QString &text, std::optional<int32_t> length = {})
    {
        const QByteArray ansi = ToAnsi(text);
        I32(length.value_or(static_cast<int32_t>(ansi.size())));
        bytes_.append(ansi);
    }

private:
    // qToLittleEndian fixes the byte order whatever the host uses, so the stream matches the
    // reader on any platform.
    template <typename T> void Append(T v)
    {
        char b[sizeof v];
        qToLittleEndian(v, b);
        bytes_.append(b, sizeof v);
    }

    // Writes one cell in read order: geometry and layout ints, four flag-and-int pairs, diagonal,
    // colours and alignment, display format and a UTF-16 char, version flags, name and text, font,
    // type and owner tail.
    void Cell(quint16 version)
    {
        for (int32_t v : {1, 0, 70, 630, 70, 70, 700, 94, 72, 71, 698, 93, 0, 24, 0})
            I32(v);
        for (int i = 0; i < 4; ++i) {
            Flag(true);
            I32(1);
        }
        for (int32_t v : {0, 0, 0xFFFFFF, 1, 1})   // diagonal, colours, alignment
            I32(v);
        Text(QStringLiteral("0.00"));
        U16(u'D');
        // Cell ValueOrText flag from 0xAA58; Capitalization follows from 0xAA5A.
        if (version >= 0xAA58)
            Flag(true);
        if (version >= 0xAA5A)
            Flag(true);
        Text(QStringLiteral("AMT"));
        // Only this text takes cellTextLength, so the length cases hit a single known field.
        Text(QStringLiteral("[金额]"), cellTextLength);
        // The font's height and a weight of 400 are written as ints, then eight raw bytes, then
        // the face name as UTF-16 code units.
        const LogFontRecord font = LogFontRecord::Default();
        for (int32_t v : {font.Height, 0, 0, 0, 400})
            I32(v);
        bytes_.append(QByteArray("\0\0\0\x86\0\0\0\0", 8));
        for (const char16_t c : font.FaceName)
            U16(c);
        // The type byte exists only from 0xAA5C; older reads default to IsText with BarCodeStep 0.
        if (version >= 0xAA5C) {
            bytes_.append(static_cast<char>(cellType));
            if (cellType == 2)
                I32(7);
        }
        // Without damage the cell has no owner and owns nothing.
        if (damage) {
            damage(*this);
        } else {
            I32(-1);
            I32(-1);
            I32(0);
        }
    }

    QByteArray bytes_;
};

// Orientation is preset to 1 so that versions lacking it read back as 1. EXPECT rather than ASSERT
// is used because a gtest ASSERT cannot return from a function with a value. Even with
// HeldByControl set, this read must not change ReportUnit values.
ReportTemplate Loaded(const QByteArray &bytes)
{
    ReportTemplate tmpl;
    tmpl.HeldByControl = true;
    tmpl.Page.dmOrientation = 1;
    EXPECT_TRUE(LoadFromStream(tmpl, bytes).Loaded);
    return tmpl;
}

}

// An empty template still serialises to a fixed 91 bytes, with the newest version word,
// little-endian, in the first two bytes.
TEST(TemplateFormat, EmptyTemplateIsNinetyOneBytes)
{
    ReportTemplate empty;
    const auto bytes = SaveToStream(empty);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 91);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes->constData()), 0xAA5D);
}

// Round trip of the sample template. A scale of 150 is written but read back as 100. Owner links
// survive in both directions. Loading into a TQuorvelReport copies PageWidth into ReportUnit.
// Saving the original again gives the same bytes.
TEST(TemplateFormat, WrittenTemplateReadsBackEqual)
{
    ReportTemplate original = SampleTemplate();
    original.Page.ReportScale = 150;
    const auto bytes = SaveToStream(original);
    ASSERT_TRUE(bytes.has_value());
    const ReportTemplate read = Loaded(*bytes);
    EXPECT_EQ(read.Page, original.Page);
    EXPECT_EQ(read.Page.ReportScale, 100);
    EXPECT_EQ(read.FieldList, original.FieldList);
    EXPECT_EQ(read.VarList, original.VarList);
    ASSERT_EQ(read.Lines.size(), original.Lines.size());
    for (size_t i = 0; i < read.Lines.size(); ++i)
        EXPECT_EQ(read.Lines[i], original.Lines[i]) << "line " << i;
    // The saved paper is the template's own; nothing was taken from a printer.
    EXPECT_EQ(read.Page.dmPaperWidtha, 1234);
    EXPECT_EQ(read.Cell({2, 0}).OwnerCell, (CellRef{1, 0}));
    EXPECT_EQ(read.Cell({1, 0}).OwnedCells, (std::vector<CellRef>{{2, 0}}));
    TQuorvelReport grid;
    ASSERT_TRUE(grid.LoadFromStream(*bytes).Loaded);
    EXPECT_EQ(ReportUnit().SavedPageWidth, read.Page.PageWidth);
    EXPECT_EQ(SaveToStream(original), bytes);
}

// Reading a template, for printing, exporting or for a control, and reading
// page files must not move the page the designer shows; only a grid control
// that loads a template takes its page.
TEST(TemplateFormat, ReadingForPrintOrExportLeavesTheDesignersPageAlone)
{
    // Kept so the unit-wide page can be restored at the end, since the grid load below changes it.
    const ReportUnitState before = ReportUnit();
    // Marker values that no plain reader may overwrite.
    ReportUnit().SavedPageWidth = 321;
    ReportUnit().SavedPageHeight = 654;
    ReportTemplate original = SampleTemplate();
    original.Page.PageWidth = 800;
    const auto bytes = SaveToStream(original);
    ASSERT_TRUE(bytes.has_value());

    ReportTemplate runtime;
    ASSERT_TRUE(LoadFromStream(runtime, *bytes).Loaded);
    EXPECT_EQ(runtime.Page.PageWidth, 800);
    ReportTemplate page;
    // A page file written from the runtime template reads back with the same width.
    ASSERT_EQ(ReadPage(WritePage(runtime), page), PageRead::Read);
    EXPECT_EQ(page.Page.PageWidth, 800);
    EXPECT_EQ(ReportUnit().SavedPageWidth, 321);
    EXPECT_EQ(ReportUnit().SavedPageHeight, 654);
    Loaded(*bytes);
    EXPECT_EQ(ReportUnit().SavedPageWidth, 321) << "a reader touches no unit-wide value";

    TQuorvelReport grid;
    ASSERT_TRUE(grid.LoadFromStream(*bytes).Loaded);
    EXPECT_EQ(ReportUnit().SavedPageWidth, 800);
    ReportUnit() = before;
}

TEST(TemplateFormat, EveryVersionReadsWithTheFieldsItHas)
{
    // Nine versions, 0xAA55 through 0xAA5D; the quint16 counter cannot wrap because the bound is
    // below 0xFFFF.
    for (quint16 version = 0xAA55; version <= 0xAA5D; ++version) {
        SCOPED_TRACE(version);
        const ReportTemplate tmpl = Loaded(HandMadeFile().Build(version));
        ASSERT_EQ(tmpl.Lines.size(), 1u);
        const TReportCell &cell = tmpl.Lines[0].Cells[0];
        EXPECT_EQ(tmpl.Page.dmOrientation, version >= 0xAA56 ? 2 : 1);
        EXPECT_EQ(tmpl.Lines[0].BandPrintProPerty, version >= 0xAA57 ? QStringLiteral("Band") : QString());
        EXPECT_EQ(cell.ValueOrText, version >= 0xAA58);
        EXPECT_EQ(tmpl.FieldList.at(0).ValueOrText, version >= 0xAA59);
        EXPECT_EQ(cell.Capitalization, version >= 0xAA5A);
        EXPECT_EQ(tmpl.Lines[0].FixRowHeight, version >= 0xAA5B);
        EXPECT_EQ(cell.CellType, version >= 0xAA5C ? TCellType::IsBarCode : TCellType::IsText);
        EXPECT_EQ(cell.BarCodeStep, version >= 0xAA5C ? 7 : 0);
        EXPECT_EQ(tmpl.Page.SingleColor, version >= 0xAA5D ? 0x123456u : kWhite);
        EXPECT_EQ(tmpl.Page.ReportScale, 100);
        EXPECT_EQ(tmpl.Page.PageWidth, 800);
        EXPECT_EQ(tmpl.Page.TablePerPage, 3);
        EXPECT_EQ(cell.CellText, QStringLiteral("[金额]"));
        EXPECT_EQ(cell.CellPrintProperty, PrintProperty::DetailField);
        EXPECT_EQ(tmpl.Lines[0].BandProPerty, QStringLiteral("内容"));
        EXPECT_EQ(tmpl.VarList.at(0).Name, QStringLiteral("CORP"));
    }
}

// The oldest stream, saved again, is written with the newest version word. Reading that back gives
// equal lines and keeps SingleColor at kWhite, since the old file had no colour.
TEST(TemplateFormat, OldFileIsSavedAgainWithEveryField)
{
    ReportTemplate tmpl = Loaded(HandMadeFile().Build(0xAA55));
    const auto bytes = SaveToStream(tmpl);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes->constData()), 0xAA5D);
    const ReportTemplate again = Loaded(*bytes);
    EXPECT_EQ(again.Lines, tmpl.Lines);
    EXPECT_EQ(again.Page.SingleColor, kWhite);
}

TEST(TemplateFormat, DamagedFilesAreRefusedAndLeaveTheTemplateAsItWas)
{
    const auto ownerAt = [](int32_t line, int32_t cell) {
        return [=](HandMadeFile &f) {
            f.I32(line);
            f.I32(cell);
            f.I32(0);
        };
    };
    // Writes no owner and the given owned count, but only one line/cell pair follows, so a large
    // count runs past the data.
    const auto owned = [](int32_t count, int32_t line, int32_t cell) {
        return [=](HandMadeFile &f) {
            f.I32(-1);
            f.I32(-1);
            f.I32(count);
            f.I32(line);
            f.I32(cell);
        };
    };
    const struct {
        const char *name;
        std::function<QByteArray()> bytes;
    } cases[] = {
        {"version word below", [] { return HandMadeFile().Build(0xAA54); }},
        {"version word above", [] { return HandMadeFile().Build(0xAA5E); }},
        {"page file version word",
         [] {
             // Byte 0 is the low byte of the little-endian word, so the word becomes 0xAA5C while
             // the body still holds the 0xAA5D-only colour fields.
             QByteArray b = HandMadeFile().Build(0xAA5D);
             b[0] = '\x5C';
             return b;
         }},
        {"empty", [] { return QByteArray(); }},
        {"one byte", [] { return QByteArray("\x5D"); }},
        {"huge line count",
         [] {
             HandMadeFile f;
             f.lineCount = 0x7FFFFFFF;
             return f.Build(0xAA5D);
         }},
        {"negative line count",
         [] {
             HandMadeFile f;
             f.lineCount = -1;
             return f.Build(0xAA5D);
         }},
        {"negative cell count",
         [] {
             HandMadeFile f;
             f.cellCount = -5;
             return f.Build(0xAA5D);
         }},
        {"cell count past the data",
         [] {
             HandMadeFile f;
             f.cellCount = 1000;
             return f.Build(0xAA5D);
         }},
        {"text past the data",
         [] {
             HandMadeFile f;
             f.cellTextLength = 4000;
             return f.Build(0xAA5D);
         }},
        {"text over 5000 bytes",
         [] {
             HandMadeFile f;
             f.cellTextLength = 5001;
             // 6000 padding bytes make the data long enough, so only the 5000-byte text limit can
             // cause the refusal.
             return f.Build(0xAA5D) + QByteArray(6000, 'a');
         }},
        {"negative text length",
         [] {
             HandMadeFile f;
             f.cellTextLength = -2;
             return f.Build(0xAA5D);
         }},
        {"unknown cell type",
         [] {
             HandMadeFile f;
             f.cellType = 9;
             return f.Build(0xAA5D);
         }},
        {"picture without bitmap",
         [] {
             HandMadeFile f;
             // Type 0 is written with no bitmap bytes after it.
             f.cellType = 0;
             return f.Build(0xAA5D);
         }},
        {"owner line outside the page",
         [&] {
             HandMadeFile f;
             f.damage = ownerAt(1, 0);
             return f.Build(0xAA5D);
         }},
        {"owner cell outside the line",
         [&] {
             HandMadeFile f;
             f.damage = ownerAt(0, 3);
             return f.Build(0xAA5D);
         }},
        {"owned cell outside the page",
         [&] {
             HandMadeFile f;
             f.damage = owned(1, 5, 0);
             return f.Build(0xAA5D);
         }},
        {"cell owning itself",
         [&] {
             HandMadeFile f;
             f.damage = owned(1, 0, 0);
             return f.Build(0xAA5D);
         }},
        {"negative owned index",
         [&] {
             HandMadeFile f;
             f.damage = owned(1, -1, 0);
             return f.Build(0xAA5D);
         }},
        {"owned count past the data",
         [&] {
             HandMadeFile f;
             f.damage = owned(100000, 0, 0);
             return f.Build(0xAA5D);
         }},
        {"field count past the data",
         [] {
             HandMadeFile f;
             f.fieldCount = 50;
             return f.Build(0xAA5D);
         }},
    };
    // Each case reads into a fresh copy of the same sample, so a partly applied read would show up
    // as a difference. Every case must give the same fixed message.
    const ReportTemplate before = SampleTemplate();
    for (const auto &c : cases) {
        ReportTemplate tmpl = before;
        const TemplateLoadResult result = LoadFromStream(tmpl, c.bytes());
        EXPECT_FALSE(result.Loaded) << c.name;
        EXPECT_EQ(result.Message, QStringLiteral("打开文件错误,此文件不是岚禾报表文件")) << c.name;
        EXPECT_EQ(tmpl.Lines, before.Lines) << c.name;
        EXPECT_EQ(tmpl.Page, before.Page) << c.name;
        EXPECT_EQ(tmpl.FieldList, before.FieldList) << c.name;
    }
}

// Every proper prefix of a valid file, from 0 bytes up to one byte short, must be refused. ASSERT
// stops at the first failing size, which the message reports.
TEST(TemplateFormat, EveryTruncationOfAFileIsRefused)
{
    ReportTemplate sample = SampleTemplate();
    const auto bytes = SaveToStream(sample);
    ASSERT_TRUE(bytes.has_value());
    const ReportTemplate before = GridTemplate(1, 1);
    for (qsizetype size = 0; size < bytes->size(); ++size) {
        ReportTemplate tmpl = before;
        ASSERT_FALSE(ReadTemplate(bytes->left(size), tmpl)) << size;
        ASSERT_EQ(tmpl.Lines, before.Lines) << size;
    }
}

TEST(TemplateFormat, PictureCellKeepsItsBitmapAndTheFieldsAfterIt)
{
    // The second picture cell has a text after it; reading that text back proves the reader took
    // exactly the first cell's bitmap length.
    ReportTemplate tmpl = GridTemplate(1, 2);
    tmpl.Cell({0, 0}).CellType = TCellType::IsBmp;
    tmpl.Cell({0, 0}).Picture = BitmapBytes(5, 3, Qt::blue);
    tmpl.Cell({0, 1}).CellType = TCellType::IsBmp;   // no picture: stored as a blank one
    tmpl.SetCellText({0, 1}, QStringLiteral("after"));
    const auto bytes = SaveToStream(tmpl);
    ASSERT_TRUE(bytes.has_value());
    const ReportTemplate read = Loaded(*bytes);
    EXPECT_EQ(read.Cell({0, 0}).Picture, tmpl.Cell({0, 0}).Picture);
    // The stored picture is kept as BMP file bytes, which begin with the "BM" signature.
    EXPECT_TRUE(read.Cell({0, 0}).Picture.startsWith("BM"));
    // A picture cell with no bitmap comes back as a 1×1 image.
    EXPECT_EQ(QImage::fromData(read.Cell({0, 1}).Picture, "BMP").size(), QSize(1, 1));
    EXPECT_EQ(read.Cell({0, 1}).CellText, QStringLiteral("after"));
}

// 2501 double-byte characters make 5002 bytes, over the 5000 limit; 2500 make exactly 5000 and
// save. A refused write still clears Editing.
TEST(TemplateFormat, TextLongerThanTheFormatAllowsIsNotSaved)
{
    ReportTemplate tmpl = GridTemplate(1, 1);
    tmpl.Cell({0, 0}).CellText = QString(2501, u'汉');   // 5002 GBK bytes
    tmpl.Editing = true;
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(WriteTemplate(tmpl, bytes, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SaveToStream(tmpl).has_value());
    EXPECT_FALSE(tmpl.Editing);
    tmpl.Cell({0, 0}).CellText = QString(2500, u'汉');
    EXPECT_TRUE(SaveToStream(tmpl).has_value());
}

// SaveToFile clears Editing only when it succeeds. The file holds exactly what SaveToStream gives.
// A failure in a missing folder returns an error and keeps Editing set.
TEST(TemplateFormat, FilesAreWrittenWholeAndRefusedWithTheirName)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("模板.rpt"));
    ReportTemplate tmpl = SampleTemplate();
    tmpl.Editing = true;
    QString error;
    ASSERT_TRUE(SaveToFile(tmpl, path, error)) << error.toStdString();
    EXPECT_FALSE(tmpl.Editing);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), *SaveToStream(tmpl));

    ReportTemplate loaded;
    EXPECT_TRUE(LoadFromFile(loaded, path).Loaded);
    EXPECT_EQ(loaded.Lines.size(), tmpl.Lines.size());

    tmpl.Editing = true;
    EXPECT_FALSE(SaveToFile(tmpl, folder.file(QStringLiteral("无/模板.rpt")), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(tmpl.Editing);

    const QString notTemplate = folder.file(QStringLiteral("readme.txt"));
    QFile text(notTemplate);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    const TemplateLoadResult refused = LoadFromFile(loaded, notTemplate);
    EXPECT_FALSE(refused.Loaded);
    // The file-level message appends the path, unlike the stream message in the damaged-file test.
    EXPECT_EQ(refused.Message, QStringLiteral("打开文件错误,此文件不是报表文件 --") + notTemplate);
    EXPECT_FALSE(LoadFromFile(loaded, notTemplate + QStringLiteral(".missing")).Loaded);
    ASSERT_TRUE(text.open(QIODevice::ReadWrite));
    text.write(*SaveToStream(tmpl));
    // The valid template is padded to 65 MB with trailing bytes; the load is refused and keeps the
    // lines from the earlier successful load.
    ASSERT_TRUE(text.resize(65 * 1024 * 1024));   // a template with 65 MB of trailing bytes
    text.close();
    EXPECT_FALSE(LoadFromFile(loaded, notTemplate).Loaded);
    EXPECT_EQ(loaded.Lines.size(), tmpl.Lines.size());
}

// A PageAndLines read stops after the cells. The FieldList stays empty on the fresh target, and
// owner links are still restored.
TEST(TemplateFormat, RuntimeReadStopsAfterTheLastCell)
{
    ReportTemplate sample = SampleTemplate();
    const auto bytes = SaveToStream(sample);
    ASSERT_TRUE(bytes.has_value());
    ReportTemplate runtime;
    // The lists are not read, so a file cut right after the cells will do.
    ReportTemplate withoutLists = sample;
    withoutLists.FieldList.clear();
    withoutLists.VarList.clear();
    // The list-free save ends with two 4-byte zero counts, one for fields and one for variables,
    // so dropping 8 bytes leaves the stream ending right after the last cell.
    const qsizetype cellsEnd = SaveToStream(withoutLists)->size() - 8;
    ASSERT_TRUE(ReadTemplate(bytes->left(cellsEnd), runtime, TemplateParts::PageAndLines));
    EXPECT_EQ(runtime.Lines.size(), sample.Lines.size());
    EXPECT_TRUE(runtime.FieldList.empty());
    EXPECT_EQ(runtime.Cell({2, 0}).OwnerCell, (CellRef{1, 0}));
}
