// The phone box through the real program: a PhoneBox folder driven by lines
// appended to PhoneBox/events, a member added with tessvik-sql; his mobile
// rings, he is answered, recorded and remarked; the call list plays the
// recording; the quick dial calls him back; an unanswered ring is missed.
#include "RoadSupport.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/MainTimers.h"
#include "platform/devices/PhoneBox.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "support/Shots.h"
#include "support/Waits.h"

#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

namespace {

// The member's mobile, used in the ring events and expected in the dial journal.
const QString kMobile = QStringLiteral("13812345678");

// A receiver for QDesktopServices, so that opening a file URL is recorded here instead of starting
// a player.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl &url) { opened << url; }
};

// Runs tessvik-sql from the build directory against the folder's database. The result is true only
// if the tool finished within kProcessWaitMs with exit code 0.
bool Sql(const TempProgramFolder &home, const QString &sql)
{
    QProcess tool;
    tool.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
               {QStringLiteral("-d"), home.file(QStringLiteral("Data")), QStringLiteral("-D"),
                QStringLiteral("PV_TESSVIK"), QStringLiteral("-Q"), sql});
    return tool.waitForFinished(kProcessWaitMs) && tool.exitCode() == 0;
}

// Appends raw lines to the events file that the simulated box reads. The file is closed when the
// QFile goes out of scope.
void Events(const TempProgramFolder &home, const QByteArray &lines)
{
    QFile file(home.file(QStringLiteral("PhoneBox/events")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(lines);
}

// The first visible top-level window whose class name matches exactly, or null when there is none.
QWidget *Window(const char *className)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && qstrcmp(window->metaObject()->className(), className) == 0)
            return window;
    return nullptr;
}

// The result of WaitFor is not used here; callers check the returned pointer for null.
QWidget *WaitWindow(const char *className)
{
    WaitFor([className] { return Window(className) != nullptr; });
    return Window(className);
}

// Queries through the program's own connection. It gives an empty string when there is no row.
QString Scalar(const QString &sql)
{
    const auto rows = MainConn->Direct().query(sql).rows;
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

// Finds the row whose ID equals id and emits clicked for each column bound to field, as a click on
// that cell would. Nothing happens when the grid has no data or no such row.
void ClickCell(GridView *grid, const QString &field, const QString &id)
{
    for (int row = 0; grid->Data() && row < grid->Data()->RecordCount(); ++row) {
        if (grid->Data()->ValueAt(row, grid->Data()->FindField(QStringLiteral("ID"))).toString() != id)
            continue;
        for (int column = 0; column < grid->ColumnCount(); ++column)
            if (grid->Column(column).fieldName == field)
                emit grid->Table()->clicked(grid->Table()->model()->index(row, column));
    }
}

}

