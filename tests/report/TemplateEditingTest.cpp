/*
 * Tests TemplateEditor, which changes a template through a grid selection. Each test puts a
 * template in an Editing holder, selects cells and calls one editing operation. The result is
 * checked on the template as WriteTemplate and ReadTemplate give it back, so a change the file
 * format loses also fails. Other checks require the selection to name existing cells after lines
 * or cells go, refused operations to leave template and selection as they were, and setters to
 * mark the template as edited. Notices are collected in a list instead of message boxes.
 */
#include "LayoutFixtures.h"
#include "ReportFixtures.h"

#include "platform/ui/MessageBoxes.h"
#include "report/TemplateEditing.h"
#include "report/TemplateFormat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A template with its selection, edited and then saved and read back: every
// case is checked on the template as a file gives it again.
struct Editing {
    // Editing starts cleared, so a test can see whether an operation set it.
    explicit Editing(ReportTemplate start) : t(std::move(start)) { t.Editing = false; }
    // The last cell in the list becomes both the current and the last selected cell; an empty list
    // leaves both as they were.
    void Select(std::initializer_list<CellRef> cells)
    {
        s.Cells = cells;
        if (!s.Cells.empty())
            s.CurrentCell = s.LastSelectedCell = s.Cells.back();
    }
    // Each call makes a new editor that changes t and s in place, as the tests read both directly
    // afterwards.
    TemplateEditor Ed() { return TemplateEditor(t, s); }
    // The template after a save and a read; fails the test when either fails.
    ReportTemplate Reread()
    {
        QByteArray bytes;
        QString error;
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; after a failure the test goes on with whatever was read.
        EXPECT_TRUE(WriteTemplate(t, bytes, error)) << error.toStdString();
        ReportTemplate back;
        back.HeldByControl = true;
        EXPECT_TRUE(ReadTemplate(bytes, back));
        // Merges are checked on the reread template before it is measured.
        EXPECT_TRUE(MergesValid(back));
        back.MeasureAllCells();
        return back;
    }
    // Selection references name existing cells or none.
    bool SelectionValid() const
    {
        // A reference of none counts as valid, so a cleared current cell passes.
        const auto valid = [this](CellRef r) { return r.IsNone() || t.Contains(r); };
        return std::all_of(s.Cells.begin(), s.Cells.end(), valid) && valid(s.CurrentCell) && valid(s.LastSelectedCell)
               && valid(s.CopyCell);
    }
    std::vector<int> Widths(const ReportTemplate &tmpl, int line) const
    {
        std::vector<int> widths;
        for (const TReportCell &cell : tmpl.Lines[line].Cells)
            widths.push_back(cell.CellWidth);
        return widths;
    }
    ReportTemplate t;
    GridSelection s;
};

// A template with no lines.
ReportTemplate Empty()
{
    ReportTemplate tmpl;
    tmpl.HeldByControl = true;
    return tmpl;
}

// Two lines of two cells with texts A B / C D.
ReportTemplate Square()
{
    ReportTemplate tmpl = GridTemplate(2, 2);
    tmpl.SetCellText({0, 0}, QStringLiteral("A"));
    tmpl.SetCellText({0, 1}, QStringLiteral("B"));
    tmpl.SetCellText({1, 0}, QStringLiteral("C"));
    tmpl.SetCellText({1, 1}, QStringLiteral("D"));
    tmpl.UpdateLines();
    return tmpl;
}

class TemplateEditingTest : public ::testing::Test {
protected:
    void SetUp() override { InstallUserNotifier(std::make_unique<NoticeRecorder>(notices)); }
    void TearDown() override { InstallMessageBoxNotifier(); }
    QStringList notices;
};

}

