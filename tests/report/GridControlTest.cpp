/*
 * Drives a TQuorvelReport grid control with synthetic mouse events to check edge drags, column
 * moves, selection rules, the in-place editor, painting and margins. The Grid fixture builds a
 * three-by-three template in which cell (1,0) owns (2,0), updates the lines and shows the control.
 * Press scales page points by the control's current zoom, and Drag presses, moves and releases
 * with the left button. Each test reads its results back from the control's template, selection or
 * editor.
 */
#include "ReportFixtures.h"

#include "report/QuorvelReport.h"
#include "report/TemplateFormat.h"
#include "support/Shots.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// A control holding three lines of three cells; the second line's first
// cell owns the cell below it.
struct Grid {
    Grid()
    {
        // The lines are updated after the template is replaced and the cell is merged, before the
        // control is shown.
        control.Template() = GridTemplate(3, 3);
        control.Template().AddOwnedCell({1, 0}, {2, 0});
        control.UpdateLines();
        control.show();
    }
    const WinRect &Rect(CellRef ref) { return control.Template().Cell(ref).CellRect; }
    void Press(QPoint page, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        // At 150 % a page point (100, 20) is pressed at (150, 30); at 100 % points pass unchanged.
        const double scale = control.ReportScale() / 100.0;
        QTest::mousePress(&control, button, keys, QPoint(int(page.x() * scale), int(page.y() * scale)));
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        Press(from, Qt::LeftButton, keys);
        // QTest::mouseMove carries no keys; a Shift drag needs them.
        QMouseEvent move(QEvent::MouseMove, to, control.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(&control, &move);
        QTest::mouseRelease(&control, Qt::LeftButton, keys, to);
    }
    TQuorvelReport control;
};

}

TEST(GridControlTest, EdgesStartDragsWithinThreePixels)
{
    Grid grid;
    const WinRect r = grid.Rect({0, 1});
    const int bottom = grid.control.Template().Lines[0].LineHeight();
    // Four pixels above the bottom edge counts as inside the cell, so the drag sweeps the column's
    // three cells.
    grid.Drag({r.Left + 20, r.Bottom - 4}, {r.Left + 20, r.Bottom + 30});
    EXPECT_EQ(grid.control.SelectCells(), (std::vector<CellRef>{{0, 1}, {1, 1}, {2, 1}}))
        << "4 pixels above the bottom edge selects";
    // Two pixels above the edge grabs it, and the 30-pixel move becomes 30 more pixels of row
    // height.
    grid.Drag({r.Left + 20, r.Bottom - 2}, {r.Left + 20, r.Bottom + 30});
    EXPECT_EQ(grid.control.Template().Lines[0].LineHeight(), bottom + 30) << "2 pixels above drags the row";

    const int width1 = grid.Rect({0, 1}).Right - grid.Rect({0, 1}).Left;
    const int right = grid.Rect({0, 0}).Right;
    // With nothing selected, a column-edge drag moves that edge on every line that has it.
    grid.control.RemoveAllSelectedCell();
    // Dragging 500 pixels right would pass the neighbour's right edge, so the neighbour is left at
    // its 10-pixel minimum.
    grid.Drag({right - 3, grid.Rect({0, 0}).Top + 5}, {right + 500, grid.Rect({0, 0}).Top + 5});
    EXPECT_EQ(grid.control.Template().Cell({0, 1}).CellWidth, 10) << "the neighbour keeps 10 pixels";
    EXPECT_EQ(grid.control.Template().Cell({1, 1}).CellWidth, 10) << "every line with that edge moves";
    EXPECT_GT(width1, 10);
}

TEST(GridControlTest, AColumnDragWithASelectionMovesOnlySelectedLines)
{
    Grid grid;
    const WinRect r = grid.Rect({0, 1});
    grid.Press({r.Left + 20, r.Top + 5});
    QTest::mouseRelease(&grid.control, Qt::LeftButton);
    const int right = grid.Rect({0, 1}).Right;
    grid.Drag({right - 2, r.Top + 5}, {right - 40, r.Top + 5});
    EXPECT_EQ(grid.control.Template().Cell({0, 1}).CellRect.Right, right - 40);
    EXPECT_EQ(grid.control.Template().Cell({1, 1}).CellRect.Right, right) << "an unselected line stays";
}

