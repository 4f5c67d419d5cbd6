/*
 * Tests the receipt printer against a shop database fixture. The fixture creates bill and
 * bill-line tables with print views, stores a default template for each view in T_F_PRINT, and
 * sends printing to a PDF print service that writes one file per printed copy. Each test sets the
 * options for a view: the view name is the gate, the name plus TIMES is the copy count, and
 * PrintDialog is shared by all views. It then calls a ReceiptPrinter method and checks the PDFs'
 * text, the error log lines and the collected notices. Printers are cached per view for the whole
 * test, so what a printer keeps between calls, such as its last rows, can be checked.
 */
#include "LayoutFixtures.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/PrintService.h"
#include "report/NotifySms.h"
#include "report/QuorvelReportStyle.h"
#include "report/ReceiptPrint.h"
#include "support/Waits.h"

#include <QDir>
#include <QProcess>

namespace {

// Two sales of members (S1 with two lines, S2 with one), a print view with
// its "D" view, one without, and a stock bill view by BILLID.
const char *const kReceiptViews = R"(
create table T_X_BILL (ID nvarchar(50) primary key, BILLID nvarchar(50), CLIENTNAME nvarchar(50),
                       MOBILE nvarchar(50), AMT money);
create table T_X_BILLLINE (ID nvarchar(50), BILLID nvarchar(50), GOODS nvarchar(50));
create view VIW_PRINT_RCPT as select ID, CLIENTNAME, MOBILE, AMT from T_X_BILL;
create view VIW_PRINT_RCPTD as select ID, GOODS from T_X_BILLLINE;
create view VIW_PRINT_SOLO as select ID, CLIENTNAME from T_X_BILL;
create view VIW_PRINT_STOCK as select b.BILLID, b.CLIENTNAME, l.GOODS from T_X_BILL b
    join T_X_BILLLINE l on l.BILLID = b.BILLID;
create view VIW_PRINT_STOCKD as select BILLID, GOODS from T_X_BILLLINE;
insert into T_X_BILL values('S1', 'B1', '张三', '13800138000', 12.5);
insert into T_X_BILL values('S2', 'B2', '李四', '13900139000', 3);
insert into T_X_BILLLINE values('S1', 'B1', 'GOODS-A');
insert into T_X_BILLLINE values('S1', 'B1', 'GOODS-B');
insert into T_X_BILLLINE values('S2', 'B2', 'GOODS-C');
)";

// The title band names the master's CLIENTNAME and the CORPNAME variable, and the detail band
// names GOODS, so each copy should show the client, the company and one row per bill line.
ReportTemplate ReceiptTemplate()
{
    return BandTemplate({{Band::Title, {"M:CLIENTNAME", "`:CORPNAME"}}, {Band::Detail, {"D:GOODS"}}}, 10);
}

