// A workbook of members in the running program, on a fresh shipped database
// started like main(): "EXCEL导入" from the menu, "会员档案", a workbook
// written by openpyxl, "自动匹配", OK and the confirmation; the members then
// stand in the base list opened by class name.
#include "RoadSupport.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "support/WorkbookFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

TEST(ImportRoad, MembersFromAWorkbookThroughTheMenuStandInTheMemberList)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    // The level is inserted through the program's own connection, and the lookup data is then
    // refreshed so the level is among the cached lookups when the workbook's 级别 column is matched
    // by name.
    MainConn->Direct().execute("insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('lv1', '01', N'普通卡')");
    RefreshAllLookupData();

    const QString path = run.home.file("会员.xlsx");
    // The first row is the header that 自动匹配 pairs with member fields. The first member's mobile is
    // a JSON number, so its cell is numeric; the last check expects it stored as the text
    // 13800138000. The second member has an apostrophe in the name and an empty mobile.
    const QJsonArray rows{QJsonArray{"卡号", "姓名", "级别", "登记店面", "手机"},
                          QJsonArray{"M001", "张三", "普通卡", "总店", 13800138000.0},
                          QJsonArray{"M002", "O'Neil", "普通卡", "总店", ""}};
    // WriteXlsxWithOpenpyxl returns an empty string on success, so any other text is the error the
    // assertion prints.
    ASSERT_EQ(WriteXlsxWithOpenpyxl(path, {{"sheets", QJsonArray{QJsonObject{{"name", "会员"}, {"rows", rows}}}}}),
              QString());

    QStringList boxes;
    {
        // One handler answers every modal in turn. Message boxes are recorded and answered; any
        // other modal is driven as the import wizard.
        ModalAnswers answers([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes << box->text();
                // The confirmation offers Yes while the result box offers only Ok, so the button
                // that exists is the one pressed.
                Press(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)(modal);
                return;
            }
            auto *modules = Find<KeyedComboBox>(modal, "cbxModName");
            // The wizard is driven in order: choose the module, name the file, go to the next
            // page, btn1, next page again, then OK.
            modules->setCurrentIndex(modules->findText("会员档案"));
            SetText(modal, "edtFileName", path);
            Click(modal, "btnNext");
            Click(modal, "btn1");
            Click(modal, "btnNext");
            Click(modal, "btnOk");
        });
        QAction *item = nullptr;
        // The menu item is found by its text among all the window's actions; with several matches
        // the last one found is triggered.
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == "EXCEL导入")
                item = action;
        ASSERT_NE(item, nullptr);
        item->trigger();
        // The wait ends once both the confirmation and the result box are recorded. The block then
        // closes, so the handler stops answering modals.
        ASSERT_TRUE(WaitFor([&] { return boxes.size() == 2; }));
    }
    EXPECT_TRUE(boxes[0].startsWith("确认资料无误并且开始导入数据？"));
    EXPECT_EQ(boxes[1], "成功导入数据2条！日志位于" + run.home.file("导入失败行.txt") + "！");

    // ModName in Param tells the base list which table to open.
    Param.Insert("ModName", "T_L_CLIENT");
    OpenFormInTab("TfrmBaseList", "T_L_CLIENT", window, Find<QTabWidget>(window, "pgcMain"));
    auto *list = Find<QTabWidget>(window, "pgcMain")->currentWidget()->findChild<TfrmBaseList *>();
    ASSERT_NE(list, nullptr);
    QStringList codes;
    DataSet *members = list->pData->GetDS();
    for (int r = 0; r < members->RecordCount(); ++r)
        codes << members->ValueAt(r, members->FindField("CODE")).toString() + " "
                     + members->ValueAt(r, members->FindField("NAME")).toString();
    // The list also holds the walk-in row with an empty code, hence the leading space in its
    // entry.
    EXPECT_EQ(codes, (QStringList{" 散客", "M001 张三", "M002 O'Neil"}));

    ASSERT_TRUE(run.Exit());
    // After exit the database is opened directly to read the MOBILE text that was actually stored.
    const auto db = SqlServer(run.home.file("Data")).connect("PV_TESSVIK");
    EXPECT_EQ(db->query("select MOBILE from T_L_CLIENT where CODE='M001'").rows.first().value(0).toString(),
              "13800138000");
}