TEST(GridControlTest, SelectionRules)
{
    Grid grid;
    const WinRect owned = grid.Rect({2, 0});
    // A click on (2,0) selects its owner (1,0), not the owned part.
    grid.Press({owned.Left + 20, owned.Top + 5});
    QTest::mouseRelease(&grid.control, Qt::LeftButton);
    EXPECT_EQ(grid.control.SelectCells(), (std::vector<CellRef>{{1, 0}})) << "a click on an owned part";

    grid.Press({grid.Rect({0, 2}).Left + 20, grid.Rect({0, 2}).Top + 5}, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(&grid.control, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid.control.SelectCells().size(), 2u) << "Shift adds to the selection";

    grid.Drag({grid.Rect({0, 1}).Left + 5, grid.Rect({0, 1}).Top + 5},
              {grid.Rect({0, 2}).Left + 5, grid.Rect({0, 2}).Top + 5}, Qt::ShiftModifier);
    EXPECT_EQ(grid.control.SelectCells(), (std::vector<CellRef>{{1, 0}, {0, 2}, {0, 1}}))
        << "a Shift rubber band keeps the cells it does not sweep";

    grid.control.SetScale(50);
    // At 50 % the press only restores 100 % and leaves the three selected cells as they were.
    grid.Press({grid.Rect({0, 1}).Left + 20, grid.Rect({0, 1}).Top + 5});
    EXPECT_EQ(grid.control.ReportScale(), 100);
    EXPECT_EQ(grid.control.SelectCells().size(), 3u) << "a click at 50 % only restores 100 %";

    grid.control.SetScale(150);
    const WinRect target = grid.Rect({2, 2});
    // The press is scaled by 1.5, so it lands on the cell (2,2) on screen.
    grid.Press({target.Left + 20, target.Top + 5}, Qt::RightButton);
    EXPECT_EQ(grid.control.Selection().CurrentCell, (CellRef{2, 2})) << "a right click at 150 % hits the cell under it";
}

TEST(GridControlTest, TheEditorGrowsTheRowAndStopsAtTheByteLimit)
{
    Grid grid;
    const WinRect r = grid.Rect({0, 1});
    // At 100 % the double click needs no scaling to open the editor on (0,1).
    QTest::mouseDClick(&grid.control, Qt::LeftButton, {}, QPoint(r.Left + 20, r.Top + 5));
    QPlainTextEdit *editor = grid.control.Editor();
    ASSERT_NE(editor, nullptr);
    const int height = grid.control.Template().Lines[0].LineHeight();
    editor->setPlainText(QStringLiteral("一行\n二行\n三行"));
    EXPECT_GT(grid.control.Template().Lines[0].LineHeight(), height);
    // 3000 characters are cut to 2500, which at two GBK bytes each is 5000 bytes.
    editor->setPlainText(QString(3000, u'汉'));
    EXPECT_EQ(grid.control.Template().Cell({0, 1}).CellText.size(), 2500);
}

// The in-place editor shows its whole text: every line of it lies inside the
// editor, none cut at the bottom.
TEST(GridControlTest, TheEditorShowsItsWholeText)
{
    Grid grid;
    // The larger size leaves room for the editor to show every line of its text.
    grid.control.resize(800, 600);
    grid.control.show();
    const WinRect r = grid.Rect({0, 1});
    QTest::mouseDClick(&grid.control, Qt::LeftButton, {}, QPoint(r.Left + 20, r.Top + 5));
    QPlainTextEdit *editor = grid.control.Editor();
    ASSERT_NE(editor, nullptr);
    for (const QString &text : {QStringLiteral("会员"), QStringLiteral("一行\n二行\n三行")}) {
        editor->setPlainText(text);
        QTextCursor end = editor->textCursor();
        end.movePosition(QTextCursor::End);
        const QRect last = editor->cursorRect(end);
        // The cursor at the end must lie within the viewport's height, so no line is cut at the
        // bottom.
        EXPECT_LE(last.bottom(), editor->viewport()->height()) << text.toStdString() << " in " << editor->height();
        // The first character's cursor must not lie above the top of the viewport.
        EXPECT_GE(editor->cursorRect(QTextCursor(editor->document())).top(), 0);
    }
}

TEST(GridControlTest, PaintingLeavesTheSavedBytesAsTheyWere)
{
    Grid grid;
    grid.control.Template().Page.dmPaperWidtha = 2100;
    // The paper width and the ruler make the grab paint the ruler as well as the cells.
    grid.control.ShowRuler = true;
    const auto before = SaveToStream(grid.control.Template());
    grid.control.AddSelectedCell({0, 1});
    const QImage shot = grid.control.grab().toImage();
    ShotImage(shot, "report-grid.png");
    // Selecting a cell and painting must leave the saved template bytes unchanged.
    EXPECT_EQ(SaveToStream(grid.control.Template()), before);
    EXPECT_FALSE(shot.isNull());
}

TEST(GridControlTest, MarginsFollowThePaperAndATinyPaperFieldDoesNotDivideByZero)
{
    Grid grid;
    ReportPageSettings &page = grid.control.Template().Page;
    // A paper field of 1700 is a 170 mm paper, so a 10 mm margin is 10 * width / 170 pixels.
    page.dmPaperWidtha = 1700;
    page.dmOrientation = 0;
    const int width = page.PageWidth;
    grid.control.SetMargin(10, 20, 20, 20);
    EXPECT_EQ(page.LeftMargin, 10 * width / 170);
    EXPECT_EQ(grid.control.Template().Lines[0].Cells[0].CellLeft, page.LeftMargin);
    // GetMargin gives back the millimetres that were set, not the pixels.
    EXPECT_EQ(grid.control.GetMargin(), (WinRect{10, 20, 20, 20}));

    // A paper field of 5 is less than one millimetre; the conversion then divides by 1, so 10 mm
    // becomes 10 * width.
    page.dmPaperWidtha = 5;
    EXPECT_EQ(grid.control.MillimetresToPixels(u'x', 10), 10 * width);
}
