// Stock bills in the running program from the menu: a receipt typed in, an
// issue beyond the stock refused under ZEROOUT, one filled from a workbook
// saved, and the receipt's cancellation refused since its goods went out.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridDetailLevel.h"
#include "platform/ui/GridView.h"
#include "stock/forms/F_BillList.h"
#include "stock/forms/StockBillEditor.h"
#include "support/WorkbookFixture.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Finds the goods, double-clicks it and makes the quantity qty.
void EnterLine(QWidget *editor, const char *qty)
{
    // Searches by name. Exactly one goods item carries this name, which the next assertion checks.
    SetText(editor, QStringLiteral("edtInput"), QStringLiteral("红茶"));
    Click(editor, QStringLiteral("btnFind"));
    DataSet *goods = Find<GridView>(editor, QStringLiteral("grdGoods"))->Data();
    ASSERT_EQ(goods->RecordCount(), 1);
    // Calls the double-click handler directly to add the found goods as a detail line.
    static_cast<TfrmStockBillEditor *>(editor)->grdGoodsDblClick();
    DataSet *lines = Find<GridView>(editor, QStringLiteral("grdDetail"))->Data();
    lines->Edit();
    // The quantity is handed over as text, so the field does the conversion as it does for typed
    // input.
    lines->FieldByName(QStringLiteral("QTY")).SetValue(QVariant(QLatin1String(qty)));
    lines->Post();
}

// The editor saves once the step has returned; the box it shows is answered,
// then an editor still open (a refused bill) is left.
QStringList NewBill(QWidget *list, const std::function<void(QWidget *)> &fill)
{
    // A QPointer, so the later check sees null if the editor has already been destroyed.
    QPointer<QWidget> opened;
    // The first modal is the bill editor and the second is the message box raised by its save.
    ModalChain chain({[&opened, fill](QWidget *editor) {
                          opened = editor;
                          fill(editor);
                          QTimer::singleShot(0, editor, [editor] { Click(editor, QStringLiteral("btnSave")); });
                      },
                      [&opened](QWidget *box) {
                          Press(QMessageBox::Ok)(box);
                          // An editor still visible after the box is one whose save was refused.
                          // It is cancelled so that the New click can return.
                          QTimer::singleShot(0, [&opened] {
                              if (opened && opened->isVisible())
                                  Click(opened, QStringLiteral("btnCancel"));
                          });
                      }});
    // The editor adds an empty text to the chain, so a saved bill yields {"", message}.
    Click(list, QStringLiteral("btnNew"));
    return chain.Texts();
}

}   // namespace

TEST(StockBillRoad, AReceiptAnIssueFromAWorkbookAndARefusedCancellation)
{
    LoggedInProgram run;
    ASSERT_NE(run.window, nullptr) << "the login did not lead to the main window";
    // Seeds the goods item through a separate connection to the program's Data folder.
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->execute(
        QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, PPRICE, SPRICE) values('g1', 'G1', N'红茶', 2, 3)"));

    auto *receipts = OpenFromMenu<TfrmF_BillList>(run.window, QStringLiteral("入库单"));
    ASSERT_NE(receipts, nullptr);
    EXPECT_EQ(NewBill(receipts, [](QWidget *editor) { EnterLine(editor, "5"); }),
              (QStringList{"", "保存入库单成功！"}));
    DataSet *bills = Find<GridView>(receipts, QStringLiteral("grdData"))->Data();
    ASSERT_EQ(bills->RecordCount(), 1);
    // The saved receipt holds the single line entered.
    EXPECT_EQ(receipts->DetailLevel()->DetailRows(0).size(), 1);

    // The option is changed in the table and also in the in-memory AccOpt, so the running program
    // applies it without a reload.
    db->execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='ZEROOUT'"));
    AccOpt.Insert(QStringLiteral("ZEROOUT"), 1);
    auto *issues = OpenFromMenu<TfrmF_BillList>(run.window, QStringLiteral("出库单"));
    ASSERT_NE(issues, nullptr);
    // 6 requested against 5 received exceeds the stock, so the bill is refused and its editor
    // cancelled.
    EXPECT_EQ(NewBill(issues, [](QWidget *editor) { EnterLine(editor, "6"); }),
              (QStringList{"", "库存不足，不允许出库！"}));
    const QString book = run.home.file(QStringLiteral("issue.xlsx"));
    // A sheet with a code/quantity header and one row issuing 3 of G1. An empty return means the
    // workbook was written.
    ASSERT_EQ(WriteXlsxWithOpenpyxl(
                  book, QJsonObject{{"sheets", QJsonArray{QJsonObject{{"name", "S"},
                                                                      {"rows", QJsonArray{QJsonArray{"编号", "数量"},
                                                                                          QJsonArray{"G1", 3}}}}}}}),
              QString());
    // The editor imports the workbook, then saves.
    QPointer<QWidget> editor;
    // Four steps in order. The editor starts the import from a queued call; the import dialog gets
    // the file name; the completion box is answered and the save is queued; the save box gets Ok.
    ModalChain imported({[&editor](QWidget *opened) {
                             editor = opened;
                             QTimer::singleShot(
                                 0, opened, [opened] { static_cast<TfrmStockBillEditor *>(opened)->mnuImportClick(); });
                         },
                         [&book](QWidget *dialog) {
                             SetText(dialog, QStringLiteral("edtFileName"), book);
                             Click(dialog, QStringLiteral("btnOK"));
                         },
                         [&editor](QWidget *done) {
                             Press(QMessageBox::Ok)(done);
                             QTimer::singleShot(0, editor, [&editor] { Click(editor, QStringLiteral("btnSave")); });
                         },
                         Press(QMessageBox::Ok)});
    Click(issues, QStringLiteral("btnNew"));
    // The editor and the import dialog each contribute an empty text ahead of the two boxes.
    EXPECT_EQ(imported.Texts(), (QStringList{"", "", "导入操作完成！", "保存出库单成功！"}));
    // 5 received minus 3 issued leaves 2. The refused issue of 6 left no trace.
    EXPECT_EQ(db->query(QStringLiteral("select QTY from VIW_JXC_SUM where T_L_GOODS_ID='g1'"))
                  .rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("2"));

    // Yes to the confirmation, then Ok to the refusal that follows.
    ModalChain cancel({Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
    Click(receipts, QStringLiteral("btnDelete"));
    EXPECT_TRUE(cancel.Texts().value(1).contains(QStringLiteral("撤销后库存不足，不能撤销单据！")))
        << cancel.Texts().join(u'|').toStdString();
    // The refused cancellation leaves the receipt in the list.
    EXPECT_EQ(bills->RecordCount(), 1);
    ASSERT_TRUE(run.Exit());
}
