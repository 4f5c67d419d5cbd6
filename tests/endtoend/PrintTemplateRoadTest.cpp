// The print-template road through the real program on a fresh database with
// the PDF printer: log in as 001, open "打印模版设置" from the menu, create a
// default template for a test print view, preview it before it has data,
// design it in the designer (lines, cells, bands, the company name, data
// items and a sum), save and close, set the company name, preview and print
// all; the PDF holds the company name, the detail values and their sum.
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/PrintService.h"
#include "report/PrintDesigner.h"
#include "report/QuorvelReport.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The detail view's name is the head view's name with D appended. The dictionary rows below give
// its columns the labels that the designer's field items use.
const char *const kSaleViews = R"(
create table T_X_SALE (ID nvarchar(50) primary key, BILLNO nvarchar(50));
create table T_X_SALELINE (ID nvarchar(50) primary key, GOODS nvarchar(50), AMT decimal(18, 2));
create view VIW_PRINT_TEST as select ID, BILLNO from T_X_SALE;
create view VIW_PRINT_TESTD as select ID, GOODS, AMT from T_X_SALELINE;
)";

// The standalone folder is built first. The sale tables, views and rows then go straight into the
// folder's database before the program starts, so the program sees them from its login on.
void PreparePrintTemplateFolder(const TempProgramFolder &home)
{
    PrepareStandaloneFolder(home);
    // The DDL script goes through executeNative as one string. The inserts below each go through
    // execute as a single statement.
    auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->executeNative(QString::fromUtf8(kSaleViews));
    // The detail amounts 12.5 and 7.25 are what the summary line must add up to 19.75. The
    // T_F_PRINTMOD row makes VIW_PRINT_TEST a print module under the NAME that the edit dialog's
    // cbxMod later picks.
    for (const char *sql :
         {"insert into T_X_SALE values('S1', 'NO-4711')", "insert into T_X_SALELINE values('L1', N'保养', 12.5)",
          "insert into T_X_SALELINE values('L2', N'打蜡', 7.25)",
          "insert into T_F_PRINTMOD(NAME, MOD) values(N'测试小票', 'VIW_PRINT_TEST')",
          "insert into T_DD_COL_TABLE(MOD, COL, LBL, ISSYS, SEQ) values('VIW_PRINT_TEST', 'BILLNO', N'单号', 0, 10)",
          "insert into T_DD_COL_TABLE(MOD, COL, LBL, ISSYS, SEQ) values('VIW_PRINT_TESTD', 'GOODS', N'商品', 0, 10)",
          "insert into T_DD_COL_TABLE(MOD, COL, LBL, ISSYS, SEQ) values('VIW_PRINT_TESTD', 'AMT', N'金额', 0, 20)"})
        db->execute(QString::fromUtf8(sql));
}

