// Members' openings through the running program on a fresh shipped
// database: the screen from the menu, an opening amount added for a member
// picked in the lookup dialog, the balance on the member form, and count
// openings imported from a workbook written by openpyxl.
#include "RoadSupport.h"
#include "members/forms/F_Start.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "support/WorkbookFixture.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two members and one counted goods item are inserted with the tool before the program starts.
void PrepareOpeningRoad(const TempProgramFolder &home)
{
    RunTool(home,
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('M1', 'C1', N'张三', '-1'), "
                           "('M2', 'C2', N'李四', '-1')"));
    RunTool(home, QStringLiteral("insert into T_L_GOODS_JC(ID, CODE, NAME) values('G1', 'J1', N'洗车')"));
}

// The editor: the member picked in the lookup dialog, the amount, OK.
std::function<void(QWidget *)> AddOpening(const QString &amount)
{
    // Clicking the member box's button opens the lookup dialog, which is answered by the next
    // chain step. The amount is typed and OK clicked only once a member has been picked.
    return [amount](QWidget *editor) {
        Find<ButtonEdit>(editor, QStringLiteral("edtClient"))->Button()->click();
        Find<MoneyEdit>(editor, QStringLiteral("edtValue"))->setText(amount);
        Click(editor, QStringLiteral("btnOK"));
    };
}

// Waits until the lookup grid has loaded rows, then moves the current row to the given ID with
// Locate. Return picks that row.
std::function<void(QWidget *)> PickMember(const QString &id)
{
    return [id](QWidget *lookup) {
        auto *grid = Find<GridView>(lookup, QStringLiteral("grdData"));
        ASSERT_TRUE(WaitFor([grid] { return grid->Data() && grid->Data()->RecordCount() > 0; }));
        grid->Data()->Locate(QStringLiteral("ID"), {id});
        QTest::keyClick(grid->Table(), Qt::Key_Return);
    };
}

std::function<void(QWidget *)> ImportFile(const QString &path)
{
    return [path](QWidget *form) {
        SetText(form, QStringLiteral("edtFileName"), path);
        Click(form, QStringLiteral("btnOK"));
    };
}

}   // namespace

TEST(OpeningRoad, AnAmountAddedFromTheMenuShowsOnTheMemberAndCountsComeFromAWorkbook)
{
    LoggedInProgram run(PrepareOpeningRoad);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    TfrmF_Start *screen = OpenFromMenu<TfrmF_Start>(window, QStringLiteral("会员期初"));
    ASSERT_NE(screen, nullptr);
    // The steps follow the order in which the windows appear: editor, lookup, then the result box.
    ModalChain add({AddOpening(QStringLiteral("88.5")), PickMember(QStringLiteral("M2")), Press(QMessageBox::Ok)});
    Click(screen, QStringLiteral("mnuNewAmt"));
    EXPECT_TRUE(add.Done());
    // The third step's text is the message of the result box.
    EXPECT_EQ(add.Texts().value(2), QStringLiteral("操作成功！"));
    DataSet *amounts = Find<GridView>(screen, QStringLiteral("grdAmt"))->Data();
    ASSERT_EQ(amounts->RecordCount(), 1);
    EXPECT_EQ(amounts->FieldByName(QStringLiteral("T_L_CLIENT_ID")).AsString(), QStringLiteral("M2"));

    QString balance;
    // The member is found by card code C2, and the form's edtAMT box is read for the balance.
    ModalChain member({[](QWidget *input) {
                           SetText(input, QStringLiteral("edtCODE"), QStringLiteral("C2"));
                           Click(input, QStringLiteral("btnOK"));
                       },
                       [&balance](QWidget *form) {
                           balance = Find<QLineEdit>(form, QStringLiteral("edtAMT"))->text();
                           form->close();
                       }});
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == QStringLiteral("查询会员信息")) {
            item->trigger();
            break;
        }
    EXPECT_TRUE(member.Done());
    // Compared as numbers, so a formatted text such as "88.50" still matches.
    EXPECT_EQ(balance.toDouble(), 88.5) << balance.toStdString();

    const QString book = run.home.file(QStringLiteral("counts.xlsx"));
    // A header row and three rows. C9 belongs to no member, so only the two member rows are
    // expected in the grid below. An empty return means the workbook was written.
    ASSERT_EQ(
        WriteXlsxWithOpenpyxl(
            book,
            {{"sheets", QJsonArray{QJsonObject{
                            {"name", "期初"},
                            {"rows", QJsonArray{QJsonArray{"卡号", "计次商品", "期初次数"}, QJsonArray{"C1", "洗车", 6},
                                                QJsonArray{"C2", "洗车", 2}, QJsonArray{"C9", "洗车", 1}}}}}}}),
        QString());
    // The file form is given the workbook path, then the completion box is answered.
    ModalChain import({ImportFile(book), Press(QMessageBox::Ok)});
    Click(screen, QStringLiteral("btnImportJC"));
    EXPECT_TRUE(import.Done());
    EXPECT_EQ(import.Texts().value(1), QStringLiteral("导入操作完成！"));
    // The second tab of pgcStart holds the count openings grid.
    Find<QTabWidget>(screen, QStringLiteral("pgcStart"))->setCurrentIndex(1);
    EXPECT_EQ(Find<GridView>(screen, QStringLiteral("grdJC"))->Data()->RecordCount(), 2);

    ASSERT_TRUE(run.Exit());
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto scalar = [&db](const QString &sql) { return db->query(sql).rows.first().value(0).toString(); };
    EXPECT_EQ(scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='M2'")), QStringLiteral("88.5"));
    // C1's row from the workbook is stored with TIMES 6.
    EXPECT_EQ(scalar(QStringLiteral("select TIMES from T_L_STARTJC where T_L_CLIENT_ID='M1'")), QStringLiteral("6"));
}