TEST_F(TemplateEditingTest, LineOperations)
{
    Editing e(Empty());
    // On an empty template NewTable(3, 2) gives two lines of three cells.
    ASSERT_TRUE(e.Ed().NewTable(3, 2).Done);
    // Each cell gets the printable width divided by three, rounded to the nearest integer.
    const int width = static_cast<int>((e.t.Page.PageWidth - e.t.Page.LeftMargin - e.t.Page.RightMargin) / 3.0 + 0.5);
    ReportTemplate back = e.Reread();
    ASSERT_EQ(back.Lines.size(), 2u);
    for (const TReportLine &line : back.Lines) {
        EXPECT_EQ(line.BandPrintProPerty, QStringLiteral("Var"));
        // Subtracting the start of the vector from the line's address gives the line's index.
        EXPECT_EQ(e.Widths(back, &line - back.Lines.data()), (std::vector<int>{width, width, width}));
    }
    const ReportTemplate before = e.t;
    // A second NewTable while a table exists is refused with a notice and changes nothing.
    const ReportOutcome second = e.Ed().NewTable(2, 2);
    notices << NoticeTexts(second);
    EXPECT_FALSE(second.Done);
    EXPECT_EQ(notices, QStringList{QStringLiteral("关闭正在编辑的文件后，才能建立新表格。")});
    EXPECT_TRUE(e.t.Lines == before.Lines) << "a second table changes nothing";

    // With two cells selected AddLine adds nothing; one selected cell or none adds one line each
    // time, giving four lines.
    e.Select({{0, 0}, {0, 1}});
    e.Ed().AddLine();
    EXPECT_EQ(e.t.Lines.size(), 2u) << "two selected cells add no line";
    e.Select({{0, 1}});
    e.Ed().AddLine();
    e.Select({});
    e.Ed().AddLine();
    EXPECT_EQ(e.Reread().Lines.size(), 4u);
    EXPECT_TRUE(e.t.Editing);
}

TEST_F(TemplateEditingTest, InsertLineAboveFieldCellsCopiesTheLookOnly)
{
    Editing e(SampleTemplate());
    e.Select({{2, 1}});
    e.Ed().InsertLine();
    const ReportTemplate back = e.Reread();
    ASSERT_EQ(back.Lines.size(), 5u);
    for (int c = 0; c < 3; ++c) {
        const TReportCell &inserted = back.Cell({2, c});
        const TReportCell &below = back.Cell({3, c});
        EXPECT_TRUE(inserted.CellText.isEmpty());
        EXPECT_EQ(inserted.CellPrintProperty, PrintProperty::PlainText);
        EXPECT_TRUE(inserted.CellPrintContain.isEmpty());
        EXPECT_EQ(inserted.CellWidth, below.CellWidth);
        EXPECT_EQ(inserted.LogFont, below.LogFont);
        EXPECT_EQ(inserted.BottomLineWidth, below.BottomLineWidth);
        EXPECT_EQ(inserted.CellType, below.CellType) << "the type stays";
    }
    EXPECT_EQ(back.Lines[2].BandPrintProPerty, QStringLiteral("Var"));
    EXPECT_TRUE(back.Lines[2].BandProPerty.isEmpty());
    EXPECT_EQ(e.s.Cells, (std::vector<CellRef>{{3, 1}})) << "the selection stays on its cell";
    EXPECT_EQ(back.Cell({1, 0}).OwnedCells, (std::vector<CellRef>{{2, 0}, {3, 0}}))
        << "the copy of a merged cell joins the same owner";
}

TEST_F(TemplateEditingTest, PasteLineCopiesTheRememberedLineWithContent)
{
    Editing e(SampleTemplate());
    e.s.CopyCell = {2, 1};
    e.Select({{0, 0}});
    e.Ed().PasteLine();
    const ReportTemplate back = e.Reread();
    ASSERT_EQ(back.Lines.size(), 5u);
    EXPECT_EQ(back.Cell({0, 1}).CellPrintContain, QStringLiteral("AMT"));
    EXPECT_TRUE(back.Lines[0].BandProPerty.isEmpty());
    EXPECT_EQ(e.s.CopyCell, (CellRef{3, 1})) << "the remembered cell moves down with its line";
}