// The text of the message box the click opens, answered with OK.
QString ClickForMessage(QWidget *form, const QString &button)
{
    // Filled by the modal handler while the click's box is open, before Click returns.
    QString text;
    // Installed before the click so the message box that the click opens is caught. The handler
    // records the text, then presses OK so the click can return.
    ModalAnswer answer([&](QWidget *modal) {
        text = MessageBoxText(modal);
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    Click(form, button);
    // Stopped right after the click, so text holds only the box that this click opened.
    answer.Stop();
    return text;
}

// Clicks the cell of the designer's grid control (at 100 %) and moves over
// it, so the property bar follows.
void ClickCell(QWidget *designer, CellRef cell)
{
    // The cell rectangle is in the grid's own coordinates, so its centre is clicked directly. For
    // example, Left 10, Right 110, Top 0 and Bottom 20 give the centre (60, 10).
    auto *grid = Find<TQuorvelReport>(designer, QStringLiteral("QuorvelReport1"));
    const WinRect &r = grid->Template().Cell(cell).CellRect;
    const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
    QTest::mouseMove(grid, centre + QPoint(1, 0));
}

// Runs the designer command; its dialog is answered by choose, message
// boxes with OK (their texts kept in messages).
void Command(QWidget *designer, const QString &command, QStringList &messages,
             const std::function<void(QWidget *)> &choose = {})
{
    // One handler serves each modal window the command opens. Message boxes are recorded and
    // confirmed, and any other window goes to choose. Without choose, such a window is left alone
    // by this handler.
    const ModalAnswers answers([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (choose) {
            choose(modal);
        }
    });
    Click(designer, command);
}

void ChooseItem(QWidget *dialog, const QString &item)
{
    // The variable and field dialogs list their items in ComboBox1. findText gives -1 for a
    // missing text, setCurrentIndex(-1) clears the selection, and btnOK is clicked either way.
    auto *list = Find<QComboBox>(dialog, QStringLiteral("ComboBox1"));
    list->setCurrentIndex(list->findText(item));
    Click(dialog, QStringLiteral("btnOK"));
}

// The design of the road: the company name as title, one content line of
// two detail items and a summary line with their sum.
void DesignSale(QWidget *designer, QStringList &messages)
{
    // Three lines give rows 0, 1 and 2 for the title, content and summary bands. Cells are
    // addressed as {line, cell}.
    for (int i = 0; i < 3; ++i)
        Command(designer, QStringLiteral("TbAppendLine"), messages);
    // A cell of a line is clicked before its band is set, because the band box and the commands
    // act on the cell last clicked.
    ClickCell(designer, {0, 0});
    SetText(designer, QStringLiteral("CBBandProperty"), QStringLiteral("标题"));
    Command(designer, QStringLiteral("SBAddVar"), messages,
            [](QWidget *dialog) { ChooseItem(dialog, QStringLiteral("公司名称")); });
    ClickCell(designer, {1, 0});
    SetText(designer, QStringLiteral("CBBandProperty"), QStringLiteral("内容"));
    Command(designer, QStringLiteral("SpAppendCell"), messages);
    Command(designer, QStringLiteral("SBAddField"), messages,
            [](QWidget *dialog) { ChooseItem(dialog, QStringLiteral("明细|商品")); });
    ClickCell(designer, {1, 1});
    Command(designer, QStringLiteral("SBAddField"), messages,
            [](QWidget *dialog) { ChooseItem(dialog, QStringLiteral("明细|金额")); });
    ClickCell(designer, {2, 0});
    SetText(designer, QStringLiteral("CBBandProperty"), QStringLiteral("总结"));
    // The calculation dialog takes its formula as text in MemoFul. Summing the detail amounts
    // prints 12.5 + 7.25 = 19.75.
    Command(designer, QStringLiteral("SBCaculate"), messages, [](QWidget *dialog) {
        SetText(dialog, QStringLiteral("MemoFul"), QStringLiteral("求和(明细|金额)"));
        Click(dialog, QStringLiteral("btnOK"));
    });
    // Saving before close is what lets the designer close without a question. The test checks this
    // through designerClosed and through the single expected message.
    Command(designer, QStringLiteral("sbSave"), messages);
    designer->close();
}

}

TEST(PrintTemplateRoad, CreateDesignPreviewAndPrint)
{
    TempProgramFolder home;
    PreparePrintTemplateFolder(home);
    const QString pdfFolder = home.file(QStringLiteral("pdf"));
    // The PDF printer variable sends printing into the folder, so the printed page can be read
    // back as text afterwards.
    qputenv("TESSVIK_PDF_PRINTER", pdfFolder.toLocal8Bit());
    InstallPrintService(nullptr);
    // Keeps the application from quitting when a window closes during the road, since later steps
    // still need the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);

    QString emptyPreview, saved;
    QStringList designMessages;
    bool previewShown = false, designerClosed = false;
    // Every step on the manager form runs inside this handler while the menu trigger below is
    // still on the stack. Results go into outer variables and are checked only after the trigger
    // returns, because an ASSERT in a lambda leaves just the lambda.
    ModalAnswer manager([&](QWidget *form) {
        ASSERT_EQ(form->windowTitle(), QStringLiteral("打印模版设置"));
        // The edit dialog that btnNew opens creates the template as the default for the print
        // module. Its save message is kept in saved.
        ModalAnswer edit([&](QWidget *dialog) {
            SetText(dialog, QStringLiteral("cbxMod"), QStringLiteral("测试小票"));
            SetText(dialog, QStringLiteral("edtName"), QStringLiteral("测试样式"));
            Find<QCheckBox>(dialog, QStringLiteral("chkBDEFAULT"))->setChecked(true);
            saved = ClickForMessage(dialog, QStringLiteral("btnOK"));
        });
        Click(form, QStringLiteral("btnNew"));
        auto *list = Find<QTableWidget>(form, QStringLiteral("grdData"));
        // The new row is found by its name in column 1 and made current, so preview and design act
        // on it. With no match, the current row stays as it was.
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 1)->text() == QStringLiteral("测试样式"))
                list->setCurrentCell(row, 0);
        // Before any design the template holds no data, so the preview answers with a message box
        // instead of a preview form.
        emptyPreview = ClickForMessage(form, QStringLiteral("btnPreview"));
        ModalAnswer designing([&](QWidget *designer) {
            DesignSale(designer, designMessages);
            // Read after DesignSale has closed the designer. It is false if the designer is still
            // shown after close.
            designerClosed = !designer->isVisible();
        });
        Click(form, QStringLiteral("btnDesign"));
        // The company name is written through the program's own connection after the design, so
        // the title variable prints this value.
        MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
        ModalAnswer preview([&](QWidget *previewForm) {
            previewShown = true;
            // Printing goes to the PDF folder set above. Closing the preview lets the btnPreview
            // click return.
            Click(previewForm, QStringLiteral("btnPrint"));
            Click(previewForm, QStringLiteral("btnClose"));
        });
        Click(form, QStringLiteral("btnPreview"));
        Click(form, QStringLiteral("btnExit"));
    });
    // The trigger returns only after the manager handler has run its steps, since the form is
    // modal.
    window->FindMenuItemByCode(QStringLiteral("TfrmF_PrintSet"))->trigger();
    ASSERT_TRUE(manager.answered());
    EXPECT_EQ(saved, QStringLiteral("保存成功！"));
    EXPECT_EQ(emptyPreview, QStringLiteral("打印样式数据为空，请先设计！"));
    EXPECT_EQ(designMessages, QStringList{QStringLiteral("保存成功")});
    EXPECT_TRUE(designerClosed) << "a saved design closes without the question";
    EXPECT_TRUE(previewShown);

    // Exactly one PDF is expected, the one print made from the preview.
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString text = PdfText(QDir(pdfFolder).filePath(pdfs.first()));
    for (const QString &shown : {QStringLiteral("岚禾小店"), QStringLiteral("保养"), QStringLiteral("打蜡"),
                                 QStringLiteral("12.5"), QStringLiteral("7.25"), QStringLiteral("19.75")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();

    EXPECT_TRUE(ExitWithoutBackup(window));
    // Unset after the exit so later tests in the process don't inherit the PDF folder.
    qunsetenv("TESSVIK_PDF_PRINTER");
}
