// The backup form on a fresh shipped database: the browse's ".bak" rule, the
// empty path, a backup that the engine accepts, and a failed one.
#include "core/shell/Forms.h"
#include "platform/sqlengine/Maintenance.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Every path below goes through the fixture's home.file, so the forms and checks share one folder.
class DataBackupFormTest : public ShopDatabaseTest {
protected:
    // Opens the form, lets `drive` work it, and gives every message box's text.
    QStringList Run(const std::function<void(QWidget *)> &drive)
    {
        // Both handlers hold the list through a shared_ptr, so it stays alive for whichever
        // handler records into it, and Run copies it out once ShowFormModal has returned.
        auto messages = std::make_shared<QStringList>();
        // The form is worked from inside the handler that answers it, and form.answered() below
        // checks that this handler ran.
        ModalAnswer form([&drive, messages](QWidget *f) {
            // File dialogs are passed over here so Browse's own ModalAnswer can answer them. Any
            // other window is taken as a message box: its text is recorded and it is accepted so
            // the form's flow goes on.
            ModalAnswers boxes([messages](QWidget *w) {
                if (!qobject_cast<QFileDialog *>(w)) {
                    messages->append(MessageBoxText(w));
                    static_cast<QDialog *>(w)->accept();
                }
            });
            drive(f);
            // A warning or a failure leaves the form up, and Cancel then ends the modal call.
            if (f->isVisible())
                Click(f, "btnCancel");
        });
        ShowFormModal(QStringLiteral("TfrmF_DataBackup"));
        EXPECT_TRUE(form.answered());
        return *messages;
    }
    // Picks `typed` in the browse's file dialog and gives the path box's text.
    static QString Browse(QWidget *form, const QString &typed)
    {
        // An ASSERT inside the lambda returns only from the lambda, so a missing file dialog shows
        // up as pick.answered() being false below.
        ModalAnswer pick([typed](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(files, nullptr);
            // The name goes into the dialog's own name box, as if typed, before it is accepted.
            files->findChild<QLineEdit *>("fileNameEdit")->setText(typed);
            static_cast<QDialog *>(files)->accept();
        });
        Click(form, "actBrowse");
        EXPECT_TRUE(pick.answered());
        // The path box holds the name after the form's extension rule, and that text is what the
        // tests compare.
        return Find<QLineEdit>(form, "edtFile")->text();
    }
};

TEST_F(DataBackupFormTest, TheBrowseAppendsBakUnlessTheNameHasIt)
{
    // With no extension, ".bak" is added. An existing ".bak" in any letter case is kept. Any other
    // extension gets ".bak" after it, so "mine.zip" becomes "mine.zip.bak".
    const struct {
        const char *typed, *shown;
    } cases[] = {{"mine", "mine.bak"}, {"MINE.BAK", "MINE.BAK"}, {"mine.zip", "mine.zip.bak"}};
    for (const auto &c : cases) {
        QString shown;
        // Each case opens a fresh form, and Browse's result is carried out through `shown`.
        Run([&](QWidget *form) { shown = Browse(form, home.file(QString::fromLatin1(c.typed))); });
        EXPECT_EQ(shown, home.file(QString::fromLatin1(c.shown))) << c.typed;
    }
}

TEST_F(DataBackupFormTest, OkWarnsWithoutAPathAndBacksUpToTheChosenFile)
{
    // OK on an empty path gives exactly one warning and leaves the form open.
    EXPECT_EQ(Run([](QWidget *form) { Click(form, "btnOK"); }), QStringList{QStringLiteral("请选择文件路径！")});

    // The apostrophe checks that the backup statement quotes the path.
    const QString path = home.file(QStringLiteral("it's mine.bak"));
    bool closed = false;
    const QStringList messages = Run([&](QWidget *form) {
        // The name is typed without an extension, so the form's rule turns it into `path`.
        Browse(form, home.file(QStringLiteral("it's mine")));
        Click(form, "btnOK");
        // On success the form closes itself after its message box; WaitFor polls until it is
        // hidden.
        closed = WaitFor([form] { return !form->isVisible(); });
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("备份成功，备份文件为：") + path});
    EXPECT_TRUE(closed);
    // The engine reads the written file back as a backup, and its file list has two rows.
    EXPECT_EQ(BackupFileList(path).rows.size(), 2);
}

TEST_F(DataBackupFormTest, AFailedBackupSaysSoAndStaysOpen)
{
    bool open = false;
    const QStringList messages = Run([&](QWidget *form) {
        // The folder does not exist, so the backup to "no such folder/x.bak" cannot be written.
        Browse(form, home.file(QStringLiteral("no such folder/x")));
        Click(form, "btnOK");
        // This is read before Run's Cancel, so it tells whether the failure itself left the form
        // up.
        open = form->isVisible();
    });
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！")});
    EXPECT_TRUE(open);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("no such folder/x.bak"))));
}

}   // namespace

// Both file dialogs open in the program folder's Backup, where the backups are.
TEST_F(DataBackupFormTest, TheBackupAndRestoreDialogsOpenInTheBackupFolder)
{
    // For each form, the file dialog's folder is only recorded. The dialog is then rejected and
    // the form cancelled.
    for (const char *formClass : {"TfrmF_DataBackup", "TfrmF_DataRestore"}) {
        auto opened = std::make_shared<QString>();
        ModalAnswer form([opened](QWidget *f) {
            ModalAnswer pick([opened](QWidget *dialog) {
                // Any other window is rejected as well, and `opened` stays empty, which fails the
                // comparison below.
                if (auto *files = qobject_cast<QFileDialog *>(dialog))
                    *opened = files->directory().absolutePath();
                static_cast<QDialog *>(dialog)->reject();
            });
            Click(f, "actBrowse");
            EXPECT_TRUE(pick.answered());
            Click(f, "btnCancel");
        });
        ShowFormModal(QString::fromLatin1(formClass));
        EXPECT_TRUE(form.answered()) << formClass;
        // Both sides go through absolutePath, so relative parts and separators do not affect the
        // match.
        EXPECT_EQ(opened->toStdString(), QDir(home.file(QStringLiteral("Backup"))).absolutePath().toStdString())
            << formClass;
    }
}
