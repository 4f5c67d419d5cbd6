// The list modules from the menu, on a fresh shipped database started like
// main(): the shop list in a tab, find with Enter, a delete after the
// question, the system shop refused, an xlsx export read back, the operator
// list with its shop names, the reservations, and 退出 closing the tab.
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "screens/GridExport.h"
#include "screens/forms/BaseList.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads one field from every record of the list's data set, in the data set's order. It returns an
// empty list when there are no records.
QStringList ListColumn(TfrmBaseList *list, const QString &field)
{
    QStringList values;
    DataSet *rows = list->pData->GetDS();
    for (int r = 0; r < rows->RecordCount(); ++r)
        values << rows->ValueAt(r, rows->FindField(field)).toString();
    return values;
}

// Answers a QFileDialog by typing the path into its file name edit and accepting it. The test
// fails if the modal is some other dialog.
std::function<void(QWidget *)> SaveAs(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        Find<QLineEdit>(dialog, "fileNameEdit")->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    };
}

}   // namespace

TEST(ListRoad, ShopAndOperatorListsFromTheMenu)
{
    TempProgramFolder home;
    PrepareStandaloneFolder(home);
    // A second shop is written straight into the database before the program starts, so the list
    // opens with two shops.
    SqlServer(home.file("Data"))
        .connect("PV_TESSVIK")
        ->execute("insert into T_L_SHOP(ID, CODE, NAME) values('s9', '109', N'分店')");
    // Closing the login form or the main window must not quit the application, because the test
    // keeps running on the same event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // The login form is answered as operator 001 as soon as it opens.
    ModalAnswer login([](QWidget *form) {
        SetText(form, "edtCODE", "001");
        SetText(form, "edtPassWord", "306142");
        Click(form, "btnOK");
    });
    const auto program = StartProgram(*qApp);
    ASSERT_NE(program, nullptr);
    QPointer<TfrmF_Main> window = program->mainWindow;
    // WaitFor polls until the main window exists and reports itself shown. The QPointer becomes
    // null if the window is destroyed before then.
    ASSERT_TRUE(WaitFor([&] { return window && window->bShow; }));
    auto *pages = Find<QTabWidget>(window, "pgcMain");

    TfrmBaseList *shops = OpenListFromMenu(window, "门店档案");
    ASSERT_NE(shops, nullptr);
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "【门店档案】");
    EXPECT_EQ(ListColumn(shops, "NAME"), (QStringList{"总店", "分店"}));
    Shot(window, "shop-list.png");

    auto *name = Find<QLineEdit>(shops, "edtNAME");
    name->setText("分");
    // Enter in the name field refilters the list. The single character matches only the added
    // shop.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(ListColumn(shops, "NAME"), QStringList{"分店"});
    {
        // The delete first asks (answered Yes) and then reports success (answered Ok). Texts holds
        // both texts in that order.
        ModalChain chain({Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
        Click(shops, "btnDelete");
        EXPECT_EQ(chain.Texts(), (QStringList{"确定要删除此条数据？", "数据删除成功！"}));
    }
    EXPECT_TRUE(ListColumn(shops, "NAME").isEmpty());
    name->clear();
    QTest::keyClick(name, Qt::Key_Return);
    // With the filter cleared, only 总店 is left, because 分店 was deleted above.
    EXPECT_EQ(ListColumn(shops, "NAME"), QStringList{"总店"});
    {
        ModalChain chain({Press(QMessageBox::Ok)});
        Click(shops, "btnDelete");
        // The system shop's delete is refused with a single Ok box. The count below confirms one
        // row remains in T_L_SHOP.
        EXPECT_EQ(chain.Texts(), QStringList{"数据有已被使用，不能删除！"});
    }
    EXPECT_EQ(SqlServer(home.file("Data"))
                  .connect("PV_TESSVIK")
                  ->query("select count(*) from T_L_SHOP")
                  .rows.first()
                  .value(0)
                  .toInt(),
              1);

    const QString exported = home.file("shops.xlsx");
    {
        // The export opens the save dialog first and then the success box, so the success text is
        // at index 1.
        ModalChain chain({SaveAs(exported), Press(QMessageBox::Ok)});
        Click(shops, "btnExport");
        EXPECT_EQ(chain.Texts().value(1), "恭喜，资料导出成功！");
    }
    QProcess read;
    // A Python script from the source tree prints the workbook's contents. The output must contain
    // the header caption and the remaining shop.
    read.start("/usr/bin/python3",
               {QStringLiteral(TESSVIK_SOURCE_DIR "/tests/platform/office/read_xlsx.py"), exported});
    ASSERT_TRUE(read.waitForFinished(kProcessWaitMs));
    const QString book = QString::fromUtf8(read.readAllStandardOutput());
    EXPECT_TRUE(book.contains("门店名称")) << book.toStdString();
    EXPECT_TRUE(book.contains("总店")) << book.toStdString();

    TfrmBaseList *operators = OpenListFromMenu(window, "员工档案");
    ASSERT_NE(operators, nullptr);
    GridView *grid = Find<GridView>(operators, "grdData");
    // FindColumn gives a negative index when the joined shop-name column is absent; the ASSERT_GE
    // stops the test before Column is called with it.
    const int shop = grid->Layout().FindColumn("T_L_SHOP_ID_T_L_SHOP_NAME");
    ASSERT_GE(shop, 0);
    EXPECT_EQ(grid->Column(shop).caption, "所属门店");
    EXPECT_EQ(grid->DisplayText(0, shop), "总店");

    TfrmBaseList *reservations = OpenListFromMenu(window, "预约管理");
    ASSERT_NE(reservations, nullptr);
    EXPECT_EQ(reservations->windowTitle(), "预约管理");
    // The reservations list must open with its data already active.
    EXPECT_TRUE(reservations->pData->GetDS()->Active());

    // 退出 closes its own tab, whichever is shown.
    const int tabs = pages->count();
    // Each 退出 removes exactly one tab. Both counts are measured from the total taken before the
    // first close, and reservations is closed while the operator tab is not the one shown.
    Click(reservations, "btnClose");
    EXPECT_TRUE(WaitFor([&] { return pages->count() == tabs - 1; }));
    Click(operators, "btnClose");
    EXPECT_TRUE(WaitFor([&] { return pages->count() == tabs - 2; }));

    // The test ends by closing the program; ExitWithoutBackup must report success.
    EXPECT_TRUE(ExitWithoutBackup(window));
}