TEST(PhoneRoad, AMemberRingsIsAnsweredRecordedPlayedAndCalledBack)
{
    TempProgramFolder home;
    PrepareStandaloneFolder(home);
    {
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // WriteOnly replaces the whole file with these settings.
        config.write("[Version]\nbSingle=1\nPhone=1\n");
    }
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("PhoneBox")));
    // The member is inserted, and the two settings MustRecord and RecordType are set through the
    // tool before the program starts.
    ASSERT_TRUE(Sql(
        home, QStringLiteral(
                  "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID) values('M9', 'C9', N'赵六', '%1', '-1');"
                  "update T_F_ACCOPT set VALUE='1' where NAME='MustRecord';"
                  "update T_F_ACCOPT set VALUE=N'所有通话录音' where NAME='RecordType'")
                  .arg(kMobile)));
    // The simulated box is installed before the program starts.
    InstallPhoneBox(std::make_unique<SimulatedPhoneBox>());
    qint64 offsetMs = 0;   // the driver's timers run on this clock
    // The program's timers read this clock, so adding to offsetMs moves their time forward without
    // waiting. It is reset with nullptr before the exit.
    SetTimerClock([&offsetMs] { return QDateTime::currentDateTime().addMSecs(offsetMs); });
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);
    auto *glyph = Find<QLabel>(window, QStringLiteral("gls1"));
    // The tooltip of gls1 reports whether the device is available.
    EXPECT_TRUE(WaitFor([glyph] { return glyph->toolTip() == QStringLiteral("智能语音设备可用！"); }));
    Shot(glyph, "phone-glyph-available.png");

    // His mobile rings: the toast names him, the call window follows the call.
    Events(home, "callid 12150930" + kMobile.toLatin1() + "\n11\n");
    QWidget *toast = WaitWindow("TfrmF_CallHint");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(Find<QLineEdit>(toast, QStringLiteral("edtNAME"))->text(), QStringLiteral("赵六"));
    Shot(toast, "phone-toast.png");
    Click(toast, QStringLiteral("btnSeeDetail"));
    QWidget *call = WaitWindow("TfrmF_ComingCall");
    ASSERT_NE(call, nullptr);
    // The test waits for the hang-up button to be enabled before it writes the remark.
    Events(home, "5\n");
    auto *hangup = Find<QPushButton>(call, QStringLiteral("btnHangup"));
    EXPECT_TRUE(WaitFor([hangup] { return hangup->isEnabled(); }));
    Find<QPlainTextEdit>(call, QStringLiteral("mmoCallRemark"))->setPlainText(QStringLiteral("预约周六"));
    Shot(call, "phone-call-window.png");
    Events(home, "6\n");
    // The call record row appears only after the last event line, so the test waits for it.
    EXPECT_TRUE(
        WaitFor([] { return Scalar(QStringLiteral("select count(*) from T_L_CALLRECORD")) == QStringLiteral("1"); }));
    call->close();
    EXPECT_EQ(Scalar(QStringLiteral("select CALLTYPE from T_L_CALLRECORD")), QStringLiteral("已接来电"));
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_L_CALLRECORD")), QStringLiteral("预约周六"));
    EXPECT_FALSE(Scalar(QStringLiteral("select CALLTIMELEN from T_L_CALLRECORD")).isEmpty());
    const QString file = Scalar(QStringLiteral("select RECORDFILENAME from T_L_CALLRECORD"));
    // The recording named in the row exists under Record/ in the program folder.
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Record/") + file))) << file.toStdString();

    // The call list shows the recording and plays it.
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == QStringLiteral("通话记录"))
            item->trigger();
    QWidget *list = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (list = window->findChild<QWidget *>(QStringLiteral("frmF_CallRecord"))) != nullptr; }));
    auto *calls = Find<GridView>(list, QStringLiteral("grdData"));
    Click(list, QStringLiteral("btnFind"));
    ASSERT_EQ(calls->Data()->RecordCount(), 1);
    Shot(list, "phone-call-list.png");
    UrlCatcher player;
    // The handler is installed only around the cell click, then removed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &player, "Open");
    ClickCell(calls, QStringLiteral("RECORD"), Scalar(QStringLiteral("select ID from T_L_CALLRECORD")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(player.opened.size(), 1);
    // The one URL opened is the recording's local path.
    EXPECT_EQ(player.opened.first().toLocalFile(), home.file(QStringLiteral("Record/") + file));

    // The quick dial calls him back.
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == QStringLiteral("快速拨号"))
            item->trigger();
    QWidget *dial = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (dial = window->findChild<QWidget *>(QStringLiteral("frmF_FastDail"))) != nullptr; }));
    Click(dial, QStringLiteral("btnFind"));
    auto *members = Find<GridView>(dial, QStringLiteral("grdData"));
    Shot(dial, "phone-quick-dial.png");
    // Clicking the DAIL cell of M9 makes the box log a command with the mobile in
    // PhoneBox/journal.
    ClickCell(members, QStringLiteral("DAIL"), QStringLiteral("M9"));
    const auto journal = [&home] { return home.readText(QStringLiteral("PhoneBox/journal")); };
    EXPECT_TRUE(WaitFor([&] { return journal().contains(QStringLiteral("SendCmd 14 11 ") + kMobile); }));
    QWidget *outgoing = WaitWindow("TfrmF_CallHint");
    ASSERT_NE(outgoing, nullptr);
    EXPECT_TRUE(outgoing->windowTitle().startsWith(QStringLiteral("去电")));
    Click(outgoing, QStringLiteral("btnHangUp"));
    EXPECT_TRUE(
        WaitFor([] { return Scalar(QStringLiteral("select count(*) from T_L_CALLRECORD")) == QStringLiteral("2"); }));
    EXPECT_EQ(Scalar(QStringLiteral("select T_L_CLIENT_ID from T_L_CALLRECORD where CALLTYPE=N'呼出通话'")),
              QStringLiteral("M9"));
    // The call-back row is tied to M9, and the member's BLINK field is 1.
    EXPECT_EQ(Scalar(QStringLiteral("select BLINK from T_L_CLIENT where ID='M9'")), QStringLiteral("1"));

    // A ring nobody answers is missed once the clock passes six seconds.
    Events(home, "callid 12150931" + kMobile.toLatin1() + "\n11\n");
    // Waits for bCallIn to be set for the new ring, then moves the clock 7000 ms ahead so that the
    // ring counts as missed.
    EXPECT_TRUE(WaitFor([] { return Param.GetBool(QStringLiteral("bCallIn")); }));
    offsetMs += 7000;
    EXPECT_TRUE(WaitFor([] {
        return Scalar(QStringLiteral("select count(*) from T_L_CALLRECORD where CALLTYPE=N'未接来电'"))
               == QStringLiteral("1");
    }));

    Events(home, "2\n");
    EXPECT_TRUE(WaitFor([glyph] { return glyph->toolTip() == QStringLiteral("智能语音设备不可用！"); }));
    Shot(glyph, "phone-glyph-unavailable.png");
    // The real clock is restored before the program exits.
    SetTimerClock(nullptr);
    EXPECT_TRUE(ExitWithoutBackup(window));
}

#include "PhoneRoadTest.moc"