class ReceiptPrintTest : public ShopDatabaseTest {
protected:
    // The base SetUp runs first because every later step uses MainConn.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Notices are appended to the notices list instead of opening message boxes, so tests can
        // compare their texts.
        InstallUserNotifier(std::make_unique<NoticeRecorder>(notices));
        MainConn->Direct().executeNative(QString::fromUtf8(kReceiptViews));
        // Gives the title a known company name that each copy is checked for.
        MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
        UsePrinter(QStringLiteral("pdf"));
        // Only VIW_PRINT_RCPT gets a default template here; the other views get theirs inside the
        // tests that use them.
        AddDefaultTemplate(QStringLiteral("VIW_PRINT_RCPT"), TemplateBytes(ReceiptTemplate()));
    }
    void TearDown() override
    {
        // Empty values are inserted for the gate, copy count and dialog options of every view the
        // tests use, so none of them carries into the next test.
        for (const char *option : {"VIW_PRINT_RCPT", "VIW_PRINT_RCPTTIMES", "VIW_PRINT_SOLO", "VIW_PRINT_SOLOTIMES",
                                   "VIW_PRINT_STOCK", "VIW_PRINT_STOCKTIMES", "PrintDialog"})
            AccOpt.Insert(QString::fromLatin1(option), QVariant());
        // Uninstalls the PDF service and restores the message-box notifier that SetUp replaced.
        InstallPrintService(nullptr);
        InstallMessageBoxNotifier();
        ShopDatabaseTest::TearDown();
    }

    // Ownership of the new service moves to InstallPrintService; pdf is only a pointer used to
    // find the folder and count dialogs. Each call writes into its own subfolder of home.
    void UsePrinter(const QString &folder)
    {
        auto service = std::make_unique<PdfPrintService>(home.file(folder));
        pdf = service.get();
        InstallPrintService(std::move(service));
    }
    // Stores the bytes as a default (BDEFAULT=1) template row whose ID, MOD, CODE and NAME all
    // equal the view name, with the blob bound as the Bobvalue1 parameter.
    void AddDefaultTemplate(const QString &view, const QByteArray &data)
    {
        MainConn->Direct().execute(
            QStringLiteral(
                "insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) values('%1', '%1', '%1', '%1', 1, "
                ":Bobvalue1)")
                .arg(view),
            SqlParameters{{QStringLiteral("Bobvalue1"), data}});
    }
    // Values are QVariants so cases can pass numbers, strings or empty values; the dialog flag
    // defaults to 0.
    void SetOptions(const QString &view, const QVariant &gate, const QVariant &copies, const QVariant &dialog = 0)
    {
        AccOpt.Insert(view, gate);
        AccOpt.Insert(view + QStringLiteral("TIMES"), copies);
        AccOpt.Insert(QStringLiteral("PrintDialog"), dialog);
    }
    // Returns one text per PDF in the current service's folder, in name order, so its size is the
    // number of copies printed.
    QStringList PdfTexts() const
    {
        QStringList texts;
        const QDir folder(pdf->Folder());
        for (const QString &name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            texts << PdfText(folder.filePath(name));
        return texts;
    }
    // Empty lines are skipped, so the count equals the number of logged errors; tests compare it
    // before and after a call.
    QStringList ErrorLogLines() const
    {
        return home.readText(QStringLiteral("ErrorLog.txt")).split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList notices;
    PdfPrintService *pdf = nullptr;
    // One printer a view, kept for the whole test as a form keeps its own.
    ReceiptPrinter &Printer(const QString &view)
    {
        // operator[] inserts an empty pointer for a new view, which is then filled; the map keeps
        // each printer alive at a fixed address until the test ends.
        std::unique_ptr<ReceiptPrinter> &printer = printers[view];
        if (!printer)
            printer = std::make_unique<ReceiptPrinter>(owner, view);
        return *printer;
    }

    // The parent object of every cached printer; it has no object name, so each of them is given
    // its view explicitly.
    QObject owner;
    std::map<QString, std::unique_ptr<ReceiptPrinter>> printers;
};

}

TEST_F(ReceiptPrintTest, TheOptionsDecideWhetherAndHowOftenTheReceiptIsPrinted)
{
    // gate, copies and dialog are the three option values for the case; printed is the number of
    // PDFs expected.
    struct Case {
        QVariant gate, copies, dialog;
        int printed;
    };
    // For example, the string case "1","1","1" prints one copy with one dialog, so the options
    // count as numbers whatever their type. An empty or zero gate, or an empty or zero copy count,
    // prints nothing.
    const Case cases[] = {
        {1, 2, 0, 2},
        {1, 2, 1, 2},
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), 1},
        {1, 0, 0, 0},
        {1, QVariant(), 0, 0},
        {0, 2, 0, 0},
        {QVariant(), 2, 0, 0},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(++run);
        // Each case gets a new folder and a new service, so PdfTexts counts only this case's
        // copies and DialogsShown starts again from zero.
        UsePrinter(QStringLiteral("pdf%1").arg(run));
        SetOptions(QStringLiteral("VIW_PRINT_RCPT"), c.gate, c.copies, c.dialog);
        // Sale S1 has two lines, so every copy must list both of them and not the line of S2.
        notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S1")));
        const QStringList texts = PdfTexts();
        ASSERT_EQ(texts.size(), c.printed);
        EXPECT_EQ(pdf->DialogsShown(), c.dialog.toInt() == 1 ? c.printed : 0) << "one dialog before each copy";
        for (const QString &text : texts) {
            EXPECT_TRUE(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("岚禾小店")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("GOODS-A")) && text.contains(QStringLiteral("GOODS-B")))
                << "every copy is the whole receipt: " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("GOODS-C")));
        }
    }
    // Printing after a save leaves the report's allprint flag unset.
    EXPECT_FALSE(Printer(QStringLiteral("VIW_PRINT_RCPT")).Report().allprint);
    // No case raises a notice, including the cases that print nothing.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

