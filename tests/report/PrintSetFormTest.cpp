/*
 * Drives the print-template manager form TfrmF_PrintSet through its buttons, backed by the print
 * store fixture. Each dialog or message box a click opens is answered by a ModalAnswer callback
 * installed before that click. The tests check the list and its order, saving through the edit
 * dialog, refused and failed saves, preview, deletion and the privilege check. They also check the
 * hand-over of a template to a designer found through FormRegistry. Results are read from the
 * database, the log lines and the texts shown.
 */
#include "PrintStoreFixture.h"
#include "support/Shots.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FormRegistry.h"
#include "report/PrintDesigner.h"
#include "report/PrintStore.h"
#include "report/forms/F_PrintSet.h"
#include "report/forms/QvReportPreview.h"
#include "support/FormDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Answers a message box with OK (or Cancel) and gives its text.
void Answer(QWidget *modal, QString &text, bool ok = true)
{
    // Only a message box is answered by a button. Cancel is pressed only when asked for and
    // present, otherwise OK; any other modal is simply closed.
    text = MessageBoxText(modal);
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        box->button(ok || !box->button(QMessageBox::Cancel) ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    else
        modal->close();
}

// Clicks the button and answers the message box it opens; "" when none.
QString ClickForMessage(QWidget *form, const QString &button, bool ok = true)
{
    QString text;
    ModalAnswer answer([&](QWidget *modal) { Answer(modal, text, ok); });
    Click(form, button);
    // Stopping the answer keeps this callback from catching a modal opened by a later click.
    answer.Stop();
    return text;
}

// The hand-over the stand-in designer was given.
std::optional<PrintDesignHandOver> g_handOver;

// Stands in for the template designer until it exists.
class StandInDesigner : public QDialog, public IPrintTemplateDesigner {
public:
    explicit StandInDesigner(QWidget *owner) : QDialog(owner)
    {
        // The dialog ends itself once the event loop runs, so whoever shows it modally gets
        // control straight back. Meanwhile TakeHandOver keeps the hand-over in g_handOver for the
        // test.
        QTimer::singleShot(0, this, [this] { done(0); });
    }
    void TakeHandOver(PrintDesignHandOver handOver) override { g_handOver = std::move(handOver); }
};

class PrintSetFormTest : public PrintStoreTest {
protected:
    void SetUp() override
    {
        PrintStoreTest::SetUp();
        Run("insert into T_F_PRINTMOD(NAME, MOD) values(N'测试小票', 'VIW_PRINT_TEST')");
        g_handOver.reset();
    }

    std::unique_ptr<TfrmF_PrintSet> OpenManager()
    {
        auto form = std::make_unique<TfrmF_PrintSet>();
        // The unique_ptr owns the form, so it must not also delete itself when closed.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        return form;
    }
    static QTableWidget *List(QWidget *form) { return Find<QTableWidget>(form, "grdData"); }
    static QStringList Column(QWidget *form, int column)
    {
        QStringList texts;
        for (int row = 0; row < List(form)->rowCount(); ++row)
            texts << List(form)->item(row, column)->text();
        return texts;
    }
    static void Focus(QWidget *form, const QString &name)
    {
        // Rows are looked up by the name in column 1. A failed ASSERT here returns only from
        // Focus, not from the test.
        const int row = static_cast<int>(Column(form, 1).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        List(form)->setCurrentCell(row, 0);
    }
    // Opens the edit dialog with the button; the step fills it and gets the
    // text of the box its OK button shows.
    void EditThrough(QWidget *form, const QString &button, const std::function<void(QWidget *)> &fill, QString &message)
    {
        ModalAnswer dialog([&](QWidget *modal) {
            fill(modal);
            Shot(modal, "print-set-edit.png");
            message = ClickForMessage(modal, "btnOK");
            // If OK left the dialog open, for example after a refused save, Cancel closes it so
            // the modal loop ends.
            if (modal->isVisible())
                Click(modal, "btnCancel");
        });
        Click(form, button);
        ASSERT_TRUE(dialog.answered());
    }
};

}

TEST_F(PrintSetFormTest, TheListIsSortedAndNewAndEditRefreshIt)
{
    AddTemplate("VIW_PRINT_CHARGE", "b-row", true);
    Run("update T_F_PRINT set CODE=N'B储值' where ID='b-row'");
    AddTemplate("VIW_PRINT_TEST", "a-row", false);
    Run("update T_F_PRINT set CODE=N'A测试' where ID='a-row'");
    auto form = OpenManager();
    EXPECT_EQ(form->windowTitle(), "打印模版设置");
    // The list is ordered by the code in column 0. "交班统计" is a row the store already holds.
    EXPECT_EQ(Column(form.get(), 0), (QStringList{"A测试", "B储值", "交班统计"}));
    // Column 2's check state mirrors the template's default flag.
    EXPECT_EQ(List(form.get())->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(List(form.get())->item(0, 2)->checkState(), Qt::Unchecked);
    Shot(form.get(), "print-set.png");

    QString message, caption;
    EditThrough(
        form.get(), "btnNew",
        [&](QWidget *dialog) {
            caption = dialog->windowTitle();
            SetText(dialog, "cbxMod", "测试小票");
            SetText(dialog, "edtName", "新样式");
            Find<QCheckBox>(dialog, "chkBDEFAULT")->setChecked(true);
        },
        message);
    EXPECT_EQ(caption, "打印样式-新增");
    EXPECT_EQ(message, "保存成功！");
    EXPECT_EQ(Column(form.get(), 1), (QStringList{"a-row", "b-row", "交班统计", "新样式"}));
    // The saved row takes MOD from the chosen template and CODE from its shown name.
    EXPECT_EQ(Scalar("select MOD + '|' + CODE from T_F_PRINT where NAME=N'新样式'"), "VIW_PRINT_TEST|测试小票");

    Focus(form.get(), "新样式");
    bool modLocked = false;
    QString shownMod, shownName;
    EditThrough(
        form.get(), "btnEdit",
        [&](QWidget *dialog) {
            caption = dialog->windowTitle();
            // The edit dialog locks the template choice once a row exists.
            modLocked = !Find<QComboBox>(dialog, "cbxMod")->isEnabled();
            shownMod = Find<QComboBox>(dialog, "cbxMod")->currentText();
            shownName = Find<QLineEdit>(dialog, "edtName")->text();
            SetText(dialog, "edtName", "改名");
        },
        message);
    EXPECT_EQ(caption, "打印样式-编辑");
    EXPECT_TRUE(modLocked);
    EXPECT_EQ(shownMod, "测试小票");
    EXPECT_EQ(shownName, "新样式");
    EXPECT_EQ(message, "保存成功！");
    EXPECT_TRUE(Column(form.get(), 1).contains("改名"));
    // Each save logs one line that names the template it saved.
    EXPECT_EQ(LogLines(), (QStringList{"新增打印样式[新样式]", "编辑打印样式[改名]"}));
}

TEST_F(PrintSetFormTest, TheDialogRefusesAnEmptyNameAndKeepsTheOldDefaultWhenTheSaveFails)
{
    AddTemplate("VIW_PRINT_TEST", "OLD", true);
    // The trigger aborts any insert named 'boom', so the save fails inside the database.
    MainConn->Direct().executeNative("create trigger T_BOOM before insert on T_F_PRINT when new.NAME='boom' "
                                     "begin select raise(abort, 'boom'); end;");
    auto form = OpenManager();
    QString refusal, failure;
    bool stayedOpen = false;
    ModalAnswer dialog([&](QWidget *modal) {
        // The first OK, with nothing filled in, is refused before anything is saved.
        refusal = ClickForMessage(modal, "btnOK");
        SetText(modal, "cbxMod", "测试小票");
        SetText(modal, "edtName", "boom");
        Find<QCheckBox>(modal, "chkBDEFAULT")->setChecked(true);
        failure = ClickForMessage(modal, "btnOK");
        stayedOpen = modal->isVisible();
        Click(modal, "btnCancel");
    });
    Click(form.get(), "btnNew");
    EXPECT_EQ(refusal, "请选择打印模版名称！");
    EXPECT_EQ(failure, "数据读取失败，请联系管理员！");
    EXPECT_TRUE(stayedOpen);
    // OLD is still the default, so asking for a new default did not outlast the failed save.
    EXPECT_EQ(Defaults("VIW_PRINT_TEST"), "OLD:1");
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(PrintSetFormTest, APreviewLaysOutOneMasterAndAtMostFiveDetailRows)
{
    Run("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'");
    AddTemplate("VIW_PRINT_TEST", "designed", true, TemplateBytes(SaleTemplate()));
    AddTemplate("VIW_PRINT_TEST", "empty", false);
    auto form = OpenManager();
    auto *report = form->findChild<TQuorvelReportStyle *>("rptPrint");
    ASSERT_NE(report, nullptr);
    Focus(form.get(), "designed");
    QString fields, variables;
    // The dumps are read while the preview is still open, from the form's own report component
    // rptPrint.
    ModalAnswer preview([&](QWidget *modal) {
        fields = DumpPages(*report, 0);
        variables = DumpPages(*report, 1);
        Click(modal, "btnClose");
    });
    Click(form.get(), "btnPreview");
    ASSERT_TRUE(preview.answered());
    EXPECT_EQ(fields, "NO-001,商品1,商品2,商品3,商品4,商品5");
    EXPECT_TRUE(variables.startsWith("岚禾小店,")) << variables.toStdString();

    Focus(form.get(), "empty");
    // A row without template data cannot be previewed.
    EXPECT_EQ(ClickForMessage(form.get(), "btnPreview"), "打印样式数据为空，请先设计！");
    Focus(form.get(), "交班统计");
    // The built-in row has no preview here.
    EXPECT_EQ(ClickForMessage(form.get(), "btnPreview"), "该样式此处无法预览！");
}

TEST_F(PrintSetFormTest, DeleteRefusesSystemTemplatesAndAsksFirst)
{
    AddTemplate("VIW_PRINT_TEST", "gone", false);
    auto form = OpenManager();
    Focus(form.get(), "交班统计");
    EXPECT_EQ(ClickForMessage(form.get(), "btnDelete"), "系统样式，不允许删除！");
    Focus(form.get(), "gone");
    // Cancel on the confirmation keeps the row; the later OK deletes it and refreshes the list.
    EXPECT_EQ(ClickForMessage(form.get(), "btnDelete", false), "确定要执行此操作？");
    EXPECT_EQ(Count("select count(*) from T_F_PRINT where ID='gone'"), 1);
    EXPECT_EQ(ClickForMessage(form.get(), "btnDelete", true), "确定要执行此操作？");
    EXPECT_EQ(Count("select count(*) from T_F_PRINT where ID='gone'"), 0);
    EXPECT_EQ(Column(form.get(), 1), QStringList{"交班统计"});
    EXPECT_EQ(LogLines(), QStringList{"删除了打印样式[gone]"});
}

TEST_F(PrintSetFormTest, DesignHandsTheTemplateOverThroughTheRegistry)
{
    // Only the three first company rows, so the variable list below stays short.
    MainConn->Direct().execute("delete from T_F_CORP where NAME not in ('CORPNAME', 'TEL', 'ADDRESS')");
    const QByteArray stored = TemplateBytes(SaleTemplate());
    AddTemplate("VIW_PRINT_TEST", "design-me", true, stored);
    auto form = OpenManager();
    Focus(form.get(), "design-me");
    // The real designer is registered; a stand-in takes its place here.
    const FormRegistry::Entry real = FormRegistry::Find(kPrintDesignerClass);
    {
        // The registrar lives only inside the block. Afterwards the class is unregistered, and the
        // next click reports it as not found.
        const FormRegistry::Registrar designer(kPrintDesignerClass,
                                               [](QWidget *owner) -> QDialog * { return new StandInDesigner(owner); });
        EXPECT_EQ(ClickForMessage(form.get(), "btnDesign"), "");
    }
    EXPECT_EQ(ClickForMessage(form.get(), "btnDesign"), "Class TVoucherDesignfrm not found");
    FormRegistry::Register(real.className, real.create);
    ASSERT_TRUE(g_handOver.has_value());
    // The selected template's ID is placed in Param for the designer.
    EXPECT_EQ(Param.GetString("PrintID"), "design-me");
    EXPECT_EQ(g_handOver->Template, stored);
    QStringList fields, vars;
    for (const TFieldVarItem &field : g_handOver->Fields)
        fields << field.Name;
    for (const TFieldVarItem &var : g_handOver->Vars)
        vars << var.Name;
    // Fields list the master view's columns with M. and then the detail's with D. Variables follow
    // the remaining company rows in order.
    EXPECT_EQ(fields, (QStringList{"M.BILLNO", "M.AMT", "D.GOODS", "D.QTY"}));
    EXPECT_EQ(vars, (QStringList{"CORPNAME", "TEL", "ADDRESS"}));

    // The designer's saves, after the manager has let it go.
    EXPECT_TRUE(g_handOver->Save("first").Done);
    // A second save overwrites the first, as the stored data below shows.
    EXPECT_TRUE(g_handOver->Save("second").Done);
    EXPECT_EQ(MainConn->Direct()
                  .query("select data from T_F_PRINT where ID='design-me'")
                  .rows.value(0)
                  .value(0)
                  .toByteArray(),
              QByteArray("second"));
    // Once the row is gone, the hand-over's save fails and returns a notice instead of writing.
    Run("delete from T_F_PRINT where ID='design-me'");
    const ReportOutcome vanished = g_handOver->Save("third");
    EXPECT_FALSE(vanished.Done);
    EXPECT_EQ(NoticeTexts(vanished).last(), "数据保存失败，请联系管理员！");
}

TEST_F(PrintSetFormTest, TheManagerOpensOnlyWithItsPrivilege)
{
    // User E9 lacks the privilege for this form, so opening it is refused.
    AppInfo.Insert("UserID", "E9");
    QString refusal;
    ModalAnswer answer([&](QWidget *modal) { Answer(modal, refusal); });
    ShowFormModal("TfrmF_PrintSet");
    EXPECT_EQ(refusal, "您无权限打开此模块！");
    // A refused open leaves ModalResult at cancel.
    EXPECT_EQ(Param.GetInteger("ModalResult"), mrCancel);
}