TEST_F(TemplateEditingTest, DeleteLine)
{
    Editing only(GridTemplate(1, 2));
    only.Select({{0, 1}});
    // Deleting the only line empties the template, leaves Editing false and clears the current
    // cell.
    only.Ed().DeleteLine();
    EXPECT_TRUE(only.t.Lines.empty());
    EXPECT_FALSE(only.t.Editing) << "an empty control is not edited";
    EXPECT_TRUE(only.s.CurrentCell.IsNone());

    Editing e(SampleTemplate());
    e.Select({{1, 0}});
    e.Ed().DeleteLine();
    const ReportTemplate back = e.Reread();
    ASSERT_EQ(back.Lines.size(), 3u);
    EXPECT_TRUE(back.Cell({1, 0}).OwnerCell.IsNone()) << "the owned cell below is ordinary again";
    // The selection is left naming existing cells: current (2,0), last selected none.
    EXPECT_EQ(e.s.CurrentCell, (CellRef{2, 0}));
    EXPECT_TRUE(e.s.LastSelectedCell.IsNone());
    EXPECT_TRUE(e.SelectionValid());
}

TEST_F(TemplateEditingTest, CombineTwoByTwoAndSplitAgain)
{
    Editing e(Square());
    const int width = e.t.Cell({0, 0}).CellWidth;
    // Combining the whole square leaves one double-width cell per line, the lower one owned by the
    // upper one. The owner's text becomes "AC".
    e.Select({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    ASSERT_TRUE(e.Ed().CombineCell());
    ReportTemplate back = e.Reread();
    ASSERT_EQ(back.Lines[0].Cells.size(), 1u);
    ASSERT_EQ(back.Lines[1].Cells.size(), 1u);
    EXPECT_EQ(back.Cell({0, 0}).CellWidth, 2 * width);
    EXPECT_EQ(back.Cell({1, 0}).CellWidth, 2 * width);
    EXPECT_EQ(back.Cell({0, 0}).OwnedCells, (std::vector<CellRef>{{1, 0}}));
    EXPECT_EQ(back.Cell({0, 0}).CellText, QStringLiteral("AC"));
    EXPECT_EQ(e.s.Cells, (std::vector<CellRef>{{0, 0}}));
    EXPECT_EQ(e.s.CurrentCell, (CellRef{0, 0})) << "the current cell was merged away: it moves to the owner";
    EXPECT_TRUE(e.SelectionValid());

    ASSERT_TRUE(e.Ed().CanSplit());
    // Splitting undoes only the merge between the lines: both lines keep their double-width cell,
    // and the text stays in the owner.
    e.Ed().SplitCell();
    back = e.Reread();
    EXPECT_EQ(back.Cell({0, 0}).CellText, QStringLiteral("AC"));
    EXPECT_TRUE(back.Cell({1, 0}).CellText.isEmpty());
    EXPECT_EQ(back.Cell({1, 0}).CellWidth, 2 * width);
    EXPECT_TRUE(back.Cell({1, 0}).OwnerCell.IsNone());
}

TEST_F(TemplateEditingTest, RefusedCombinesLeaveTemplateAndSelection)
{
    struct Case {
        const char *name;
        ReportTemplate start;
        std::vector<CellRef> selection;
    };
    // In merged, (1,2) owns (2,2), so selecting (1,2) also takes in (2,2) and the selection is no
    // longer a rectangle.
    ReportTemplate merged = GridTemplate(3, 3);
    merged.AddOwnedCell({1, 2}, {2, 2});
    merged.UpdateLines();
    const Case cases[] = {
        {"L-shaped", GridTemplate(2, 2), {{0, 0}, {0, 1}, {1, 0}}},
        {"gap in a line", GridTemplate(1, 3), {{0, 0}, {0, 2}}},
        {"gap between lines", GridTemplate(3, 1), {{0, 0}, {2, 0}}},
        {"owned cells appended, then refused", merged, {{1, 1}, {1, 2}}},
        {"one cell", GridTemplate(1, 2), {{0, 0}}},
    };
    // The cases are a non-rectangle, a gap in a line, a gap between lines, a selection that grows
    // by owned cells, and a single cell. A refusal must also undo cells it appended to the
    // selection.
    for (const Case &c : cases) {
        Editing e(c.start);
        e.s.Cells = c.selection;
        EXPECT_FALSE(e.Ed().CombineCell()) << c.name;
        EXPECT_TRUE(e.t.Lines == c.start.Lines) << c.name;
        EXPECT_EQ(e.s.Cells, c.selection) << c.name;
    }
}

TEST_F(TemplateEditingTest, CellOperations)
{
    Editing split(GridTemplate(1, 1));
    split.t.Cell({0, 0}).CellWidth = 30;
    split.t.UpdateLines();
    const ReportTemplate thirty = split.t;
    struct Case {
        int number;
        std::vector<int> widths;
    };
    // Splitting 30 three ways gives 10s. Asking for 10 still gives three cells of 10, the smallest
    // cell width. 2 gives 15s, and 1 leaves the cell at 30.
    for (const Case &c : {Case{3, {10, 10, 10}}, Case{10, {10, 10, 10}}, Case{2, {15, 15}}, Case{1, {30}}}) {
        split.t = thirty;
        split.Select({{0, 0}});
        split.Ed().VSplitCell(c.number);
        EXPECT_EQ(split.Widths(split.Reread(), 0), c.widths) << "VSplitCell(" << c.number << ")";
    }

    Editing share(GridTemplate(1, 3));
    // Widths 10 + 20 + 31 = 61 shared by three cells give 20 each, with the remainder of 1 on the
    // last cell.
    for (const auto &[cell, width] : {std::pair{0, 10}, {1, 20}, {2, 31}})
        share.t.Cell({0, cell}).CellWidth = width;
    share.t.UpdateLines();
    share.Select({{0, 0}, {0, 1}, {0, 2}});
    share.Ed().ShareAlikeCell();
    EXPECT_EQ(share.Widths(share.Reread(), 0), (std::vector<int>{20, 20, 21}));

    Editing cells(GridTemplate(2, 2));
    cells.Select({{0, 1}});
    // InsertCell adds a cell before (0,1) and moves the selected cell to (0,2); AddCell adds
    // another, giving four cells.
    cells.Ed().InsertCell();
    cells.Ed().AddCell();
    EXPECT_EQ(cells.Reread().Lines[0].Cells.size(), 4u);
    EXPECT_EQ(cells.s.Cells, (std::vector<CellRef>{{0, 2}})) << "the selected cell moved right";
    cells.Select({{1, 0}, {1, 1}});
    cells.Ed().DeleteCell();
    EXPECT_EQ(cells.Reread().Lines.size(), 1u) << "a line without cells goes";
    EXPECT_TRUE(cells.SelectionValid());
    EXPECT_TRUE(cells.s.CurrentCell.IsNone());
}

TEST_F(TemplateEditingTest, DeletingAnOwnerDeletesItsMergedCells)
{
    Editing e(SampleTemplate());
    e.Select({{1, 1}, {1, 0}});
    e.s.CopyCell = {1, 2};
    e.Ed().DeleteCell();
    const ReportTemplate back = e.Reread();
    EXPECT_EQ(back.Lines[1].Cells.size(), 1u);
    EXPECT_EQ(back.Lines[2].Cells.size(), 2u) << "the merged cell below went with its owner";
    EXPECT_EQ(back.Cell({2, 0}).CellPrintContain, QStringLiteral("AMT"));
    EXPECT_EQ(e.s.CopyCell, (CellRef{1, 0})) << "the copied cell is renumbered";
    EXPECT_TRUE(e.SelectionValid());
}

TEST_F(TemplateEditingTest, SettersAndTheEditedMark)
{
    // Each setter is applied to the selected cells (0,0) and (1,1). It must set Editing, reach
    // both selected cells after a reread, and leave (0,1) as it was.
    const auto check = [](const char *name, const std::function<void(TemplateEditor &)> &set,
                          const std::function<bool(const TReportCell &)> &applied) {
        Editing e(GridTemplate(2, 2));
        e.Select({{0, 0}, {1, 1}});
        TemplateEditor ed = e.Ed();
        set(ed);
        EXPECT_TRUE(e.t.Editing) << name;
        const ReportTemplate back = e.Reread();
        EXPECT_TRUE(applied(back.Cell({0, 0})) && applied(back.Cell({1, 1}))) << name;
        EXPECT_FALSE(applied(back.Cell({0, 1}))) << name << ": an unselected cell stays";
    };
    check(
        "align", [](TemplateEditor &ed) { ed.SetCellAlign(2, 0); },
        [](const TReportCell &c) { return c.HorzAlign == 2 && c.VertAlign == 0; });
    check(
        "diagonal", [](TemplateEditor &ed) { ed.SetCellDiagonal(0x101); },
        [](const TReportCell &c) { return c.Diagonal == 0x101; });
    check(
        "colour", [](TemplateEditor &ed) { ed.SetCellColor(0x0000FF, 0x00FF00); },
        [](const TReportCell &c) { return c.TextColor == 0x0000FF && c.BkColor == 0x00FF00; });
    LogFontRecord bold = LogFontRecord::Default();
    bold.Weight = 700;
    bold.Height = -24;
    check(
        "font", [bold](TemplateEditor &ed) { ed.SetCellFont(bold); },
        [bold](const TReportCell &c) { return c.LogFont == bold; });
    CellBorders borders;
    // As the check shows, the first entry of Drawn and Width is the left side and the second is
    // the top.
    borders.Drawn = {false, true, false, true};
    borders.Width = {1, 0, 1, 1};
    check(
        "lines", [borders](TemplateEditor &ed) { ed.SetCellLines(borders); },
        [](const TReportCell &c) { return !c.LeftLine && c.TopLine && c.TopLineWidth == 0; });
    check(
        "text", [](TemplateEditor &ed) { ed.SetCellText(QStringLiteral("合计")); },
        [](const TReportCell &c) { return c.CellText == QStringLiteral("合计"); });
}

TEST_F(TemplateEditingTest, BarCodeAndPictures)
{
    Editing e(GridTemplate(1, 2));
    // SetIsBarCode takes its cell directly instead of the selection and sets both the type and the
    // step.
    e.Ed().SetIsBarCode({0, 0}, 3);
    EXPECT_EQ(e.Reread().Cell({0, 0}).CellType, TCellType::IsBarCode);
    EXPECT_EQ(e.Reread().Cell({0, 0}).BarCodeStep, 3);

    QTemporaryDir dir;
    struct Picture {
        const char *format;
        QSize size;
    };
    // Each format is loaded into a picture cell; the half-transparent red also covers formats with
    // alpha.
    for (const Picture &p : {Picture{"png", {5, 4}}, Picture{"jpg", {6, 3}}, Picture{"ico", {16, 16}},
                             Picture{"gif", {1, 1}}, Picture{"bmp", {3, 3}}}) {
        const QString file = dir.filePath(QStringLiteral("p.") + QLatin1String(p.format));
        if (p.format == std::string_view("gif")) {
            // Qt reads GIF but does not write it: one red pixel.
            QFile gif(file);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(QByteArray::fromHex(
                "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b"));
        } else {
            QImage image(p.size, QImage::Format_ARGB32);
            image.fill(QColor(255, 0, 0, 128));
            ASSERT_TRUE(image.save(file)) << p.format;
        }
        QString error;
        ASSERT_TRUE(e.Ed().LoadBmp({0, 1}, file, error)) << p.format << error.toStdString();
        const TReportCell cell = e.Reread().Cell({0, 1});
        EXPECT_EQ(cell.CellType, TCellType::IsBmp);
        // The stored picture is BMP data of the source's size, whatever the source format.
        EXPECT_EQ(QImage::fromData(cell.Picture, "BMP").size(), p.size) << p.format;
    }
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QByteArray kept = e.t.Cell({0, 1}).Picture;
    QString error;
    // A file that is no picture fails with an error text and keeps the previous picture.
    EXPECT_FALSE(e.Ed().LoadBmp({0, 1}, broken.fileName(), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(e.t.Cell({0, 1}).Picture, kept) << "a broken file changes nothing";
}