// pdftotext as it reads the file, without folding: a glyph that the font
// also gives a radical code point must still read as the ideograph, in the
// templates' face and in a face without Chinese.
TEST_F(ReceiptPrintTest, TheReceiptsTextReadsBackAsTheIdeographsPrinted)
{
    // Sets a company name whose characters are checked in the extracted text.
    MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'小金支水店' where NAME='CORPNAME'"));
    // Removes the template added in SetUp, so the re-added template with every cell in DejaVu Sans
    // is the only one for the view.
    MainConn->Direct().execute(QStringLiteral("delete from T_F_PRINT"));
    ReportTemplate tmpl = ReceiptTemplate();
    for (TReportLine &line : tmpl.Lines)
        for (auto &cell : line.Cells)
            cell.LogFont.SetFace(QStringLiteral("DejaVu Sans"));
    AddDefaultTemplate(QStringLiteral("VIW_PRINT_RCPT"), TemplateBytes(tmpl));
    SetOptions(QStringLiteral("VIW_PRINT_RCPT"), 1, 1);
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S1")));
    const QStringList files = QDir(pdf->Folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QProcess extract;
    // pdftotext writes to standard output ("-"); the test needs the tool on PATH and waits at most
    // kProcessWaitMs.
    extract.start(QStringLiteral("pdftotext"), {QDir(pdf->Folder()).filePath(files.first()), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(kProcessWaitMs));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("小金支水店"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("张三"))) << text.toStdString();
}

TEST_F(ReceiptPrintTest, WithoutADetailViewTheDetailIsOneRowOfTheDate)
{
    // VIW_PRINT_SOLO has no matching "D" view, so the detail band holds only fixed text.
    AddDefaultTemplate(QStringLiteral("VIW_PRINT_SOLO"),
                       TemplateBytes(BandTemplate({{Band::Title, {"M:CLIENTNAME"}}, {Band::Detail, {"明细行"}}}, 10)));
    SetOptions(QStringLiteral("VIW_PRINT_SOLO"), 1, 1);
    // A company row added here must turn up among the report variables with its name in upper
    // case.
    MainConn->Direct().execute(QStringLiteral("insert into T_F_CORP(NAME, VALUE) values('shopTel', '0571-1234')"));
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_SOLO")).PrintAfterSave(QStringLiteral("S2")));

    // Without a detail view, the detail dataset has a single row with a single field, so the fixed
    // detail text prints exactly once.
    EXPECT_EQ(Printer(QStringLiteral("VIW_PRINT_SOLO")).Detail().GetDS()->RecordCount(), 1);
    EXPECT_EQ(Printer(QStringLiteral("VIW_PRINT_SOLO")).Detail().GetDS()->FieldCount(), 1);
    const QStringList texts = PdfTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("李四")));
    EXPECT_EQ(texts[0].count(QStringLiteral("明细行")), 1);
    bool found = false;
    // Scans the report's variables for SHOPTEL carrying the inserted value.
    for (const TVarTableItem &item : Printer(QStringLiteral("VIW_PRINT_SOLO")).Report().VarList)
        found |= item.strVarName == QStringLiteral("SHOPTEL") && item.strVarValue == QStringLiteral("0571-1234");
    EXPECT_TRUE(found) << "company values arrive as upper-case variables";
}

