// The windows a first day opens, on a screen of 1366 x 768: what must be
// reachable lies inside the screen's free area.
#include "admin/forms/F_SysSet.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "figures/forms/F_Sum.h"
#include "report/QuorvelReport.h"
#include "report/forms/QvReportPreview.h"
#include "report/forms/VoucherDesign.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "tests/endtoend/RoadSupport.h"
#include "tests/report/LayoutFixtures.h"
#include "tests/report/ReportFixtures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The offscreen platform's screen, set before the test program makes its application.
const bool kSmallScreen = [] {
    // The variable is set during static initialisation, before main makes the application, so the
    // offscreen platform reads this screen file. The test at 307 confirms the size and keeps
    // kSmallScreen referenced.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSVIK_SOURCE_DIR "/tests/smallscreen/screen-1366x768.json");
    return true;
}();

// The available geometry is the screen less any reserved areas. Every on-screen check measures
// against it.
QRect FreeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// This is the widget's own rectangle, without a frame, in screen coordinates.
QRect GlobalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The widget is shown and lies wholly on the screen's free area.
::testing::AssertionResult OnScreen(const QWidget *widget)
{
    // Windows are measured with their frame so that decorations count. On failure, the message
    // gives the name, "hidden" if the widget is hidden, and the position and size.
    const QRect rect = widget->isWindow() ? widget->frameGeometry() : GlobalRect(widget);
    if (widget->isVisible() && FreeArea().contains(rect))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widget->objectName().toStdString() << (widget->isVisible() ? "" : " hidden")
                                         << " at " << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                         << rect.height();
}

}   // namespace

TEST(SmallScreen, TheScreenIs1366By768)
{
    ASSERT_TRUE(kSmallScreen);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

class SmallScreenSettings : public ShopDatabaseTest { };

TEST_F(SmallScreenSettings, TheSettingsDialogKeepsOkAndCancelOnTheScreen)
{
    // ModName chooses which options module the settings dialog shows.
    Param.Insert("ModName", "T_F_ACCOPT");
    TfrmF_SysSet form;
    form.show();
    // Geometry is only final once the window is exposed, so the test waits before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Shot(&form, "F_SysSet-1366x768.png");
    EXPECT_TRUE(OnScreen(&form));
    for (const char *button : {"btnOK", "btnCancel"})
        EXPECT_TRUE(OnScreen(Find<QPushButton>(&form, button)));
    // The options scroll instead.
    auto *scroll = Find<QScrollArea>(&form, "scrOptions");
    // The content is taller than its viewport, which shows the options scroll instead of pushing
    // OK and Cancel off the screen.
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
}

TEST(SmallScreenReport, TheDesignersToolBarIsOnTheScreen)
{
    TVoucherDesignfrm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Shot(&form, "designer-1366x768.png");
    EXPECT_TRUE(OnScreen(&form));
    // Besides each named bar, every action of the report-set toolbar is checked through its
    // button, and a failure names the action.
    for (const char *bar : {"ControlBarTool", "ToolBarReportSet", "pnlArrBar", "ViewComboBox"})
        EXPECT_TRUE(OnScreen(Find<QWidget>(&form, bar)));
    auto *tools = Find<QToolBar>(&form, "ToolBarReportSet");
    for (QAction *command : tools->actions())
        EXPECT_TRUE(OnScreen(tools->widgetForAction(command))) << command->text().toStdString();
}

TEST(SmallScreenReport, ThePreviewShowsTheWholeWidthOfAnA4Page)
{
    DataSet rows;
    LoadRows(rows, NumberedRows(25));
    TQuorvelReportStyle report;
    const QByteArray bytes = TemplateBytes(
        BandTemplate({{Band::Title, {"会员报表"}}, {Band::Detail, {"D:NAME", "D:AMT"}}}, 10));
    ASSERT_TRUE(report.LoadFromStream(bytes).Done);
    report.DataSource = &rows;
    bool answered = false;
    // The preview is modal, so the checks run in the callback while it is open. The window then
    // closes itself via btnClose. The answered flag proves the callback ran.
    ModalAnswer preview([&](QWidget *modal) {
        auto *form = qobject_cast<TQvReportPreviewForm *>(modal);
        ASSERT_NE(form, nullptr);
        answered = true;
        Shot(form, "preview-1366x768.png");
        EXPECT_TRUE(OnScreen(form));
        EXPECT_GE(form->width(), 1300);
        // Where no window manager maximises it, the size it has unmaximised shows.
        EXPECT_GE(form->normalGeometry().width(), 1300);
        EXPECT_TRUE(FreeArea().contains(form->normalGeometry()));
        QWidget *page = form->Grid();
        const QRect shown = GlobalRect(Find<QScrollArea>(form, "ScrollBox1")->viewport());
        // The adjustment shrinks the page rectangle to its top pixel row, so only its horizontal
        // span is tested: a page at x=10, 800 wide and 1100 tall becomes 10,y 800x1. The page must
        // show its full width, while its height may scroll.
        EXPECT_TRUE(shown.contains(GlobalRect(page).adjusted(0, 0, 0, -GlobalRect(page).height() + 1)))
            << "page " << GlobalRect(page).x() << "+" << page->width() << " in " << shown.x() << "+" << shown.width();
        EXPECT_TRUE(OnScreen(Find<QPushButton>(form, "btnClose")));
        Click(form, "btnClose");
    });
    EXPECT_TRUE(report.PrintQvReportPreview(true, nullptr).Notices.empty());
    EXPECT_TRUE(answered);
}

// The whole program runs from a temporary standalone folder, and the member keeps it alive for the
// test.
class SmallScreenMainWindow : public ::testing::Test {
protected:
    void SetUp() override { PrepareStandaloneFolder(home); }
    TempProgramFolder home;
    std::unique_ptr<RunningProgram> program;
};

TEST_F(SmallScreenMainWindow, TheMaximisedMainWindowsQuickBarShowsExit)
{
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);
    // Measuring starts only once the window is maximised and at least 1300 wide.
    ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && window->width() >= 1300; }));
    auto *bar = Find<QToolBar>(window, "barMainBar1");
    ASSERT_TRUE(bar->isVisible());
    Shot(window, "main-1366x768.png");
    QWidget *exit = bar->widgetForAction(Find<QAction>(window, "btnExit1"));
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(OnScreen(exit));
    ExitWithoutBackup(window);
}

