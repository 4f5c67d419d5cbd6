// The receipts of the replacement, the return and the points adjustment,
// printed to PDF after the save from their shipped default templates and
// read back with pdftotext.
#include "OperatorAtShop.h"
#include "support/FormDriver.h"
#include "support/FormSwap.h"
#include "support/PdfText.h"
#include "support/ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "members/CardOperations.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/PrintService.h"

#include <QDir>

namespace {

// One member row, M1 with card code C1 and 500 points, with the administrator at the head shop. A
// PDF print service replaces the printer, so each receipt a save prints becomes a file that the
// test can read back.
class CardOperationReceiptTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, AMT, JF, YAJIN) values "
                           "('M1', 'C1', N'王小明', '13900000001', '-1', 12.5, 500, 20)"));
        WorkAsAdministratorInHeadShop();
        // The raw pointer is taken before the unique_ptr moves into InstallPrintService. It stays
        // usable only until TearDown installs nullptr in its place.
        auto service = std::make_unique<PdfPrintService>(home.file(QStringLiteral("pdf")));
        pdf = service.get();
        InstallPrintService(std::move(service));
    }
    void TearDown() override
    {
        // AccOpt keeps the print switches and copy counts that PrintsWith set, so each of the
        // three views is reset here and no later test inherits a switched-on receipt.
        for (const char *view : {"VIW_PRINT_CHANGECARD", "VIW_PRINT_BACK", "VIW_PRINT_CHARGEJF"}) {
            AccOpt.Insert(QString::fromLatin1(view), QVariant());
            AccOpt.Insert(QString::fromLatin1(view) + "TIMES", QVariant());
        }
        InstallPrintService(nullptr);
        ShopDatabaseTest::TearDown();
    }

    // The receipt of the view on, one copy, no dialog.
    static void PrintsWith(const QString &view)
    {
        AccOpt.Insert(view, 1);
        AccOpt.Insert(view + "TIMES", 1);
        AccOpt.Insert("PrintDialog", 0);
    }

    // QDir::Time sorts the newest file first, so this reads the receipt the latest save printed.
    // With no PDF in the folder it returns an empty string, and the contains checks then fail
    // instead of the test crashing.
    QString LastPdf() const
    {
        const QDir folder(pdf->Folder());
        const QStringList files = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : PdfText(folder.filePath(files.first()));
    }

    // The member goes into Param under the hand-over key from this form class's card-operation
    // row. The modal callback fills the fields, presses OK, and answers the next two message boxes
    // with Ok. It closes the form if the save left it open, so ShowFormModal returns. ModalResult
    // 1 marks a completed save.
    static void Save(const QString &formClass, const QString &member, const std::function<void(QWidget *)> &fill)
    {
        Param.Insert(CardOperationOf(formClass).handOverKey, member);
        ModalAnswer form([&](QWidget *w) {
            fill(w);
            ClickAnswering(w, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
            if (w->isVisible())
                w->close();
        });
        ShowFormModal(formClass);
        EXPECT_EQ(Param.GetInteger("ModalResult"), 1) << formClass.toStdString();
    }

    PdfPrintService *pdf = nullptr;
};

TEST_F(CardOperationReceiptTest, EachReceiptNamesTheMemberAndTheNewValue)
{
    const struct {
        const char *form;
        const char *view;
        const char *member;
        std::function<void(QWidget *)> fill;
        const char *value;
    } cases[] = {
        {"TfrmF_JFChange", "VIW_PRINT_CHARGEJF", "M1", [](QWidget *f) { Type(f, "edtCHANGEJF", "-200"); }, "300"},
        {"TfrmF_ChangeCard", "VIW_PRINT_CHANGECARD", "C1", [](QWidget *f) { SetText(f, "edtN", "NEWNO77"); },
         "NEWNO77"},
        {"TfrmF_T_L_BACK", "VIW_PRINT_BACK", "M1", [](QWidget *f) { SetText(f, "edtBACK", "12.34"); }, "12.34"},
    };
    // Each case switches on its own view before saving, and LastPdf takes the newest file, so each
    // case reads its own receipt.
    for (const auto &c : cases) {
        PrintsWith(c.view);
        Save(c.form, c.member, c.fill);
        const QString text = LastPdf();
        EXPECT_TRUE(text.contains(QStringLiteral("王小明"))) << c.form << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.value))) << c.form << ": " << text.toStdString();
    }
}

}   // namespace