TEST_F(ReceiptPrintTest, ATemplateThatCannotBeReadPrintsNothing)
{
    // The first print shows the template works before its data is replaced.
    SetOptions(QStringLiteral("VIW_PRINT_RCPT"), 1, 1);
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S1")));
    ASSERT_EQ(PdfTexts().size(), 1);

    // Replaces the blob with bytes that are not a template. The next print raises one warning,
    // prints nothing and logs one error line.
    MainConn->Direct().execute(QStringLiteral("update T_F_PRINT set data=:Bobvalue1 where ID='VIW_PRINT_RCPT'"),
                               SqlParameters{{QStringLiteral("Bobvalue1"), QByteArray("not a template")}});
    const ReportOutcome refused = Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S2"));
    notices << NoticeTexts(refused);
    EXPECT_EQ(notices, QStringList{QStringLiteral("从数据库中读取文件时错误!")});
    EXPECT_FALSE(refused.Done);
    EXPECT_EQ(refused.Notices.front().Kind, NoticeKind::Warning);
    EXPECT_EQ(PdfTexts().size(), 1) << "not with the previous template";
    EXPECT_EQ(ErrorLogLines().size(), 1);

    // No default template, or one without data: silently nothing.
    MainConn->Direct().execute(QStringLiteral("update T_F_PRINT set data=NULL where ID='VIW_PRINT_RCPT'"));
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S2")));
    // With BDEFAULT=0 the view has no default template left.
    MainConn->Direct().execute(QStringLiteral("update T_F_PRINT set BDEFAULT=0 where ID='VIW_PRINT_RCPT'"));
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S2")));
    EXPECT_EQ(PdfTexts().size(), 1);
    // Only the unreadable template's warning was collected; the NULL-data and no-default calls add
    // no notice.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(ReceiptPrintTest, AFailingQueryAfterAnEarlierReceiptPrintsNothing)
{
    SetOptions(QStringLiteral("VIW_PRINT_RCPT"), 1, 1);
    // The engine refuses the statements that name the failing view.
    QString failing;
    // The observer sees every statement MainConn runs, and throwing SqlError from it makes that
    // statement fail. failing is captured by reference so the loop can change it.
    MainConn->SetStatementObserver([&failing](const QString &sql, const QStringList &) {
        if (!failing.isEmpty() && sql.contains(failing))
            throw SqlError(QStringLiteral("the server went away"));
    });
    // The master query and the detail query are each made to fail in turn.
    for (const char *view : {"from VIW_PRINT_RCPT where", "from VIW_PRINT_RCPTD where"}) {
        SCOPED_TRACE(view);
        // With failing cleared, the S1 print succeeds and leaves S1's rows loaded in the printer
        // before the failing call.
        failing.clear();
        notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S1")));
        const qsizetype printed = PdfTexts().size();
        const qsizetype logged = ErrorLogLines().size();
        failing = QString::fromLatin1(view);
        notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S2")));
        // A failed query must not print S2 with S1's rows still loaded, and it adds exactly one
        // error log line.
        EXPECT_EQ(PdfTexts().size(), printed) << "not with the earlier receipt's rows";
        EXPECT_EQ(ErrorLogLines().size(), logged + 1);
    }
    // Removes the observer so it cannot refuse statements after this test.
    MainConn->SetStatementObserver(nullptr);
    EXPECT_FALSE(PdfTexts().join(u' ').contains(QStringLiteral("李四")));
    // Query failures go to the error log only, not to the notices.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

TEST_F(ReceiptPrintTest, AViewNameThatIsNoPlainNameRunsNoSql)
{
    // A view name with SQL text after it.
    const QString hostile = QStringLiteral("VIW_PRINT_RCPT where 1=1 --");
    SetOptions(hostile, 1, 1);
    notices << NoticeTexts(Printer(hostile).PrintAfterSave(QStringLiteral("S1")));
    notices << NoticeTexts(Printer(hostile).PrintBillDirect(QStringLiteral("B1")));
    // Both PrintAfterSave and PrintBillDirect refuse the name: nothing prints, the master dataset
    // is never opened, and each call logs one error line.
    EXPECT_TRUE(PdfTexts().isEmpty());
    EXPECT_FALSE(Printer(hostile).Master().GetDS()->Active());
    EXPECT_EQ(ErrorLogLines().size(), 2);
    // These two options are not in TearDown's list, so they are cleared here.
    AccOpt.Insert(hostile, QVariant());
    AccOpt.Insert(hostile + QStringLiteral("TIMES"), QVariant());
}

TEST_F(ReceiptPrintTest, BillsPrintByBillIdAndTheListPreviewsOrPrintsOneCopy)
{
    AddDefaultTemplate(QStringLiteral("VIW_PRINT_STOCK"), TemplateBytes(ReceiptTemplate()));
    // Gate 1, one copy, dialog 1: PrintBillAfterSave follows the options and shows one dialog.
    SetOptions(QStringLiteral("VIW_PRINT_STOCK"), 1, 1, 1);
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_STOCK")).PrintBillAfterSave(QStringLiteral("B1")));
    ASSERT_EQ(PdfTexts().size(), 1);
    EXPECT_EQ(pdf->DialogsShown(), 1);
    // B1 has two lines, so its copy lists both.
    EXPECT_TRUE(PdfTexts()[0].contains(QStringLiteral("GOODS-A")) && PdfTexts()[0].contains(QStringLiteral("GOODS-B")));

    // With the gate and copy count at 0 and the dialog on, PrintBillDirect still prints exactly
    // one copy.
    SetOptions(QStringLiteral("VIW_PRINT_STOCK"), 0, 0, 1);
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_STOCK")).PrintBillDirect(QStringLiteral("B2")));
    ASSERT_EQ(PdfTexts().size(), 2) << "the bill list prints without the option gate";
    EXPECT_EQ(pdf->DialogsShown(), 1) << "and without the dialog";
    EXPECT_TRUE(PdfTexts()[1].contains(QStringLiteral("李四")) && PdfTexts()[1].contains(QStringLiteral("GOODS-C")));

    QString title;
    // The answer runs when the modal preview form opens: it records the form's title, saves a
    // screenshot and closes the form through btnClose.
    ModalAnswer preview([&](QWidget *form) {
        title = form->windowTitle();
        Shot(form, "receipt-preview.png");
        Click(form, QStringLiteral("btnClose"));
    });
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_STOCK")).PreviewBill(QStringLiteral("B1")));
    EXPECT_TRUE(preview.answered());
    EXPECT_EQ(title, QStringLiteral("打印预览"));
    // VIW_PRINT_STOCK joins each bill to its lines, so bill B1 gives two rows.
    EXPECT_EQ(Printer(QStringLiteral("VIW_PRINT_STOCK")).Master().GetDS()->RecordCount(), 2)
        << "master and detail both from the one view";
    EXPECT_EQ(Printer(QStringLiteral("VIW_PRINT_STOCK")).Detail().GetDS()->RecordCount(), 2);
    // The preview writes no PDF.
    EXPECT_EQ(PdfTexts().size(), 2);
}

TEST_F(ReceiptPrintTest, WithoutPrinterTheComponentSaysSo)
{
    // With no printer present, the only result is one notice and no file.
    pdf->SetPrinterPresent(false);
    SetOptions(QStringLiteral("VIW_PRINT_RCPT"), 1, 1);
    notices << NoticeTexts(Printer(QStringLiteral("VIW_PRINT_RCPT")).PrintAfterSave(QStringLiteral("S1")));
    EXPECT_EQ(notices, QStringList{QStringLiteral("未安装打印机")});
    EXPECT_TRUE(PdfTexts().isEmpty());
}

// One object per printing form instead of the view, report and rows it
// used to pass around: the form's name still chooses the view.
TEST_F(ReceiptPrintTest, AFormsReceiptPrinterPrintsItsOwnViewAndRows)
{
    QObject charge;
    charge.setObjectName(QStringLiteral("frmF_Charge"));
    // A printer built with an empty view takes its view from the form's object name.
    EXPECT_EQ(ReceiptPrinter(charge, QString()).View(), QStringLiteral("VIW_PRINT_CHARGE"));

    QObject form;
    form.setObjectName(QStringLiteral("frmF_Receipts"));
    ReceiptPrinter printer(form, QStringLiteral("VIW_PRINT_RCPT"));
    ASSERT_EQ(printer.View(), QStringLiteral("VIW_PRINT_RCPT"));
    // Two copies of each receipt, so two receipts give four files.
    SetOptions(QStringLiteral("VIW_PRINT_RCPT"), 1, 2);
    notices << NoticeTexts(printer.PrintAfterSave(QStringLiteral("S1")));
    notices << NoticeTexts(printer.PrintAfterSave(QStringLiteral("S2")));
    const QStringList texts = PdfTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.filter(QStringLiteral("张三")).size(), 2);
    EXPECT_EQ(texts.filter(QStringLiteral("GOODS-C")).size(), 2);
    // The printer keeps the rows of its last call; after S2 the master holds that sale's single
    // row.
    EXPECT_EQ(printer.Report().MasterSource->RecordCount(), 1) << "the rows of the last receipt";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u';').toStdString();
}