// The summary card is taller than the room a maximised window leaves it: the
// window keeps to the screen, its status bar in sight, and the card scrolls.
TEST_F(SmallScreenMainWindow, TheSummaryReportKeepsTheMainWindowOnTheScreen)
{
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && window->width() >= 1300; }));
    auto *summary = OpenFromMenu<TfrmF_Sum>(window, QStringLiteral("综合统计报表"));
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(WaitFor([&] { return summary->isVisible(); }));
    // The layouts the new tab asks for are settled before the window is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    Shot(window, "main-summary-1366x768.png");
    // The window's minimum height must fit the free area, or maximising could not keep it on the
    // screen.
    EXPECT_LE(window->minimumHeight(), FreeArea().height());
    EXPECT_TRUE(OnScreen(window));
    EXPECT_TRUE(OnScreen(Find<QStatusBar>(window, "stbMain")));
    EXPECT_TRUE(OnScreen(Find<QWidget>(summary, "btnQuery")));
    // The card's last row is reached by scrolling the page.
    auto *page = Find<QScrollArea>(window, "scrForm");
    const QList<QLabel *> cells = Find<QWidget>(summary, "pnlCard")->findChildren<QLabel *>();
    // The last row is the card label with the lowest bottom edge.
    QLabel *lastRow = *std::max_element(cells.cbegin(), cells.cend(), [](const QLabel *a, const QLabel *b) {
        return a->geometry().bottom() < b->geometry().bottom();
    });
    // The row is off screen before scrolling and on screen after, which proves the page scrolls
    // rather than the window growing.
    EXPECT_FALSE(OnScreen(lastRow));
    page->ensureWidgetVisible(lastRow);
    EXPECT_TRUE(OnScreen(lastRow));
    ExitWithoutBackup(window);
}
