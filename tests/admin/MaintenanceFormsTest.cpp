// The maintenance forms on a fresh shipped database: the exit dialog's three
// choices, the data initialisation, the log viewer, the cancelled-bill tabs
// and the member export.
#include "screens/ScreensDatabaseTest.h"

#include "admin/DataMaintenance.h"
#include "core/shell/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/Maintenance.h"
#include "platform/ui/GridView.h"
#include "screens/GridExport.h"
#include "support/Shots.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Runs the maintenance forms modally on the shipped test database. It drives each form, answers
// its boxes, and counts requests to end the program.
class MaintenanceFormsTest : public ScreensDatabaseTest {
protected:
    // Opens the form modally, lets `drive` work it (closing it when still
    // open), answers each message box with the next of `answers` (then OK)
    // and gives their texts; Param ModalResult tells how the form ended.
    QStringList RunForm(const QString &className, const std::function<void(QWidget *)> &drive,
                        QList<QMessageBox::StandardButton> answers = {})
    {
        // Shared so the nested box handler and this function see one list of texts and one queue
        // of answers.
        auto texts = std::make_shared<QStringList>();
        auto pending = std::make_shared<QList<QMessageBox::StandardButton>>(answers);
        ModalAnswer form([&drive, texts, pending](QWidget *f) {
            ModalAnswers boxes([texts, pending](QWidget *w) {
                // File dialogs are left to the drive's own handler, so they are neither recorded
                // nor pressed.
                if (qobject_cast<QFileDialog *>(w))
                    return;
                texts->append(MessageBoxText(w));
                // Once the given answers run out, every further box gets OK.
                Press(pending->isEmpty() ? QMessageBox::Ok : pending->takeFirst())(w);
            });
            drive(f);
            // Closes the form only when the drive has not already ended it, for example with OK.
            if (f->isVisible())
                f->close();
        });
        ShowFormModal(className);
        // answered() confirms that the handler actually ran on the modal form.
        EXPECT_TRUE(form.answered()) << className.toStdString();
        return *texts;
    }
    // Returns a drive that ticks the named radio button and presses OK.
    static std::function<void(QWidget *)> Choose(const char *radio)
    {
        return [radio](QWidget *form) {
            Find<QRadioButton>(form, QString::fromLatin1(radio))->setChecked(true);
            Click(form, "btnOK");
        };
    }
    int ModalResult() { return Param.GetInteger(QStringLiteral("ModalResult")); }
    // File names in the program folder's Backup folder; the list is empty when that folder is
    // missing.
    QStringList ExitBackups() { return QDir(home.file(QStringLiteral("Backup"))).entryList(QDir::Files); }

    // A member with a count balance, goods and a bill.
    void FillShop()
    {
        Run(QStringLiteral(
            "insert into T_L_CLIENT(ID, CODE, NAME) values('c1', '8001', '王五') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'wax') "
            "insert into T_L_COST(ID, BILLCODE, T_L_CLIENT_ID, AMT) values('b1', 'XF1', 'c1', 10) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('j1', 'c1', 'gj1', 7)"));
    }

    // Counts requests to end the program. Tests reset it and wait for it to change.
    TerminateCounter terminated;
};