TEST(PrintSources, TheFormNameChoosesThePrintView)
{
    // Each form name is paired with the view PrintViewOfForm must give it; T_B_P_BILL is passed as
    // the view for names the mapping does not list.
    const std::pair<const char *, const char *> cases[] = {
        {"frmF_FastCost", "VIW_PRINT_FASTCOST"},
        {"frmF_Cost", "VIW_PRINT_GOODSCOST"},
        {"frmF_CostJC", "VIW_PRINT_JCCOST"},
        {"frmF_JSCost", "VIW_PRINT_JSCOST"},
        {"frmF_Charge", "VIW_PRINT_CHARGE"},
        {"frmF_ChargeJC", "VIW_PRINT_CHARGEJC"},
        {"frmF_JFDH", "VIW_PRINT_JFDH"},
        {"frmF_ChangeCard", "VIW_PRINT_CHANGECARD"},
        {"frmF_T_L_BACK", "VIW_PRINT_BACK"},
        {"frmF_CalcSum", "VIW_PRINT_JB"},
        {"frmF_BillList", "VIW_PRINT_T_B_P_BILL"},
        {"frmF_JFChange", "VIW_PRINT_CHARGEJF"},
        {"frmF_ChargeJC_TC", "VIW_PRINT_CHARGEJC_TC"},
        {"frmF_cost", "T_B_P_BILL"},
        {"frmF_T_B_P_BILL", "T_B_P_BILL"},
    };
    // frmF_cost differs from frmF_Cost only in case and still gets the fallback, so form names are
    // compared case-sensitively.
    for (const auto &[form, view] : cases)
        EXPECT_EQ(PrintViewOfForm(QString::fromLatin1(form), QStringLiteral("T_B_P_BILL")), QString::fromLatin1(view))
            << form;

    QObject form;
    form.setObjectName(QStringLiteral("frmF_Charge"));
    ReceiptPrinter printer(form, QString());
    EXPECT_EQ(printer.View(), QStringLiteral("VIW_PRINT_CHARGE"));
    // The report reads its master and detail from the printer's own queries, and the master source
    // holds the form and MainConn.
    EXPECT_EQ(printer.Report().MasterSource, printer.Master().qry);
    EXPECT_EQ(printer.Report().DataSource, printer.Detail().qry);
    EXPECT_EQ(printer.Master().Form, &form);
    EXPECT_EQ(printer.Master().Conn, MainConn);
}
