// The print-template road through the real program on a fresh database with
// the PDF printer: log in as 001, open "打印模版设置" from the menu, create a
// default template for a test print view, preview it before it has data,
// store a design through the hand-over, set the company name, preview and
// print all; the PDF holds the master field and the company name.
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/PrintService.h"
#include "report/PrintDesigner.h"
#include "support/FormDriver.h"
#include "RoadSupport.h"
#include "tests/report/LayoutFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const char *const kSaleViews = R"(
create table T_X_SALE (ID nvarchar(50) primary key, BILLNO nvarchar(50));
create table T_X_SALELINE (ID nvarchar(50) primary key, GOODS nvarchar(50));
create view VIW_PRINT_TEST as select ID, BILLNO from T_X_SALE;
create view VIW_PRINT_TESTD as select ID, GOODS from T_X_SALELINE;
)";

void PrepareProgramFolder(const TempProgramFolder &home)
{
    PrepareStandaloneFolder(home);
    auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->executeNative(QString::fromUtf8(kSaleViews));
    for (const char *sql : {"insert into T_X_SALE values('S1', 'NO-4711')", "insert into T_X_SALELINE values('L1', N'洗车')",
                            "insert into T_F_PRINTMOD(NAME, MOD) values(N'测试小票', 'VIW_PRINT_TEST')",
                            "insert into T_DD_COL_TABLE(MOD, COL, LBL, ISSYS, SEQ) values('VIW_PRINT_TEST', 'BILLNO', N'单号', 0, 10)"})
        db->execute(QString::fromUtf8(sql));
}

// The text of the message box the click opens, answered with OK.
QString ClickForMessage(QWidget *form, const QString &button)
{
    QString text;
    ModalAnswer answer([&](QWidget *modal) {
        text = MessageBoxText(modal);
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    Click(form, button);
    answer.Stop();
    return text;
}

// Until the designer exists: stores the sample template through the
// store's save it is handed, as the designer's save command would.
class RoadDesigner : public QDialog, public IPrintTemplateDesigner {
public:
    explicit RoadDesigner(QWidget *owner) : QDialog(owner) {}
    void TakeHandOver(PrintDesignHandOver handOver) override
    {
        QTimer::singleShot(0, this, [this, handOver] {
            ModalAnswer stored([this](QWidget *modal) {
                savedMessage = MessageBoxText(modal);
                qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
            });
            handOver.Save(TemplateBytes(BandTemplate(
                {{Band::Title, {"M:BILLNO", "`:CORPNAME"}}, {Band::Detail, {"D:GOODS"}}}, 10)));
            done(0);
        });
    }
    static inline QString savedMessage;
};

QString PdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    process.waitForFinished(30000);
    // Fonts map some characters to radicals of the same look.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

}

TEST(PrintTemplateRoad, CreateDesignPreviewAndPrint)
{
    TempProgramFolder home;
    PrepareProgramFolder(home);
    const QString pdfFolder = home.file(QStringLiteral("pdf"));
    qputenv("TESSVIK_PDF_PRINTER", pdfFolder.toLocal8Bit());
    InstallPrintService(nullptr);
    QApplication::setQuitOnLastWindowClosed(false);
    const FormRegistry::Registrar designer(kPrintDesignerClass,
                                           [](QWidget *owner) -> QDialog * { return new RoadDesigner(owner); });

    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);

    QString emptyPreview, saved;
    bool previewShown = false;
    ModalAnswer manager([&](QWidget *form) {
        ASSERT_EQ(form->windowTitle(), QStringLiteral("打印模版设置"));
        ModalAnswer edit([&](QWidget *dialog) {
            SetText(dialog, QStringLiteral("cbxMod"), QStringLiteral("测试小票"));
            SetText(dialog, QStringLiteral("edtName"), QStringLiteral("测试样式"));
            Find<QCheckBox>(dialog, QStringLiteral("chkBDEFAULT"))->setChecked(true);
            saved = ClickForMessage(dialog, QStringLiteral("btnOK"));
        });
        Click(form, QStringLiteral("btnNew"));
        auto *list = Find<QTableWidget>(form, QStringLiteral("grdData"));
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 1)->text() == QStringLiteral("测试样式"))
                list->setCurrentCell(row, 0);
        emptyPreview = ClickForMessage(form, QStringLiteral("btnPreview"));
        Click(form, QStringLiteral("btnDesign"));
        MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
        ModalAnswer preview([&](QWidget *previewForm) {
            previewShown = true;
            Click(previewForm, QStringLiteral("btnPrint"));
            Click(previewForm, QStringLiteral("btnClose"));
        });
        Click(form, QStringLiteral("btnPreview"));
        Click(form, QStringLiteral("btnExit"));
    });
    window->FindMenuItemByCode(QStringLiteral("TfrmF_PrintSet"))->trigger();
    ASSERT_TRUE(manager.answered());
    EXPECT_EQ(saved, QStringLiteral("保存成功！"));
    EXPECT_EQ(emptyPreview, QStringLiteral("打印样式数据为空，请先设计！"));
    EXPECT_EQ(RoadDesigner::savedMessage, QStringLiteral("保存成功"));
    EXPECT_TRUE(previewShown);

    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString text = PdfText(QDir(pdfFolder).filePath(pdfs.first()));
    EXPECT_TRUE(text.contains(QStringLiteral("NO-4711"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("岚禾小店"))) << text.toStdString();

    ModalAnswer confirm([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); });
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    qunsetenv("TESSVIK_PDF_PRINTER");
}