TEST_F(MaintenanceFormsTest, TheExitDialogStaysLeavesOrBacksUpFirst)
{
    const QStringList choices{QStringLiteral("点错了，继续使用"), QStringLiteral("直接退出系统"),
                              QStringLiteral("本地备份后退出系统")};
    RunForm(QStringLiteral("TfrmF_CloseSave"), [&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("退出保存提示"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Find<QRadioButton>(form, QStringLiteral("rdb%1").arg(i + 1))->text(), choices[i]);
        // rdb3, backing up before leaving, is the preselected choice.
        EXPECT_TRUE(Find<QRadioButton>(form, "rdb3")->isChecked());
        Shot(form, "exit-dialog.png");
    });

    // Staying gives ModalResult 2 and leaving gives 1; neither writes a backup file.
    EXPECT_TRUE(RunForm(QStringLiteral("TfrmF_CloseSave"), Choose("rdb1")).isEmpty());
    EXPECT_EQ(ModalResult(), 2);
    EXPECT_TRUE(RunForm(QStringLiteral("TfrmF_CloseSave"), Choose("rdb2")).isEmpty());
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_TRUE(ExitBackups().isEmpty());

    // One second earlier, because the file name's stamp is cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QStringList texts = RunForm(QStringLiteral("TfrmF_CloseSave"), Choose("rdb3"));
    EXPECT_EQ(ModalResult(), 1);
    ASSERT_EQ(ExitBackups().size(), 1);
    const QString name = ExitBackups().first();
    EXPECT_TRUE(name.startsWith(QStringLiteral("PV_TESSVIK_")) && name.endsWith(QStringLiteral(".bak")))
        << name.toStdString();
    // "PV_TESSVIK_" is 11 characters, so mid(11, 14) takes the yyyyMMddHHmmss stamp; the next 4
    // characters are ".bak".
    const QDateTime stamp = QDateTime::fromString(name.mid(11, 14), QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(stamp >= before.addSecs(-1) && stamp <= QDateTime::currentDateTime()) << name.toStdString();
    const QString path = home.file(QStringLiteral("Backup/") + name);
    // The only box is the success message, and it carries the backup's absolute path.
    EXPECT_EQ(texts, QStringList{QStringLiteral("备份成功，备份文件为：") + QFileInfo(path).absoluteFilePath()});

    // The backup restores: a member added afterwards is gone again.
    Run(QStringLiteral("insert into T_L_CLIENT(ID, NAME) values('later', 'later')"));
    // The connection moves to master for the restore and returns to PV_TESSVIK to check the
    // result.
    MainConn->Close();
    MainConn->SetParam(QStringLiteral("DataBase"), QStringLiteral("master"));
    MainConn->Open();
    // Restores the backup into the program folder by the data and log logical names it was written
    // with.
    Run(RestoreStatement(path, QString::fromLatin1(kBackupDataLogicalName), QString::fromLatin1(kBackupLogLogicalName),
                         home.path() + QLatin1Char('/')));
    MainConn->Close();
    MainConn->SetParam(QStringLiteral("DataBase"), QStringLiteral("PV_TESSVIK"));
    MainConn->Open();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT where ID='later'")), 0);
}

TEST_F(MaintenanceFormsTest, AFailedExitBackupSaysSoAndTheDialogStays)
{
    // A file where the folder belongs: nothing can be written there.
    QFile blocker(home.file(QStringLiteral("Backup")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool open = false;
    // rdb3 fails and the form stays open; rdb2 then leaves, so RunForm returns.
    const QStringList texts = RunForm(QStringLiteral("TfrmF_CloseSave"), [&](QWidget *form) {
        Choose("rdb3")(form);
        open = form->isVisible();
        Choose("rdb2")(form);
    });
    // Only the failure box appears, with no success message.
    EXPECT_EQ(texts, QStringList{QStringLiteral("备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！")});
    EXPECT_TRUE(open);
    EXPECT_EQ(ModalResult(), 1);
}

TEST_F(MaintenanceFormsTest, TheInitialisationClearsByTheChoiceLogsTwiceAndEndsTheProgram)
{
    // Counts members other than the one with ID -1, then goods and bills, as one string to compare
    // per case.
    const auto counts = [this] {
        return QStringLiteral("%1 %2 %3")
            .arg(Scalar(QStringLiteral("select count(*) from T_L_CLIENT where ID<>'-1'")),
                 Scalar(QStringLiteral("select count(*) from T_L_GOODS")),
                 Scalar(QStringLiteral("select count(*) from T_L_COST")));
    };
    // Log entries as "LOGTYPE DESCRIPTION", ordered by time and then text.
    const auto log = [] {
        QStringList rows;
        for (const auto &row :
             MainConn->Direct()
                 .query(QStringLiteral("select LOGTYPE, DESCRIPTION from T_L_LOG order by CREATEDATE, DESCRIPTION"))
                 .rows)
            rows << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
        return rows;
    };
    const struct {
        const char *choice;
        const char *after;   // members, goods, bills
    } cases[] = {{"rdb2", "0 1 0"}, {"rdb1", "0 0 0"}};
    for (const auto &c : cases) {
        // The log and goods are emptied each round. The second round then starts from the same
        // data, FillShop can insert g1 again, and the log holds exactly the two new entries.
        Run(QStringLiteral("delete from T_L_LOG delete from T_L_GOODS"));
        FillShop();
        terminated.count = 0;
        const QStringList texts = RunForm(QStringLiteral("TfrmF_ClearData"), Choose(c.choice));
        EXPECT_EQ(texts, (QStringList{QStringLiteral("确定执行此操作？"),
                                      QStringLiteral("系统初始化成功，系统自动关闭，请重新运行！")}))
            << c.choice;
        EXPECT_EQ(counts(), QString::fromLatin1(c.after)) << c.choice;
        EXPECT_EQ(log(), (QStringList{QStringLiteral("2 系统初始化"), QStringLiteral("2 退出系统")})) << c.choice;
        // The request to end the program may come after the form returns, so the test waits for
        // it, and it must arrive exactly once.
        EXPECT_TRUE(WaitFor([this] { return terminated.count == 1; })) << c.choice;
    }
}

TEST_F(MaintenanceFormsTest, TheInitialisationStopsOnCancelAndShowsAFailure)
{
    FillShop();
    // Cancelling the confirmation stops before anything is deleted.
    EXPECT_EQ(RunForm(QStringLiteral("TfrmF_ClearData"), Choose("rdb1"), {QMessageBox::Cancel}),
              QStringList{QStringLiteral("确定执行此操作？")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);

    // Makes every delete from T_L_GOODS abort with a known message, so the initialisation fails
    // partway through.
    MainConn->Direct().executeNative(QStringLiteral(
        "create trigger T_KEEP before delete on T_L_GOODS begin select raise(abort, 'goods are kept'); end"));
    const int logRows = Count(QStringLiteral("select count(*) from T_L_LOG"));
    bool open = false;
    const QStringList texts = RunForm(QStringLiteral("TfrmF_ClearData"), [&](QWidget *form) {
        Choose("rdb1")(form);
        open = form->isVisible();
    });
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("goods are kept"))) << texts[1].toStdString();
    EXPECT_TRUE(open);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);
    // The bills and the log are as before the failed run, so it left no partial changes in them.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG")), logRows);
    // Lets any queued request to end the program arrive before the counter is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(terminated.count, 0);
}

TEST_F(MaintenanceFormsTest, TheLogShowsNewestFirstAndIsEmptyOnceCleared)
{
    // Two entries; the newer one has a doubled quote so the grid shows an apostrophe. Newest first
    // puts l2 in row 0.
    Run(QStringLiteral("insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) values('l1', 1, '-1', "
                       "'2026-12-01 08:00:00', '登陆系统') "
                       "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) values('l2', 3, '-1', "
                       "'2026-12-02 08:00:00', 'it''s changed')"));
    QPointer<QWidget> form = FindFormClass(QStringLiteral("TfrmF_Log")).create(nullptr);
    form->show();
    const auto rows = [&form] { return Find<GridView>(form, "grdData")->Data()->RecordCount(); };
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统日志"));
    GridView *grid = Find<GridView>(form, "grdData");
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(grid->DisplayText(0, 3), QStringLiteral("it's changed"));
    EXPECT_EQ(grid->Column(2).caption, QStringLiteral("操作员"));
    Shot(form, "log-viewer.png");
    // Cancelling the confirmation keeps both rows.
    EXPECT_EQ(ClickAnsweringAll(form, "btnClear", {QMessageBox::Cancel}),
              QStringList{QStringLiteral("确定要清空所有日志信息？")});
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(ClickAnsweringAll(form, "btnClear", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{QStringLiteral("确定要清空所有日志信息？"), QStringLiteral("日志清除成功！")}));
    EXPECT_EQ(rows(), 0);
    Click(form, "btnClose");
    // The form is deleted once closed, which clears the QPointer.
    EXPECT_TRUE(WaitFor([&form] { return !form; }));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG")), 0);
}

TEST_F(MaintenanceFormsTest, EachCancelRowIsATabWithItsGrid)
{
    // The form shows whatever rows the table holds, not only the shipped ones.
    Run(QStringLiteral("delete from T_DD_CANCEL insert into T_L_CLIENT(ID, CODE, NAME) values('c1', '8001', '王五') "
                       "insert into T_DD_CANCEL(SORTNO, LBL, MMOD, MSQL) values(2, '撤销预约', 'T_L_RESERVE', 'select "
                       "* from T_L_RESERVE') "
                       "insert into T_DD_CANCEL(SORTNO, LBL, MMOD, MSQL) values(1, '撤销会员', 'T_L_CLIENT', 'select * "
                       "from VIW_T_L_CLIENT where ID=''c1''')"));
    RunForm(QStringLiteral("TfrmF_CancelRecord"), [](QWidget *form) {
        auto *tabs = Find<QTabWidget>(form, "pgcMain");
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("撤销会员"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("撤销预约"));
        Shot(form, "cancel-record.png");
        GridView *members = Find<GridView>(tabs->widget(0), "grdData1");
        ASSERT_EQ(members->Data()->RecordCount(), 1);
        EXPECT_GE(members->Layout().FindColumn(QStringLiteral("NAME")), 0);
        // T_L_RESERVE holds no rows here, so the second grid is empty.
        EXPECT_EQ(Find<GridView>(tabs->widget(1), "grdData2")->Data()->RecordCount(), 0);
    });
}

TEST_F(MaintenanceFormsTest, TheMemberExportWritesTheMembersAndTheirCountBalances)
{
    FillShop();
    QStringList suggested;
    const QStringList files{home.file(QStringLiteral("members.txt")), home.file(QStringLiteral("counts.txt"))};
    RunForm(QStringLiteral("TfrmF_Backup"), [&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("数据备份"));
        EXPECT_FALSE(Find<GridView>(form, "grdData")->isVisible());
        Shot(form, "member-export.png");
        // For each file dialog: records the suggested base name, types the next target path (index
        // 0, then 1) and accepts.
        ModalAnswers dialogs([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                suggested << QFileInfo(Find<QLineEdit>(dialog, "fileNameEdit")->text()).completeBaseName();
                Find<QLineEdit>(dialog, "fileNameEdit")->setText(files.value(suggested.size() - 1));
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        Click(form, "btnOK");
    });
    // Two dialogs in this order: member information first, then members' count balances.
    EXPECT_EQ(suggested, (QStringList{QStringLiteral("会员信息"), QStringLiteral("会员计次余额信息")}));
    EXPECT_TRUE(home.readText(QStringLiteral("members.txt")).contains(QStringLiteral("王五")));
    const QString counts = home.readText(QStringLiteral("counts.txt"));
    // The balance file names the member and holds the count of 7 that FillShop gave them.
    EXPECT_TRUE(counts.contains(QStringLiteral("王五")) && counts.contains(QStringLiteral("7")))
        << counts.toStdString();
}

}   // namespace
